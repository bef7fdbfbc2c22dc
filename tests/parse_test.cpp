// Template parser: refusals, tolerance rules, repeated members, depth, hostile
// input and running out of memory at every allocation.
#include <stdint.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model_fixture.h"
#include "support.h"

namespace {

using std::string;

// The parser's member-level warnings, as the host reads them.
string w_objarr(const string &m) {
  // Used for members that hold a scalar. The member reads as null afterwards, just as if null had
  // been given.
  return "template: '" + m + "' is an object/array (legacy throws) — treated as null";
}
// For members that hold a child object. Null and empty text also leave the child out, but without
// this warning.
string w_notobj(const string &m) {
  return "template: '" + m + "' is not an object (legacy throws) — treated as null";
}
// For members that hold a list. Of the values 5, "x", true, null and "" in the table below, the
// first three bring this warning and the last two empty the list silently.
string w_notarr(const string &m) {
  return "template: '" + m + "' is not an array (legacy throws) — treated as null";
}
// The element keeps its place in the list as a null, so later indexes do not shift. For a string
// element, what holds a leading blank and the quoted text; other wrong types leave it empty. Null
// and "" elements become nulls without a warning.
string w_elem(const string &m, const string &what = "") {
  return "template: '" + m + "' element" + what +
         " is not an object (legacy throws) — kept as null";
}
// The key must be passed in the form the parser reports, which is cut to 40 bytes with the dollar
// sign included.
string w_meta(const string &key) {
  return "template: Newtonsoft metadata property '" + key + "' ignored";
}
// For entries of the two dictionaries, where names are free and the key itself is therefore
// quoted. The entry reads as null.
string w_dict(const string &key) {
  return "template: RuntimeSettings/RuntimeFlags value '" + key +
         "' is an object/array (legacy throws) — ignored";
}
// The offset is where the value ends, not where the first stray character stands: "null x" reports
// 4, the blank, and not 5. A byte order mark counts, so three bytes of mark and "{}" give 5.
string w_trail(size_t at) {
  return "trailing data after the JSON value at byte " + std::to_string(at) +
         " ignored (legacy throws)";
}
// One copy of this text is expected for each object that the parser meets past the limit, not one
// per template.
const string kDepth =
    "template: nesting deeper than 256 levels truncated (legacy Newtonsoft MaxDepth is 64)";

// ---- Refusals ----------------------------------------------------------------

struct Refusal {
  // A string and not a char pointer, so that a text may hold NUL bytes and still carry its full
  // length.
  string text;
  const char *reason;
  // For "invalid JSON" an empty list here means that the message is not compared, because its
  // wording belongs to the reader. For the other reasons an empty list means that no warning may
  // appear.
  std::vector<string> warnings;
};

// Blank input is "empty", while a lone byte order mark is not blank and counts as invalid.
// Literals are case sensitive, so True is a syntax error, but NaN is a number the reader accepts
// and fails later for not being an object. Trailing data is reported even when the root is
// refused.
const Refusal kRefusals[] = {
    {"", "empty", {}},
    {"   ", "empty", {}},
    {"\t\r\n \n", "empty", {}},
    {"{", "invalid JSON", {"invalid JSON at byte 1: unexpected end of data"}},
    {"  {\"Key\" 1}", "invalid JSON", {}},
    {"{a b: 1}", "invalid JSON", {}},
    {"True", "invalid JSON", {}},
    {"{\"Key\": undefined}", "invalid JSON", {}},
    {"\xEF\xBB\xBF", "invalid JSON", {}},
    {"null", "null", {}},
    {"\n null \n", "null", {}},
    {"null x", "null", {w_trail(4)}},
    {"[]", "root is not an object", {}},
    {"[{\"Key\": \"k\"}]", "root is not an object", {}},
    {"\"text\"", "root is not an object", {}},
    {"5", "root is not an object", {}},
    {"-1.5e3", "root is not an object", {}},
    {"NaN", "root is not an object", {}},
    {"true", "root is not an object", {}},
    {"false ", "root is not an object", {}},
    {"[] x", "root is not an object", {w_trail(2)}},
};

// Byte-order marks and single quotes are read by yyjson 0.12's flags, and the
// reader's own messages are its texts.
const Refusal kRefusalsOf012[] = {
    {string("\0", 1),
     "invalid JSON",
     {"invalid JSON at byte 0: unexpected character, expected a JSON value"}},
    {"\f", "invalid JSON", {"invalid JSON at byte 0: unexpected character, expected a JSON value"}},
    {"\v{}",
     "invalid JSON",
     {"invalid JSON at byte 0: unexpected character, expected a JSON value"}},
    {"\xEF\xBB\xBF{", "invalid JSON", {"invalid JSON at byte 4: unexpected end of data"}},
    {"''", "root is not an object", {}},
};

// Checks that a refused text gives no root and exactly the expected reason. Only "invalid JSON"
// gets the looser comparison of warnings, as the reader's message varies.
void expect_refused(const Refusal &c) {
  Parsed p(c.text);
  EXPECT_EQ(p.root, nullptr) << c.text;
  ASSERT_NE(p.reason, nullptr) << c.text;
  EXPECT_STREQ(p.reason, c.reason) << c.text;
  if (string(c.reason) == "invalid JSON") {
    // the reader's own message follows the position
    ASSERT_EQ(p.warnings().size(), 1u) << c.text;
    // Searching backwards from position 0 can match at the start alone, so this tests for a
    // prefix.
    EXPECT_EQ(p.warnings()[0].rfind("invalid JSON at byte ", 0), 0u) << p.warnings()[0];
    if (!c.warnings.empty()) EXPECT_EQ(p.warnings(), c.warnings) << c.text;
  } else {
    EXPECT_EQ(p.warnings(), c.warnings) << c.text;
  }
}

TEST(ParseRefusal, ReasonsAndWarnings) {
  for (const auto &c : kRefusals) expect_refused(c);
}

TEST(ParseRefusal, ReasonsAndWarningsOfYyjson012) {
  QOREL_SKIP_WITHOUT_YYJSON_012();
  for (const auto &c : kRefusalsOf012) expect_refused(c);
}

// A null text counts as empty even with a length of 10, so the pointer must not be read. The
// reason is preset to a stale value to show that a successful parse resets it to null instead of
// leaving it alone.
TEST(ParseRefusal, NullTextIsEmptyAndReasonIsResetOnSuccess) {
  Arena a{};
  WarnList w{};
  const char *reason = "stale";
  EXPECT_EQ(model_parse(&a, nullptr, 10, &w, &reason), nullptr);
  EXPECT_STREQ(reason, "empty");
  reason = "stale";
  EXPECT_NE(model_parse(&a, "{}", 2, &w, &reason), nullptr);
  EXPECT_EQ(reason, nullptr);
  EXPECT_NE(model_parse(&a, "{}", 2, nullptr, nullptr), nullptr);  // no list, no reason
  // The failing parse is given neither list nor reason, so the warning about the unclosed brace
  // goes nowhere and the count checked next stays 0.
  EXPECT_EQ(model_parse(&a, "{", 1, nullptr, nullptr), nullptr);
  EXPECT_EQ(w.count, 0);
  ar_free(&a);
}

// ---- Member values and warnings ------------------------------------------------

struct Fragment {
  const char *name;
  string text;
  // Each path is looked up from the root group. A row may leave this empty when the warnings are
  // its whole point.
  std::vector<std::pair<const char *, string>> expect;  // path -> value (see at())
  // Compared as a whole and in order, so an empty list asserts that the text is accepted silently.
  std::vector<string> warnings;
};

// Items of the first setting, so item members can be written inline.
string items(const string &list) {
  // Places the items so that the first one in the list is Settings[0].Items[0] in the expected
  // paths.
  return R"({"Settings":[{"Items":[)" + list + "]}]}";
}

const Fragment kFragments[] = {
    {"member names fold ASCII case",
     R"({"settings":[{"KEY":"a","items":[{"displayname":"d","TYPE":"t"}]}],"uSeGrId":"1"})",
     {{"Settings", "n=1 p=1"},
      {"Settings[0].Key", "a"},
      {"Settings[0].Items[0].DisplayName", "d"},
      {"Settings[0].Items[0].Type", "t"},
      {"UseGrid", "1"}},
     {}},
    {"scalars of every type become text",
     items(R"({"DefaultValue":true},{"DefaultValue":false},{"DefaultValue":1.50},
              {"DefaultValue":1e3},{"DefaultValue":-0.0E+00},{"DefaultValue":NaN},
              {"DefaultValue":-Infinity},{"DefaultValue":123456789012345678901234567890},
              {"DefaultValue":"s"},{"DefaultValue":""},{"DefaultValue":null},{"DefaultValue":1e999})"),
     {{"Settings[0].Items[0].DefaultValue", "true"},
      {"Settings[0].Items[1].DefaultValue", "false"},
      {"Settings[0].Items[2].DefaultValue", "1.50"},
      {"Settings[0].Items[3].DefaultValue", "1e3"},
      {"Settings[0].Items[4].DefaultValue", "-0.0E+00"},
      {"Settings[0].Items[5].DefaultValue", "NaN"},
      {"Settings[0].Items[6].DefaultValue", "-Infinity"},
      {"Settings[0].Items[7].DefaultValue", "123456789012345678901234567890"},
      {"Settings[0].Items[8].DefaultValue", "s"},
      {"Settings[0].Items[9].DefaultValue", ""},
      {"Settings[0].Items[10].DefaultValue", "<null>"},
      {"Settings[0].Items[11].DefaultValue", "1e999"}},
     {}},
    {"string escapes are decoded, invalid UTF-8 kept as bytes",
     R"({"Key":"a\u0000b","DisplayName":"caf\u00e9 \ud83d\ude00","Type":"\t\"q\"\/",)"
     "\"UseGrid\":\"\xff\xfe\"}",
     {{"Key", string("a\0b", 3)},
      {"DisplayName", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"Type", "\t\"q\"/"},
      {"UseGrid", "\xff\xfe"}},
     {}},
    {"schema scalar given an object or array",
     R"({"Key":{"a":1},"DisplayName":[1,2],"type":{},"UseGrid":[]})",
     {{"Key", "<null>"}, {"DisplayName", "<null>"}, {"Type", "<null>"}, {"UseGrid", "<null>"}},
     {w_objarr("Key"), w_objarr("DisplayName"), w_objarr("Type"), w_objarr("UseGrid")}},
    {"list given a non-array",
     R"({"Settings":{"Key":"s"}})",
     {{"Settings", "n=0 p=0"}},
     {w_notarr("Settings")}},
    {"list given other wrong types",
     items(R"({"Values":5},{"values":"x"},{"Values":true},{"Values":null},{"Values":""})"),
     {{"Settings[0].Items[0].Values", "n=0 p=0"},
      {"Settings[0].Items[1].Values", "n=0 p=0"},
      {"Settings[0].Items[2].Values", "n=0 p=0"},
      {"Settings[0].Items[3].Values", "n=0 p=0"},
      {"Settings[0].Items[4].Values", "n=0 p=0"}},
     {w_notarr("Values"), w_notarr("Values"), w_notarr("Values")}},
    {"list elements that are not objects stay as nulls",
     R"({"Settings":[null,5,"",{},[],true,{"Key":"last"}]})",
     {{"Settings", "n=7 p=1"},
      {"Settings[0]", "<none>"},
      {"Settings[1]", "<none>"},
      {"Settings[2]", "<none>"},
      {"Settings[3]", "<obj>"},
      {"Settings[3].Key", "<null>"},
      {"Settings[4]", "<none>"},
      {"Settings[5]", "<none>"},
      {"Settings[6].Key", "last"}},
     {w_elem("Settings"), w_elem("Settings"), w_elem("Settings")}},
    {"string elements are quoted in the warning, cut to 32 bytes",
     items(R"("abc","0123456789abcdefghijklmnopqrstuvwxyz","a\u0000b"," ")"),
     {{"Settings[0].Items", "n=4 p=1"}, {"Settings[0].Items[0]", "<none>"}},
     {w_elem("Items", " \"abc\""), w_elem("Items", " \"0123456789abcdefghijklmnopqrstuv\""),
      w_elem("Items", " \"a\""), w_elem("Items", " \" \"")}},
    {"values are items",
     items(R"({"Key":"choice","Values":[{"Key":"v1","DisplayName":"One"},{"Key":"v2"},7]})"),
     {{"Settings[0].Items[0].Values", "n=3 p=1"},
      {"Settings[0].Items[0].Values[0].DisplayName", "One"},
      {"Settings[0].Items[0].Values[1].Key", "v2"},
      {"Settings[0].Items[0].Values[2]", "<none>"}},
     {w_elem("Values")}},
    {"object members given null, empty text or a wrong type",
     items(R"({"Extension":null,"Group":"","AdvanceMenu":"x","PlaceHolder":[],"SubtitleText":3,
              "RuntimeSettings":true})"),
     {{"Settings[0].Items[0].Extension", "<none>"},
      {"Settings[0].Items[0].Group", "<none>"},
      {"Settings[0].Items[0].AdvanceMenu", "<none>"},
      {"Settings[0].Items[0].PlaceHolder", "<none>"},
      {"Settings[0].Items[0].SubtitleText", "<none>"},
      {"Settings[0].Items[0].RuntimeSettings", "<none>"}},
     {w_notobj("AdvanceMenu"), w_notobj("PlaceHolder"), w_notobj("SubtitleText"),
      w_notobj("RuntimeSettings")}},
    {"an empty object member still exists",
     R"({"Extension":{},"RuntimeFlags":{}})",
     {{"Extension", "<obj>"}, {"RuntimeFlags", "<obj>"}, {"RuntimeSettings", "<none>"}},
     {}},
    {"text references keep only their two members",
     items(R"({"PlaceHolder":{"Key":"ph","DisplayName":"Type here","Extra":"x"},
              "SubtitleText":{"key":"sub"}})"),
     {{"Settings[0].Items[0].PlaceHolder.Key", "ph"},
      {"Settings[0].Items[0].PlaceHolder.DisplayName", "Type here"},
      {"Settings[0].Items[0].PlaceHolder.Extra", "<null>"},
      {"Settings[0].Items[0].SubtitleText.Key", "sub"}},
     {}},
    {"advance menu is open and may carry an extension",
     items(R"({"AdvanceMenu":{"Url":"https://x","NativeHandlerCode":12,"Nested":{"a":1},
              "Extension":{"FeatureFlag":"ff","tvOS":{"Focusable":false}}}})"),
     {{"Settings[0].Items[0].AdvanceMenu.Url", "https://x"},
      {"Settings[0].Items[0].AdvanceMenu.NativeHandlerCode", "12"},
      {"Settings[0].Items[0].AdvanceMenu.Nested", "<null>"},
      {"Settings[0].Items[0].AdvanceMenu.Extension.FeatureFlag", "ff"},
      {"Settings[0].Items[0].AdvanceMenu.Extension.tvOS.Focusable", "false"}},
     {}},
    {"extension stores unnamed scalars and drops unnamed objects silently",
     R"({"Extension":{"FallbackIconUrl":"u","Custom":7,"Obj":{"a":1},"Arr":[1],"Nil":null,
                      "":"empty name","Droid":{"Enabled":"True","Deep":{"x":1},"List":[]}}})",
     {{"Extension.FallbackIconUrl", "u"},
      {"Extension.fallbackiconurl", "u"},
      {"Extension.Custom", "7"},
      {"Extension.Obj", "<null>"},
      {"Extension.Arr", "<null>"},
      {"Extension.Nil", "<null>"},
      {"Extension.", "empty name"},
      {"Extension.Droid.Enabled", "True"},
      {"Extension.Droid.Deep", "<null>"}},
     {}},
    {"platform member given a wrong type",
     R"({"Extension":{"iOS":"True","UWP":[],"Common":null}})",
     {{"Extension.iOS", "<none>"}, {"Extension.UWP", "<none>"}, {"Extension.Common", "<none>"}},
     {w_notobj("iOS"), w_notobj("UWP")}},
    {"closed kinds ignore unnamed members",
     R"({"Unknown":"x","Other":{"Key":"no"},"Settings":[{"Type":"t","Values":[{}]}]})",
     {{"Unknown", "<null>"}, {"Settings[0].Type", "<null>"}, {"Settings[0].Values", "n=0 p=0"}},
     {}},
    {"metadata keys are skipped outside dictionaries",
     R"({"$type":"Group","$id":{"x":1},"Key":"k","RuntimeSettings":{"$id":"1"},
        "$0123456789012345678901234567890123456789tail":1,"Extension":{"$ref":"x"}})",
     {{"$type", "<null>"},
      {"Key", "k"},
      {"RuntimeSettings.$id", "1"},
      {"Extension.$ref", "<null>"}},
     {w_meta("$type"), w_meta("$id"), w_meta("$012345678901234567890123456789012345678"),
      w_meta("$ref")}},
    {"a bare dollar sign is metadata too",
     R"({"$":"Group","Key":"k","Extension":{"$":"x"}})",
     {{"Key", "k"}, {"Extension.$", "<null>"}},
     {w_meta("$"), w_meta("$")}},
    {"dictionary values that are objects or arrays are dropped",
     R"({"RuntimeFlags":{"Beta":[1],"Ok":"1","Deep":{"a":{"b":{}}},"Num":2.5,"B":true,"N":null}})",
     {{"RuntimeFlags.Beta", "<null>"},
      {"RuntimeFlags.Ok", "1"},
      {"RuntimeFlags.Deep", "<null>"},
      {"RuntimeFlags.Num", "2.5"},
      {"RuntimeFlags.B", "true"},
      {"RuntimeFlags.N", "<null>"}},
     {w_dict("Beta"), w_dict("Deep")}},
    {"item runtime settings",
     items(R"({"RuntimeSettings":{"Mode":"fast","mode":"slow"}})"),
     {{"Settings[0].Items[0].RuntimeSettings.Mode", "fast"},
      {"Settings[0].Items[0].RuntimeSettings.mode", "slow"},
      {"Settings[0].Items[0].RuntimeSettings.MODE", "<null>"}},
     {}},
    {"warnings name the member in the schema's spelling",
     R"({"SETTINGS":{},"key":[],"extension":5,"runtimeflags":[]})",
     {},
     {w_notarr("Settings"), w_objarr("Key"), w_notobj("Extension"), w_notobj("RuntimeFlags")}},
    {"repeated scalar keeps the last value; null clears",
     R"({"Key":"a","KEY":"b","DisplayName":"d","displayname":null,"Type":"t","Type":{}})",
     {{"Key", "b"}, {"DisplayName", "<null>"}, {"Type", "<null>"}},
     {w_objarr("Type")}},
    {"repeated object merges with the first",
     R"({"Extension":{"A":"1","iOS":{"Enabled":"True","MinVersion":"1"}},
        "extension":{"B":"2","a":"3","IOS":{"MinVersion":"2.0"}}})",
     {{"Extension.A", "3"},
      {"Extension.B", "2"},
      {"Extension.iOS.Enabled", "True"},
      {"Extension.iOS.MinVersion", "2.0"}},
     {}},
    {"repeated object keeps the texts of the first beside its own",
     R"({"Extension":{"A":"1","Cc":"x","iOS":{"Icon":"i"}},
        "extension":{"B":true,"D":null,"e":"5","cC":"y"},"EXTENSION":{"F":"6"}})",
     {{"Extension.A", "1"},
      {"Extension.Cc", "y"},
      {"Extension.B", "true"},
      {"Extension.D", "<null>"},
      {"Extension.E", "5"},
      {"Extension.F", "6"},
      {"Extension.iOS.Icon", "i"}},
     {}},
    {"repeated object after null starts afresh",
     R"({"Extension":{"A":"1"},"Extension":null,"Extension":{"B":"2"}})",
     {{"Extension.A", "<null>"}, {"Extension.B", "2"}},
     {}},
    {"repeated object cleared by empty text or a wrong type",
     R"({"Extension":{"A":"1"},"Extension":"","RuntimeFlags":{"F":"1"},"RuntimeFlags":7})",
     {{"Extension", "<none>"}, {"RuntimeFlags", "<none>"}},
     {w_notobj("RuntimeFlags")}},
    {"repeated dictionary merges; keys differing in case stay apart",
     R"({"RuntimeSettings":{"A":"1","a":"2"},"runtimesettings":{"A":"3"}})",
     {{"RuntimeSettings.A", "3"}, {"RuntimeSettings.a", "2"}},
     {}},
    {"repeated list keeps both arrays' elements",
     R"({"Settings":[{"Key":"a"}],"settings":[{"Key":"b"},null]})",
     {{"Settings", "n=3 p=1"},
      {"Settings[0].Key", "a"},
      {"Settings[1].Key", "b"},
      {"Settings[2]", "<none>"}},
     {}},
    {"a later empty array keeps earlier elements",
     R"({"Settings":[{"Key":"a"}],"Settings":[]})",
     {{"Settings", "n=1 p=1"}, {"Settings[0].Key", "a"}},
     {}},
    {"a later null, empty text or wrong type empties the list",
     items(R"({"Values":[{}],"Values":null},{"Values":[{}],"Values":""},
              {"Values":[{}],"Values":{}},{"Values":[{}],"Values":null,"Values":[{"Key":"n"}]})"),
     {{"Settings[0].Items[0].Values", "n=0 p=0"},
      {"Settings[0].Items[1].Values", "n=0 p=0"},
      {"Settings[0].Items[2].Values", "n=0 p=0"},
      {"Settings[0].Items[3].Values", "n=1 p=1"},
      {"Settings[0].Items[3].Values[0].Key", "n"}},
     {w_notarr("Values")}},
    {"sub-pages are groups",
     items(R"({"Key":"sub","Group":{"Key":"page2","UseGrid":"True","RuntimeFlags":{"F":"x"},
              "Settings":[{"Items":[{"Key":"deep"}]}]}})"),
     {{"Settings[0].Items[0].Group.Key", "page2"},
      {"Settings[0].Items[0].Group.UseGrid", "True"},
      {"Settings[0].Items[0].Group.RuntimeFlags.F", "x"},
      {"Settings[0].Items[0].Group.Settings[0].Items[0].Key", "deep"}},
     {}},
    {"trailing text after the root is ignored with a warning",
     "{\"Key\":\"k\"} x",
     {{"Key", "k"}},
     {w_trail(11)}},
    {"trailing comment counts as trailing data", "{} // note", {}, {w_trail(2)}},
    {"trailing text after a NUL byte counts", string("{}\0\0x", 5), {}, {w_trail(2)}},
    {"trailing form feed counts", "{}\f", {}, {w_trail(2)}},
    {"trailing second value counts", "{}{}", {}, {w_trail(2)}},
    {"trailing NUL bytes and blanks are fine", string("{} \t\r\n\0\0\n", 9), {}, {}},
    {"comment before the root is fine", "// c\n/* d */{\"Key\":1}", {{"Key", "1"}}, {}},
};

