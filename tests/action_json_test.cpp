// The action catalogue as one JSON text.
#include <string.h>
#include <yyjson.h>

#include <string>
#include <vector>

#include "model/model.h"
#include "support.h"
#include "tv/tv.h"

namespace {

// Tests the action catalogue's JSON from three sides: its exact text, its parsed content against
// the single-field lookups, and its stability across TV state changes and forced allocation
// failures. The tests read the text mostly through json_text, which copies it before a later call
// can replace it. The failure tests switch the allocator's fault setting off again before they
// check recovery.
const char kFirst[] =
    "{\"name\":\"nav_up\",\"legacy\":\"\",\"direction\":\"up\",\"family\":\"focus\","
    "\"description\":\"D-pad up\"}";
const char kTail[] = "],\"maps\":[\"keyboard\",\"xbox\",\"siri\",\"androidtv\",\"cec\"]}";

std::string json_text() {
  // A std::string cannot be made from a null pointer, so NULL becomes a text that no expected
  // value equals.
  const char *t = qorel_action_json();
  return t ? t : "<null>";
}

class ActionJson : public QorelTest {};

TEST_F(ActionJson, ExactShape) {
  std::string t = json_text();
  // Adding or rewording an action changes this length, which two further tests below also expect.
  EXPECT_EQ(t.size(), 4288u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(t.rfind(std::string("{\"actions\":[") + kFirst + ",{", 0), 0u);
  // On a shorter text the subtraction below would wrap round and substr would throw. The - 1
  // leaves out the closing NUL.
  ASSERT_GE(t.size(), sizeof kTail - 1);
  EXPECT_EQ(t.substr(t.size() - (sizeof kTail - 1)), kTail);
  EXPECT_EQ(sizeof kTail - 1, 54u);
  // No white space between tokens; the only blanks are inside descriptions.
  EXPECT_EQ(t.find('\n'), std::string::npos);
  // JSON also permits a slash written with a backslash; the text must keep it bare, as the two
  // descriptions below show.
  EXPECT_EQ(t.find("\\/"), std::string::npos);
  EXPECT_NE(t.find("\"activate / enter the focused node\""), std::string::npos);
  EXPECT_NE(t.find("\"toggle play/pause\""), std::string::npos);
}

TEST_F(ActionJson, ParsesBackToTheCatalogue) {
  std::string t = json_text();
  // Flags of 0 keep yyjson to strict JSON, so a trailing comma would make the read fail.
  yyjson_doc *doc = yyjson_read(t.data(), t.size(), 0);
  ASSERT_NE(doc, nullptr);
  yyjson_val *root = yyjson_doc_get_root(doc);
  ASSERT_TRUE(yyjson_is_obj(root));
  EXPECT_EQ(yyjson_obj_size(root), 2u);

  yyjson_val *actions = yyjson_obj_get(root, "actions");
  ASSERT_TRUE(yyjson_is_arr(actions));
  ASSERT_EQ(yyjson_arr_size(actions), (size_t)qorel_action_count());
  const char *fields[] = {"name", "legacy", "direction", "family", "description"};
  for (int i = 0; i < qorel_action_count(); i++) {
    yyjson_val *a = yyjson_arr_get(actions, (size_t)i);
    ASSERT_TRUE(yyjson_is_obj(a));
    // Together with the ordered walk below, a size of five rules out extra and repeated members.
    EXPECT_EQ(yyjson_obj_size(a), 5u);
    // Members in catalogue order, every value a string (never null or absent).
    yyjson_obj_iter it = yyjson_obj_iter_with(a);
    for (const char *f : fields) {
      SCOPED_TRACE(testing::Message() << i << " " << f);
      yyjson_val *k = yyjson_obj_iter_next(&it);
      ASSERT_NE(k, nullptr);
      EXPECT_STREQ(yyjson_get_str(k), f);
      yyjson_val *v = yyjson_obj_iter_get_val(k);
      ASSERT_TRUE(yyjson_is_str(v));
      const char *want = qorel_action_field(i, f);
      ASSERT_NE(want, nullptr);
      EXPECT_STREQ(yyjson_get_str(v), want);
    }
  }

  yyjson_val *maps = yyjson_obj_get(root, "maps");
  ASSERT_TRUE(yyjson_is_arr(maps));
  std::vector<std::string> families;
  size_t idx, max;
  yyjson_val *v;
  yyjson_arr_foreach(maps, idx, max, v) families.push_back(yyjson_get_str(v));
  EXPECT_EQ(families, (std::vector<std::string>{"keyboard", "xbox", "siri", "androidtv", "cec"}));
  yyjson_doc_free(doc);
}

TEST_F(ActionJson, ListedFamiliesAreAcceptedByTheKeyLookups) {
  for (const char *f : {"keyboard", "xbox", "siri", "androidtv", "cec"}) {
    SCOPED_TRACE(f);
    EXPECT_NE(qorel_action_key_name(f, "confirm"), nullptr);
  }
}

TEST_F(ActionJson, SameTextWhateverTheTvState) {
  // Taken before a template, settings, a focus list and a navigation frame exist; the text must
  // match it with all of them present and again after cleanup.
  const std::string before = json_text();
  ASSERT_EQ(before.size(), 4288u);
  const char *tmpl =
      "{\"Settings\":[{\"Key\":\"S\",\"Items\":[{\"Key\":\"a\"},"
      "{\"Key\":\"b\",\"Group\":{\"Settings\":[{\"Key\":\"T\",\"Items\":[{\"Key\":\"c\"}]}]}}]}]}";
  ASSERT_EQ(qorel_add_template("p.json", tmpl), 0);
  ASSERT_EQ(qorel_set_form_factor("tv"), 0);
  qorel_set_tv_columns(3);
  ASSERT_EQ(qorel_focus_build("p.json", nullptr), 0);
  ASSERT_GT(qorel_focus_count(), 0);
  ASSERT_GE(qorel_nav_push("p.json", "", "b"), 1);
  EXPECT_EQ(json_text(), before);
  qorel_cleanup();
  EXPECT_EQ(json_text(), before);
}

TEST_F(ActionJson, EachCallReplacesItsText) {
  const char *first = qorel_action_json();
  ASSERT_NE(first, nullptr);
  // The second call may free the first text, so the comparison needs a copy.
  std::string copy = first;
  const char *second = qorel_action_json();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::string(second), copy);
  EXPECT_EQ(T.list.action_json_text, second);
}

TEST_F(ActionJson, AllocationFailureGivesNullThenRecovers) {
  const std::string want = json_text();
  // Fail each allocation of a build in turn until a build needs no more.
  for (long n = 1;; n++) {
    SCOPED_TRACE(n);
    q_alloc_fail_at(n, 0);
    const char *t = qorel_action_json();
    long failures = q_alloc_failures();
    q_alloc_fail_at(0, 0);
    if (failures == 0) {
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(std::string(t), want);
      // Passing at n = 1 would mean that no failure had been exercised at all.
      EXPECT_GT(n, 1);
      break;
    }
    EXPECT_EQ(t, nullptr);
    // No half-written text may stay behind in the state.
    EXPECT_EQ(T.list.action_json_text, nullptr);
    EXPECT_EQ(json_text(), want);
    // Keeps the loop from running forever if failures never stop.
    ASSERT_LT(n, 64);
  }
}

TEST_F(ActionJson, PersistentFailureGivesNull) {
  qorel_cleanup();
  // The second argument makes the failure last, from the first allocation on, until it is reset.
  q_alloc_fail_at(1, 1);
  EXPECT_EQ(qorel_action_json(), nullptr);
  q_alloc_fail_at(0, 0);
  EXPECT_EQ(json_text().size(), 4288u);
}

}  // namespace
