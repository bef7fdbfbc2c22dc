// Node access: every field name, absent versus empty, translated display
// texts, Values elements and bad queries.
#include <string>
#include <vector>

#include "support.h"
#include "model/model.h"

namespace {

// These tests render one small page and read its nodes back by index and field name. The fixture
// registers the translations and the page as templates, sets a flag and renders; the tables of
// expected fields then go through one checking function, which compares the text with the null
// flag. Language and platform are changed after the render, without a new one, so reads must
// follow the current setting. Later tests render pages of their own over the fixture's page, for
// zero bytes and for a buffer that cannot grow.
const char *STRINGS = R"J({
  "en-US": {"k_sec":"Section (tr)","k_item":"Item (tr)","k_sub":"Sub (tr)","k_grp":"Group (tr)",
            "k_val":"Value (tr)"},
  "de": {"k_item":"Eintrag"}})J";

// Node 0 the section, 1 an item with everything, 2 a bare item, 3 and 4 the
// two handler sources, 5 an item whose DisplayName is empty.
const char *NODES = R"({"Settings":[
  {"Key":"k_sec","DisplayName":"Section","DefaultValue":"sd","Extension":{"FallbackIconUrl":"sec.png"},
   "Items":[
    {"Key":"k_item","DisplayName":"Item","Type":"Toggle","DefaultValue":"on",
     "SubtitleText":{"Key":"k_sub","DisplayName":"Subtitle"},
     "PlaceHolder":{"DisplayName":"Type here"},
     "AdvanceMenu":{"Url":"https://x.test/a","NativeHandlerCode":"H1","Mode":"m"},
     "Extension":{"FallbackIconUrl":"fb.png","FeatureFlag":"NewMenu","Note":"n1",
       "iOS":{"Enabled":"True","Icon":"ios.png","Extra":"e.x"},
       "UWP":{"Icon":"uwp.png","a.b":"dotted"},"tvOS":{"Icon":"tv.png"},"Droid":{"Icon":"droid.png"},
       "SkiaMacOS":{"Icon":"skia.png"},"Common":{"Icon":"common.png"}},
     "Group":{"Key":"k_grp","DisplayName":"Group","Type":"Page","UseGrid":"true","Settings":[]},
     "RuntimeSettings":{"Mode":"fast","mode":"slow"},
     "Values":[
       {"Key":"k_val","DisplayName":"V1","Type":"vt","DefaultValue":"1",
        "Extension":{"iOS":{"Enabled":"False","Icon":"v.png"}}},
       null,
       {"Key":"k_empty","DisplayName":""}]},
    {"Key":"plain"},
    {"Key":"nh","Type":"NativeHandler","DefaultValue":"from-default",
     "AdvanceMenu":{"NativeHandlerCode":"am-code"}},
    {"Key":"nh12","Type":"NativeHandle","DefaultValue":"dv",
     "AdvanceMenu":{"NativeHandlerCode":"am-code"}},
    {"Key":"k_empty","DisplayName":""}]}]})";

// Registers the translations and the page, then renders it with no page path, so every test starts
// from the same six nodes.
class NodesTest : public QorelTest {
 protected:
  void SetUp() override {
    QorelTest::SetUp();
    ASSERT_EQ(qorel_add_template("strings.json", STRINGS), 0);
    ASSERT_EQ(qorel_add_template("nodes.json", NODES), 0);
    // k_item names this flag in its FeatureFlag, and its expected verdict "True" depends on it.
    ASSERT_EQ(qorel_set_global_flag("NewMenu", 1), 0);
    ASSERT_EQ(qorel_render("nodes.json", nullptr), 0) << qorel_last_error();
    // One section and five items. The empty Group and the three Values elements of k_item add no
    // nodes.
    ASSERT_EQ(qorel_node_count(), 6);
  }
};

const char *const ABSENT = nullptr;  // empty text with the null flag set
// check_field recognises this marker by its address, so tables must use the constant and not a
// literal with the same text.
const char *const NOT_A_FIELD = "<not a field>";