// Byte-order marks, single quotes and unquoted keys: yyjson 0.12's read flags.
const Fragment kFragmentsOf012[] = {
    {"lenient syntax accepted",
     "\xEF\xBB\xBF/* head */ {Key: 'k', // line\n"
     " 'DisplayName': 'single \"quoted\"',\n Settings: [{Key: \"s\", Items: [{Key: 1,},],},],}",
     {{"Key", "k"},
      {"DisplayName", "single \"quoted\""},
      {"Settings[0].Key", "s"},
      {"Settings[0].Items[0].Key", "1"}},
     {}},
    {"trailing offset counts the byte order mark", "\xEF\xBB\xBF{} x", {}, {w_trail(5)}},
};

// The trace adds the row's name to each failure message, since the rows share these checks.
void expect_fragment(const Fragment &f) {
  SCOPED_TRACE(f.name);
  Parsed p(f.text);
  // Ends the check of this row when the parse was refused, because the lines below follow the root
  // pointer.
  ASSERT_NE(p.root, nullptr) << p.reason;
  EXPECT_EQ(p.root->kind, OBJ_GROUP);
  for (const auto &[path, want] : f.expect) EXPECT_EQ(at(p.root, path), want) << path;
  EXPECT_EQ(p.warnings(), f.warnings);
}

