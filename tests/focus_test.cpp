// Focus list: layout of items in sections and rows, column choice, exclusion,
// default focus, item fields and lookups, and reads after the render output
// went away.
#include <climits>
#include <string>

#include "model/model.h"
#include "tv/tv.h"
#include "tv_fixture.h"

// Builds focus lists from rendered templates and checks them through the exported functions and,
// for section data, directly in the TV state T. The usual path is to set columns, rows or
// platform, add a template and build the list, then query it by index, path or field name.
// Positions, sections and the current index are kept by the list, while item fields are read from
// the render output beneath it. Later tests take that output away or make a build fail, to pin
// what still answers and what a rebuild restores.
class Focus : public QorelTest {};

// With four columns the row is the position in the section divided by 4 and the column is the
// remainder: a6 is at position 6, so row 1, column 2. Both restart with each section. S2 has no
// focusable item but keeps its number, which is why c0 is in section 2.
TEST_F(Focus, ItemsFillRowsAndSectionsRestart) {
  qorel_set_tv_columns(4);
  ASSERT_EQ(0, tv_add_and_build("grid", tv_grid_template()));
  ASSERT_EQ(15, qorel_focus_count());
  struct Pos {
    const char *path;
    int section, row, col;
  } want[] = {
      {"a0", 0, 0, 0}, {"a1", 0, 0, 1}, {"a2", 0, 0, 2}, {"a3", 0, 0, 3}, {"a4", 0, 1, 0},
      {"a5", 0, 1, 1}, {"a6", 0, 1, 2}, {"c0", 2, 0, 0}, {"c1", 2, 0, 1}, {"c2", 2, 0, 2},
      {"d0", 3, 0, 0}, {"d1", 3, 0, 1}, {"d2", 3, 0, 2}, {"d3", 3, 0, 3}, {"d4", 3, 1, 0},
  };
  // The fields come back as text even for numbers, so the expected numbers are converted before
  // they are compared.
  for (int i = 0; i < 15; i++) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(want[i].path, qorel_focus_field(i, "path"));
    EXPECT_EQ(std::to_string(want[i].section), qorel_focus_field(i, "section_index"));
    EXPECT_EQ(std::to_string(want[i].row), qorel_focus_field(i, "row"));
    EXPECT_EQ(std::to_string(want[i].col), qorel_focus_field(i, "col"));
  }
  // An empty section has first -1 and count 0. For the others, first plus count is the first of
  // the next section that has entries: 0 + 7 = 7, 7 + 3 = 10, and 10 + 5 = 15, the length of the
  // list.
  struct Sec {
    const char *key;
    int first, count;
  } secs[] = {{"S1", 0, 7}, {"S2", -1, 0}, {"S3", 7, 3}, {"S4", 10, 5}};
  ASSERT_EQ(4, T.list.section_count);
  for (int s = 0; s < 4; s++) {
    EXPECT_STREQ(secs[s].key, T.list.sections[s].key);
    EXPECT_EQ(4, T.list.sections[s].cols);
    EXPECT_EQ(secs[s].first, T.list.sections[s].first);
    EXPECT_EQ(secs[s].count, T.list.sections[s].count);
  }
  // Index 8 is c1, the second item of S3. "sections" counts the empty S2 as well.
  EXPECT_STREQ("S3", qorel_focus_field(8, "section"));
  EXPECT_STREQ("4", qorel_focus_field(8, "sections"));
}

// The sub-page of A is part of the render but adds neither entries nor sections to the list. E is
// therefore third of three: position 2 at two columns is row 1, column 0.
TEST_F(Focus, SubPageSectionsDoNotOpenSections) {
  qorel_set_tv_columns(2);
  ASSERT_EQ(0, tv_add_and_build("nested", tv_nested_template()));
  ASSERT_GT(qorel_node_count(), 3);  // the render expanded A's sub-page in place
  ASSERT_EQ(3, qorel_focus_count());
  EXPECT_EQ(1, T.list.section_count);
  EXPECT_STREQ("E", qorel_focus_field(2, "path"));
  EXPECT_STREQ("0", qorel_focus_field(2, "section_index"));
  EXPECT_STREQ("1", qorel_focus_field(2, "row"));
  EXPECT_STREQ("0", qorel_focus_field(2, "col"));
}

