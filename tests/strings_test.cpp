// Strings tables, the fallback chain and display texts.
#include <cstdio>
#include <string>
#include <vector>

#include "support.h"
#include "model/model.h"
#include "qorel/qorel_int.h"

namespace {

std::string json_quote(const std::string &s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += (char)c;
    } else if (c < 0x20) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += (char)c;
    }
  }
  return out + "\"";
}

// Loads a bundle holding only a strings table.
int load_strings_bundle(const std::string &strings_json) {
  // The table travels as a JSON string inside the bundle's JSON, so its text is escaped once more
  // here. Malformed strings text therefore still gives a well-formed bundle, and an escape written
  // in it reaches the strings parser intact.
  std::string bundle = "{\"strings.json\":" + json_quote(strings_json) + "}";
  return qorel_load_bundle_bytes(bundle.data(), bundle.size());
}

// Finds a loaded table by exact name, or returns nullptr. The pointer leads into G.languages, so
// fetch it again after each load rather than keeping it.
const LanguageTable *table(const char *name) {
  for (int32_t i = 0; i < G.language_count; i++)
    if (strcmp(G.languages[i].name, name) == 0) return &G.languages[i];
  return nullptr;
}

// Gives n letters 'a' followed by tail, to put a language prefix at or past the 63-letter limit.
std::string long_name(size_t n, const char *tail) {
  return std::string(n, 'a') + tail;
}

// The raw literal is split to insert a name of exactly 63 letters. "pt" appears twice on purpose,
// and "arr" and "str" are members that must not become languages.
const std::string kStrings = R"({
  "pt": {"only_pt": "PT text", "pt_and_en": "PT both"},
  "en-US": {"us_en": "US text", "pt_and_en": "US both", "self": "self", "blank": "",
            "num": 5, "big": -1.50e3},
  "en": {"us_en": "EN text", "en_only": "EN only", "self": "EN self", "blank": "EN blank",
         "bool": true, "nil": null, "obj": {}, "arr": ["x"], "echo": "echo"},
  "pt-BR": {"br": "BR text", "echo": "echo", "only_pt": ""},
  "arr": [1, 2],
  "str": "not a language",
  "pt": {"late_pt": "PT late", "pt_and_en": "PT again"},
  ")" + std::string(63, 'a') +
                             R"(": {"long": "63 letters"},
  "": {"anon": "no name"}
})";

struct ChainCase {
  const char *language;
  const char *key;
  const char *expected;
};

// Together the rows pin the lookup order: the language itself, the part before its first hyphen,
// en-US, en, and finally the key. A text that is empty or equal to its key counts as missing, so
// the search moves on to the next table.
TEST_F(QorelTest, FallbackChainTable) {
  ASSERT_EQ(load_strings_bundle(kStrings), 0);
  EXPECT_EQ(qorel_warning_count(), 0);
  // Both strings must outlive the cases array, which keeps only their c_str() pointers. With 70 or
  // 64 letters before the hyphen, the prefix is cut to 63 and then matches the table of that name.
  const std::string cut = long_name(70, "-XY");  // prefix cut to 63 letters
  const std::string long64 = long_name(64, "-XY");
  const ChainCase cases[] = {
      {"pt-BR", "br", "BR text"},
      {"pt-BR", "only_pt", "PT text"},  // empty in pt-BR, found in pt
      {"pt-BR", "late_pt", "PT late"},  // a repeated language merges
      {"pt-BR", "pt_and_en", "PT again"},
      {"pt-BR", "us_en", "US text"},
      {"pt-BR", "en_only", "EN only"},
      {"pt-BR", "missing", "missing"},
      {"pt", "pt_and_en", "PT again"},
      {"pt-", "only_pt", "PT text"},
      {"pt-BR-x", "br", "br"},  // two hyphens: the fallback is pt, not pt-BR
      {"pt-BR-x", "only_pt", "PT text"},
      {"en-US", "self", "EN self"},  // equal to its key: missing
      {"en-US", "blank", "EN blank"},
      {"en-US", "num", "5"},
      {"en-US", "big", "-1.50e3"},  // numbers keep their source text
      {"en", "bool", "bool"},
      {"en", "nil", "nil"},
      {"en", "obj", "obj"},
      {"en", "arr", "arr"},
      {"en", "echo", "echo"},
      {"fr-CA", "only_pt", "only_pt"},
      {"fr-CA", "us_en", "US text"},
      {"de", "en_only", "EN only"},
      {"-US", "anon", "no name"},  // the empty prefix is a name too
      {cut.c_str(), "long", "63 letters"},
      {long64.c_str(), "long", "63 letters"},
      {"aaa-b", "long", "long"},
  };
  for (const ChainCase &c : cases) {
    SCOPED_TRACE(std::string(c.language) + " / " + c.key);
    qorel_set_language(c.language);
    EXPECT_STREQ(qorel_translate(c.key), c.expected);
  }
}