// One expected answer of a node field; value also selects which of the three outcomes is checked.
struct FieldCase {
  int node;
  const char *name;
  const char *value;  // ABSENT, NOT_A_FIELD or the text (present)
};

// Text and null flag must agree in one of three ways: NULL with -1 for a name that is no field, ""
// with 1 for an absent value, and the text with 0 for a present one. An empty but present text
// therefore differs from an absent one only by the flag.
void check_field(const FieldCase &c) {
  SCOPED_TRACE(std::to_string(c.node) + " " + c.name);
  const char *v = qorel_node_field(c.node, c.name);
  // The text is compared after this call, so asking for the null flag must leave the text returned
  // before it intact.
  int is_null = qorel_node_field_is_null(c.node, c.name);
  // The pointers are compared here, not the characters.
  if (c.value == NOT_A_FIELD) {
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(is_null, -1);
  } else if (c.value == ABSENT) {
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v, "");
    EXPECT_EQ(is_null, 1);
  } else {
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v, c.value);
    EXPECT_EQ(is_null, 0);
  }
}

// A section answers the same names as an item. Numbers such as has_group and values_count read "0"
// rather than absent, while missing texts are absent. "display" is the raw DisplayName and "text"
// the translated one.
const FieldCase SECTION_FIELDS[] = {
    {0, "kind", "section"},
    {0, "depth", "0"},
    {0, "parent", "-1"},
    {0, "path", ""},  // plain: an empty path is never absent
    {0, "verdict", ABSENT},
    {0, "section", "k_sec"},
    {0, "section_text", "Section (tr)"},
    {0, "key", "k_sec"},
    {0, "type", ABSENT},
    {0, "display", "Section"},
    {0, "text", "Section (tr)"},
    {0, "default", "sd"},
    {0, "subtitle", ABSENT},
    {0, "placeholder", ABSENT},
    {0, "icon", ABSENT},
    {0, "fallback_icon_url", "sec.png"},
    {0, "feature_flag", ABSENT},
    {0, "enabled", ABSENT},
    {0, "url", ABSENT},
    {0, "handler", ABSENT},
    {0, "has_group", "0"},
    {0, "group_key", ABSENT},
    {0, "group_text", ABSENT},
    {0, "group_type", ABSENT},
    {0, "group_use_grid", ABSENT},
    {0, "values_count", "0"},
};

