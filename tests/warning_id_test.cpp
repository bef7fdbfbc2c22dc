// Every warning carries a stable id beside its text: a table that makes
// each one, and the header's list of ids against the library's.
#include <set>
#include <string>
#include <vector>

#include "model/model.h"
#include "support.h"

namespace {

// Provokes each warning the library lists and checks its id, its text and the list printed in the
// public header. Nested input comes from deep_template, which wraps the text so far in one more
// Group per level, and ids() reads back the warnings now held by the library. That state is
// global, so the table test resets it with qorel_init before each template. The ids it collects
// must equal WARN_IDS as a set; the header test compares the order as well.
std::string deep_template(int levels) {
  std::string g = "{}";
  for (int i = 0; i < levels; i++)
    g = R"({"Settings":[{"Items":[{"Key":"k","Group":)" + g + "}]}]}";
  return g;
}

// A null id becomes "<null>", because a std::string cannot be made from a null pointer and the gap
// should show up in the comparison.
std::vector<std::string> ids() {
  std::vector<std::string> out;
  for (int i = 0; i < qorel_warning_count(); i++) {
    const char *id = qorel_warning_id(i);
    out.push_back(id ? id : "<null>");
  }
  return out;
}

}  // namespace

class WarningIds : public QorelTest {};

TEST_F(WarningIds, EachWarningNamesWhatItIsAbout) {
  // Item p is switched off for UWP but still holds a page in its Group, so asking for page "p"
  // reaches a hidden one.
  const std::string item_page =
      R"({"Settings":[{"Key":"s","Items":[{"Key":"p","Extension":{"UWP":{"Enabled":"False"}},)"
      R"("Group":{"Settings":[{"Key":"t","Items":[{"Key":"x"}]}]}}]}]})";
  const struct {
    const char *id;
    std::string json;
    const char *page;  // rendered when not NULL, else only parsed
    const char *text;  // a piece of the warning's text
  } rows[] = {
      {"invalid-json", "{", nullptr, "invalid JSON at byte"},
      {"trailing-data", R"({"Settings":[]} x)", nullptr, "trailing data"},
      {"runtime-value-not-scalar",
       R"({"Settings":[{"Key":"s","Items":[{"Key":"a","RuntimeSettings":{"k":{}}}]}]})", nullptr,
       "RuntimeSettings/RuntimeFlags value 'k'"},
      {"member-not-scalar", R"({"Settings":[{"Key":{}}]})", nullptr, "'Key' is an object/array"},
      {"member-not-object", R"({"Settings":[{"Key":"s","Items":[{"Key":"a","Group":5}]}]})",
       nullptr, "'Group' is not an object"},
      {"member-not-array", R"({"Settings":5})", nullptr, "'Settings' is not an array"},
      {"element-not-object", R"({"Settings":[5]})", nullptr, "element is not an object"},
      {"too-deep", deep_template(100), nullptr, "nesting deeper than"},
      {"metadata-ignored", R"({"$id":"1","Settings":[]})", nullptr, "metadata property '$id'"},
      {"null-setting", R"({"Settings":[null]})", "", "Settings[0] is null"},
      {"null-item", R"({"Settings":[{"Key":"s","Items":[null,{"Key":"a"}]}]})", "",
       "Items[0] is null"},
      {"hidden-page", item_page, "p", "page 'p' is hidden"},
  };
  std::set<std::string> made;
  for (const auto &r : rows) {
    SCOPED_TRACE(r.id);
    qorel_init();
    ASSERT_EQ(qorel_add_template("t.json", r.json.c_str()), 0);
    // Three cases: a null page only parses, an empty one renders without naming a page, and any
    // other text is the page to render.
    if (r.page)
      qorel_render("t.json", r.page[0] ? r.page : nullptr);
    else
      qorel_parse_template("t.json");
    ASSERT_GE(qorel_warning_count(), 1);
    // A template may warn more than once, but each warning must have the row's id; one stray id
    // fails the row.
    EXPECT_EQ(ids(), std::vector<std::string>(qorel_warning_count(), r.id));
    EXPECT_NE(std::string(qorel_warning(0)).find(r.text), std::string::npos) << qorel_warning(0);
    made.insert(r.id);
  }
  // The strings table warns when it is loaded.
  qorel_init();
  qorel_add_template("strings.json", "{");
  EXPECT_EQ(ids(), std::vector<std::string>{"strings-invalid"});
  made.insert("strings-invalid");
  // Fails both ways: when a listed id has no row here, and when a row makes an id that is not
  // listed.
  EXPECT_EQ(made, std::set<std::string>(WARN_IDS, WARN_IDS + WARN_ID_COUNT)) << "every id made";
}

TEST_F(WarningIds, OutOfRangeIsNull) {
  qorel_add_template("t.json", R"({"Settings":[5]})");
  qorel_parse_template("t.json");
  ASSERT_EQ(qorel_warning_count(), 1);
  EXPECT_EQ(qorel_warning_id(-1), nullptr);
  EXPECT_EQ(qorel_warning_id(1), nullptr);
  EXPECT_STREQ(qorel_warning_id(0), "element-not-object");
  // Compares the pointers themselves, so two calls must return the same text, not two copies.
  EXPECT_EQ(qorel_warning_id(0), qorel_warning_id(0)) << "static text";
}

// The header lists the ids a host may see: exactly the library's, in order.
TEST(WarningIdsHeader, ListsEveryId) {
  const std::string h = read_file(source_path("include/qorel.h"));
  const size_t begin = h.find("---- Warning ids");
  ASSERT_NE(begin, std::string::npos);
  const size_t end = h.find("*/", begin);
  std::vector<std::string> listed;
  // Reading starts after the first colon, which keeps quotes in the heading out of the list.
  const size_t colon = h.find(':', begin);
  for (size_t at = h.find('"', colon); at < end; at = h.find('"', at + 1)) {
    size_t close = h.find('"', at + 1);
    listed.push_back(h.substr(at + 1, close - at - 1));
    // Moves to the closing quote so that the loop goes on behind it; otherwise that quote would be
    // taken for the next opening one. In "a", "b" the first id spans 0 to 2 and the search resumes
    // at 3.
    at = close;
  }
  EXPECT_EQ(listed, std::vector<std::string>(WARN_IDS, WARN_IDS + WARN_ID_COUNT));
}