// The rows on repeated members fix different rules per kind. A scalar takes the last value, with
// null clearing it. An object or dictionary merges with what is already there, while null, empty
// text or a wrong type drops it, so that a later object starts afresh. A list appends the elements
// of a later array, so an empty array changes nothing, whereas null empties it.
TEST(ParseFragments, MemberValuesAndWarnings) {
  for (const auto &f : kFragments) expect_fragment(f);
}

TEST(ParseFragments, LenientSyntaxOfYyjson012) {
  QOREL_SKIP_WITHOUT_YYJSON_012();
  for (const auto &f : kFragmentsOf012) expect_fragment(f);
}

// ---- Fixtures for rules that are easy to get wrong -------------------------------

TEST(ParseRules, RepeatedOpenMemberKeepsPlaceAndFirstSpelling) {
  // Foo, FOO, foo and fOo fold to one entry. Its value goes 1, 2, null, 3, while its position 0
  // and the spelling Foo date from the first time it was seen. The null in between must not remove
  // the entry, or it would come back behind Bar.
  Parsed p(R"({"Extension":{"Foo":"1","Bar":"x","FOO":"2","foo":null,"fOo":"3"}})");
  const ModelObject *ext = obj_child(p.root, SLOT_EXTENSION);
  ASSERT_NE(ext, nullptr);
  ASSERT_EQ(ext->scalar_count, 2);
  EXPECT_STREQ(obj_scalar_name(ext, 0), "Foo");
  EXPECT_EQ(slice_text(obj_scalar_value(ext, 0)), "3");
  EXPECT_STREQ(obj_scalar_name(ext, 1), "Bar");
}

