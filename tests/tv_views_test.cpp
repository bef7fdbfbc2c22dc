// The focus and layout JSON views: exact texts, texts parsed back and
// compared with the focus queries, page counts and escaping.
#include <yyjson.h>

#include <climits>
#include <cstring>
#include <string>

#include "model/model.h"
#include "tv/tv.h"
#include "tv_fixture.h"

namespace {

// Parsed JSON document that frees itself.
struct Doc {
  // Null when the text was null or did not parse, which is why tests assert on it before using
  // root(). The Doc owns it and frees it once, so it must not be copied, and values taken from
  // root() are valid only while the Doc lives.
  yyjson_doc *doc;
  // With flags 0 yyjson accepts strict JSON only and parses its own copy of the text, so later TV
  // calls may overwrite the returned text without harming the document.
  explicit Doc(const char *text) : doc(text ? yyjson_read(text, strlen(text), 0) : nullptr) {}
  ~Doc() { yyjson_doc_free(doc); }
  yyjson_val *root() const { return yyjson_doc_get_root(doc); }
};

// A missing or non-integer value records a failure and yields 0, so the calling test carries on
// with its other checks.
int64_t num(yyjson_val *obj, const char *key) {
  yyjson_val *v = yyjson_obj_get(obj, key);
  EXPECT_TRUE(yyjson_is_int(v)) << key;
  return yyjson_get_sint(v);
}

std::string str(yyjson_val *obj, const char *key) {
  yyjson_val *v = yyjson_obj_get(obj, key);
  EXPECT_TRUE(yyjson_is_str(v)) << key;
  // Taking the length from yyjson keeps a string whole even if it holds a zero byte. A missing key
  // gives an empty string after the failure above.
  return v ? std::string(yyjson_get_str(v), yyjson_get_len(v)) : "";
}

}  // namespace

class Views : public QorelTest {};

TEST_F(Views, LayoutTextsWithoutAList) {
  // The layout view answers without a list, with an empty sections array, where the focus view
  // gives null.
  EXPECT_STREQ("{\"form\":\"desktop\",\"columns\":1,\"rows\":10,\"safe_inset\":5,\"sections\":[]}",
               qorel_tv_layout_json());
  qorel_set_form_factor("tv");
  qorel_set_tv_columns(4);
  // Clamped values are what the view prints: rows 0 appears as 10 and the inset of 40 as 25.
  qorel_set_tv_rows(0);
  qorel_set_tv_safe_inset(40);
  EXPECT_STREQ("{\"form\":\"tv\",\"columns\":4,\"rows\":10,\"safe_inset\":25,\"sections\":[]}",
               qorel_tv_layout_json());
  qorel_set_tv_columns(1);
  qorel_set_tv_rows(INT_MAX);
  qorel_set_tv_safe_inset(-1);
  EXPECT_STREQ(
      "{\"form\":\"tv\",\"columns\":1,\"rows\":2147483647,\"safe_inset\":0,\"sections\":[]}",
      qorel_tv_layout_json());
}

TEST_F(Views, ExactTextsOfASmallList) {
  // An item with this extension stays out of the focus list, but its section remains.
  const std::string off = "\"Extension\":{\"UWP\":{\"Focusable\":false}}";
  std::string t = tv_page(
      {tv_setting("A", {tv_item("p"), tv_item("q")}), tv_setting("B", {tv_item("r", off)})});
  // The column setter discards a built list, so it has to run before the build.
  qorel_set_tv_columns(2);
  qorel_set_tv_safe_inset(7);
  ASSERT_EQ(0, tv_add_and_build("small", t));
  // Two columns put p at column 0 and q at column 1 of row 0. Section B has lost its only item, so
  // it shows 0 items and -1 as its first index.
  EXPECT_STREQ(
      "{\"form\":\"desktop\",\"columns\":2,\"rows\":10,\"default\":0,\"current\":0,"
      "\"sections\":[{\"key\":\"A\",\"cols\":2,\"items\":2,\"first\":0},"
      "{\"key\":\"B\",\"cols\":2,\"items\":0,\"first\":-1}],"
      "\"nodes\":[{\"path\":\"p\",\"row\":0,\"col\":0,\"section\":0},"
      "{\"path\":\"q\",\"row\":0,\"col\":1,\"section\":0}]}",
      qorel_focus_json());
  // Section A has 2 columns by 10 rows, 20 places to a page, so its two items need one page and
  // the empty B needs none. The inset appears in this view only, the default and current items in
  // the focus view only.
  EXPECT_STREQ(
      "{\"form\":\"desktop\",\"columns\":2,\"rows\":10,\"safe_inset\":7,"
      "\"sections\":[{\"key\":\"A\",\"cols\":2,\"rows\":10,\"items\":2,\"pages\":1,\"first\":0},"
      "{\"key\":\"B\",\"cols\":2,\"rows\":10,\"items\":0,\"pages\":0,\"first\":-1}]}",
      qorel_tv_layout_json());
}