// A repeated name keeps its first position: the second "pt" object adds no entry after "pt-BR".
// "arr" and "str" are absent because their values are not objects.
TEST_F(QorelTest, LanguagesListedInFirstOrder) {
  ASSERT_EQ(load_strings_bundle(kStrings), 0);
  const std::vector<std::string> expected = {"pt", "en-US", "en", "pt-BR", std::string(63, 'a'),
                                             ""};
  // Fatal on mismatch, so the loop below doesn't read names past the end.
  ASSERT_EQ(qorel_language_count(), (int)expected.size());
  for (size_t i = 0; i < expected.size(); i++) EXPECT_EQ(qorel_language_name((int)i), expected[i]);
  EXPECT_EQ(qorel_language_name(-1), nullptr);
  EXPECT_EQ(qorel_language_name(qorel_language_count()), nullptr);
  // The three keys are only_pt, pt_and_en and late_pt; the repeated pt_and_en replaces its text
  // without being counted again.
  EXPECT_EQ(table("pt")->count, 3u);  // both "pt" objects in one table
  EXPECT_EQ(table("en")->count, 5u);  // bool, nil, obj and arr left out
}

struct LanguageCase {
  const char *language;
  int status;
  const char *current;  // after the call
};

// Status 0 means a table of that name exists, 1 that the language was set without one, and -1 that
// the call was refused and the old language stays. Names are case-sensitive, so "PT-br" gives 1.
TEST_F(QorelTest, SetLanguageStatus) {
  ASSERT_EQ(load_strings_bundle(kStrings), 0);
  EXPECT_STREQ(qorel_language(), "en");
  // Rows run in order on the same library state: the two refused rows expect "de" because the row
  // before them set it.
  const LanguageCase cases[] = {
      {"pt-BR", 0, "pt-BR"}, {"PT-br", 1, "PT-br"}, {"de", 1, "de"},
      {"", -1, "de"},        {nullptr, -1, "de"},   {"en-US", 0, "en-US"},
  };
  for (const LanguageCase &c : cases) {
    SCOPED_TRACE(c.language ? c.language : "(null)");
    // The marker shows whether a call wrote an error text; status 1 must leave it alone.
    strcpy(G.last_error, "untouched");
    EXPECT_EQ(qorel_set_language(c.language), c.status);
    EXPECT_STREQ(qorel_language(), c.current);
    EXPECT_STREQ(qorel_last_error(), c.status < 0 ? "language is empty" : "untouched");
  }
  // Makes the next allocation fail. The language must then remain the "en-US" set by the last row;
  // the call with 0 switches the failure off again.
  q_alloc_fail_at(1, 0);
  EXPECT_EQ(qorel_set_language("fr"), -1);
  q_alloc_fail_at(0, 0);
  EXPECT_STREQ(qorel_language(), "en-US");
}

TEST_F(QorelTest, NoStringsTable) {
  EXPECT_EQ(qorel_language_count(), 0);
  EXPECT_EQ(qorel_set_language("en"), 1);
  EXPECT_STREQ(qorel_translate("some.key"), "some.key");
  EXPECT_STREQ(qorel_translate(""), "");
  EXPECT_STREQ(qorel_translate(nullptr), "");
  const char *key = "k";
  // These compare pointers, not texts: a miss hands back the very key pointer that was passed in.
  EXPECT_EQ(tool_get("en", key), key);
  EXPECT_EQ(tool_get(nullptr, key), key);
  EXPECT_EQ(translate_key(key), key);
}

struct FileCase {
  const char *what;
  std::string text;
  int languages;
  int warnings;
};