TEST_F(Focus, ColumnChoice) {
  // With setting 0 the page decides: no UseGrid gives 1 column, UseGrid without a usable hint
  // gives 5. A hint counts from 1 to 32, so 32 is taken while 33, 0 and -2 fall back to 5. Text
  // hints are read as numbers up to the first character that does not fit: "0x10" is 16 and "3abc"
  // is 3. UseGrid ignores case and surrounding blanks, but "yes" is not true. The upper limit of
  // 32 does not apply to the setting, as the INT_MAX row shows.
  struct Case {
    int setting;
    const char *group;  // members added to the page group
    int want;
  } cases[] = {
      {0, "", 1},
      {0, "\"UseGrid\":true", 5},
      {0, "\"UseGrid\":true,\"Extension\":{\"iOS\":{\"SuggestColumnCount\":\"0x10\"}}", 16},
      {0, "\"UseGrid\":true,\"Extension\":{\"iOS\":{\"SuggestColumnCount\":33}}", 5},
      {0, "\"UseGrid\":true,\"Extension\":{\"iOS\":{\"SuggestColumnCount\":\"3abc\"}}", 3},
      {0, "\"UseGrid\":true,\"Extension\":{\"iOS\":{\"SuggestColumnCount\":32}}", 32},
      {0, "\"UseGrid\":true,\"Extension\":{\"iOS\":{\"SuggestColumnCount\":1}}", 1},
      {0, "\"UseGrid\":true,\"Extension\":{\"iOS\":{\"SuggestColumnCount\":0}}", 5},
      {0, "\"UseGrid\":true,\"Extension\":{\"iOS\":{\"SuggestColumnCount\":-2}}", 5},
      {0, "\"UseGrid\":\" TRUE \",\"Extension\":{\"ios\":{\"SuggestColumnCount\":3}}", 3},
      {0, "\"UseGrid\":\"yes\",\"Extension\":{\"iOS\":{\"SuggestColumnCount\":3}}", 1},
      {0, "\"UseGrid\":false,\"Extension\":{\"iOS\":{\"SuggestColumnCount\":3}}", 1},
      // the hint is read from the iOS extension whatever the platform
      {0, "\"UseGrid\":true,\"Extension\":{\"UWP\":{\"SuggestColumnCount\":3}}", 5},
      // a positive setting wins over every hint, 1 included
      {1, "\"UseGrid\":true,\"Extension\":{\"iOS\":{\"SuggestColumnCount\":3}}", 1},
      {7, "\"UseGrid\":true,\"Extension\":{\"iOS\":{\"SuggestColumnCount\":3}}", 7},
      {7, "", 7},
      {INT_MAX, "", INT_MAX},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.setting << " " << c.group);
    // The setting outlasts a build, so it is written for each row, including the rows that need 0.
    qorel_set_tv_columns(c.setting);
    ASSERT_EQ(0, tv_add_and_build("cols", tv_page({tv_setting("S", tv_items("i", 3))}, c.group)));
    EXPECT_EQ(c.want, qorel_tv_columns());
    EXPECT_EQ(c.want, T.list.sections[0].cols);
  }
}

