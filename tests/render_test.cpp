// Page rendering: path resolution, flattening, options, warnings, failures
// and what a render leaves behind.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support.h"
#include "model/model.h"
#include "qorel/qorel_int.h"
#include "tv/tv.h"

namespace {

// S holds A (whose sub-page T holds B, whose sub-page U holds C) and D; S2 holds E.
const char *TREE = R"({"Key":"root","Settings":[
  {"Key":"S","Items":[
    {"Key":"A","Group":{"Key":"GA","Settings":[{"Key":"T","Items":[
      {"Key":"B","Group":{"Settings":[{"Key":"U","Items":[{"Key":"C"}]}]}}]}]}},
    {"Key":"D"}]},
  {"Key":"S2","Items":[{"Key":"E"}]}]})";

// Absent settings and items, a hidden item with a sub-page, sections with
// nothing visible, a Key given twice (first without a sub-page), items with
// an absent Key and with an empty Key.
const char *EDGE = R"({"Settings":[
  {"Key":"S1","Items":[
    {"Key":"dup"},
    {"Key":"hid","Extension":{"iOS":{"Enabled":"False"}},
     "Group":{"Settings":[{"Key":"HS","Items":[{"Key":"h1"}]}]}},
    null,
    {"DisplayName":"no key","Group":{"Settings":[{"Key":"KS","Items":[{"Key":"k1"},{}]}]}}]},
  null,
  {"Key":"Empty","Items":[{"Key":"e1","Extension":{"FeatureFlag":"NewMenu"}},null]},
  {"Key":"NoItems"},
  {"Key":"S4","Items":[
    {"Key":"dup","Group":{"Settings":[{"Key":"DS","Items":[{"Key":"d1"},{"DisplayName":"anon"}]}]}},
    {"Key":"","Group":{"Settings":[{"Key":"ES","Items":[
      {"Key":"inner","Group":{"Settings":[{"Key":"IS","Items":[{"Key":"i1"}]}]}}]}]}}]}]})";

// One item per visibility rule; plain has no Extension at all.
const char *VIS = R"({"Settings":[{"Key":"V","Items":[
  {"Key":"plain"},
  {"Key":"ios_false","Extension":{"iOS":{"Enabled":"False"}}},
  {"Key":"ios_lower","Extension":{"iOS":{"Enabled":true}}},
  {"Key":"tv_false","Extension":{"tvOS":{"Enabled":"False"}}},
  {"Key":"uwp_xbox","Extension":{"UWP":{"Enabled":"True","Plat":"Xbox"}}},
  {"Key":"minver","Extension":{"iOS":{"MinVersion":"3.0"}}},
  {"Key":"flag","Extension":{"FeatureFlag":"NewMenu"}},
  {"Key":"rflag","Extension":{"FeatureFlag":"Beta:On"}}]}]})";

// The text is copied into a std::string at once, because field reads share one return buffer and
// the next read may overwrite it. An absent field becomes "<NULL>", so it can't be mistaken for an
// empty one.
std::string field(int i, const char *name) {
  const char *v = qorel_node_field(i, name);
  return v ? v : "<NULL>";
}

// "kind:depth:parent:key:path" of every node.
std::vector<std::string> rendered() {
  // Flattens each node into one comparable string. For example "i:1:1:B:A/B" is an item at depth 1
  // whose parent is node 1, with Key B and path A/B. The parent is an index into this same list,
  // or -1 on the rendered page itself, so adding or dropping an earlier node shifts the expected
  // numbers.
  std::vector<std::string> out;
  for (int i = 0; i < qorel_node_count(); i++)
    out.push_back(field(i, "kind").substr(0, 1) + ":" + field(i, "depth") + ":" +
                  field(i, "parent") + ":" + field(i, "key") + ":" + field(i, "path"));
  return out;
}