void expect_strings_file(const FileCase &c) {
  SCOPED_TRACE(c.what);
  ASSERT_EQ(load_strings_bundle(c.text), 0);
  EXPECT_EQ(qorel_language_count(), c.languages);
  ASSERT_EQ(qorel_warning_count(), c.warnings);
  if (c.warnings)
    EXPECT_STREQ(qorel_warning(0), "strings.json is not valid JSON — translation disabled");
}

TEST_F(QorelTest, StringsFileForms) {
  const FileCase cases[] = {
      {"comments and trailing commas", "{/* c */ \"en\": {\"a\": \"A\",}, // d\n}", 1, 0},
      {"content after the root", R"({"en": {"a": "A"}} {})", 0, 1},
      {"single quotes", R"({'en': {"a": "A"}})", 0, 1},
      {"not JSON at all", "strings", 0, 1},
      {"empty text", "", 0, 1},
      {"root is an array", R"([{"en": {"a": "A"}}])", 0, 0},
      {"root is a string", R"("en")", 0, 0},
      {"no language objects", R"({"en": [], "de": 5, "fr": null})", 0, 0},
      {"empty root object", "{}", 0, 0},
      {"invalid UTF-8 kept", "{\"en\": {\"a\": \"\xff\xfe\"}}", 1, 0},
  };
  for (const FileCase &c : cases) expect_strings_file(c);
  ASSERT_EQ(load_strings_bundle("{\"en\": {\"a\": \"\xff\xfe\"}}"), 0);
  EXPECT_STREQ(qorel_translate("a"), "\xff\xfe");
}

// A byte-order mark is skipped by yyjson 0.12's read flag.
TEST_F(QorelTest, StringsFileWithAByteOrderMark) {
  QOREL_SKIP_WITHOUT_YYJSON_012();
  expect_strings_file({"comments, trailing commas and a BOM",
                       "\xEF\xBB\xBF{/* c */ \"en\": {\"a\": \"A\",}, // d\n}", 1, 0});
}

// Language names, like keys, are looked up as zero-terminated texts: a name
// with an escaped zero byte, given twice, must still be one table that
// lookups reach with both objects' texts.
TEST_F(QorelTest, RepeatedLanguageNameWithZeroByteIsOneLanguage) {
  ASSERT_EQ(load_strings_bundle(R"({"x\u0000y": {"a": "A"}, "x\u0000y": {"b": "B"}})"), 0);
  EXPECT_EQ(qorel_language_count(), 1);
  EXPECT_EQ(qorel_set_language("x"), 0);
  EXPECT_STREQ(qorel_translate("a"), "A");
  EXPECT_STREQ(qorel_translate("b"), "B");
}

// The last text wins, even when it is a number, and the key takes one slot: four members give a
// count of 2.
TEST_F(QorelTest, DuplicateKeysKeepLastText) {
  ASSERT_EQ(load_strings_bundle(R"({"en": {"a": "1", "b": "B", "a": "2", "a": 3}})"), 0);
  EXPECT_STREQ(qorel_translate("a"), "3");
  EXPECT_EQ(table("en")->count, 2u);
  // An empty later text hides an earlier one.
  ASSERT_EQ(load_strings_bundle(R"({"en": {"a": "1", "a": ""}})"), 0);
  // The empty text replaces "1" and then counts as missing, so the key itself comes back.
  EXPECT_STREQ(qorel_translate("a"), "a");
}

// Keys are hashed some members ahead of the one stored: repeats near and far
// apart, and values that store nothing, keep every key on its own text.
TEST_F(QorelTest, RepeatsAndSkippedValuesAcrossALongTable) {
  std::string json = "{\"en\": {";
  for (int i = 0; i < 40; i++) {
    std::string k = "\"k" + std::to_string(i % 13) + "\": ";
    // Every fifth member is an object and, of the others, every seventh is null. Neither stores
    // anything, so an earlier text of the same key must survive.
    const char *v = i % 5 == 4 ? "{}" : i % 7 == 6 ? "null" : nullptr;
    json += (i ? "," : "") + k + (v ? std::string(v) : "\"t" + std::to_string(i) + "\"");
  }
  json += "}}";
  ASSERT_EQ(load_strings_bundle(json), 0);
  EXPECT_EQ(table("en")->count, 13u);
  for (int k = 0; k < 13; k++) {
    std::string want;  // the last text written under the key
    // Recomputes the winner independently of the table. For k1 the members are 1, 14 and 27: 14
    // holds {} and 27 holds null, so "t1" is expected.
    for (int i = 0; i < 40; i++)
      if (i % 13 == k && i % 5 != 4 && i % 7 != 6) want = "t" + std::to_string(i);
    std::string key = "k" + std::to_string(k);
    EXPECT_EQ(qorel_translate(key.c_str()), want) << key;
  }
}