TEST_F(Focus, ExcludedItems) {
  // Focusable is read from the extension of the current platform; one under another platform or
  // under Common has no effect. Null and empty text count as not set and keep the item. A value
  // that is set has to be true, in any case and with blanks around it, so 1 and "no" exclude. A
  // Type excludes when it ends in "PreProcess" with exactly that case: "ListPreProcess" does,
  // "PreProcessX" and "preprocess" do not.
  struct Case {
    const char *platform;
    const char *extra;  // members of the probed item
    bool kept;
  } cases[] = {
      {"UWP", "\"Extension\":{\"UWP\":{\"Focusable\":false}}", false},
      {"UWP", "\"Extension\":{\"UWP\":{\"Focusable\":\"false\"}}", false},
      {"UWP", "\"Extension\":{\"UWP\":{\"Focusable\":1}}", false},
      {"UWP", "\"Extension\":{\"UWP\":{\"Focusable\":\"no\"}}", false},
      {"UWP", "\"Extension\":{\"UWP\":{\"Focusable\":\"\"}}", true},
      {"UWP", "\"Extension\":{\"UWP\":{\"Focusable\":null}}", true},
      {"UWP", "\"Extension\":{\"UWP\":{\"Focusable\":true}}", true},
      {"UWP", "\"Extension\":{\"UWP\":{\"Focusable\":\" TRUE\\n\"}}", true},
      {"UWP", "\"Extension\":{\"iOS\":{\"Focusable\":false}}", true},
      {"UWP", "\"Extension\":{\"Common\":{\"Focusable\":false}}", true},
      {"iOS", "\"Extension\":{\"iOS\":{\"Focusable\":false}}", false},
      {"Droid", "\"Extension\":{\"UWP\":{\"Focusable\":false}}", true},
      {"UWP", "\"Type\":\"ListPreProcess\"", false},
      {"UWP", "\"Type\":\"PreProcess\"", false},
      {"UWP", "\"Type\":\"preprocess\"", true},
      {"UWP", "\"Type\":\"PreProcessX\"", true},
      {"UWP", "\"Type\":\"reProcess\"", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.platform << " " << c.extra);
    // The platform has to be set before the build, which decides there which items enter the list,
    // and it would otherwise carry over from the row before.
    ASSERT_EQ(0, qorel_set_platform(c.platform));
    std::string t = tv_page({tv_setting("S", {tv_item("keep"), tv_item("probe", c.extra)})});
    ASSERT_EQ(0, tv_add_and_build("ex", t));
    ASSERT_EQ(3, qorel_node_count());  // the probe is rendered either way
    EXPECT_EQ(c.kept ? 2 : 1, qorel_focus_count());
    // "keep" takes index 0, so a kept probe is at 1; an excluded one cannot be found by path.
    EXPECT_EQ(c.kept ? 1 : -1, qorel_focus_find("probe"));
  }
}