// Copies the warnings in the order the library reports them; the tests compare the whole list, so
// order and exact wording both count.
std::vector<std::string> warnings() {
  std::vector<std::string> out;
  for (int i = 0; i < qorel_warning_count(); i++) out.push_back(qorel_warning(i));
  return out;
}

// Fixture that fills the store with the same five templates before each test, so a test only adds
// what is special to it.
class RenderTest : public QorelTest {
 protected:
  void SetUp() override {
    QorelTest::SetUp();
    ASSERT_EQ(qorel_add_template("tree.json", TREE), 0);
    ASSERT_EQ(qorel_add_template("edge.json", EDGE), 0);
    ASSERT_EQ(qorel_add_template("vis.json", VIS), 0);
    // Adding blank text succeeds. The template is only rejected when a render needs it, which the
    // failure table relies on; the same goes for arr.json, whose root is an array.
    ASSERT_EQ(qorel_add_template("bad.json", "   "), 0);
    ASSERT_EQ(qorel_add_template("arr.json", "[1]"), 0);
  }
};

// One render call with its options and the exact node list it must produce, written in the format
// of rendered().
struct LayoutCase {
  const char *what;
  const char *templ;
  const char *page;
  const char *section;  // nullptr: qorel_render
  int clean_empty;
  // -1 sets no limit; 0 keeps only the page's own sections and items.
  int max_depth;
  std::vector<std::string> nodes;
};

// An item's parent is the item that owns its sub-page, not the section it is listed under: B (node
// 3) has parent 1, which is A, although section T is node 2. Sections add nothing to paths; T
// carries the path of its owner A.
const std::vector<std::string> TREE_ROOT = {"s:0:-1:S:",   "i:0:-1:A:A",  "s:1:1:T:A",
                                            "i:1:1:B:A/B", "s:2:3:U:A/B", "i:2:3:C:A/B/C",
                                            "i:0:-1:D:D",  "s:0:-1:S2:",  "i:0:-1:E:E"};
// Depths, parents and paths count from the rendered page, not from the template root, so B is "B"
// here and "A/B" in TREE_ROOT.
const std::vector<std::string> TREE_A = {"s:0:-1:T:", "i:0:-1:B:B", "s:1:1:U:B", "i:1:1:C:B/C"};
// The page reached through the item with the empty Key. Its paths start at "inner", without a
// leading slash for the empty segment.
const std::vector<std::string> EDGE_ES = {"s:0:-1:ES:", "i:0:-1:inner:inner", "s:1:1:IS:inner",
                                          "i:1:1:i1:inner/i1"};

