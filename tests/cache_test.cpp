// Parse cache: parse once, keep failures, re-parse after a replacement.
#include <string>
#include <vector>

#include "support.h"
#include "model/model.h"
#include "qorel/qorel_int.h"

namespace {

using Cache = QorelTest;

// Follows one stored text through qorel_parse_template: refused, unknown, parsed once, replaced,
// and short of memory. The outcome stays with the BundleEntry as parse_state and root, so a later
// call by the same name answers from there until qorel_add_template puts a new text in. The tests
// read the return code first, then the error text, the warnings or the entry itself.
// q_alloc_fail_at serves both to count allocations and to make a chosen one fail, and it is
// switched off with zeros before the calls that must succeed.
std::vector<std::string> warnings() {
  std::vector<std::string> out;
  for (int i = 0; i < qorel_warning_count(); i++) out.push_back(qorel_warning(i));
  return out;
}

TEST_F(Cache, RefusalsCarryTheParserReason) {
  struct Case {
    const char *json;
    const char *reason;
  } cases[] = {
      {"", "empty"},
      {" \t\r\n", "empty"},
      {"{", "invalid JSON"},
      {"null", "null"},
      {"[1]", "root is not an object"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.json);
    // Adding under the same name replaces the text, so the failure kept from the previous row
    // cannot answer for this one.
    ASSERT_EQ(qorel_add_template("t.json", c.json), 0);
    EXPECT_EQ(qorel_parse_template("t.json"), -1);
    EXPECT_EQ(std::string(qorel_last_error()),
              std::string("t.json is not a SetttingsGroup template (") + c.reason + ")");
  }
}

TEST_F(Cache, UnknownNames) {
  EXPECT_EQ(qorel_parse_template(nullptr), 1);
  EXPECT_STREQ(qorel_last_error(), "no template named (null)");
  EXPECT_EQ(qorel_parse_template("nope.json"), 1);
  EXPECT_STREQ(qorel_last_error(), "no template named nope.json");
}

TEST_F(Cache, ParsesOnceAndKeepsTheModel) {
  ASSERT_EQ(qorel_add_template("t.json", "{\"Key\":\"Root\"}"), 0);
  ASSERT_EQ(qorel_parse_template("t.json"), 0);
  BundleEntry *e = entry_find("t.json");
  ModelObject *root = e->root;
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(qorel_parse_template("t.json"), 0);
  // An unchanged pointer shows that the second call kept the tree, so a root taken earlier stays
  // usable across repeated parses.
  EXPECT_EQ(e->root, root);
  EXPECT_TRUE(ss_eqz(obj_get(root, "Key"), "Root"));
}

TEST_F(Cache, FailureIsCachedUntilTheTextIsReplaced) {
  ASSERT_EQ(qorel_add_template("t.json", "[]"), 0);
  EXPECT_EQ(qorel_parse_template("t.json"), -1);
  BundleEntry *e = entry_find("t.json");
  EXPECT_EQ(e->parse_state, -1);
  // A second call does not run the parser again: its allocations would show.
  q_alloc_fail_at(1000000, 0);
  EXPECT_EQ(qorel_parse_template("t.json"), -1);
  EXPECT_EQ(q_alloc_calls(), 0);
  q_alloc_fail_at(0, 0);
  ASSERT_EQ(qorel_add_template("t.json", "{}"), 0);
  // Read before the next parse: the replacement itself puts the state back from -1 to 0.
  EXPECT_EQ(entry_find("t.json")->parse_state, 0);
  EXPECT_EQ(qorel_parse_template("t.json"), 0);
}

TEST_F(Cache, ParseWarningsAreReportedOnEveryCall) {
  ASSERT_EQ(qorel_add_template("t.json", "{\"$id\":1,\"Settings\":{}}"), 0);
  EXPECT_EQ(qorel_parse_template("t.json"), 0);
  std::vector<std::string> first = warnings();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0], "template: Newtonsoft metadata property '$id' ignored");
  EXPECT_EQ(qorel_parse_template("t.json"), 0);
  EXPECT_EQ(warnings(), first);
  EXPECT_EQ(qorel_parse_template("other.json"), 1);
  // The list belongs to the latest call, so a call for an unknown name leaves it empty.
  EXPECT_TRUE(warnings().empty());
}

TEST_F(Cache, RunningOutOfMemoryIsNotCached) {
  ASSERT_EQ(qorel_add_template("t.json", "{\"Settings\":[{\"Items\":[{\"Key\":\"a\"}]}]}"), 0);
  q_alloc_fail_at(1, 1);
  EXPECT_EQ(qorel_parse_template("t.json"), -1);
  q_alloc_fail_at(0, 0);
  EXPECT_STREQ(qorel_last_error(), "t.json is not a SetttingsGroup template (out of memory)");
  // The text is not replaced in between, so this success shows that the entry was not marked as
  // failed.
  EXPECT_EQ(qorel_parse_template("t.json"), 0);
}

TEST_F(Cache, EveryParseAllocationCanFail) {
  const char *json = "{\"Settings\":[{\"Key\":\"s\",\"Items\":[{\"Key\":\"a\",\"Group\":{}}]}]}";
  ASSERT_EQ(qorel_add_template("t.json", json), 0);
  q_alloc_fail_at(1000000, 0);
  ASSERT_EQ(qorel_parse_template("t.json"), 0);
  // A run in which the failure point is far out of reach gives the number of allocations, which
  // bounds the loop below.
  long total = q_alloc_calls();
  ASSERT_GT(total, 1);
  for (long n = 1; n <= total; n++) {
    SCOPED_TRACE(n);
    // Without a fresh copy the second round would find the model of the first and allocate nothing
    // for parsing.
    ASSERT_EQ(qorel_add_template("t.json", json), 0);
    q_alloc_fail_at(n, 0);
    int rc = qorel_parse_template("t.json");
    q_alloc_fail_at(0, 0);
    // Either result is accepted for the starved call; what must hold is that the next one, with
    // memory back, succeeds.
    EXPECT_TRUE(rc == 0 || rc == -1);
    EXPECT_EQ(qorel_parse_template("t.json"), 0);
  }
}

}  // namespace