TEST_F(Views, FocusJsonOnlyForABuiltList) {
  EXPECT_EQ(nullptr, qorel_focus_json());
  struct Case {
    const char *what;
    void (*discard)();
  } cases[] = {
      {"columns", [] { qorel_set_tv_columns(3); }},
      {"rows", [] { qorel_set_tv_rows(3); }},
      {"form factor", [] { qorel_set_form_factor("tv"); }},
      {"render", [] { qorel_render("grid", nullptr); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each turn needs a new list, since the previous case discarded it.
    ASSERT_EQ(0, tv_add_and_build("grid", tv_grid_template()));
    ASSERT_NE(nullptr, qorel_focus_json());
    c.discard();
    tv_sync();  // a render is noticed at the TV module's next call
    // Read before the view is asked for again, so the null shows that the discard itself dropped
    // the text.
    EXPECT_EQ(nullptr, T.list.focus_json_text);
    EXPECT_EQ(nullptr, qorel_focus_json());
  }
}

TEST_F(Views, FocusJsonMatchesTheQueries) {
  qorel_set_form_factor("TV");
  qorel_set_tv_columns(4);
  qorel_set_tv_rows(3);
  ASSERT_EQ(0, tv_add_and_build("grid", tv_grid_template()));
  // A built grid starts with item 0 as current; moving to 5 shows that the view reports the
  // present item.
  ASSERT_EQ(0, qorel_focus_set(5));
  Doc d(qorel_focus_json());
  ASSERT_NE(nullptr, d.doc);
  yyjson_val *r = d.root();
  EXPECT_EQ("tv", str(r, "form"));
  EXPECT_EQ(qorel_tv_columns(), num(r, "columns"));
  EXPECT_EQ(qorel_tv_rows(), num(r, "rows"));
  EXPECT_EQ(qorel_focus_default(), num(r, "default"));
  EXPECT_EQ(5, num(r, "current"));
  yyjson_val *secs = yyjson_obj_get(r, "sections");
  // An assertion, because the loop below indexes both the JSON array and T.list.sections up to 4.
  ASSERT_EQ(4u, yyjson_arr_size(secs));
  for (size_t s = 0; s < 4; s++) {
    yyjson_val *o = yyjson_arr_get(secs, s);
    EXPECT_EQ(T.list.sections[s].key, str(o, "key"));
    EXPECT_EQ(T.list.sections[s].cols, num(o, "cols"));
    EXPECT_EQ(T.list.sections[s].count, num(o, "items"));
    EXPECT_EQ(T.list.sections[s].first, num(o, "first"));
  }
  yyjson_val *nodes = yyjson_obj_get(r, "nodes");
  ASSERT_EQ((size_t)qorel_focus_count(), yyjson_arr_size(nodes));
  for (int i = 0; i < qorel_focus_count(); i++) {
    SCOPED_TRACE(i);
    yyjson_val *o = yyjson_arr_get(nodes, (size_t)i);
    // Field texts share one TV buffer, so each is compared before the next is fetched. The
    // std::string on the other side makes this a comparison of contents, not of pointers.
    EXPECT_EQ(qorel_focus_field(i, "path"), str(o, "path"));
    // The query returns numbers as text, so the JSON number is converted before comparing.
    EXPECT_EQ(qorel_focus_field(i, "row"), std::to_string(num(o, "row")));
    EXPECT_EQ(qorel_focus_field(i, "col"), std::to_string(num(o, "col")));
    EXPECT_EQ(qorel_focus_field(i, "section_index"), std::to_string(num(o, "section")));
    // A node names its section by position in the sections array; the key found there must be the
    // one the query gives.
    EXPECT_EQ(qorel_focus_field(i, "section"),
              str(yyjson_arr_get(secs, (size_t)num(o, "section")), "key"));
  }
}

TEST_F(Views, RepeatedCallsAndTheReturnedTextBuffer) {
  ASSERT_EQ(0, tv_add_and_build("grid", tv_grid_template()));
  // Copied into a string, because the text behind the pointer need not survive the later calls.
  std::string first = qorel_focus_json();
  EXPECT_EQ(first, qorel_focus_json());
  ASSERT_EQ(0, qorel_focus_set(9));
  std::string moved = qorel_focus_json();
  std::string expect = first;
  // Replaces the 11 characters of "current":0, so everything except the current item has to be
  // identical in both texts.
  expect.replace(expect.find("\"current\":0"), 11, "\"current\":9");
  EXPECT_EQ(expect, moved);

  // The focus view sends the form name through the TV buffer; the layout view does not.
  const char *path = qorel_focus_field(3, "path");
  // The raw pointer is kept on purpose: it shows which later call writes to the buffer behind it.
  ASSERT_STREQ("a3", path);
  qorel_tv_layout_json();
  EXPECT_STREQ("a3", path);
  qorel_focus_json();
  // The same pointer now reads the form name, so a caller must copy a field before asking for the
  // focus view.
  EXPECT_STREQ("desktop", path);
}

TEST_F(Views, EmptyLists) {
  const std::string off = "\"Extension\":{\"UWP\":{\"Focusable\":false}}";
  // A page with nothing to focus still builds with 0, and its view is a document with -1 indices,
  // not null.
  ASSERT_EQ(0, tv_add_and_build("off", tv_page({tv_setting("A", {tv_item("x", off)})})));
  Doc d(qorel_focus_json());
  ASSERT_NE(nullptr, d.doc);
  EXPECT_EQ(-1, num(d.root(), "default"));
  EXPECT_EQ(-1, num(d.root(), "current"));
  EXPECT_EQ(0u, yyjson_arr_size(yyjson_obj_get(d.root(), "nodes")));
  yyjson_val *s0 = yyjson_arr_get(yyjson_obj_get(d.root(), "sections"), 0);
  EXPECT_EQ(0, num(s0, "items"));
  EXPECT_EQ(-1, num(s0, "first"));

  struct Case {
    // A column setting of 0 is reported as 1; from 1 upwards the setting itself appears.
    int setting, columns;
  } cases[] = {{0, 1}, {1, 1}, {3, 3}};
  for (const Case &c : cases) {
    qorel_set_tv_columns(c.setting);
    ASSERT_EQ(0, tv_add_and_build("none", "{\"Settings\":[]}"));
    std::string want = "{\"form\":\"desktop\",\"columns\":" + std::to_string(c.columns) +
                       ",\"rows\":10,\"default\":-1,\"current\":-1,\"sections\":[],\"nodes\":[]}";
    EXPECT_EQ(want, tv_str(qorel_focus_json())) << c.setting;
  }
}

// Page counts of one section for column and row settings, huge ones included.
TEST_F(Views, LayoutPages) {
  // Pages are items divided by columns times rows, rounded up: 5 by 2 holds 10, so 10 items need
  // one page and 11 need two. No items means no pages.
  struct Case {
    // The large pairs exceed 32 bits when multiplied. 65536 by 65536 would wrap to 0, and 3 by
    // 1431655766 to 2, which would turn one page for 7 items into four. 46341 squared is just
    // beyond INT_MAX.
    int items, cols, rows, pages;
  } cases[] = {
      {12, 5, 2, 2},        {10, 5, 2, 1},      {11, 5, 2, 2},      {0, 5, 2, 0},
      {7, 1, 1, 7},         {7, 2, 1, 4},       {1, 1, 10, 1},      {7, INT_MAX, INT_MAX, 1},
      {7, 65536, 65536, 1}, {7, INT_MAX, 2, 1}, {7, 1, INT_MAX, 1}, {7, 3, 1431655766, 1},
      {7, 46341, 46341, 1}, {25, 2, 3, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.items << " items " << c.cols << "x" << c.rows);
    std::vector<std::string> items = tv_items("i", c.items);
    // Gives the section an item that does not count as focusable, so the section is present with 0
    // items.
    if (c.items == 0) items.push_back(tv_item("z", "\"Type\":\"XPreProcess\""));
    qorel_set_tv_columns(c.cols);
    qorel_set_tv_rows(c.rows);
    ASSERT_EQ(0, tv_add_and_build("pages", tv_page({tv_setting("S", items)})));
    Doc d(qorel_tv_layout_json());
    ASSERT_NE(nullptr, d.doc);
    EXPECT_EQ(c.cols, num(d.root(), "columns"));
    EXPECT_EQ(c.rows, num(d.root(), "rows"));
    yyjson_val *s = yyjson_arr_get(yyjson_obj_get(d.root(), "sections"), 0);
    EXPECT_EQ(c.cols, num(s, "cols"));
    EXPECT_EQ(c.rows, num(s, "rows"));
    EXPECT_EQ(c.items, num(s, "items"));
    EXPECT_EQ(c.pages, num(s, "pages"));
    EXPECT_EQ(c.items ? 0 : -1, num(s, "first"));
  }
}

TEST_F(Views, LayoutMatchesTheList) {
  qorel_set_tv_columns(4);
  // One row to a page makes the page counts differ between sections.
  qorel_set_tv_rows(1);
  ASSERT_EQ(0, tv_add_and_build("grid", tv_grid_template()));
  Doc d(qorel_tv_layout_json());
  ASSERT_NE(nullptr, d.doc);
  yyjson_val *secs = yyjson_obj_get(d.root(), "sections");
  ASSERT_EQ(4u, yyjson_arr_size(secs));
  // Expected pages in section order; the 0 belongs to a section without focusable items.
  const int pages[] = {2, 0, 1, 2};
  for (size_t s = 0; s < 4; s++) {
    yyjson_val *o = yyjson_arr_get(secs, s);
    EXPECT_EQ(T.list.sections[s].key, str(o, "key"));
    EXPECT_EQ(T.list.sections[s].count, num(o, "items"));
    EXPECT_EQ(T.list.sections[s].first, num(o, "first"));
    EXPECT_EQ(pages[s], num(o, "pages"));
  }
}

TEST_F(Views, TextsAreEscaped) {
  // Key bytes: q " b \ 0x01 0x08 0x0c 0x1f DEL e-acute(UTF-8) tab newline cr /
  const char *json_key = "q\\\"b\\\\\\u0001\\b\\f\\u001f\\u007f\\u00e9\\t\\n\\r/";
  const std::string raw = "q\"b\\\x01\x08\x0c\x1f\x7f\xc3\xa9\t\n\r/";
  const std::string escaped = "\"q\\\"b\\\\\\u0001\\u0008\\u000c\\u001f\x7f\xc3\xa9\\t\\n\\r/\"";
  std::string t = "{\"Settings\":[{\"Key\":\"" + std::string(json_key) +
                  "\",\"Items\":[{\"Key\":\"" + json_key + "\"}]}]}";
  ASSERT_EQ(0, tv_add_and_build("esc", t));
  // Confirms that loading decoded the key to the raw bytes, so a mismatch below lies in the
  // writing.
  ASSERT_STREQ(raw.c_str(), qorel_focus_field(0, "path"));
  std::string focus = tv_str(qorel_focus_json());
  // The comma after the closing quote makes the match cover the whole value; the key is checked as
  // a section key here and as a node path next.
  EXPECT_NE(std::string::npos, focus.find("{\"key\":" + escaped + ",")) << focus;
  EXPECT_NE(std::string::npos, focus.find("{\"path\":" + escaped + ",")) << focus;
  std::string layout = tv_str(qorel_tv_layout_json());
  EXPECT_NE(std::string::npos, layout.find("{\"key\":" + escaped + ",")) << layout;
  // Parsing the text back must give the raw bytes again.
  Doc d(layout.c_str());
  ASSERT_NE(nullptr, d.doc);
  EXPECT_EQ(raw, str(yyjson_arr_get(yyjson_obj_get(d.root(), "sections"), 0), "key"));
}

TEST_F(Views, UnderAllocationFailure) {
  qorel_set_tv_columns(4);
  ASSERT_EQ(0, tv_add_and_build("grid", tv_grid_template()));
  // Reference texts, taken while allocations still succeed.
  std::string want_focus = qorel_focus_json(), want_layout = qorel_tv_layout_json();
  struct View {
    const char *name;
    const char *(*call)();
    const std::string *want;
  } views[] = {{"focus", qorel_focus_json, &want_focus},
               {"layout", qorel_tv_layout_json, &want_layout}};
  for (const View &v : views) {
    // Each view is tried with a single failure at the nth allocation and with failures that
    // persist from there.
    for (int persistent = 0; persistent <= 1; persistent++) {
      // There is no fixed limit: n grows until the call finishes without meeting a failure, so
      // each allocation it makes gets its turn.
      for (long n = 1;; n++) {
        SCOPED_TRACE(testing::Message() << v.name << " " << n << " " << persistent);
        // Without a TV buffer the focus view has to allocate it too.
        dyn_free(&T.ret_text);
        q_alloc_fail_at(n, persistent);
        const char *got = v.call();
        long failures = q_alloc_failures();
        // Switched off before the checks, because the repeated call below has to succeed.
        q_alloc_fail_at(0, 0);
        // n has passed the last allocation, so the text must be complete and this round ends.
        if (failures == 0) {
          EXPECT_EQ(*v.want, tv_str(got));
          break;
        }
        // A failure at any point gives null, not a shortened text.
        EXPECT_EQ(nullptr, got);
        // The list survives the failure, and the next call writes the full text with nothing left
        // over from the broken attempt.
        EXPECT_EQ(*v.want, tv_str(v.call()));
      }
    }
  }
}