// The table copies the node lists above, so it must stay below them: objects in one source file
// are initialized in order of definition. In the edge.json rows, a child of an item with an empty
// path gets no leading slash ("k1"), while a child without a Key under dup ends in one ("dup/").
// Turning cleaning off adds the sections Empty and NoItems before S4, which moves the second dup
// from node 7 to node 9 and its children's parent with it.
const LayoutCase LAYOUTS[] = {
    {"root by NULL page", "tree.json", nullptr, nullptr, 1, -1, TREE_ROOT},
    {"root by empty page", "tree.json", "", nullptr, 1, -1, TREE_ROOT},
    {"sub-page", "tree.json", "A", nullptr, 1, -1, TREE_A},
    {"trailing slash changes nothing", "tree.json", "A/", nullptr, 1, -1, TREE_A},
    {"two levels down", "tree.json", "A/B", nullptr, 1, -1, {"s:0:-1:U:", "i:0:-1:C:C"}},
    {"max depth 0 expands nothing",
     "tree.json",
     nullptr,
     nullptr,
     1,
     0,
     {"s:0:-1:S:", "i:0:-1:A:A", "i:0:-1:D:D", "s:0:-1:S2:", "i:0:-1:E:E"}},
    {"max depth 1 stops at depth 1",
     "tree.json",
     nullptr,
     nullptr,
     1,
     1,
     {"s:0:-1:S:", "i:0:-1:A:A", "s:1:1:T:A", "i:1:1:B:A/B", "i:0:-1:D:D",
      "s:0:-1:S2:", "i:0:-1:E:E"}},
    {"section filter", "tree.json", nullptr, "S2", 1, -1, {"s:0:-1:S2:", "i:0:-1:E:E"}},
    {"section filter leaves sub-pages whole", "tree.json", "A", "T", 1, -1, TREE_A},
    {"section filter applies to the page's own settings only",
     "tree.json",
     nullptr,
     "T",
     1,
     -1,
     {}},
    {"section filter never matches an absent Key", "edge.json", nullptr, "", 1, -1, {}},
    {"clean empty on",
     "edge.json",
     nullptr,
     nullptr,
     1,
     -1,
     {"s:0:-1:S1:", "i:0:-1:dup:dup", "i:0:-1::", "s:1:2:KS:", "i:1:2:k1:k1",
      "i:1:2::", "s:0:-1:S4:", "i:0:-1:dup:dup", "s:1:7:DS:dup", "i:1:7:d1:dup/d1", "i:1:7::dup/",
      "i:0:-1::", "s:1:11:ES:", "i:1:11:inner:inner", "s:2:13:IS:inner", "i:2:13:i1:inner/i1"}},
    {"clean empty off keeps lone sections",
     "edge.json",
     nullptr,
     nullptr,
     0,
     -1,
     {"s:0:-1:S1:", "i:0:-1:dup:dup", "i:0:-1::", "s:1:2:KS:", "i:1:2:k1:k1",
      "i:1:2::", "s:0:-1:Empty:", "s:0:-1:NoItems:", "s:0:-1:S4:", "i:0:-1:dup:dup", "s:1:9:DS:dup",
      "i:1:9:d1:dup/d1", "i:1:9::dup/", "i:0:-1::", "s:1:13:ES:", "i:1:13:inner:inner",
      "s:2:15:IS:inner", "i:2:15:i1:inner/i1"}},
    {"resolution skips a Key without sub-page",
     "edge.json",
     "dup",
     nullptr,
     1,
     -1,
     {"s:0:-1:DS:", "i:0:-1:d1:d1", "i:0:-1::"}},
    {"empty segment matches only an empty Key",
     "edge.json",
     "/inner",
     nullptr,
     1,
     -1,
     {"s:0:-1:IS:", "i:0:-1:i1:i1"}},
    {"a lone slash is one empty segment", "edge.json", "/", nullptr, 1, -1, EDGE_ES},
    {"hidden page is rendered anyway",
     "edge.json",
     "hid",
     nullptr,
     1,
     -1,
     {"s:0:-1:HS:", "i:0:-1:h1:h1"}},
};

// Both options are set for each row, since a value left from the row before would change the
// result.
TEST_F(RenderTest, LayoutTable) {
  for (const LayoutCase &c : LAYOUTS) {
    SCOPED_TRACE(c.what);
    qorel_set_clean_empty(c.clean_empty);
    qorel_set_max_depth(c.max_depth);
    // Only a null section selects the plain render. The row with the empty string still goes
    // through the section filter, where it must match nothing, not even sections without a Key.
    int rc = c.section ? qorel_render_section(c.templ, c.page, c.section)
                       : qorel_render(c.templ, c.page);
    // A filter that matches no section is still a success with zero nodes, so the return code is
    // checked apart from the node list.
    ASSERT_EQ(rc, 0) << qorel_last_error();
    EXPECT_EQ(rendered(), c.nodes);
  }
}