// Plain names need exact case. After "ext." the section and scalar names ignore case, as do the
// names after "am.", but those after "rs." do not: Mode and mode are two settings. The first dot
// after "ext." ends the section name, so "ext.UWP.a.b" reads the scalar "a.b" in UWP. A section
// name of 31 bytes is merely absent, one of 32 is no field. For the handler, node 3 takes its
// DefaultValue because its Type starts with NativeHandler; node 4 falls back to AdvanceMenu.
const FieldCase ITEM_FIELDS[] = {
    {1, "kind", "item"},
    {1, "depth", "0"},
    {1, "parent", "-1"},
    {1, "path", "k_item"},
    {1, "verdict", "True"},  // raised by the global flag
    {1, "section", "k_sec"},
    {1, "section_text", "Section (tr)"},
    {1, "key", "k_item"},
    {1, "type", "Toggle"},
    {1, "display", "Item"},
    {1, "text", "Item (tr)"},
    {1, "default", "on"},
    {1, "subtitle", "Sub (tr)"},
    {1, "placeholder", "Type here"},
    {1, "icon", "uwp.png"},
    {1, "fallback_icon_url", "fb.png"},
    {1, "feature_flag", "NewMenu"},
    {1, "enabled", "True"},
    {1, "url", "https://x.test/a"},
    {1, "handler", "H1"},
    {1, "has_group", "1"},
    {1, "group_key", "k_grp"},
    {1, "group_text", "Group (tr)"},
    {1, "group_type", "Page"},
    {1, "group_use_grid", "true"},
    {1, "values_count", "3"},
    {1, "ext.Note", "n1"},
    {1, "ext.note", "n1"},
    {1, "ext.Missing", ABSENT},
    {1, "ext.iOS.Icon", "ios.png"},
    {1, "ext.ios.Extra", "e.x"},
    {1, "ext.UWP.a.b", "dotted"},
    {1, "ext.Android.Icon", ABSENT},
    {1, "ext.abcdefghijklmnopqrstuvwxyz01234.Icon", ABSENT},  // 31 bytes: still a field
    {1, "ext.abcdefghijklmnopqrstuvwxyz012345.Icon", NOT_A_FIELD},
    {1, "ext.abcdefghijklmnopqrstuvwxyz0123456789abcd.Icon", NOT_A_FIELD},
    {1, "am.Url", "https://x.test/a"},
    {1, "am.mode", "m"},
    {1, "am.Missing", ABSENT},
    {1, "rs.Mode", "fast"},
    {1, "rs.mode", "slow"},
    {1, "rs.MODE", ABSENT},
    {1, "Key", NOT_A_FIELD},
    {1, "Kind", NOT_A_FIELD},
    {1, "keys", NOT_A_FIELD},
    {1, "", NOT_A_FIELD},
    {1, "ext", NOT_A_FIELD},
    {1, "ext.", ABSENT},       // Extension's own scalar of the empty name
    {1, "ext.iOS", ABSENT},    // no second dot: a scalar named iOS, not the section
    {1, "ext..Icon", ABSENT},  // the empty section name is no section
    {1, "ext.UWP.", ABSENT},
    {1, "EXT.Note", NOT_A_FIELD},
    {1, "am", NOT_A_FIELD},
    {1, "am.", ABSENT},
    {1, "rs.", ABSENT},
    {1, "Rs.Mode", NOT_A_FIELD},
    {1, "group", NOT_A_FIELD},
    {1, "group_", NOT_A_FIELD},
    {1, "group_keys", NOT_A_FIELD},
    {1, "tex", NOT_A_FIELD},
    {1, "texts", NOT_A_FIELD},
    {1, "verdicts", NOT_A_FIELD},
    {1, "section_", NOT_A_FIELD},
    {1, "handler ", NOT_A_FIELD},
    {1, "value_count", NOT_A_FIELD},
    {2, "verdict", ABSENT},  // visible with no rule deciding
    {2, "display", ABSENT},
    {2, "text", "plain"},  // neither translation nor DisplayName: the Key
    {2, "has_group", "0"},
    {2, "values_count", "0"},
    {2, "group_key", ABSENT},
    {3, "handler", "from-default"},
    {4, "handler", "am-code"},  // NativeHandle is one byte short of the prefix
    {5, "display", ""},
    {5, "text", ""},  // an empty DisplayName still wins over the Key
};

TEST_F(NodesTest, SectionNodeFields) {
  for (const FieldCase &c : SECTION_FIELDS) check_field(c);
}

TEST_F(NodesTest, ItemNodeFields) {
  for (const FieldCase &c : ITEM_FIELDS) check_field(c);
}

// Present and absent fields are asked in turn, with the same query for node 2 before and after a
// present one. An answer left over from the previous call would show up as a wrong flag. No text
// is read first, so the flag query has to work by itself.
TEST_F(NodesTest, NullFlagNeverCarriesOver) {
  EXPECT_EQ(qorel_node_field_is_null(0, "verdict"), 1);
  EXPECT_EQ(qorel_node_field_is_null(0, "path"), 0);
  EXPECT_EQ(qorel_node_field_is_null(2, "display"), 1);
  EXPECT_EQ(qorel_node_field_is_null(2, "has_group"), 0);
  EXPECT_EQ(qorel_node_field_is_null(2, "display"), 1);
  EXPECT_EQ(qorel_node_field_is_null(1, "values_count"), 0);
}