TEST_F(QorelTest, TablesGrowBeforeHalfFull) {
  // Sizes on both sides of a doubling: 32 keys fit a capacity of 64 exactly half full, while 33
  // need 128.
  const size_t sizes[] = {32, 33, 64, 65, 20000};
  for (size_t n : sizes) {
    SCOPED_TRACE(n);
    std::string json = "{\"en\": {";
    for (size_t i = 0; i < n; i++)
      json += (i ? ",\"k" : "\"k") + std::to_string(i) + "\": \"v" + std::to_string(i) + "\"";
    json += "}}";
    ASSERT_EQ(load_strings_bundle(json), 0);
    // Fetched again for each size, since every load rebuilds the tables.
    const LanguageTable *t = table("en");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count, n);
    // At least twice the count keeps half the slots free; the upper bound catches a table that
    // grows one doubling too far. For 65 keys, 256 lies between 130 and 264.
    EXPECT_GE(t->capacity, 2 * n);
    EXPECT_LT(t->capacity, 4 * n + 4);
    if (n == 32) EXPECT_EQ(t->capacity, 64u);
    if (n == 33) EXPECT_EQ(t->capacity, 128u);
    for (size_t i = 0; i < n; i++) {
      std::string k = "k" + std::to_string(i);
      ASSERT_EQ(qorel_translate(k.c_str()), "v" + std::to_string(i));
    }
    EXPECT_STREQ(qorel_translate("absent"), "absent");
  }
}

// The chosen language is independent of the loaded tables: it survives a reload, and even a bundle
// with no strings, after which lookups return the key.
TEST_F(QorelTest, AddingStringsEntryReloadsAndLanguageSurvives) {
  ASSERT_EQ(load_strings_bundle(R"({"de": {"a": "A-de"}})"), 0);
  ASSERT_EQ(qorel_set_language("de"), 0);
  EXPECT_STREQ(qorel_translate("a"), "A-de");
  ASSERT_EQ(qorel_add_template("strings.json", R"({"de": {"a": "A2"}, "fr": {}})"), 0);
  EXPECT_EQ(qorel_language_count(), 2);
  EXPECT_STREQ(qorel_translate("a"), "A2");
  const char empty[] = "{}";
  // The length 2 leaves out the terminator of the array.
  ASSERT_EQ(qorel_load_bundle_bytes(empty, 2), 0);
  EXPECT_EQ(qorel_language_count(), 0);
  EXPECT_STREQ(qorel_language(), "de");
  EXPECT_STREQ(qorel_translate("a"), "a");
}

// Tables and languages change between lookups: a reload of the same shape
// (same languages, same count) and a language of the same length must not
// be answered from what was found before.
struct ChangeStep {
  const char *strings;   // a new strings.json, or NULL
  const char *language;  // a new language, or NULL
  const char *expected;  // the text of "a" after the change
};

TEST_F(QorelTest, TranslationFollowsEveryChange) {
  ASSERT_EQ(load_strings_bundle(R"({"de": {"a": "A-de"}, "en": {"a": "A-en"}})"), 0);
  const ChangeStep steps[] = {
      {nullptr, "de", "A-de"},
      {nullptr, "fr", "A-en"},
      {nullptr, "de", "A-de"},
      {R"({"de": {"a": "B-de"}, "en": {"a": "B-en"}})", nullptr, "B-de"},
      {R"({"de": {}, "en": {"a": "C-en"}})", nullptr, "C-en"},
      {R"({"en": {"a": "D-en"}, "de": {"a": "D-de"}})", "de-AT", "D-de"},
      {R"({"xx": {"a": "E-xx"}})", nullptr, "a"},
  };
  for (const ChangeStep &c : steps) {
    SCOPED_TRACE(std::string(c.strings ? c.strings : "") + " / " + (c.language ? c.language : ""));
    if (c.strings) ASSERT_EQ(qorel_add_template("strings.json", c.strings), 0);
    if (c.language) qorel_set_language(c.language);
    EXPECT_STREQ(qorel_translate("a"), c.expected);
  }
}