TEST_F(RenderTest, PageWarningsCarryTheTemplateName) {
  // The indexes are positions in the template as written, counting hidden and absent entries:
  // Items[2] of the first section comes after dup and hid.
  const std::string nul_item =
      "edge.json: Settings[0].Items[2] is null (legacy throws NullReferenceException) — skipped";
  const std::string nul_setting =
      "edge.json: Settings[1] is null (legacy Clean throws NullReferenceException) — skipped";
  const std::string empty_item =
      "edge.json: Settings[2].Items[1] is null (legacy throws NullReferenceException) — skipped";
  // Warnings cover only what the render walks through. The pages "hid" and "/inner" lie below the
  // root, so the root's absent entries don't appear in their lists.
  struct Case {
    const char *page;
    int clean_empty;
    std::vector<std::string> expected;
  } cases[] = {
      // An emptied section draws no warning for its absent items.
      {nullptr, 1, {nul_item, nul_setting}},
      {nullptr, 0, {nul_item, nul_setting, empty_item}},
      {"hid", 1, {"page 'hid' is hidden on this platform/flags; rendered anyway"}},
      {"/inner", 1, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.page ? c.page : "(root)");
    // With cleaning on, the section Empty has just a flagged-off item and an absent one, so it is
    // dropped whole and its Items[1] warning goes with it. With cleaning off the section stays and
    // the warning appears third.
    qorel_set_clean_empty(c.clean_empty);
    ASSERT_EQ(qorel_render("edge.json", c.page), 0);
    EXPECT_EQ(warnings(), c.expected);
  }
}

// The hidden item sits at the second level, so a warning that quoted the whole path would read
// 'top/low' and fail here.
TEST_F(RenderTest, HiddenSegmentWarningQuotesOnlyThatSegment) {
  const char *nested = R"({"Settings":[{"Items":[{"Key":"top","Group":{"Settings":[{"Items":[
    {"Key":"low","Extension":{"iOS":{"Enabled":"no"}},
     "Group":{"Settings":[{"Items":[{"Key":"x"}]}]}}]}]}}]}]})";
  ASSERT_EQ(qorel_add_template("nested.json", nested), 0);
  ASSERT_EQ(qorel_render("nested.json", "top/low"), 0);
  EXPECT_EQ(warnings(), std::vector<std::string>{
                            "page 'low' is hidden on this platform/flags; rendered anyway"});
  // A section without a Key yields an empty key field, not a null one; otherwise field() would
  // have put "<NULL>" in the string.
  EXPECT_EQ(rendered(), (std::vector<std::string>{"s:0:-1::", "i:0:-1:x:x"}));
}

TEST_F(RenderTest, ParseWarningsComeFirstOnEveryRender) {
  // One template gives both kinds of warning: the "$type" member is noticed while parsing and the
  // null setting while rendering.
  ASSERT_EQ(qorel_add_template("meta.json", R"({"$type":"x","Settings":[null]})"), 0);
  const std::vector<std::string> expected = {
      "template: Newtonsoft metadata property '$type' ignored",
      "meta.json: Settings[0] is null (legacy Clean throws NullReferenceException) — skipped"};
  // The second round shows that a repeated render neither loses the parse warnings nor piles a
  // second copy on top of the first.
  for (int round = 0; round < 2; round++) {
    ASSERT_EQ(qorel_render("meta.json", nullptr), 0);
    EXPECT_EQ(warnings(), expected) << "render " << round;
  }
}