// For members the schema knows, the odd spelling of the template is lost, in contrast to the free
// members of an extension. Entries keep the order in which the members were given.
TEST(ParseRules, SchemaScalarsAreStoredUnderTheSchemaName) {
  Parsed p(R"({"dISPLAYnAME":"d","KEY":"k"})");
  ASSERT_EQ(p.root->scalar_count, 2);
  EXPECT_STREQ(obj_scalar_name(p.root, 0), "DisplayName");
  EXPECT_STREQ(obj_scalar_name(p.root, 1), "Key");
}

// The first entry array is sized from the scalar members; objects and arrays
// given for scalar rows still each store a null entry, in member order.
TEST(ParseRules, ContainersUnderScalarRowsStoreNullsPastTheFirstArray) {
  // Type is the one member here with a scalar value, yet four entries get stored, so the entry
  // array has to grow beyond its first size. Values is a list and takes no entry.
  Parsed p(R"({"Settings":[{"Items":[
    {"Key":{},"Values":[],"DisplayName":[1],"Type":"t","DefaultValue":{}}]}]})");
  const ModelObject *s = obj_list(p.root, LIST_SETTINGS)->items[0];
  ASSERT_NE(s, nullptr);
  const ModelObject *item = obj_list(s, LIST_ITEMS)->items[0];
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->scalar_count, 4);
  const char *names[] = {"Key", "DisplayName", "Type", "DefaultValue"};
  for (int i = 0; i < 4; i++) EXPECT_STREQ(obj_scalar_name(item, i), names[i]);
  EXPECT_EQ(slice_text(obj_get(item, "Key")), "<null>");
  EXPECT_EQ(slice_text(obj_get(item, "DisplayName")), "<null>");
  EXPECT_EQ(slice_text(obj_get(item, "Type")), "t");
  EXPECT_EQ(slice_text(obj_get(item, "DefaultValue")), "<null>");
  // Key, DisplayName and DefaultValue each bring a warning; the empty array is a valid value for
  // the list.
  EXPECT_EQ(p.warnings().size(), 3u);
}