// Each allocation of a load may fail. Whatever was stored must be counted,
// hold a text and be found, so that no probe can run round a full table.
TEST_F(QorelTest, LoadSurvivesEveryAllocationFailure) {
  std::string json = "{\"en\": {";
  for (int i = 0; i < 40; i++)
    json += (i ? ",\"k" : "\"k") + std::to_string(i) + "\": \"v" + std::to_string(i) + "\"";
  // The repeated k3 tests overwriting under failure, and the second language adds allocations
  // after the first table is built.
  json += ", \"k3\": \"again\"}, \"de\": {\"x\": \"X\"}}";
  ASSERT_EQ(qorel_add_template("strings.json", json.c_str()), 0);
  // Fails the first allocation, then the second, and so on. The loop has no upper limit: it ends
  // at the first n beyond the last allocation, when a load completes without a failure.
  for (long n = 1;; n++) {
    q_alloc_fail_at(n, 0);
    load_strings();
    // Read before the next call switches the injection off, then used at the end of the pass.
    long failures = q_alloc_failures();
    q_alloc_fail_at(0, 0);
    SCOPED_TRACE(n);
    for (int32_t l = 0; l < G.language_count; l++) {
      const LanguageTable &t = G.languages[l];
      size_t occupied = 0;
      for (size_t s = 0; s < t.capacity; s++) {
        if (!t.slots[s].key) continue;
        occupied++;
        EXPECT_NE(t.slots[s].text, nullptr);
      }
      EXPECT_EQ(occupied, t.count);
      // Holds for a table with no slots too, as 0 <= 0. In any other table it guarantees a free
      // slot, which is what stops the probe for an absent key.
      EXPECT_LE(2 * t.count, t.capacity);
    }
    for (int i = 0; i < 40; i++) {
      std::string k = "k" + std::to_string(i);
      std::string want = i == 3 ? "again" : "v" + std::to_string(i);
      std::string got = qorel_translate(k.c_str());
      // A partial load may lose a key, which then returns itself, but may not give it another
      // key's text. k3 may also show its earlier "v3" if the second write was lost.
      EXPECT_TRUE(got == k || got == want || (i == 3 && got == "v3")) << k << " -> " << got;
    }
    EXPECT_STREQ(qorel_translate("absent"), "absent");
    if (!failures) {
      EXPECT_EQ(qorel_language_count(), 2);
      EXPECT_STREQ(qorel_translate("k3"), "again");
      break;
    }
  }
}

// A table whose slot array cannot be had (the load's last allocation) must
// keep no key of that object: an uncounted key would let a table fill up
// without growing. The rest of the file still loads.
struct TableFailureCase {
  const char *json;
  // Looked up after the failure, this key must come back as itself.
  const char *language, *failed_key;  // the key of the object that failed
  const char *kept_language, *kept_key, *kept_text;
  size_t count;  // of language afterwards
};

// Measures a clean load first, then repeats it with its last allocation failing. In the first case
// "de" ends up empty; in the second, "en" keeps only the "a" from its first object.
TEST_F(QorelTest, FailedTableLeavesNoKeys) {
  std::string many = "{\"en\": {\"a\": \"A\"}, \"en\": {";
  for (int i = 0; i < 40; i++) many += (i ? ",\"k" : "\"k") + std::to_string(i) + "\": \"v\"";
  many += "}}";
  const TableFailureCase cases[] = {
      // the second table's array
      {R"({"en": {"a": "A", "b": "B", "c": "C"}, "de": {"x": "X"}})", "de", "x", "en", "b", "B", 0},
      // a language given twice grows its table for the second object
      {many.c_str(), "en", "k7", "en", "a", "A", 1},
  };
  for (const TableFailureCase &c : cases) {
    SCOPED_TRACE(c.json);
    ASSERT_EQ(qorel_add_template("strings.json", c.json), 0);
    // Starts a fresh count without a failure, so that the total covers just the load below.
    q_alloc_fail_at(0, 0);
    load_strings();
    long total = q_alloc_calls();
    q_alloc_fail_at(total, 0);
    load_strings();
    // Exactly one failure shows that the repeated load reached the same last allocation.
    EXPECT_EQ(q_alloc_failures(), 1);
    q_alloc_fail_at(0, 0);
    const LanguageTable *t = table(c.language);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count, c.count);
    size_t keys = 0;
    // Counts occupied slots directly, since a key left behind without being counted would not show
    // in count.
    for (size_t s = 0; s < t->capacity; s++) keys += t->slots[s].key != nullptr;
    EXPECT_EQ(keys, c.count);
    EXPECT_STREQ(tool_get(c.language, c.failed_key), c.failed_key);
    EXPECT_STREQ(tool_get(c.kept_language, c.kept_key), c.kept_text);
  }
}