// Lookup goes from the full language to its base and then to en-US: de-AT finds "Eintrag" under
// de, while fr has no table and ends at en-US. The de table lacks k_sec, so the fallback works for
// each key and not just for whole languages.
TEST_F(NodesTest, DisplayTextsFollowTheLanguage) {
  struct Case {
    const char *language;
    int node;
    const char *name;
    const char *text;
  } cases[] = {
      {"de", 1, "text", "Eintrag"},
      {"de", 0, "section_text", "Section (tr)"},  // falls back to en-US
      {"de-AT", 1, "text", "Eintrag"},
      {"fr", 1, "subtitle", "Sub (tr)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.name);
    qorel_set_language(c.language);
    EXPECT_STREQ(qorel_node_field(c.node, c.name), c.text);
  }
}

// k_item has an icon in each platform section and another in Common, and the current platform's
// own must win. Node 2 has no Extension, so its icon is absent.
TEST_F(NodesTest, IconFollowsThePlatform) {
  struct Case {
    const char *platform;
    int node;
    const char *icon;  // ABSENT when the platform has no section
  } cases[] = {
      {"iOS", 1, "ios.png"},     {"UWP", 1, "uwp.png"},        {"tvOS", 1, "tv.png"},
      {"Droid", 1, "droid.png"}, {"SkiaMacOS", 1, "skia.png"}, {"tvOS", 2, ABSENT},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.platform);
    ASSERT_EQ(qorel_set_platform(c.platform), 0);
    check_field({c.node, "icon", c.icon});
  }
}

TEST_F(NodesTest, BadQueries) {
  const int count = qorel_node_count();
  // One below the range, the first index past the end, and one far beyond it.
  for (int index : {-1, count, 1 << 30}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(qorel_node_field(index, "kind"), nullptr);
    EXPECT_EQ(qorel_node_field_is_null(index, "kind"), -1);
    // A bad index gives -1, which keeps it apart from a valid node with no values (0).
    EXPECT_EQ(qorel_node_value_count(index), -1);
    EXPECT_EQ(qorel_node_value_field(index, 0, "key"), nullptr);
  }
  EXPECT_EQ(qorel_node_field(1, nullptr), nullptr);
  EXPECT_EQ(qorel_node_field_is_null(1, nullptr), -1);
  EXPECT_EQ(qorel_node_value_field(1, 0, nullptr), nullptr);
}

TEST_F(NodesTest, ValueCounts) {
  // The null element in the Values of k_item counts too, so the indexes match the positions in the
  // JSON.
  const int expected[] = {0, 3, 0, 0, 0, 0};
  for (int i = 0; i < 6; i++) EXPECT_EQ(qorel_node_value_count(i), expected[i]) << i;
}

// Values have no null query here: an absent text reads as "" and NULL means a bad index or a name
// that values do not have. A null element answers "" to whatever name is asked, even "nonsense".
// "enabled" gives "False" from the iOS section although the platform is UWP, whereas "icon" looks
// at UWP and finds nothing.
TEST_F(NodesTest, ValueFields) {
  struct Case {
    int node, value;
    const char *name;
    const char *text;  // nullptr: NULL result
  } cases[] = {
      {1, 0, "key", "k_val"},
      {1, 0, "type", "vt"},
      {1, 0, "display", "V1"},
      {1, 0, "text", "Value (tr)"},
      {1, 0, "default", "1"},
      {1, 0, "enabled", "False"},
      {1, 0, "icon", ""},  // no UWP section
      {1, 0, "ext.iOS.Icon", "v.png"},
      {1, 0, "has_group", "0"},
      {1, 0, "path", nullptr},  // node fields do not exist for values
      {1, 0, "kind", nullptr},
      {1, 0, "section", nullptr},
      {1, 0, "section_text", nullptr},
      {1, 0, "verdict", nullptr},
      {1, 0, "depth", nullptr},
      {1, 0, "values_count", "0"},
      {1, 0, "ext.ios.Enabled", "False"},
      {1, 0, "nonsense", nullptr},
      {1, 1, "key", ""},  // absent element
      {1, 1, "nonsense", ""},
      {1, 2, "text", ""},
      {1, 3, "key", nullptr},  // index equal to the count
      {1, -1, "key", nullptr},
      {0, 0, "key", nullptr},  // a section node has no values
      {2, 0, "key", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.node) + "/" + std::to_string(c.value) + " " + c.name);
    const char *v = qorel_node_value_field(c.node, c.value, c.name);
    if (!c.text) {
      EXPECT_EQ(v, nullptr);
    } else {
      ASSERT_NE(v, nullptr);
      EXPECT_STREQ(v, c.text);
    }
  }
  // The same value now has an icon, without a new render, because its iOS section is the one
  // consulted.
  ASSERT_EQ(qorel_set_platform("iOS"), 0);
  EXPECT_STREQ(qorel_node_value_field(1, 0, "icon"), "v.png");
}