// Texts must not point into the input, so that a caller may release its buffer after the parse.
// The terminator follows len, not the first NUL: x, NUL, y has length 3. Numbers get the same
// treatment as strings.
TEST(ParseRules, ScalarTextsAreTerminatedCopies) {
  string text = R"({"Key":"abc","DisplayName":"x\u0000y","Type":12.0})";
  Parsed p(text);
  for (const char *name : {"Key", "DisplayName", "Type"}) {
    StrSlice s = obj_get(p.root, name);
    ASSERT_NE(s.ptr, nullptr);
    EXPECT_EQ(s.ptr[s.len], '\0') << name;
    EXPECT_FALSE(s.ptr >= text.data() && s.ptr < text.data() + text.size()) << name;
  }
  EXPECT_EQ(obj_get(p.root, "DisplayName").len, 3u);
}

TEST(ParseRules, EmptyTextIsNotNull) {
  Parsed p(R"({"Key":"","Extension":{"Icon":""}})");
  // An empty text has length 0 but a pointer that is not null. Callers tell "given as empty" from
  // "not given" by the pointer, so testing the length alone would mix the two up.
  StrSlice k = obj_get(p.root, "Key");
  ASSERT_NE(k.ptr, nullptr);
  EXPECT_EQ(k.len, 0u);
  EXPECT_NE(obj_get(obj_child(p.root, SLOT_EXTENSION), "Icon").ptr, nullptr);
}

TEST(ParseRules, OnlyTheGivenLengthIsRead) {
  string buf = R"({"Key":"k"} trailing that is not passed)";
  // The first 11 bytes are exactly the object, so the words behind them must not even bring a
  // trailing data warning. With 10 bytes the closing brace is cut off, and reading one byte too
  // far would wrongly succeed.
  Parsed p(std::string_view(buf.data(), 11));
  ASSERT_NE(p.root, nullptr);
  EXPECT_EQ(at(p.root, "Key"), "k");
  EXPECT_TRUE(p.warnings().empty());
  Parsed cut(std::string_view(buf.data(), 10));
  EXPECT_STREQ(cut.reason, "invalid JSON");
}

TEST(ParseRules, ListsGrowPastTheirFirstCapacity) {
  string list;
  for (int i = 0; i < 40; i++)
    list += (i ? "," : "") + string(R"({"Key":"i)") + std::to_string(i) + "\"}";
  Parsed p(items(list));
  const ModelList *l = obj_list(obj_list(p.root, LIST_SETTINGS)->items[0], LIST_ITEMS);
  ASSERT_EQ(l->count, 40);
  EXPECT_EQ(l->capacity, 64);  // 8, 16, 32, 64
  for (int i = 0; i < 40; i++)
    EXPECT_EQ(slice_text(obj_get(l->items[i], "Key")), "i" + std::to_string(i));
}

// An indexed object given again moves to a larger area: the names it had are
// still found (through the index) and its earlier texts read as they were.
TEST(ParseRules, RepeatedIndexedObjectKeepsItsEntries) {
  string first, again;
  // Odd numbers repeat an old name in lower case with a new value, even ones add a new name:
  // "name1" overwrites Name1, whereas "name0x" is added beside Name0.
  for (int i = 0; i < 20; i++) {
    string n = std::to_string(i);
    first += "\"Name" + n + "\":\"first" + n + "\",";
    again += "\"name" + n + (i % 2 ? "\":\"again" : "x\":\"new") + n + "\",";
  }
  // RuntimeFlags comes before the extension so that its entry can be checked at the end: moving
  // the extension to a larger area must not disturb its neighbour.
  Parsed p("{\"RuntimeFlags\":{\"z\":1},\"Extension\":{" + first + "\"End\":1},\"Extension\":{" +
           again + "\"End\":2}}");
  ASSERT_NE(p.root, nullptr) << p.reason;
  const ModelObject *ext = obj_child(p.root, SLOT_EXTENSION);
  EXPECT_EQ(ext->scalar_count, 31);  // 20 names, End, 10 new names
  for (int i = 0; i < 20; i++) {
    string n = std::to_string(i);
    // Looked up in upper case, so the match must fold case. Odd names give the repeated value and
    // even ones still the first, while the stored spelling and position below remain those of the
    // first object.
    EXPECT_EQ(at(p.root, "Extension.NAME" + n), i % 2 ? "again" + n : "first" + n);
    EXPECT_STREQ(obj_scalar_name(ext, i), ("Name" + n).c_str());
  }
  for (int i = 0; i < 20; i += 2)
    EXPECT_EQ(at(p.root, "Extension.name" + std::to_string(i) + "x"), "new" + std::to_string(i));
  EXPECT_EQ(at(p.root, "Extension.end"), "2");
  EXPECT_EQ(at(p.root, "RuntimeFlags.z"), "1");
}

// Objects with many members are indexed; names must still match per object and
// with each kind's own case rule.
TEST(ParseRules, ManyMembersMatchByTheirObjectsRule) {
  string ext1, ext2, dict;
  // The two extensions share their key names but differ in values, which would expose an index
  // that mixes up objects. The dictionary gets K and k side by side, which must not fold together.
  for (int i = 0; i < 30; i++) {
    string n = std::to_string(i);
    ext1 += "\"K" + n + "\":\"a" + n + "\",";
    ext2 += "\"K" + n + "\":\"b" + n + "\",";
    dict += "\"K" + n + "\":\"u" + n + "\",\"k" + n + "\":\"l" + n + "\",";
  }
  // Appends the lower-case names after the 30 upper-case ones, so that each k finds its earlier K
  // through the index and replaces its value.
  for (int i = 0; i < 30; i++)
    ext1 += "\"k" + std::to_string(i) + "\":\"c" + std::to_string(i) + "\",";
  Parsed p(items("{\"Extension\":{" + ext1 + "\"End\":1}},{\"Extension\":{" + ext2 +
                 "\"End\":2},\"RuntimeSettings\":{" + dict + "\"End\":3}}"));
  ASSERT_NE(p.root, nullptr) << p.reason;
  const ModelList *l = obj_list(obj_list(p.root, LIST_SETTINGS)->items[0], LIST_ITEMS);
  const ModelObject *e1 = obj_child(l->items[0], SLOT_EXTENSION);
  const ModelObject *e2 = obj_child(l->items[1], SLOT_EXTENSION);
  const ModelObject *rs = obj_child(l->items[1], SLOT_RUNTIME_SETTINGS);
  // The extension folds its 60 names to 30 and adds End, giving 31. The dictionary keeps both
  // spellings, so 60 names and End make 61.
  EXPECT_EQ(e1->scalar_count, 31);
  EXPECT_EQ(e2->scalar_count, 31);
  EXPECT_EQ(rs->scalar_count, 61);
  for (int i = 0; i < 30; i++) {
    string n = std::to_string(i);
    EXPECT_EQ(slice_text(obj_get(e1, ("K" + n).c_str())), "c" + n);
    EXPECT_STREQ(obj_scalar_name(e1, i), ("K" + n).c_str());
    EXPECT_EQ(slice_text(obj_get(e2, ("k" + n).c_str())), "b" + n);
    EXPECT_EQ(slice_text(obj_get(rs, ("K" + n).c_str())), "u" + n);
    EXPECT_EQ(slice_text(obj_get(rs, ("k" + n).c_str())), "l" + n);
  }
}

