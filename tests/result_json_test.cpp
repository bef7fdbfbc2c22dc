// Result JSON: exact text, agreement with the node fields, escaping,
// lifetime and allocation failure.
#include <string>
#include <vector>

#include <yyjson.h>

#include "support.h"
#include "model/model.h"
#include "qorel/qorel_int.h"

namespace {

// Covers the awkward inputs in one small template: escaped quotes and a newline, a null element in
// Values, an empty DisplayName, an item without a DisplayName, non-ASCII letters, a slash, and a
// page nested in an item.
const char *SMALL = R"J({"Settings":[{"Key":"S","DisplayName":"Sec","Items":[
  {"Key":"a","DisplayName":"A \"q\"\nline","Type":"Choice",
   "Values":[{"Key":"v1","DisplayName":"One"},null,{"Key":"v3","DisplayName":""}]},
  {"Key":"b","Group":{"Key":"G","Type":"Page","UseGrid":"true",
   "Settings":[{"Key":"T","Items":[{"Key":"c","DisplayName":"é/ü"}]}]}}]}]})J";

// A node's array position is its index: S is 0, a is 1, b is 2, so T and c, which lie in b's
// group, carry "parent":2 and "depth":1. The null value becomes {} to keep v3 at position 2, and
// v3's empty DisplayName is left out, not written as "". Node b has no DisplayName, so its text is
// its key and "display" is missing.
const char *SMALL_JSON =
    R"J([{"kind":"section","depth":0,"parent":-1,"key":"S","display":"Sec","text":"Sec","section":"S"},)J"
    R"J({"kind":"item","depth":0,"parent":-1,"key":"a","type":"Choice","display":"A \"q\"\nline",)J"
    R"J("text":"A \"q\"\nline","section":"S","path":"a",)J"
    R"J("values":[{"key":"v1","display":"One","text":"One"},{},{"key":"v3"}]},)J"
    R"J({"kind":"item","depth":0,"parent":-1,"key":"b","text":"b","section":"S","path":"b",)J"
    R"J("group_key":"G","group_type":"Page","group_use_grid":"true","has_group":true},)J"
    R"J({"kind":"section","depth":1,"parent":2,"key":"T","text":"T","section":"T","path":"b"},)J"
    R"J({"kind":"item","depth":1,"parent":2,"key":"c","display":"é/ü","text":"é/ü","section":"T",)J"
    R"J("path":"b/c"}])J";

// Every member the result can hold, translated texts, nested pages and a
// Values list with an absent element.
const char *RICH = R"J({"Settings":[
  {"Key":"k_sec","DisplayName":"Section","DefaultValue":"sd","Extension":{"FallbackIconUrl":"sec.png"},
   "Items":[
    {"Key":"k_item","DisplayName":"Item","Type":"NativeHandlerX","DefaultValue":"on",
     "SubtitleText":{"Key":"k_sub","DisplayName":"Subtitle"},
     "PlaceHolder":{"DisplayName":"Type here"},
     "AdvanceMenu":{"Url":"https://x.test/a"},
     "Extension":{"FallbackIconUrl":"fb.png","FeatureFlag":"NewMenu",
       "iOS":{"Enabled":"True","Icon":"ios.png"},"UWP":{"Icon":"uwp.png"}},
     "Group":{"Key":"k_grp","Type":"Page","UseGrid":"false","Settings":[
       {"Key":"inner","Items":[{"Key":"x","Values":[{"Key":"xv"}]},{"Key":"y","DisplayName":""}]}]},
     "Values":[
       {"Key":"k_val","DisplayName":"V1","Type":"vt","DefaultValue":"1",
        "Extension":{"iOS":{"Enabled":"False"},"UWP":{"Icon":"v.png"}}},
       null]},
    {"Key":"plain","AdvanceMenu":{"NativeHandlerCode":"code"}}]},
  {"Key":"second","Items":[{"DisplayName":"no key"}]}]})J";

