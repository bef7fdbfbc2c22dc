// TV settings, their clamping and the shared TV helpers.
#include <climits>
#include <cstring>

#include "model/model.h"
#include "tv/tv.h"
#include "tv_fixture.h"

// Checks the TV settings and helpers from two sides: the public qorel_ calls make the change, and
// the tests then read the global T to see what was stored. Most tests walk a table of cases, and
// rebuild or reset the state in each turn so that one case cannot colour the next. Two rules run
// through them: a setter for form factor, columns or rows throws a built list away, and many TV
// calls initialise T when they find it uninitialised. A test that wants to see T uninitialised
// must therefore read it before making such a call.
class TvState_ : public QorelTest {
 protected:
  void build_grid() { ASSERT_EQ(0, tv_add_and_build("grid", tv_grid_template())); }
};

TEST_F(TvState_, FormFactorNames) {
  struct Case {
    const char *name;
    int rc;
    const char *after;
  } cases[] = {
      {"tv", 0, "tv"},           {"TV", 0, "tv"},
      {"Desktop", 0, "desktop"}, {"hAnDhElD", 0, "handheld"},
      {" tv", 1, "desktop"},     {"tv ", 1, "desktop"},
      {"", 1, "desktop"},        {"tvx", 1, "desktop"},
      {"t", 1, "desktop"},       {nullptr, -1, "desktop"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(tv_str(c.name));
    // Back to "desktop" before each name; otherwise the rejected " tv" would still show the
    // "handheld" accepted just before it.
    qorel_init();
    // Three results: 0 for a known name in any letter case, 1 for an unknown one, -1 for null. The
    // whole name must match, so a space at either end, the prefix "t" and the longer "tvx" all
    // give 1.
    EXPECT_EQ(c.rc, qorel_set_form_factor(c.name));
    EXPECT_STREQ(c.after, qorel_form_factor());
  }
}

TEST_F(TvState_, DefaultsBeforeAndAfterCleanup) {
  EXPECT_STREQ("desktop", qorel_form_factor());
  ASSERT_EQ(0, qorel_set_form_factor("tv"));
  // None of these values equals a default (0, 10 and 5), so a setting missed by the cleanup would
  // show up below.
  qorel_set_tv_columns(4);
  qorel_set_tv_rows(3);
  qorel_set_tv_safe_inset(9);
  qorel_cleanup();
  EXPECT_EQ(0, T.initialized);
  qorel_last_error();  // the library state again, so the next cleanup reaches T
  // This call initialises T again, so the reads of T.settings and T.list have to come after it.
  EXPECT_STREQ("desktop", qorel_form_factor());
  EXPECT_EQ(0, T.settings.columns);
  EXPECT_EQ(10, T.settings.rows);
  EXPECT_EQ(5, T.settings.safe_inset);
  // -1 stands for no item, because 0 is a valid index.
  EXPECT_EQ(-1, T.list.current);
  EXPECT_EQ(-1, T.list.default_focus);
  EXPECT_EQ(-1, T.nav.popped_index);
}

// Setter, argument -> stored value and what the getters then give (no list built).
TEST_F(TvState_, SettingsAreClamped) {
  enum Which { COLS, ROWS, INSET };
  struct Case {
    Which which;
    int in;
    // Columns below zero become 0, rows below one become 10, and the inset is held between 0 and
    // 25. Columns and rows have no upper limit: INT_MAX is stored unchanged.
    int stored;
  } cases[] = {
      {COLS, 4, 4},
      {COLS, 1, 1},
      {COLS, 0, 0},
      {COLS, -3, 0},
      {COLS, INT_MIN, 0},
      {COLS, INT_MAX, INT_MAX},
      {ROWS, 3, 3},
      {ROWS, 0, 10},
      {ROWS, -5, 10},
      {ROWS, INT_MIN, 10},
      {ROWS, INT_MAX, INT_MAX},
      {INSET, 12, 12},
      {INSET, 40, 25},
      {INSET, -1, 0},
      {INSET, 25, 25},
      {INSET, INT_MAX, 25},
      {INSET, INT_MIN, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.which << " " << c.in);
    int rc = c.which == COLS   ? qorel_set_tv_columns(c.in)
             : c.which == ROWS ? qorel_set_tv_rows(c.in)
                               : qorel_set_tv_safe_inset(c.in);
    // Clamping is not an error: an inset of 40 is stored as 25 and the setter still returns 0.
    EXPECT_EQ(0, rc);
    if (c.which == COLS) {
      EXPECT_EQ(c.stored, T.settings.columns);
      // Without a list, 0 and 1 both read as one column. An input of -3 is stored as 0 and read
      // back as 1, while 4 is stored and read as 4.
      EXPECT_EQ(c.stored >= 2 ? c.stored : 1, qorel_tv_columns());
    } else if (c.which == ROWS) {
      EXPECT_EQ(c.stored, T.settings.rows);
      EXPECT_EQ(c.stored, qorel_tv_rows());
    } else {
      EXPECT_EQ(c.stored, T.settings.safe_inset);
    }
  }
}

// Form factor, columns and rows discard a built list, the inset does not.
TEST_F(TvState_, WhichSettersDiscardTheList) {
  struct Case {
    const char *what;
    void (*set)();
    // Discarding does not depend on a changed value: "desktop" again, columns -3 (stored as 0) and
    // rows 0 (stored as 10) only put defaults back, yet the list goes. A rejected or null form
    // factor leaves it alone.
    bool keeps;
  } cases[] = {
      {"same form factor", [] { qorel_set_form_factor("desktop"); }, false},
      {"other form factor", [] { qorel_set_form_factor("tv"); }, false},
      {"columns", [] { qorel_set_tv_columns(-3); }, false},
      {"rows", [] { qorel_set_tv_rows(0); }, false},
      {"inset", [] { qorel_set_tv_safe_inset(40); }, true},
      {"rejected form factor", [] { qorel_set_form_factor("tv "); }, true},
      {"no form factor", [] { qorel_set_form_factor(nullptr); }, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew in each turn, since the case before may have discarded the list.
    build_grid();
    ASSERT_EQ(15, qorel_focus_count());
    // Asking for the view first gives the list a JSON text; without it the null check on
    // focus_json_text below would prove nothing.
    ASSERT_NE(nullptr, qorel_focus_json());
    c.set();
    EXPECT_EQ(c.keeps ? 15 : 0, qorel_focus_count());
    EXPECT_EQ(c.keeps ? 1 : 0, T.list.built);
    if (!c.keeps) {
      EXPECT_EQ(nullptr, T.list.focus_json_text);
      EXPECT_EQ(-1, qorel_focus_index());
    }
  }
}

// The core renders without knowing of the TV module; every TV reader, the
// child-page query included, sees a list whose render was replaced as gone.
TEST_F(TvState_, ASuccessfulRenderElsewhereDiscardsTheList) {
  struct Case {
    const char *what;
    // Gives 0 when the render ends as the row expects. The failing renders return 1, so those rows
    // subtract 1.
    int (*call)();
    bool keeps;
  } cases[] = {
      {"render", [] { return qorel_render("nested", "A"); }, false},
      {"render of a section", [] { return qorel_render_section("nested", nullptr, "Top"); }, false},
      {"failed render", [] { return qorel_render("missing", nullptr) - 1; }, true},
      {"failed page", [] { return qorel_render("nested", "nope") - 1; }, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(0, tv_add_and_build("nested", tv_nested_template()));
    // Shows that item 1 leads to page "A" before the render, so a different answer afterwards is
    // due to the render.
    ASSERT_STREQ("A", qorel_focus_child_page(1));
    ASSERT_EQ(0, c.call());
    // A failed render keeps the list but empties the output it reads.
    EXPECT_EQ(c.keeps ? "" : "(null)", tv_str(qorel_focus_child_page(1)));
    // The child-page query above runs ahead of these calls, so its null cannot come from another
    // TV call having noticed the render first.
    EXPECT_EQ(c.keeps ? 3 : 0, qorel_focus_count());
    EXPECT_EQ(c.keeps ? 0 : -1, qorel_focus_index());
  }
}

// The TV calls bring the state to its defaults first; the catalogue, the key
// maps and the child-page query leave an uninitialised state as it is.
TEST_F(TvState_, WhichCallsInitialise) {
  struct Case {
    const char *what;
    void (*call)();
    // Value expected in T.initialized after the call. The rows that pass null to set_form_factor,
    // focus_build and focus_apply expect 1 as well: a call with a useless argument still
    // initialises.
    int initialises;
  } cases[] = {
      {"action_count", [] { qorel_action_count(); }, 0},
      {"action_find", [] { qorel_action_find("confirm"); }, 0},
      {"action_field", [] { qorel_action_field(0, "name"); }, 0},
      {"from_virtual_key", [] { qorel_action_from_virtual_key(38); }, 0},
      {"from_android_keycode", [] { qorel_action_from_android_keycode(23); }, 0},
      {"from_linux_keycode", [] { qorel_action_from_linux_keycode(28); }, 0},
      {"from_cec", [] { qorel_action_from_cec(0); }, 0},
      {"from_key", [] { qorel_action_from_key("keyboard", "Up"); }, 0},
      {"key_name cec", [] { qorel_action_key_name("cec", "confirm"); }, 0},
      {"focus_child_page", [] { qorel_focus_child_page(0); }, 0},
      {"set_form_factor NULL", [] { qorel_set_form_factor(nullptr); }, 1},
      {"form_factor", [] { qorel_form_factor(); }, 1},
      {"set_tv_columns", [] { qorel_set_tv_columns(2); }, 1},
      {"set_tv_rows", [] { qorel_set_tv_rows(2); }, 1},
      {"set_tv_safe_inset", [] { qorel_set_tv_safe_inset(2); }, 1},
      {"focus_build NULL", [] { qorel_focus_build(nullptr, nullptr); }, 1},
      {"focus_count", [] { qorel_focus_count(); }, 1},
      {"focus_default", [] { qorel_focus_default(); }, 1},
      {"focus_index", [] { qorel_focus_index(); }, 1},
      {"focus_set", [] { qorel_focus_set(0); }, 1},
      {"tv_columns", [] { qorel_tv_columns(); }, 1},
      {"tv_rows", [] { qorel_tv_rows(); }, 1},
      {"focus_field", [] { qorel_focus_field(0, "key"); }, 1},
      {"focus_find", [] { qorel_focus_find("a"); }, 1},
      {"focus_parent", [] { qorel_focus_parent(0); }, 1},
      {"focus_move", [] { qorel_focus_move(0, "up"); }, 1},
      {"unreachable_count", [] { qorel_focus_unreachable_count(); }, 1},
      {"unreachable", [] { qorel_focus_unreachable(0); }, 1},
      {"nav_depth", [] { qorel_nav_depth(); }, 1},
      {"nav_clear", [] { qorel_nav_clear(); }, 1},
      {"nav_field", [] { qorel_nav_field(0, "popped_index"); }, 1},
      {"focus_root", [] { qorel_focus_root(); }, 1},
      {"focus_enter", [] { qorel_focus_enter(0); }, 1},
      {"focus_back", [] { qorel_focus_back(); }, 1},
      {"nav_back", [] { qorel_nav_back(); }, 1},
      {"focus_json", [] { qorel_focus_json(); }, 1},
      {"focus_apply NULL", [] { qorel_focus_apply(nullptr); }, 1},
      {"tv_layout_json", [] { qorel_tv_layout_json(); }, 1},
      {"action_json", [] { qorel_action_json(); }, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Returns T to the uninitialised state, or every row after the first initialising call would
    // read 1.
    tv_cleanup();
    c.call();
    EXPECT_EQ(c.initialises, T.initialized);
  }
}

TEST_F(TvState_, InvalidateKeepsSettingsNamesAndStack) {
  // Set before the build, because this setter would discard the list.
  qorel_set_tv_rows(4);
  build_grid();
  ASSERT_EQ(1, qorel_nav_push("t", "p", "f"));
  tv_invalidate();
  EXPECT_EQ(0, T.list.built);
  EXPECT_EQ(0, T.list.item_count);
  // The pointer is null once the list is gone, so code must look at built or item_count before it
  // touches items.
  EXPECT_EQ(nullptr, T.list.items);
  EXPECT_EQ(0, T.list.section_count);
  EXPECT_EQ(4, T.settings.rows);
  // The template name outlives the list it was built from.
  EXPECT_STREQ("grid", T.list.template_name);
  EXPECT_STREQ("", T.list.page_path);
  EXPECT_EQ(1, qorel_nav_depth());
}

TEST(TvStateRaw, InvalidateAndCleanupOnUninitialisedState) {
  // A plain TEST has no QorelTest set-up, so the state is cleared by hand. Invalidating and a
  // second cleanup must then neither initialise T nor leave a text buffer behind.
  tv_cleanup();
  ASSERT_EQ(0, T.initialized);
  tv_invalidate();
  tv_cleanup();
  EXPECT_EQ(0, T.initialized);
  EXPECT_EQ(nullptr, T.ret_text.data);
}

TEST_F(TvState_, ParseInt) {
  struct Case {
    const char *text;
    // Reading stops at the first character that is not a digit, so "3abc" gives 3 and "1.5" gives
    // 1. A leading zero does not mean octal ("010" is 10), and only "0x" or "0X" selects
    // hexadecimal. Spaces and tabs may lead, a newline or plus sign may not. The range is -INT_MAX
    // to INT_MAX; anything outside it, INT_MIN included, gives -1 like other failures, so that
    // result is ambiguous.
    int want;
  } cases[] = {
      {"33", 33},
      {"0x10", 16},
      {"0XfF", 255},
      {"3abc", 3},
      {"  \t-12", -12},
      {"010", 10},
      {"0", 0},
      {"-0", 0},
      {"2147483647", INT_MAX},
      {"2147483648", -1},
      {"99999999999999999999", -1},
      {"-2147483647", -2147483647},
      {"-2147483648", -1},
      {"0x7fffffff", INT_MAX},
      {"0x80000000", -1},
      {"-", -1},
      {"+5", -1},
      {"", -1},
      {"0x", -1},
      {"0xg", -1},
      {"x1", -1},
      {"\n5", -1},
      {"1.5", 1},
      {nullptr, -1},
  };
  for (const Case &c : cases) EXPECT_EQ(c.want, parse_int(c.text)) << tv_str(c.text);
}

TEST_F(TvState_, ReturnedTextBuffer) {
  EXPECT_EQ(nullptr, tret(nullptr));
  const char *a = tret("abc");
  ASSERT_STREQ("abc", a);
  // A new buffer gets the text's length plus 128 spare bytes, here 131. The 100 characters below
  // and their terminator fit in that, so the pointer stays valid.
  EXPECT_EQ(3u + 128u, T.ret_text.cap);
  // A longer text that still fits keeps the buffer where it is.
  EXPECT_EQ(a, tret(std::string(100, 'x').c_str()));
  EXPECT_EQ(131u, T.ret_text.cap);
  EXPECT_STREQ("-2147483647", tret_i(-2147483647));
  // A text read back from the buffer itself.
  EXPECT_STREQ("-2147483647", tret(T.ret_text.data));

  std::string big(500, 'y');
  // Makes the next allocation fail. The 500 characters exceed the 131 bytes held, so the buffer
  // has to grow and meets that failure.
  q_alloc_fail_at(1, 0);
  EXPECT_EQ(nullptr, tret(big.c_str()));
  q_alloc_fail_at(0, 0);
  // A failed growth returns null but keeps the earlier text and capacity.
  EXPECT_STREQ("-2147483647", T.ret_text.data);
  EXPECT_EQ(131u, T.ret_text.cap);
  EXPECT_STREQ(big.c_str(), tret(big.c_str()));
  // 500 characters plus the 128 spare bytes.
  EXPECT_EQ(628u, T.ret_text.cap);
}

TEST_F(TvState_, FormFactorReaderFailsOnlyWithoutBuffer) {
  // Drops the text buffer, so the reader has to allocate one and can be made to fail.
  tv_cleanup();
  q_alloc_fail_at(1, 0);
  EXPECT_EQ(nullptr, qorel_form_factor());
  q_alloc_fail_at(0, 0);
  EXPECT_STREQ("desktop", qorel_form_factor());
}