TEST(ParseRules, KeysWithEmbeddedNulNeverMatchAShorterName) {
  // Names are compared by their full length. If the comparison stopped at the NUL, the second
  // member would fold into the first, leaving one entry with the value 2 instead of two entries.
  Parsed p(R"({"Extension":{"a":"1","a\u0000b":"2"},"RuntimeFlags":{"f":"1","f\u0000":"2"}})");
  const ModelObject *ext = obj_child(p.root, SLOT_EXTENSION);
  EXPECT_EQ(ext->scalar_count, 2);
  EXPECT_EQ(at(p.root, "Extension.a"), "1");
  EXPECT_EQ(obj_child(p.root, SLOT_RUNTIME_FLAGS)->scalar_count, 2);
  EXPECT_EQ(at(p.root, "RuntimeFlags.f"), "1");
}

// A page nested 100 times: group, setting, item and group again, so every page
// adds three levels; the item at level 257 is left empty.
string nested_pages(int pages) {
  // The opening text of page k ends right where its item's Group value is due, so the next page
  // can be appended directly. The closing parts are alike for each page and need no reversal.
  string open, close;
  for (int k = 0; k < pages; k++) {
    string n = std::to_string(k);
    open += R"({"Key":"g)" + n + R"(","Settings":[{"Key":"s)" + n + R"(","Items":[{"Key":"i)" + n +
            R"(","Extension":{"Common":{"Enabled":"True"}},"Group":)";
    close += "}]}]}";
  }
  return open + R"({"Key":"innermost"})" + close;
}

TEST(ParseDepth, ObjectsBelowTheLimitStayEmpty) {
  Parsed p(nested_pages(100));
  ASSERT_NE(p.root, nullptr) << p.reason;
  const ModelObject *g = p.root;
  // Follows 85 groups, 0 to 84, each with its key and its item's key still readable. After the
  // loop g is group 85, at level 3 x 85 = 255.
  for (int k = 0; k < 85; k++) {  // groups at levels 0, 3, ..., 252
    ASSERT_EQ(slice_text(obj_get(g, "Key")), "g" + std::to_string(k));
    const ModelObject *item = obj_list(obj_list(g, LIST_SETTINGS)->items[0], LIST_ITEMS)->items[0];
    ASSERT_EQ(slice_text(obj_get(item, "Key")), "i" + std::to_string(k));
    g = obj_child(item, SLOT_GROUP);
    ASSERT_NE(g, nullptr);
  }
  // group 85 at level 255, its setting at 256, that setting's item at 257
  EXPECT_EQ(slice_text(obj_get(g, "Key")), "g85");
  const ModelObject *s = obj_list(g, LIST_SETTINGS)->items[0];
  EXPECT_EQ(slice_text(obj_get(s, "Key")), "s85");
  const ModelList *l = obj_list(s, LIST_ITEMS);
  ASSERT_EQ(l->count, 1);
  const ModelObject *item = l->items[0];
  // The item past the limit exists, so the list has no null that a reader of it would have to
  // expect, but it has neither scalars nor children.
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->kind, OBJ_ITEM);
  EXPECT_EQ(item->scalar_count, 0);
  for (auto *c : item->children) EXPECT_EQ(c, nullptr);
  // A single warning, although pages 86 to 99 lie deeper still: the parser does not descend into
  // an object it has cut off, so nothing below it is reported.
  EXPECT_EQ(p.warnings(), std::vector<string>{kDepth});
}

// Pages opened by the chain: group k at level 3k, so the object that closes
// the chain after `pages` opens is a group at level 3 * pages.
string page_chain(int pages, const string &last) {
  // Pages without keys, so that the object passed as last is the only one whose contents matter.
  // With 85 pages it sits at level 255, with 84 at 252.
  string open, close;
  for (int k = 0; k < pages; k++) {
    open += R"({"Settings":[{"Items":[{"Group":)";
    close += "}]}]}";
  }
  return open + last + close;
}

// Follows one Group link per page and stops early when one is missing, in which case the result is
// null.
const ModelObject *chain_end(const ModelObject *g, int pages) {
  for (int k = 0; k < pages && g; k++)
    g = obj_child(obj_list(obj_list(g, LIST_SETTINGS)->items[0], LIST_ITEMS)->items[0], SLOT_GROUP);
  return g;
}

TEST(ParseDepth, EveryObjectPastTheLimitIsReportedEvenWhenEmpty) {
  // item 84's extension at 255 and its Common at 256 are still read
  Parsed full(nested_pages(85));
  // With 85 pages the innermost group is at level 255 and nothing goes beyond 256, so the limit
  // itself is still allowed and brings no warning.
  ASSERT_NE(full.root, nullptr);
  EXPECT_TRUE(full.warnings().empty());

  // group 85 at 255, its setting at 256, the three items at 257
  Parsed p(page_chain(85, R"({"Settings":[{"Key":"s","Items":[{},{},{"Key":"x"}]}]})"));
  ASSERT_NE(p.root, nullptr);
  const ModelObject *g = chain_end(p.root, 85);
  EXPECT_EQ(at(g, "Settings[0].Key"), "s");
  // The cut-off items keep their places in the list. The third one did have a key, but it reads as
  // null because its members were skipped.
  EXPECT_EQ(at(g, "Settings[0].Items"), "n=3 p=1");
  EXPECT_EQ(at(g, "Settings[0].Items[2]"), "<obj>");
  EXPECT_EQ(at(g, "Settings[0].Items[2].Key"), "<null>");
  // The two items that were empty anyway count as well, which makes three warnings and not one.
  EXPECT_EQ(p.warnings(), std::vector<string>(3, kDepth));
}