// The keys match RICH; none of them occurs in SMALL, so SMALL_JSON holds the names exactly as its
// template gives them.
const char *STRINGS = R"J({"en-US":{"k_sec":"Section (tr)","k_item":"Item (tr)","k_sub":"Sub (tr)",
  "k_val":"Value (tr)"}})J";

class ResultJsonTest : public QorelTest {
 protected:
  // A fatal failure here keeps the test body from running, so no test renders a template that was
  // not stored.
  void SetUp() override {
    QorelTest::SetUp();
    ASSERT_EQ(qorel_add_template("strings.json", STRINGS), 0);
    ASSERT_EQ(qorel_add_template("small.json", SMALL), 0);
    ASSERT_EQ(qorel_add_template("rich.json", RICH), 0);
    // RICH's k_item names this flag as its FeatureFlag.
    ASSERT_EQ(qorel_set_global_flag("NewMenu", 1), 0);
  }
};

// Folds null and "" into one case, because the result omits a member for both; building a
// std::string from a null pointer would be undefined.
std::string str_or_empty(const char *s) {
  return s ? s : "";
}

// Member names of an object, in order.
std::vector<std::string> member_names(yyjson_val *obj) {
  std::vector<std::string> names;
  // Iterating, unlike looking names up, also shows unexpected members and a name written twice,
  // since yyjson keeps duplicate keys.
  yyjson_obj_iter it = yyjson_obj_iter_with(obj);
  while (yyjson_val *key = yyjson_obj_iter_next(&it)) names.push_back(yyjson_get_str(key));
  return names;
}

// Checks one parsed element against what the field getters say, members
// and their order included.
void check_value(yyjson_val *v, int node, int j) {
  SCOPED_TRACE("value " + std::to_string(j));
  ASSERT_TRUE(yyjson_is_obj(v));
  std::vector<std::string> expected;
  // Walking VALUE_MEMBERS in order also builds the order in which the members must appear in the
  // JSON.
  for (const char *name : VALUE_MEMBERS) {
    std::string field = str_or_empty(qorel_node_value_field(node, j, name));
    yyjson_val *m = yyjson_obj_get(v, name);
    if (field.empty()) {
      // An empty field must be missing altogether; a member holding "" would fail here.
      EXPECT_EQ(m, nullptr) << name;
      continue;
    }
    expected.push_back(name);
    ASSERT_TRUE(yyjson_is_str(m)) << name;
    EXPECT_EQ(yyjson_get_str(m), field) << name;
  }
  // Catches what the lookups above cannot: members outside VALUE_MEMBERS, duplicates and a wrong
  // order. For an absent element every field reads empty, so the expected list is empty and just
  // {} passes.
  EXPECT_EQ(member_names(v), expected);
}