// Wraps the item in the smallest page, one setting with one item, and returns that item, or
// nullptr if parsing fails. The result is read before the caller frees the arena.
ModelObject *parse_item(Arena *a, const std::string &json) {
  const char *reason = nullptr;
  std::string text = R"({"Settings":[{"Items":[)" + json + "]}]}";
  ModelObject *root = model_parse(a, text.data(), text.size(), nullptr, &reason);
  if (!root) return nullptr;
  return obj_list(obj_list(root, LIST_SETTINGS)->items[0], LIST_ITEMS)->items[0];
}

struct DisplayCase {
  const char *item;
  const char *expected;  // nullptr: the null slice
};

TEST_F(QorelTest, DisplayTextTable) {
  ASSERT_EQ(load_strings_bundle(R"({"en": {"k": "Translated", "x": "X text", "self": "self"}})"),
            0);
  const DisplayCase cases[] = {
      {R"({"Key":"k","DisplayName":"Shown"})", "Translated"},
      {R"({"Key":"nope","DisplayName":"Shown"})", "Shown"},
      {R"({"Key":"nope"})", "nope"},
      {R"({"Key":"self","DisplayName":"Shown"})", "Shown"},
      {R"({"Key":"k\u0000x","DisplayName":"Shown"})", "Shown"},
      {R"({"Key":"","DisplayName":"Shown"})", "Shown"},
      {R"({"Key":""})", ""},
      {R"({"DisplayName":"Shown"})", "Shown"},
      {R"({"key":"x"})", "X text"},
      {R"({"DisplayName":null,"Key":null})", nullptr},
      {R"({})", nullptr},
  };
  for (const DisplayCase &c : cases) {
    SCOPED_TRACE(c.item);
    Arena a{};
    ModelObject *item = parse_item(&a, c.item);
    ASSERT_NE(item, nullptr);
    StrSlice s = translatable_text(item);
    if (!c.expected) {
      EXPECT_EQ(s.ptr, nullptr);
    } else {
      // Separates an empty text from no text: an empty Key gives a non-null pointer with length 0.
      ASSERT_NE(s.ptr, nullptr);
      // Built from pointer and length, so no terminator is relied on.
      EXPECT_EQ(std::string(s.ptr, s.len), c.expected);
    }
    // Freed only after the last use of item and s.
    ar_free(&a);
  }
  EXPECT_EQ(translatable_text(nullptr).ptr, nullptr);
}

}  // namespace

namespace {

// With 50000 names, merging must still find the early "l7" for the object at the end. That object
// adds "extra" beside the existing "k", and the count stays at n.
TEST_F(QorelTest, ManyLanguagesMergeByName) {
  const int n = 50000;
  std::string json = "{";
  // Each entry leaves a trailing comma, which the repeated "l7" after the loop follows on from.
  for (int i = 0; i < n; i++)
    json += "\"l" + std::to_string(i) + "\":{\"k\":\"v" + std::to_string(i) + "\"},";
  json += "\"l7\":{\"extra\":\"x\"}}";
  ASSERT_EQ(qorel_add_template("strings.json", json.c_str()), 0);
  EXPECT_EQ(qorel_language_count(), n);
  ASSERT_EQ(qorel_set_language("l7"), 0);
  EXPECT_STREQ(qorel_translate("k"), "v7");
  EXPECT_STREQ(qorel_translate("extra"), "x");
  // The last name is still l49999, so the repeated "l7" was not appended as a new language.
  EXPECT_STREQ(qorel_language_name(n - 1), ("l" + std::to_string(n - 1)).c_str());
}

}  // namespace