TEST_F(Focus, DefaultFocus) {
  const std::string yes = "\"Extension\":{\"UWP\":{\"DefaultFocus\":true}}";
  // The first focusable item marked as default wins, so with b and c both marked the result is 1.
  // Without a mark it is index 0, and on an empty list -1. The mark has to be true for the current
  // platform; the number 1 does not count.
  struct Case {
    std::vector<std::string> items;
    int want;
  } cases[] = {
      {{tv_item("a"), tv_item("b"), tv_item("c")}, 0},
      {{tv_item("a"), tv_item("b", yes), tv_item("c", yes)}, 1},
      {{tv_item("a"), tv_item("b", "\"Extension\":{\"UWP\":{\"DefaultFocus\":\" True\"}}")}, 1},
      {{tv_item("a"), tv_item("b", "\"Extension\":{\"iOS\":{\"DefaultFocus\":true}}")}, 0},
      {{tv_item("a"), tv_item("b", "\"Extension\":{\"UWP\":{\"DefaultFocus\":1}}")}, 0},
      // a default on an item that is not focusable is not in the list
      {{tv_item("a"), tv_item("b", "\"Type\":\"XPreProcess\"," + yes), tv_item("c")}, 0},
      {{tv_item("a", "\"Type\":\"XPreProcess\""), tv_item("b", "\"Type\":\"XPreProcess\"")}, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(tv_join(c.items));
    ASSERT_EQ(0, tv_add_and_build("df", tv_page({tv_setting("S", c.items)})));
    EXPECT_EQ(c.want, qorel_focus_default());
    // A build also places the current focus on the default, so the two agree until something moves
    // the focus.
    EXPECT_EQ(c.want, qorel_focus_index());
  }
}

// Sections whose items are all excluded still get their entries in the list, with first -1 and
// count 0. With no items there is no valid index, so setting the focus to 0 is refused.
TEST_F(Focus, PageWithoutFocusableItems) {
  const std::string off = "\"Extension\":{\"UWP\":{\"Focusable\":false}}";
  std::string t =
      tv_page({tv_setting("A", {tv_item("x", off)}), tv_setting("B", {tv_item("y", off)})});
  ASSERT_EQ(0, tv_add_and_build("off", t));
  EXPECT_EQ(0, qorel_focus_count());
  EXPECT_EQ(-1, qorel_focus_default());
  EXPECT_EQ(-1, qorel_focus_index());
  ASSERT_EQ(2, T.list.section_count);
  for (int s = 0; s < 2; s++) {
    EXPECT_EQ(-1, T.list.sections[s].first);
    EXPECT_EQ(0, T.list.sections[s].count);
  }
  EXPECT_EQ(1, qorel_focus_set(0));

  // A page that renders no node at all is built and empty.
  ASSERT_EQ(0, tv_add_and_build("none", "{\"Settings\":[]}"));
  // The built mark is what tells an empty page from a list that was not built; the counts are 0 in
  // both cases.
  EXPECT_EQ(1, T.list.built);
  EXPECT_EQ(0, T.list.section_count);
  EXPECT_EQ(0, qorel_focus_count());
  EXPECT_EQ(1, qorel_tv_columns());
}

// Lays four items out in two columns with one row per page: "plain" and "rich" share row 0,
// "second" and the item without a key share row 1. The tests below address the items by these
// fixed indexes.
class FocusFields : public QorelTest {
 protected:
  void SetUp() override {
    QorelTest::SetUp();
    // This item carries competing values on purpose. It has both a DefaultValue and a
    // NativeHandlerCode, and "handler" returns the former, "dv"; "second" has just the code and
    // returns that. It also has icons for two platforms, so the choice of icon can be seen.
    std::string rich =
        tv_item("rich",
                "\"DisplayName\":\"Rich item\",\"Type\":\"NativeHandlerX\",\"DefaultValue\":\"dv\","
                "\"AdvanceMenu\":{\"Url\":\"http://u/1\",\"NativeHandlerCode\":\"nh\"},"
                "\"SubtitleText\":{\"Key\":\"subk\",\"DisplayName\":\"Sub\"},"
                "\"PlaceHolder\":{\"DisplayName\":\"Ph\"},"
                "\"Extension\":{\"iOS\":{\"FakeButton\":\"fb\",\"Enabled\":\"True\"},"
                "\"UWP\":{\"Icon\":\"uwp.png\"},\"Droid\":{\"Icon\":\"droid.png\"}},"
                "\"Group\":{\"Settings\":[]}");
    std::string second = tv_item(
        "second", "\"Type\":\"NativeHandle\",\"AdvanceMenu\":{\"NativeHandlerCode\":\"code2\"}");
    std::string keyless = "{\"DisplayName\":\"No key\"}";
    qorel_set_tv_columns(2);
    // Rows and columns are set before the build. The page is the row divided by the rows per page,
    // so "second" in row 1 is on page 1.
    qorel_set_tv_rows(1);
    ASSERT_EQ(
        0, tv_add_and_build(
               "fields", tv_page({tv_setting("Top", {tv_item("plain"), rich, second, keyless})})));
    ASSERT_EQ(4, qorel_focus_count());
  }
};

TEST_F(FocusFields, Table) {
  // "index" is the node index and "focus_index" the position in the list: the section takes node
  // 0, so "rich" is node 2 but entry 1. A known field without a value gives empty text, while null
  // is kept for an unknown name, a null name or an index outside 0 to 3. Names must match exactly,
  // so "Key" and "index " fail.
  struct Case {
    int index;
    const char *name;
    const char *want;  // nullptr: no such field
  } cases[] = {
      {1, "index", "2"},
      {1, "focus_index", "1"},
      {1, "key", "rich"},
      {1, "type", "NativeHandlerX"},
      {1, "display", "Rich item"},
      {1, "text", "Rich item"},
      {1, "subtitle", "Sub"},
      {1, "placeholder", "Ph"},
      {1, "path", "rich"},
      {1, "section", "Top"},
      {1, "section_index", "0"},
      {1, "sections", "1"},
      {1, "row", "0"},
      {1, "col", "1"},
      {1, "cols", "2"},
      {1, "rows", "1"},
      {1, "page", "0"},
      {1, "grid", "1"},
      {1, "has_group", "1"},
      {1, "child_page", "rich"},
      {1, "handler", "dv"},
      {1, "fake_button", "fb"},
      {1, "enabled", "True"},
      {1, "url", "http://u/1"},
      {1, "icon", "uwp.png"},
      {1, "focused", "0"},
      {0, "focused", "1"},
      {0, "text", "plain"},
      {0, "subtitle", ""},
      {0, "handler", ""},
      {0, "enabled", ""},
      {2, "handler", "code2"},
      {2, "page", "1"},
      {2, "row", "1"},
      {2, "has_group", "0"},
      {2, "child_page", ""},
      {3, "key", ""},
      {3, "path", ""},
      {3, "text", "No key"},
      {1, "Key", nullptr},
      {1, "", nullptr},
      {1, "kind", nullptr},
      {1, "index ", nullptr},
      {1, nullptr, nullptr},
      {-1, "key", nullptr},
      {4, "key", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " " << tv_str(c.name));
    const char *got = qorel_focus_field(c.index, c.name);
    if (!c.want)
      EXPECT_EQ(nullptr, got);
    else
      EXPECT_STREQ(c.want, got);
  }
}

// Texts of the model come back in the library's shared buffer (L), the rest
// in the TV buffer (T): the next TV text overwrites only the latter.
TEST_F(FocusFields, EachFieldUsesItsBuffer) {
  struct Case {
    const char *name;
    char buffer;
  } cases[] = {
      {"index", 'T'},   {"focus_index", 'T'}, {"key", 'L'},           {"type", 'L'},
      {"display", 'L'}, {"text", 'L'},        {"subtitle", 'L'},      {"placeholder", 'L'},
      {"path", 'T'},    {"section", 'T'},     {"section_index", 'T'}, {"sections", 'T'},
      {"row", 'T'},     {"col", 'T'},         {"cols", 'T'},          {"rows", 'T'},
      {"page", 'T'},    {"grid", 'T'},        {"has_group", 'T'},     {"child_page", 'T'},
      {"handler", 'L'}, {"fake_button", 'L'}, {"enabled", 'L'},       {"url", 'L'},
      {"icon", 'L'},    {"focused", 'T'},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const char *got = qorel_focus_field(1, c.name);
    ASSERT_NE(nullptr, got);
    // The copy has to be taken before the next TV text is written, because for a field of the TV
    // buffer the returned pointer then shows the new text. Callers that keep such a field need to
    // copy it in the same way.
    std::string before = got;
    tret("overwritten");
    if (c.buffer == 'T')
      EXPECT_STREQ("overwritten", got);
    else
      EXPECT_EQ(before, got);
  }
}

// With a translation for the keys: "text" and the child texts are translated,
// "display" and "key" stay as the template has them.
TEST_F(FocusFields, OnlyTheTextFieldsAreTranslated) {
  ASSERT_EQ(
      0, qorel_add_template("strings.json", R"({"en": {"rich": "Reich", "subk": "Untertitel"}})"));
  // Adding a template empties the render output, so the list is built again before its fields are
  // read. "rich" and "subk" are found in the table; the placeholder has no key to look up and
  // keeps its DisplayName.
  ASSERT_EQ(0, qorel_focus_build("fields", nullptr));
  struct Case {
    const char *name, *want;
  } cases[] = {
      {"text", "Reich"}, {"subtitle", "Untertitel"}, {"display", "Rich item"},
      {"key", "rich"},   {"path", "rich"},           {"placeholder", "Ph"},
  };
  for (const Case &c : cases) EXPECT_STREQ(c.want, qorel_focus_field(1, c.name)) << c.name;
}

TEST_F(FocusFields, IconFollowsThePlatformAndGridFollowsColumns) {
  // No rebuild follows this call: the icon is chosen when the field is read. The column count, in
  // contrast, takes effect in the layout with the next build.
  ASSERT_EQ(0, qorel_set_platform("Droid"));
  EXPECT_STREQ("droid.png", qorel_focus_field(1, "icon"));
  // In one column "rich" moves from row 0 to row 1, and with one row per page that is page 1.
  qorel_set_tv_columns(1);
  ASSERT_EQ(0, qorel_focus_build("fields", nullptr));
  EXPECT_STREQ("0", qorel_focus_field(1, "grid"));
  EXPECT_STREQ("1", qorel_focus_field(1, "page"));  // row 1 of one-row pages
}

// Empty text means that the entry exists but has no page to enter, null that the index is outside
// the list. On a sub-page the result contains the way down from the template root, so B below A is
// "A/B".
TEST_F(Focus, ChildPages) {
  ASSERT_EQ(0, tv_add_and_build("nested", tv_nested_template()));
  EXPECT_STREQ("", qorel_focus_child_page(0));
  EXPECT_STREQ("A", qorel_focus_child_page(1));
  EXPECT_EQ(nullptr, qorel_focus_child_page(3));
  EXPECT_EQ(nullptr, qorel_focus_child_page(-1));
  ASSERT_EQ(0, qorel_focus_build("nested", "A"));
  ASSERT_EQ(2, qorel_focus_count());
  EXPECT_STREQ("", qorel_focus_child_page(0));
  EXPECT_STREQ("A/B", qorel_focus_child_page(1));
  EXPECT_STREQ("A/B", qorel_focus_field(1, "child_page"));
  // An item with a sub-page but no key has nothing to enter.
  std::string t = tv_page({tv_setting("S", {"{\"Group\":{\"Settings\":[]}}"})});
  ASSERT_EQ(0, tv_add_and_build("nokey", t));
  EXPECT_STREQ("1", qorel_focus_field(0, "has_group"));
  EXPECT_STREQ("", qorel_focus_child_page(0));
}

// Reading a child page must not set up the TV state as a side effect: after the cleanup the call
// gives null and the state stays uninitialized.
TEST_F(Focus, ChildPageBeforeAnyTvCall) {
  tv_cleanup();
  EXPECT_EQ(nullptr, qorel_focus_child_page(0));
  EXPECT_EQ(0, T.initialized);
}

TEST_F(Focus, FindAndParent) {
  // These two keys sit on either side of the longest parent path that is looked up. A parent of
  // 511 characters is found, so entry 6 yields 5; with 512 characters the result for entry 8 is
  // -1, although entry 7 has that very path.
  std::string k511(511, 'k'), k512(512, 'm');
  std::vector<std::string> items = {tv_item("p"),         tv_item("p/q"), tv_item("p/q/r"),
                                    tv_item("zz/y"),      tv_item("p/q"), tv_item(k511),
                                    tv_item(k511 + "/x"), tv_item(k512),  tv_item(k512 + "/x"),
                                    tv_item("/lead")};
  ASSERT_EQ(0, tv_add_and_build("paths", tv_page({tv_setting("S", items)})));
  ASSERT_EQ(10, qorel_focus_count());
  // The path is compared exactly, including case and a trailing slash. "p/q" occurs at 1 and 4,
  // and the first one is returned.
  struct Find {
    const char *path;
    int want;
  } finds[] = {{"p/q", 1}, {"P/Q", -1}, {"p/q/", -1}, {"", -1}, {nullptr, -1}, {"/lead", 9}};
  for (const Find &f : finds) EXPECT_EQ(f.want, qorel_focus_find(f.path)) << tv_str(f.path);
  // The parent path is what stands before the last slash, and the first entry with that path is
  // taken: "p/q/r" gives 1, not the duplicate at 4. There is no entry "zz" for "zz/y", and nothing
  // precedes the slash in "/lead", so both give -1.
  struct Parent {
    int index, want;
  } parents[] = {{2, 1}, {1, 0},  {4, 0},  {0, -1},  {3, -1},
                 {6, 5}, {8, -1}, {9, -1}, {-1, -1}, {10, -1}};
  for (const Parent &p : parents) EXPECT_EQ(p.want, qorel_focus_parent(p.index)) << p.index;
}

TEST_F(Focus, SetFocus) {
  EXPECT_EQ(1, qorel_focus_set(0));  // not built
  ASSERT_EQ(0, tv_add_and_build("grid", tv_grid_template()));
  // A refused index leaves the current focus untouched: after 3 is set, -1, 15 and INT_MAX return
  // 1 and 3 stays current. With 15 entries, 14 is the last valid index.
  struct Case {
    int index, rc, current;
  } cases[] = {{3, 0, 3}, {-1, 1, 3}, {15, 1, 3}, {INT_MAX, 1, 3}, {14, 0, 14}, {0, 0, 0}};
  for (const Case &c : cases) {
    EXPECT_EQ(c.rc, qorel_focus_set(c.index)) << c.index;
    EXPECT_EQ(c.current, qorel_focus_index()) << c.index;
  }
}

TEST_F(Focus, BuildFailures) {
  ASSERT_EQ(0, qorel_add_template("bad", "[1]"));
  ASSERT_EQ(0, tv_add_and_build("grid", tv_grid_template()));
  ASSERT_EQ(0, qorel_focus_set(5));
  // The row with the null name must come first. It fails before a render, so the fields can still
  // be read; the rows after it empty the render output, and it stays empty until the rebuild below
  // the loop.
  struct Case {
    const char *name, *page;
    int rc;
    bool renders;  // the failed render empties the render output
  } cases[] = {
      {nullptr, nullptr, -1, false}, {"missing", nullptr, 1, true}, {"", nullptr, 1, true},
      {"grid", "nope", 1, true},     {"bad", nullptr, -1, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(tv_str(c.name));
    EXPECT_EQ(c.rc, qorel_focus_build(c.name, c.page));
    // The list stays as it was, only its render output is gone.
    EXPECT_EQ(15, qorel_focus_count());
    EXPECT_EQ(5, qorel_focus_index());
    // The list still names the template of its last successful build, not the one that was just
    // asked for.
    EXPECT_STREQ("grid", T.list.template_name);
    if (c.renders)
      EXPECT_EQ(nullptr, qorel_focus_field(5, "path"));
    else
      EXPECT_STREQ("a5", qorel_focus_field(5, "path"));
  }
  EXPECT_EQ(0, qorel_focus_build("grid", nullptr));
  EXPECT_STREQ("a5", qorel_focus_field(5, "path"));
}

// Makes the n-th allocation of a build fail, for n = 1, 2, 3 and so on, until a build gets through
// without reaching the failing one. That ends the loop without a fixed count of allocations.
TEST_F(Focus, BuildUnderAllocationFailure) {
  ASSERT_EQ(0, tv_add_and_build("grid", tv_grid_template()));  // parsed once, so cached
  for (int persistent = 0; persistent <= 1; persistent++) {
    for (long n = 1;; n++) {
      SCOPED_TRACE(testing::Message() << n << " " << persistent);
      q_alloc_fail_at(n, persistent);
      int rc = qorel_focus_build("grid", "");
      // The count is read before the failures are switched off, and they are switched off before
      // the checks, so that the reads and the rebuild below run with working allocation.
      long failures = q_alloc_failures();
      q_alloc_fail_at(0, 0);
      if (failures == 0) {
        ASSERT_EQ(0, rc);
        break;
      }
      ASSERT_EQ(-1, rc);
      // A render that ran out keeps the old list; a failure after it leaves none.
      int count = qorel_focus_count();
      // A half-filled list is not acceptable: either the 15 old entries are there or none. The
      // JSON has to agree, being null exactly when the list is empty.
      EXPECT_TRUE(count == 0 || count == 15) << count;
      EXPECT_EQ(count == 0, qorel_focus_json() == nullptr);
      // Whichever step failed, the next build must produce the full list, so no failure may leave
      // state behind that spoils it.
      ASSERT_EQ(0, qorel_focus_build("grid", ""));
      ASSERT_EQ(15, qorel_focus_count());
      EXPECT_STREQ("d4", qorel_focus_field(14, "path"));
    }
  }
}

// A bundle load, a template change or a failed render empties the render
// output under a built list: nothing may read the old nodes or their model.
TEST_F(Focus, ReadsAfterTheRenderOutputWentAway) {
  struct Case {
    const char *what;
    void (*drop)();
    // After a rebuild the focus returns to the item named in the pushed frame: "A" is at index 1.
    // Where the template was replaced by an empty page the rebuild succeeds with no entries, hence
    // count 0 and current -1.
    int back_rc, count_after, current_after;  // of the back step that rebuilds
  } cases[] = {
      {"same template replaced", [] { qorel_add_template("nested", "{\"Settings\":[]}"); }, 0, 0,
       -1},
      {"other template added", [] { qorel_add_template("other", "{}"); }, 0, 3, 1},
      {"bundle loaded",
       [] {
         // The bundle holds just x.json, so after it is loaded there is no "nested" to render and
         // going back returns 1.
         std::string b = "{\"x.json\":\"{}\"}";
         qorel_load_bundle_bytes(b.data(), b.size());
       },
       1, 3, 1},
      {"failed render", [] { qorel_render("missing", nullptr); }, 0, 3, 1},
  };
  static const char *const names[] = {
      "index",     "focus_index", "key",     "type",        "display",       "text",
      "subtitle",  "placeholder", "path",    "section",     "section_index", "sections",
      "row",       "col",         "cols",    "rows",        "page",          "grid",
      "has_group", "child_page",  "handler", "fake_button", "enabled",       "url",
      "icon",      "focused"};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each row, since the step before has emptied the render output or replaced the
    // template.
    ASSERT_EQ(0, tv_add_and_build("nested", tv_nested_template()));
    ASSERT_EQ(1, qorel_nav_push("nested", "", "A"));
    c.drop();
    ASSERT_EQ(0, qorel_node_count());
    // Count, default, current index, path search, parent and movement answer from the list itself
    // and survive. The fields give null without exception, even "row" or "section", which describe
    // the layout.
    EXPECT_EQ(3, qorel_focus_count());
    EXPECT_EQ(0, qorel_focus_default());
    EXPECT_EQ(0, qorel_focus_index());
    for (const char *n : names) EXPECT_EQ(nullptr, qorel_focus_field(1, n)) << n;
    // The index is still valid, so the answer is empty text and not null.
    EXPECT_STREQ("", qorel_focus_child_page(1));
    EXPECT_EQ(2, qorel_focus_find("E"));
    EXPECT_EQ(-1, qorel_focus_parent(2));
    EXPECT_EQ(2, qorel_focus_move(1, "down"));
    EXPECT_EQ(0, qorel_focus_unreachable_count());
    EXPECT_EQ(1, qorel_focus_enter(1));  // nothing left to enter
    EXPECT_EQ(1, qorel_nav_depth());
    EXPECT_NE(nullptr, qorel_focus_json());
    EXPECT_NE(nullptr, qorel_tv_layout_json());
    // Whether the item has a sub-page is unknown now: not "activate it".
    EXPECT_EQ(1, qorel_focus_apply("confirm"));
    EXPECT_EQ(0, qorel_focus_apply("nav_down"));
    // Back rebuilds from the frame; without the template the old list stays.
    EXPECT_EQ(c.back_rc, qorel_focus_back());
    // The frame is taken off the stack even when the rebuild fails.
    EXPECT_EQ(0, qorel_nav_depth());
    EXPECT_EQ(c.count_after, qorel_focus_count());
    EXPECT_EQ(c.current_after, qorel_focus_index());
    // A failed EXPECT does not end the test, so a frame left behind is removed here; the push in
    // the next row relies on depth 0.
    qorel_nav_clear();
  }
}