void check_node(yyjson_val *o, int i) {
  SCOPED_TRACE("node " + std::to_string(i));
  ASSERT_TRUE(yyjson_is_obj(o));
  // These three are expected on each node and in this order, even when parent is -1.
  std::vector<std::string> expected = {"kind", "depth", "parent"};
  EXPECT_STREQ(yyjson_get_str(yyjson_obj_get(o, "kind")), qorel_node_field(i, "kind"));
  // The result holds depth and parent as JSON numbers while the getters return text, so the
  // numbers are turned into decimal text for comparison; a parent of -1 must read "-1" on both
  // sides.
  ASSERT_TRUE(yyjson_is_int(yyjson_obj_get(o, "depth")));
  ASSERT_TRUE(yyjson_is_int(yyjson_obj_get(o, "parent")));
  EXPECT_EQ(std::to_string(yyjson_get_sint(yyjson_obj_get(o, "depth"))),
            qorel_node_field(i, "depth"));
  EXPECT_EQ(std::to_string(yyjson_get_sint(yyjson_obj_get(o, "parent"))),
            qorel_node_field(i, "parent"));
  for (const char *name : NODE_MEMBERS) {
    std::string field = str_or_empty(qorel_node_field(i, name));
    yyjson_val *m = yyjson_obj_get(o, name);
    if (field.empty()) {
      EXPECT_EQ(m, nullptr) << name;
      continue;
    }
    expected.push_back(name);
    ASSERT_TRUE(yyjson_is_str(m)) << name;
    EXPECT_EQ(yyjson_get_str(m), field) << name;
  }
  bool item = std::string(qorel_node_field(i, "kind")) == "item";
  // The getter's "1" corresponds to a JSON true. For any other answer the name is not added to the
  // expected list, so a written "has_group":false would fail the final comparison.
  if (item && std::string(qorel_node_field(i, "has_group")) == "1") {
    expected.push_back("has_group");
    EXPECT_TRUE(yyjson_is_true(yyjson_obj_get(o, "has_group")));
  }
  int count = qorel_node_value_count(i);
  // An item without values must have no "values" member at all; an empty array would fail the
  // final comparison.
  if (item && count > 0) {
    expected.push_back("values");
    yyjson_val *values = yyjson_obj_get(o, "values");
    ASSERT_TRUE(yyjson_is_arr(values));
    ASSERT_EQ((int)yyjson_arr_size(values), count);
    // A fatal failure in check_value returns from that call alone, so the remaining elements are
    // still checked.
    for (int j = 0; j < count; j++) check_value(yyjson_arr_get(values, (size_t)j), i, j);
  }
  EXPECT_EQ(member_names(o), expected);
}

TEST_F(ResultJsonTest, EmptyWithoutARender) {
  EXPECT_STREQ(qorel_result_json(), "[]");
  ASSERT_EQ(qorel_render("small.json", nullptr), 0);
  // The successful render before this one left nodes behind; the failed render must not let them
  // show up in the result.
  ASSERT_EQ(qorel_render("small.json", "nowhere"), 1);
  EXPECT_STREQ(qorel_result_json(), "[]");
  // An unknown section is no error, unlike an unknown page: the status is 0 and the result is an
  // empty array.
  ASSERT_EQ(qorel_render_section("small.json", nullptr, "none"), 0);
  EXPECT_STREQ(qorel_result_json(), "[]");
}

TEST_F(ResultJsonTest, ExactText) {
  ASSERT_EQ(qorel_render("small.json", nullptr), 0);
  EXPECT_STREQ(qorel_result_json(), SMALL_JSON);
}

TEST_F(ResultJsonTest, AgreesWithTheNodeFields) {
  // RICH gives k_item different Extension data for iOS and UWP, and k_item is also the item that
  // holds the nested group, so the three cases cover both platform blocks and a render that starts
  // at a page.
  struct Case {
    const char *platform;
    const char *page;
  } cases[] = {{"UWP", nullptr}, {"iOS", nullptr}, {"UWP", "k_item"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.platform) + " " + (c.page ? c.page : "(root)"));
    ASSERT_EQ(qorel_set_platform(c.platform), 0);
    ASSERT_EQ(qorel_render("rich.json", c.page), 0);
    const char *text = qorel_result_json();
    ASSERT_NE(text, nullptr);
    std::string copy = text;
    yyjson_doc *doc = yyjson_read(copy.data(), copy.size(), 0);
    ASSERT_NE(doc, nullptr);
    yyjson_val *root = yyjson_doc_get_root(doc);
    ASSERT_TRUE(yyjson_is_arr(root));
    // Sizes must match before the loop, because element i is compared with node i.
    ASSERT_EQ((int)yyjson_arr_size(root), qorel_node_count());
    for (int i = 0; i < qorel_node_count(); i++) check_node(yyjson_arr_get(root, (size_t)i), i);
    yyjson_doc_free(doc);
  }
}