// Each row changes one part of the environment and lists the surviving items in template order.
// Some rules look at more than the current platform: ios_false is hidden even under UWP, and
// ios_lower, whose Enabled is a JSON true and not a string, stays hidden in every row. MinVersion
// and the UWP device rule, in contrast, only count on their own platform. Switching global flags
// off shows both flagged items.
TEST_F(RenderTest, VerdictRulesHideItems) {
  struct Case {
    const char *what;
    // Runs after the reset and before the render, so it starts from default settings.
    std::function<void()> setup;
    std::vector<std::string> visible;
  } cases[] = {
      {"UWP defaults", [] {}, {"plain", "tv_false", "minver"}},
      {"UWP on the Xbox device",
       [] { qorel_set_device("Xbox"); },
       {"plain", "tv_false", "uwp_xbox", "minver"}},
      {"tvOS", [] { qorel_set_platform("tvOS"); }, {"plain", "uwp_xbox", "minver"}},
      {"iOS below MinVersion",
       [] {
         qorel_set_platform("iOS");
         // 2.0 is below the 3.0 that minver asks for, so that item drops out.
         qorel_set_app_version("2.0");
       },
       {"plain", "tv_false", "uwp_xbox"}},
      {"iOS at MinVersion",
       [] {
         qorel_set_platform("iOS");
         // The limit is inclusive: version 3.0 satisfies a MinVersion of 3.0.
         qorel_set_app_version("3.0");
       },
       {"plain", "tv_false", "uwp_xbox", "minver"}},
      {"global flag set",
       [] { qorel_set_global_flag("NewMenu", 1); },
       {"plain", "tv_false", "minver", "flag"}},
      {"global flags off",
       [] { qorel_set_global_flags_enabled(0); },
       {"plain", "tv_false", "minver", "flag", "rflag"}},
      {"runtime flag decides",
       [] { qorel_set_flag("Beta", "On"); },
       {"plain", "tv_false", "minver", "rflag"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Platform, device and flag settings of one row must not reach the next, so the library is set
    // up anew and the template added again.
    qorel_init();
    ASSERT_EQ(qorel_add_template("vis.json", VIS), 0);
    c.setup();
    ASSERT_EQ(qorel_render("vis.json", nullptr), 0);
    std::vector<std::string> keys;
    // Node 0 is the section V; the items start at 1.
    for (int i = 1; i < qorel_node_count(); i++) keys.push_back(field(i, "key"));
    EXPECT_EQ(keys, c.visible);
  }
}

TEST_F(RenderTest, FailuresReportAndLeaveNothingHalfRendered) {
  // A return of 1 means the template or page was not found, -1 that the template can't be used. In
  // the "//" row the trailing slash is dropped, leaving two empty segments: the first finds the
  // item with the empty Key, but its page holds only "inner", so the second fails. "/A" already
  // fails at its empty first segment, as tree.json has no empty Key.
  struct Case {
    const char *name;
    const char *page;
    int rc;
    const char *error;
  } cases[] = {
      {nullptr, nullptr, 1, "no template named (null)"},
      {"", nullptr, 1, "no template named "},
      {"missing.json", nullptr, 1, "no template named missing.json"},
      {"bad.json", nullptr, -1, "bad.json is not a SetttingsGroup template (empty)"},
      {"arr.json", "A", -1, "arr.json is not a SetttingsGroup template (root is not an object)"},
      {"tree.json", "Z", 1, "page 'Z' not found in tree.json"},
      {"tree.json", "D", 1, "page 'D' not found in tree.json"},  // an item without a sub-page
      {"tree.json", "A/Z/B", 1, "page 'A/Z/B' not found in tree.json"},
      {"tree.json", "a", 1, "page 'a' not found in tree.json"},  // keys match case-sensitively
      {"tree.json", "/A", 1, "page '/A' not found in tree.json"},
      {"edge.json", "//", 1, "page '//' not found in edge.json"},
      {"edge.json", "dup/d1", 1, "page 'dup/d1' not found in edge.json"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + " " + (c.page ? c.page : ""));
    // A good render first, so that there are nodes, a result text and a page group for the failure
    // to act on.
    ASSERT_EQ(qorel_render("tree.json", "A"), 0);
    const ModelObject *page_group = tv_page_group();
    ASSERT_NE(page_group, nullptr);
    // Asking for the text makes the library build and keep it; without this call the null check on
    // G.result_json below would prove nothing.
    ASSERT_NE(qorel_result_json(), nullptr);
    EXPECT_EQ(qorel_render(c.name, c.page), c.rc);
    EXPECT_STREQ(qorel_last_error(), c.error);
    EXPECT_EQ(qorel_node_count(), 0);
    // Checked before the text is asked for again, since that call builds a new one.
    EXPECT_EQ(G.result_json, nullptr);
    EXPECT_STREQ(qorel_result_json(), "[]");
    // The page group is the one thing a failed render keeps, down to the same pointer.
    EXPECT_EQ(tv_page_group(), page_group);
  }
}

// A null section is refused before anything of the old result is discarded, unlike the failures in
// the table above.
TEST_F(RenderTest, NullSectionLeavesThePreviousResult) {
  ASSERT_EQ(qorel_render("tree.json", nullptr), 0);
  const char *json = qorel_result_json();
  ASSERT_NE(json, nullptr);
  EXPECT_EQ(qorel_render_section("tree.json", nullptr, nullptr), -1);
  EXPECT_STREQ(qorel_last_error(), "section is NULL");
  EXPECT_EQ(rendered(), TREE_ROOT);
  // Compares pointers, not contents: the kept text must be the very same one, not an equal one
  // built again.
  EXPECT_EQ(G.result_json, json);
}

TEST_F(RenderTest, SuccessSetsPageGroup) {
  EXPECT_EQ(tv_page_group(), nullptr);
  ASSERT_EQ(qorel_render("tree.json", "A"), 0);
  // For a sub-page the group is the Group object of the item that was opened; for the root page it
  // is the template's root object.
  const ModelObject *g = tv_page_group();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(ss_eqz(obj_get(g, "Key"), "GA"));
  ASSERT_EQ(qorel_render("tree.json", nullptr), 0);
  EXPECT_TRUE(ss_eqz(obj_get(tv_page_group(), "Key"), "root"));
}

// The title comes from the rendered page's group, translated like an item's
// text, and lives exactly as long as the page group.
TEST_F(RenderTest, PageTitleIsTheRenderedGroupsText) {
  // Null means that no page is shown; a shown page without any text gives an empty string instead,
  // as the "A/B" row checks.
  EXPECT_EQ(qorel_page_title(), nullptr) << "nothing rendered yet";
  // Strings are keyed by language, then by Key, so only GA has a German text.
  ASSERT_EQ(qorel_add_template("strings.json", R"({"de":{"GA":"Gruppe A"}})"), 0);
  struct Case {
    const char *page, *language, *title;
  } cases[] = {
      {nullptr, "de", "root"},  // a Key without translation is its own text
      {"A", "de", "Gruppe A"},
      {"A", "en", "GA"},
      {"A/B", "de", ""},  // a group with neither Key nor DisplayName
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.page ? c.page : "(root)");
    qorel_set_language(c.language);  // "en" has no table: the keys stand
    ASSERT_EQ(qorel_render("tree.json", c.page), 0);
    const char *t = qorel_page_title();
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, c.title);
  }
  ASSERT_EQ(qorel_set_language("de"), 0);
  ASSERT_EQ(qorel_render("tree.json", "A"), 0);
  EXPECT_NE(qorel_render("tree.json", "nowhere"), 0);
  EXPECT_STREQ(qorel_page_title(), "Gruppe A") << "a failed render keeps the shown page";
  ASSERT_EQ(qorel_render("tree.json", "A/B"), 0);
  // From here to the flag check the order matters: the subtitle of item C is absent, so reading it
  // sets the flag to 1, and the title is fetched after that. If the title were read like a node
  // field, its non-null text would clear the flag.
  qorel_node_field(0, "text");
  ASSERT_EQ(qorel_node_field_is_null(1, "subtitle"), 1);
  qorel_node_field(1, "subtitle");
  qorel_page_title();
  EXPECT_EQ(g_last_null, 1) << "the title leaves the node fields' null flag";
  // Even a template unrelated to the shown page counts as a store change.
  ASSERT_EQ(qorel_add_template("other.json", "{}"), 0);
  EXPECT_EQ(qorel_page_title(), nullptr) << "the store changed under the page";
}