// A render that fails, here with 1 for a page that does not exist, also discards the nodes of the
// earlier successful one, so stale nodes cannot be read. Cleanup leaves the same empty state.
TEST_F(NodesTest, NoNodesBeforeARenderOrAfterAFailedOne) {
  EXPECT_EQ(qorel_render("nodes.json", "nowhere"), 1);
  EXPECT_EQ(qorel_node_count(), 0);
  EXPECT_EQ(qorel_node_field(0, "kind"), nullptr);
  qorel_cleanup();
  EXPECT_EQ(qorel_node_count(), 0);
  EXPECT_EQ(qorel_node_value_count(0), -1);
}

// Texts are copied by their length, zero bytes included; a Key holding one
// is never looked up for translation.
TEST_F(NodesTest, ZeroBytesInTexts) {
  ASSERT_EQ(qorel_add_template("zero.json", R"({"Settings":[{"Key":"s\u0000t","Items":[
    {"Key":"k_item\u0000x"},
    {"Key":"k_item\u0000y","DisplayName":"d\u0000e"}]}]})"),
            0);
  ASSERT_EQ(qorel_render("zero.json", nullptr), 0);
  ASSERT_EQ(qorel_node_count(), 3);
  struct Case {
    int node;
    const char *name;
    // A std::string built with an explicit length keeps what follows the zero; "k_item\0x" is 6 +
    // 1 + 1 = 8 bytes.
    std::string bytes;
  } cases[] = {
      {0, "key", std::string("s\0t", 3)},
      {1, "section", std::string("s\0t", 3)},
      {1, "key", std::string("k_item\0x", 8)},
      {1, "text", std::string("k_item\0x", 8)},  // not translated as k_item
      {2, "text", std::string("d\0e", 3)},
      {1, "path", "k_item"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.node) + " " + c.name);
    const char *v = qorel_node_field(c.node, c.name);
    ASSERT_NE(v, nullptr);
    // EXPECT_STREQ would stop at the first zero and miss the rest, so the bytes are compared by
    // length, and the next check looks for the terminator after them, at v[3] for "s\0t".
    EXPECT_EQ(std::string(v, c.bytes.size()), c.bytes);
    EXPECT_EQ(v[c.bytes.size()], 0);
    EXPECT_EQ(qorel_node_field_is_null(c.node, c.name), 0);
  }
}

// When the shared buffer cannot grow the field reads give the empty text,
// not NULL, and the null flag still tells absent from present.
TEST_F(NodesTest, SharedBufferCannotGrow) {
  // The Key is long enough that reading it needs a larger buffer.
  std::string big(300, 'x');
  std::string json = R"({"Settings":[{"Key":")" + big + R"(","Items":[{"Key":"i"}]}]})";
  ASSERT_EQ(qorel_add_template("big.json", json.c_str()), 0);
  ASSERT_EQ(qorel_render("big.json", nullptr), 0);
  // Injection starts after the render, so only the field reads meet the failure.
  q_alloc_fail_at(1, 1);
  const char *v = qorel_node_field(0, "key");
  EXPECT_NE(v, nullptr);
  EXPECT_STREQ(v, "");
  // The Key is present although its text could not be delivered, and the section has no Type: both
  // reads may give "", but the flags differ.
  EXPECT_EQ(qorel_node_field_is_null(0, "key"), 0);
  EXPECT_EQ(qorel_node_field_is_null(0, "type"), 1);
  q_alloc_fail_at(0, 0);
  // The failure does not stick: once allocation works again, the same read returns all 300 bytes.
  EXPECT_EQ(qorel_node_field(0, "key"), big);
}

}  // namespace