TEST_F(ResultJsonTest, InvalidUtf8IsCopiedThrough) {
  std::string json =
      "{\"Settings\":[{\"Key\":\"S\",\"Items\":[{\"Key\":\"a\",\"DisplayName\":\"x\xff\"}]}]}";
  ASSERT_EQ(qorel_add_template("bytes.json", json.c_str()), 0);
  ASSERT_EQ(qorel_render("bytes.json", nullptr), 0);
  const char *text = qorel_result_json();
  ASSERT_NE(text, nullptr);
  // The raw text is searched instead of parsed, since yyjson_read without flags rejects invalid
  // UTF-8 such as the byte 0xff.
  EXPECT_NE(std::string(text).find("\"display\":\"x\xff\""), std::string::npos) << text;
}

TEST_F(ResultJsonTest, RepeatedCallsGiveEqualTexts) {
  ASSERT_EQ(qorel_render("rich.json", nullptr), 0);
  // Copied into a string so that the comparison does not depend on the first pointer outliving the
  // second call.
  std::string first = qorel_result_json();
  const char *second = qorel_result_json();
  EXPECT_EQ(first, second);
  // Compares pointers, not texts: the library keeps hold of the very buffer it handed out last.
  EXPECT_EQ(G.result_json, second);
}

TEST_F(ResultJsonTest, RenderFreesItStoreChangesDoNot) {
  ASSERT_EQ(qorel_render("small.json", nullptr), 0);
  const char *text = qorel_result_json();
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(qorel_add_template("other.json", "{}"), 0);
  // This replaces the whole store, so small.json is gone while its result must still be readable.
  // The length 15 counts the JSON's bytes without the terminating zero.
  ASSERT_EQ(qorel_load_bundle_bytes("{\"x.json\":\"{}\"}", 15), 0);
  EXPECT_EQ(G.result_json, text);
  EXPECT_STREQ(text, SMALL_JSON);  // still describes the render it was made from
  ASSERT_EQ(qorel_render("x.json", nullptr), 0);
  // From the render on, text points to freed memory and must not be read; a new result is built
  // when asked for.
  EXPECT_EQ(G.result_json, nullptr);
}

// Any allocation of the result may fail: the result is then NULL, never an
// array with members or whole nodes left out (a dropped node would shift
// every later array position away from the node index that "parent" names),
// and the next call is whole again.
TEST_F(ResultJsonTest, AllocationFailureAtEveryPoint) {
  ASSERT_EQ(qorel_render("rich.json", nullptr), 0);
  const std::string expected = qorel_result_json();
  int nulls = 0;
  // Fails allocation n and moves on by one each round. If a build made 5 allocations, rounds 1 to
  // 5 would each hit one, and round 6 would see no failure and end the loop.
  for (long n = 1;; n++) {
    SCOPED_TRACE(n);
    q_alloc_fail_at(n, 0);
    const char *text = qorel_result_json();
    long failures = q_alloc_failures();
    q_alloc_fail_at(0, 0);
    if (!text) {
      nulls++;
      EXPECT_EQ(G.result_json, nullptr);
    } else {
      // Success is accepted even when an allocation failed, provided that the text is complete.
      EXPECT_EQ(text, expected);
    }
    // Runs with failures switched off, to show that the failed attempt left nothing behind that
    // spoils the next one.
    const char *again = qorel_result_json();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again, expected);
    if (failures == 0) break;
  }
  // Without this the test would also pass if no failure ever reached the caller.
  EXPECT_GT(nulls, 0);
  q_alloc_fail_at(1, 1);
  EXPECT_EQ(qorel_result_json(), nullptr);
  q_alloc_fail_at(0, 0);
  EXPECT_EQ(qorel_result_json(), expected);
}