TEST(ParseDepth, DictionariesAreNotDepthChecked) {
  // group 84 at 252, setting 253, item 254, a value at 255 and its value at 256:
  // that item's dictionary (257) is filled, its extension (257) is not
  Parsed p(page_chain(84, R"({"Settings":[{"Items":[{"Values":[{"Values":[
      {"Key":"v","RuntimeSettings":{"F":"1"},"Extension":{"Common":{}}}]}]}]}]})"));
  ASSERT_NE(p.root, nullptr);
  const ModelObject *g = chain_end(p.root, 84);
  const string v = "Settings[0].Items[0].Values[0].Values[0].";
  EXPECT_EQ(at(g, v + "Key"), "v");
  EXPECT_EQ(at(g, v + "RuntimeSettings.F"), "1");
  // The extension exists but its Common child is missing, which shows that it was cut off and not
  // left out. The dictionary at the same level kept its value F, and the single warning is the
  // extension's.
  EXPECT_EQ(at(g, v + "Extension"), "<obj>");
  EXPECT_EQ(at(g, v + "Extension.Common"), "<none>");
  EXPECT_EQ(p.warnings(), std::vector<string>{kDepth});
}

// ---- Hostile input -------------------------------------------------------------

// Every kind of member, nested pages, lists past their first capacity, an
// indexed object, warnings of every sort.
string representative(int items = 12) {
  // Deliberately broken in places: a metadata key, null and number elements, an object for a
  // scalar and an object in a dictionary. The tests below can so exercise the warning paths
  // together with the normal ones.
  string t = R"({"$schema":"x","Key":"root","DisplayName":"Settings","Type":"Page","UseGrid":false,
  "RuntimeFlags":{"Beta":"true","Gamma":1},
  "RuntimeSettings":{)";
  for (int i = 0; i < 20; i++) t += "\"R" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  t += R"("Obj":{}},
  "Extension":{"FeatureFlag":"ff","Common":{"Enabled":"True"},"iOS":{"MinVersion":"1.2"},
               "tvOS":{"Focusable":true},"UWP":{},"Droid":{"MaxVersion":"9"},"SkiaMacOS":{"Plat":"m"}},
  "Settings":[null,7,{"Key":"general","DisplayName":{"x":1},"Items":[)";
  // Twelve items outgrow the first list capacity of 8. The count is a parameter so that the
  // out-of-memory test can ask for a larger template.
  for (int i = 0; i < items; i++)
    t += R"({"Key":"item)" + std::to_string(i) +
         R"(","Type":"Choice","DefaultValue":1.50,"Values":[{"Key":"a"},{"Key":"b"},"bad"],
          "PlaceHolder":{"Key":"ph"},"SubtitleText":{"DisplayName":"sub"},
          "AdvanceMenu":{"Url":"u","Extension":{"iOS":{"Enabled":"False"}}},
          "RuntimeSettings":{"M":"1","N":[1]},"Extension":{"Droid":{"Icon":"i"}}},)";
  // Ends with a nested page, then gives Settings and Extension a second time, so that lists are
  // appended and objects merged, and finally leaves trailing text.
  t += R"({"Key":"page","Group":{"Key":"sub","Settings":[{"Items":[{"Key":"leaf"}]}]}}]}],
  "Settings":[{"Key":"more"}], "Extension":{"Common":{"Icon":"c"}}} trailing)";
  return t;
}

TEST(ParseHostile, EveryPrefixParsesOrIsRefused) {
  string t = representative();
  for (size_t n = 0; n <= t.size(); n++) {
    // The view ends after n bytes, but the buffer goes on behind it, so a parser that looked for a
    // terminator would read past the cut.
    Parsed p(std::string_view(t.data(), n));
    // Exactly one of root and reason may be set. Both null would be a refusal without a reason,
    // both set a success that is reported as a failure.
    ASSERT_TRUE((p.root != nullptr) != (p.reason != nullptr)) << n;
  }
}