// The page group and the nodes point into the model that a store change frees.
TEST_F(RenderTest, StoreChangesDropNodesAndPageGroup) {
  struct Case {
    const char *what;
    // Must return 0, so a change that failed isn't taken for one that dropped the page.
    std::function<int()> change;
  } cases[] = {
      {"bundle load", [] { return qorel_load_bundle_bytes("{}", 2); }},
      {"replacing the rendered template",
       [] { return qorel_add_template("tree.json", R"({"Settings":[]})"); }},
      {"adding another template", [] { return qorel_add_template("other.json", "{}"); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Put back in each round, because the second row replaces tree.json with one that has no
    // sections and page "A" would not be found in it.
    ASSERT_EQ(qorel_add_template("tree.json", TREE), 0);
    ASSERT_EQ(qorel_render("tree.json", "A"), 0);
    ASSERT_NE(tv_page_group(), nullptr);
    ASSERT_EQ(c.change(), 0);
    EXPECT_EQ(tv_page_group(), nullptr);
    EXPECT_EQ(qorel_node_count(), 0);
    // Starts at -1, so the 0 expected below must have been written by tv_nodes.
    int count = -1;
    tv_nodes(&count);
    EXPECT_EQ(count, 0);
  }
}

// The failing render comes first, while the list is still there; the successful one then empties
// it.
TEST_F(RenderTest, OnlySuccessDiscardsTheFocusList) {
  ASSERT_EQ(qorel_focus_build("tree.json", nullptr), 0);
  ASSERT_GT(qorel_focus_count(), 0);
  EXPECT_EQ(qorel_render("tree.json", "Z"), 1);
  EXPECT_GT(qorel_focus_count(), 0);
  ASSERT_EQ(qorel_render("tree.json", nullptr), 0);
  EXPECT_EQ(qorel_focus_count(), 0);
}

TEST_F(RenderTest, NodeArrayGrowsByDoubling) {
  std::string json = R"({"Settings":[{"Key":"S","Items":[)";
  // One section with 600 items gives 601 nodes. That is more than 512, so doubling ends at 1024.
  for (int i = 0; i < 600; i++)
    json += (i ? "," : "") + std::string("{\"Key\":\"k") + std::to_string(i) + "\"}";
  json += "]}]}";
  ASSERT_EQ(qorel_add_template("big.json", json.c_str()), 0);
  ASSERT_EQ(qorel_render("big.json", nullptr), 0);
  EXPECT_EQ(qorel_node_count(), 601);
  EXPECT_EQ(G.node_capacity, 1024);
  // The section is node 0, so item k599 is node 600.
  EXPECT_EQ(field(600, "path"), "k599");
  EXPECT_EQ(field(600, "parent"), "-1");
  ASSERT_EQ(qorel_render("tree.json", nullptr), 0);
  EXPECT_EQ(G.node_capacity, 1024);  // emptied, never shrunk
}

TEST_F(RenderTest, KeysEnterPathsUpToTheirFirstZeroByte) {
  ASSERT_EQ(qorel_add_template("zero.json", R"({"Settings":[{"Key":"s\u0000t","Items":[
    {"Key":"a\u0000b","Group":{"Settings":[{"Items":[{"Key":"c"}]}]}}]}]})"),
            0);
  ASSERT_EQ(qorel_render("zero.json", nullptr), 0);
  EXPECT_EQ(rendered(),
            (std::vector<std::string>{"s:0:-1:s:", "i:0:-1:a:a", "s:1:1::a", "i:1:1:c:a/c"}));
  // Matching goes by every byte of the Key, not up to its zero byte.
  ASSERT_EQ(qorel_render_section("zero.json", nullptr, "s"), 0);
  // The section Key is s, zero byte, t: it shows as "s" in the node list, yet the filter "s"
  // doesn't match it. The render succeeds with no nodes.
  EXPECT_EQ(qorel_node_count(), 0);
  EXPECT_EQ(qorel_render("zero.json", "a"), 1);
  EXPECT_STREQ(qorel_last_error(), "page 'a' not found in zero.json");
}