// The shared buffer is grown while the result is built (from nothing to 256
// bytes, then for a 300-byte text): when that growth fails the text is not
// silently missing from the result.
TEST_F(ResultJsonTest, SharedBufferGrowthFailure) {
  const std::string long_name(300, 'n');
  const std::string templ =
      R"({"Settings":[{"Key":"S","Items":[{"Key":"a","DisplayName":")" + long_name + R"("}]}]})";
  // The full reset matters: a grown shared buffer stays grown, and a build that finds it large
  // enough would never make the allocation this test wants to fail. Hence the check that its
  // capacity is 0, and a fresh call in each round.
  auto prepare = [&] {
    qorel_init();
    ASSERT_EQ(qorel_add_template("long.json", templ.c_str()), 0);
    ASSERT_EQ(qorel_render("long.json", nullptr), 0);
    ASSERT_EQ(G.ret.cap, 0u);
  };
  prepare();
  const std::string expected = qorel_result_json();
  ASSERT_NE(expected.find(long_name), std::string::npos);
  for (long n = 1;; n++) {
    SCOPED_TRACE(n);
    prepare();
    q_alloc_fail_at(n, 0);
    const char *text = qorel_result_json();
    long failures = q_alloc_failures();
    q_alloc_fail_at(0, 0);
    if (text) EXPECT_EQ(text, expected);
    // A pointer comparison that serves both outcomes: null after a failure, the returned text
    // after a success.
    EXPECT_EQ(G.result_json, text);
    if (failures == 0) break;
  }
}

// Building the result reads every field through the shared buffer: a text
// the host got from it before now holds the last field read, the null flag
// is that field's, and the buffer has grown as those reads grew it.
TEST_F(ResultJsonTest, LeavesTheSharedBufferAsTheFieldReadsDo) {
  // 300 characters plus the terminating zero need 301 bytes, just past the 256 the buffer starts
  // with.
  const std::string long_key(300, 'k');
  struct Case {
    const char *what;
    std::string templ;
    const char *buffer;  // the last field read
    int null_flag;
    uint64_t capacity;
  } cases[] = {
      {"group_use_grid of the last node",
       R"({"Settings":[{"Key":"S","Items":[{"Key":"a"},{"Key":"b","Group":{"UseGrid":"yes"}}]}]})",
       "yes", 0, 256},
      {"absent group_use_grid of the last node",
       R"({"Settings":[{"Key":"S","Items":[{"Key":"a","Group":{"UseGrid":"yes"}},{"Key":"b"}]}]})",
       "", 1, 256},
      {"icon of the last value",
       R"({"Settings":[{"Key":"S","Items":[{"Key":"a","Values":[{"Key":"v",)"
       R"("Extension":{"UWP":{"Icon":"v.png"}}}]}]}]})",
       "v.png", 0, 256},
      {"an absent last value reads plain and keeps the flag",
       R"({"Settings":[{"Key":"S","Items":[{"Key":"a","Values":[{"Key":"v",)"
       R"("Extension":{"UWP":{"Icon":"v.png"}}},null]}]}]})",
       "", 0, 256},
      {"a long field grows the buffer to its length plus one",
       R"({"Settings":[{"Key":"S","Items":[{"Key":")" + long_key + R"("}]}]})", "", 1, 301},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    qorel_init();
    ASSERT_EQ(qorel_add_template("t.json", c.templ.c_str()), 0);
    ASSERT_EQ(qorel_render("t.json", nullptr), 0);
    const char *earlier = qorel_node_field(0, "kind");
    ASSERT_STREQ(earlier, "section");
    // A value outside 0 and 1, so the check below can tell a flag set by a field read from one
    // left alone. In the case with the absent last value, the icon read before it sets 0 and the
    // absent element leaves that standing.
    g_last_null = -1;
    ASSERT_NE(qorel_result_json(), nullptr);
    EXPECT_STREQ(G.ret.data, c.buffer);
    // Left out for the 301-byte case, where growing may have moved the buffer and earlier may no
    // longer be valid.
    if (c.capacity == 256) EXPECT_EQ(earlier, G.ret.data);  // not moved: overwritten
    EXPECT_EQ(g_last_null, c.null_flag);
    EXPECT_EQ(G.ret.cap, c.capacity);
  }
  qorel_init();
  g_last_null = -1;
  EXPECT_STREQ(qorel_result_json(), "[]");
  EXPECT_EQ(g_last_null, -1);  // no node, no field read
}

}  // namespace