TEST(ParseHostile, MutatedTemplatesParseOrAreRefused) {
  string base = representative();
  // A fixed seed makes the mutations the same in each run, so the round number in a failure
  // message is enough to reproduce it. The shift and xor steps below would stay at 0 forever if
  // the seed were 0.
  uint64_t seed = 0x9e3779b97f4a7c15ull;
  auto next = [&seed]() {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  const char alphabet[] = "{}[]\":,'/*\\0aZ$ \n\x00\xff\xc3nN-+.eE";
  for (int round = 0; round < 3000; round++) {
    string t = base;
    int edits = 1 + (int)(next() % 8);
    for (int e = 0; e < edits; e++) {
      // The position may equal the size, which suits an insertion at the end. Replacing and
      // erasing check for it first.
      size_t pos = next() % (t.size() + 1);
      // The alphabet contains a NUL byte of its own, so its length comes from sizeof, less the
      // closing terminator, and not from strlen.
      char c = alphabet[next() % (sizeof alphabet - 1)];
      switch (next() % 3) {
        case 0:
          if (pos < t.size()) t[pos] = c;
          break;
        case 1:
          t.insert(pos, 1, c);
          break;
        default:
          // Removes 1 to 16 bytes. Where fewer remain, erase stops at the end of the string.
          if (pos < t.size()) t.erase(pos, 1 + next() % 16);
          break;
      }
    }
    Parsed p(t);
    ASSERT_TRUE((p.root != nullptr) != (p.reason != nullptr)) << round;
    ASSERT_LE(p.w.count, WARN_MAX);
  }
}

TEST(ParseHostile, DeepArraysAndObjectsDoNotRecurse) {
  // A parser that called itself once per level would run out of stack at a million levels. The
  // value stands under a scalar member, so it is skipped as a whole with one warning.
  const size_t n = 1000000;
  string arrays = "{\"Key\":" + string(n, '[') + string(n, ']') + "}";
  Parsed a(arrays);
  ASSERT_NE(a.root, nullptr) << a.reason;
  EXPECT_EQ(a.warnings(), std::vector<string>{w_objarr("Key")});

  Parsed unclosed(string(n, '['));
  // Without the closing brackets the reader itself has to give up, again without using stack per
  // level.
  EXPECT_STREQ(unclosed.reason, "invalid JSON");

  string dict = "{\"RuntimeSettings\":{\"x\":";
  // The same for a dictionary value, with 100000 nested objects. Dictionaries are exempt from the
  // depth limit, so the value has to be dropped as a whole and not walked.
  for (size_t i = 0; i < n / 10; i++) dict += "{\"a\":";
  dict += "1" + string(n / 10, '}') + "}}";
  Parsed d(dict);
  ASSERT_NE(d.root, nullptr);
  EXPECT_EQ(d.warnings(), std::vector<string>{w_dict("x")});

  // sub-pages nested far past the limit: read to the limit, the rest skipped
  string open, close;
  for (int k = 0; k < 50000; k++) {
    open += R"({"Settings":[{"Items":[{"Group":)";
    close += "}]}]}";
  }
  Parsed g(open + "{}" + close);
  ASSERT_NE(g.root, nullptr);
  // Of 50000 pages, 150000 levels, the parser reads down to the limit, and the one object cut off
  // there accounts for the single warning.
  EXPECT_EQ(g.warnings(), std::vector<string>{kDepth});
}

TEST(ParseHostile, HugeAndOddValues) {
  // Numbers are kept as their source text. Converting them would lose digits here, and the
  // exponent of the second number is far outside the range of a double.
  string digits(100000, '9');
  string text = "{\"Key\":" + digits + ",\"DisplayName\":-" + digits + ".5e-99999999999," +
                "\"Type\":\"" + string(1 << 20, 'x') + "\"}";
  Parsed p(text);
  ASSERT_NE(p.root, nullptr) << p.reason;
  EXPECT_EQ(obj_get(p.root, "Key").len, digits.size());
  EXPECT_EQ(obj_get(p.root, "Type").len, size_t(1) << 20);
  EXPECT_EQ(at(p.root, "DisplayName"), "-" + digits + ".5e-99999999999");

  // raw NUL and control bytes inside strings and keys
  const char ctrl[] = "{\"Extension\":{\"k\0y\":\"v\x01\0w\",\"\x7f\":\"\x1f\"}}";
  // The length comes from sizeof because the text contains NUL bytes. Whether raw control
  // characters are accepted is left open; the test asks only for a consistent answer.
  Parsed c(std::string_view(ctrl, sizeof ctrl - 1));
  EXPECT_TRUE((c.root != nullptr) != (c.reason != nullptr));
}

TEST(ParseHostile, MegabytesOfMembersStayLinear) {
  // Nothing here measures time: a lookup that compared each new key with the earlier ones would
  // need about five billion comparisons for 100000 keys and show up as a very slow run.
  const int n = 100000;
  string dict = "{\"RuntimeSettings\":{", ext = "\"Extension\":{", meta, values;
  for (int i = 0; i < n; i++) {
    string s = std::to_string(i);
    dict += "\"key" + s + "\":\"v" + s + "\",";
    // Alternates two spellings of one name. The first, at i = 0, is "same" and gives the entry its
    // spelling, while the last, at 99999, gives it its value.
    ext += (i % 2 ? "\"SAME\":\"" : "\"same\":\"") + s + "\",";
    meta += "\"$m" + s + "\":0,";
    values += "{},";
  }
  string text =
      dict + "}," + ext + "}," + meta + R"("Settings":[{"Items":[{"Values":[)" + values + "]}]}]}";
  Parsed p(text);
  ASSERT_NE(p.root, nullptr) << p.reason;
  const ModelObject *rs = obj_child(p.root, SLOT_RUNTIME_SETTINGS);
  ASSERT_EQ(rs->scalar_count, n);
  EXPECT_EQ(at(p.root, "RuntimeSettings.key0"), "v0");
  EXPECT_EQ(at(p.root, "RuntimeSettings.key99999"), "v99999");
  const ModelObject *ext_obj = obj_child(p.root, SLOT_EXTENSION);
  ASSERT_EQ(ext_obj->scalar_count, 1);
  EXPECT_STREQ(obj_scalar_name(ext_obj, 0), "same");
  EXPECT_EQ(at(p.root, "Extension.Same"), std::to_string(n - 1));
  EXPECT_EQ(at(p.root, "Settings[0].Items[0].Values"), "n=100000 p=1");
  // The 100000 metadata keys each cause a warning, but the list stops at its maximum, so hostile
  // input cannot make it grow without bound.
  EXPECT_EQ(p.w.count, WARN_MAX);
}

TEST(ParseHostile, SameTextSameResult) {
  string t = representative();
  Parsed a(t), b(t);
  ASSERT_NE(a.root, nullptr);
  // Compares dumps of two separate parses, each with its own objects, so a result that depended on
  // leftover state would show up as a difference.
  EXPECT_EQ(dump(a.root), dump(b.root));
  EXPECT_EQ(a.warnings(), b.warnings());
  EXPECT_FALSE(a.warnings().empty());
}

// ---- Running out of memory ---------------------------------------------------------

struct OomTest : ::testing::Test {
  // Switches the injected failures off even when an ASSERT left the test early; otherwise they
  // would carry over into the tests that run next.
  void TearDown() override { q_alloc_fail_at(0, 0); }
};

TEST_F(OomTest, EveryAllocationCanFail) {
  const string t = representative(60);
  string want;
  long total;
  {
    // Restarts the counting, so that the total read below is the number of allocations in one
    // undisturbed parse. It is read before the dump is made, to count the parse alone.
    q_alloc_fail_at(0, 0);
    Parsed p(t);
    total = q_alloc_calls();
    ASSERT_NE(p.root, nullptr) << p.reason;
    want = dump(p.root);
  }
  ASSERT_GT(total, 5);
  for (int persistent = 0; persistent <= 1; persistent++) {
    int refused = 0;
    for (long n = 1; n <= total; n++) {
      q_alloc_fail_at(n, persistent);
      Parsed p(t);
      // Up to the failing allocation each run does the same as the undisturbed one, so number n is
      // always reached and a failure must have been recorded.
      ASSERT_EQ(q_alloc_failures() > 0, true) << n;
      if (p.root) {
        // only a warning could be dropped
        EXPECT_EQ(p.reason, nullptr);
        // A parse that succeeds in spite of a failure must give the complete model. Missing
        // members without a refusal would be silent data loss.
        EXPECT_EQ(dump(p.root), want) << "failed allocation " << n;
      } else {
        ASSERT_NE(p.reason, nullptr) << n;
        EXPECT_STREQ(p.reason, "out of memory") << "failed allocation " << n;
        refused++;
      }
    }
    // Guards against an empty test: if each failure were survived, the checks for the reason would
    // not have run at all.
    EXPECT_GT(refused, 0);
  }
  // The first allocation past the total is never requested, so this parse runs undisturbed. It
  // confirms that the total covers the whole parse and that the earlier failures left nothing
  // behind.
  q_alloc_fail_at(total + 1, 1);
  Parsed p(t);
  EXPECT_NE(p.root, nullptr);
  EXPECT_EQ(q_alloc_failures(), 0);
}

TEST_F(OomTest, ReaderFailureIsOutOfMemoryNotInvalidJson) {
  // The first allocation already fails and so do those after it, which means the reader cannot
  // start. The text is valid, so blaming the JSON would mislead the host, and no reader message
  // may appear among the warnings.
  q_alloc_fail_at(1, 1);
  Parsed p("{\"Key\":\"k\"}");
  EXPECT_EQ(p.root, nullptr);
  EXPECT_STREQ(p.reason, "out of memory");
  EXPECT_TRUE(p.warnings().empty());
}

}  // namespace