// Sub-pages nested far deeper than the parser keeps: rendering goes down
// only as far as the model does.
TEST_F(RenderTest, DeepNesting) {
  std::string json, page;
  // Builds 200 sub-pages inside each other and the matching page path "k/k/...", one segment for
  // each level. The second loop closes the item, items, setting, settings and object of each
  // level.
  for (int i = 0; i < 200; i++) {
    json += R"({"Settings":[{"Items":[{"Key":"k","Group":)";
    page += i ? "/k" : "k";
  }
  json += "{}";
  for (int i = 0; i < 200; i++) json += "}]}]}";
  ASSERT_EQ(qorel_add_template("deep.json", json.c_str()), 0);
  ASSERT_EQ(qorel_render("deep.json", nullptr), 0);
  const int count = qorel_node_count();
  ASSERT_GT(count, 0);
  int deepest = 0;
  // Node 0 is a section of the page itself. A parent must come before its children, which lets a
  // reader of the list resolve parents in one pass.
  for (int i = 1; i < count; i++) {
    int parent = std::stoi(field(i, "parent"));
    ASSERT_LT(parent, i);
    if (parent >= 0) ASSERT_EQ(std::stoi(field(i, "depth")), std::stoi(field(parent, "depth")) + 1);
    deepest = std::max(deepest, std::stoi(field(i, "depth")));
  }
  EXPECT_LT(deepest, 200);
  // A path of 200 segments runs past the levels the model keeps, so the page is not found; the
  // render must say so and not crash.
  EXPECT_EQ(qorel_render("deep.json", page.c_str()), 1);
}

// Every allocation of a render may fail: the render then reports "out of
// memory" with nothing left behind, and the library renders normally after.
// Each round starts from a fresh state so that the node array is allocated
// inside the render too.
TEST_F(RenderTest, AllocationFailureAtEveryPoint) {
  // Keeping empty sections makes the render produce its third warning too. Parsing ahead means the
  // counted allocations are those of the render, not of the parser.
  auto prepare = [] {
    qorel_init();
    qorel_set_clean_empty(0);
    ASSERT_EQ(qorel_add_template("edge.json", EDGE), 0);
    ASSERT_EQ(qorel_parse_template("edge.json"), 0);
  };
  // One undisturbed run supplies the nodes and warnings that each later recovery must reproduce.
  prepare();
  ASSERT_EQ(qorel_render("edge.json", nullptr), 0);
  const std::vector<std::string> expected = rendered();
  const std::vector<std::string> expected_warnings = warnings();
  int failed_renders = 0;
  // No upper bound is needed: n grows until it lies beyond the last allocation of the render, and
  // that round sees no failure and ends the loop.
  for (long n = 1;; n++) {
    SCOPED_TRACE(n);
    prepare();
    q_alloc_fail_at(n, 0);
    int rc = qorel_render("edge.json", nullptr);
    long failures = q_alloc_failures();
    // Disarmed before the checks, so the helpers and the next render can allocate normally.
    q_alloc_fail_at(0, 0);
    if (rc != 0) {
      ASSERT_EQ(rc, -1);
      EXPECT_STREQ(qorel_last_error(), "out of memory");
      EXPECT_EQ(G.node_count, 0);
      EXPECT_EQ(tv_page_group(), nullptr);
      failed_renders++;
    }
    // Rendered without another reset, on the state the failed attempt left, which is what shows
    // that nothing was damaged.
    ASSERT_EQ(qorel_render("edge.json", nullptr), 0);
    EXPECT_EQ(rendered(), expected);
    EXPECT_EQ(warnings(), expected_warnings);
    if (failures == 0) break;
  }
  // Guards against a failure hook that never fires, with which the loop would end after its first
  // round and pass.
  EXPECT_GT(failed_renders, 0);
}

}  // namespace
