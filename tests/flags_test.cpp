// Flag lists, runtime flags and global flags.
#include <string>
#include <vector>

#include "support.h"
#include "model/model.h"
#include "qorel/qorel_int.h"
#include "rules/rules.h"

namespace {

// Tests flags at two levels: directly on a FlagList, and through the exported calls that keep
// runtime and global flags in the shared context. A direct test starts from a zeroed list and ends
// with flags_clear, which releases its entries. Runtime flags are matched as name:value over
// explicit lengths, global flags by name alone and only while their switch is on. The allocation
// tests make chosen allocations fail and must switch that off again before further calls are
// expected to succeed.
std::vector<std::string> names_of(const FlagList &l) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < l.count; i++) out.push_back(l.names[i]);
  return out;
}

struct FeatureCase {
  const char *text;
  int expected;
};

TEST_F(QorelTest, RuntimeFlagTestTable) {
  ASSERT_EQ(qorel_set_flag("Beta", "On"), 0);
  ASSERT_EQ(qorel_set_flag("Blank", ""), 0);
  ASSERT_EQ(qorel_set_flag("Odd", "a:b"), 0);  // unreachable: a value part has no colon
  ASSERT_EQ(qorel_set_flag("", "On"), 0);      // unreachable: a name part is never empty
  // A match needs one colon and an exact, case-sensitive name and value; spaces are not trimmed.
  // "Blank:" matches because Blank was set to an empty value, while "Beta:" does not because Beta
  // holds "On". "Odd:a" fails since the stored value is the whole "a:b".
  const FeatureCase cases[] = {
      {"Beta:On", 1},   {"Beta:on", 0},  {"beta:On", 0},  {":On", 0},      {"Beta", 0},
      {"Beta:On:X", 0}, {"", 0},         {nullptr, 0},    {"Blank:", 1},   {"Blank:x", 0},
      {"Bet:On", 0},    {"BetaX:On", 0}, {"Beta:On ", 0}, {"Beta: On", 0}, {"Beta:", 0},
      {":", 0},         {"Odd:a:b", 0},  {"Odd:a", 0},
  };
  for (const FeatureCase &c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    EXPECT_EQ(qorel_has_feature_flag(c.text), c.expected);
  }
}

TEST_F(QorelTest, RuntimeFlagTestNeedsFlags) {
  EXPECT_EQ(qorel_has_feature_flag("Beta:On"), 0);
  EXPECT_EQ(qorel_has_feature_flag("Beta:"), 0);
  // Name and value are compared over their whole length.
  FlagList l{};
  ASSERT_EQ(flags_set(&l, "Beta", "On"), 0);
  // The length 7 ends the text after "Beta:On", so the "ward" behind it must not be read.
  EXPECT_EQ(flag_has_runtime("Beta:Onward", 7, &l), 1);
  // The explicit length 8 keeps the zero byte in the string. The name part is then five bytes long
  // and differs from "Beta", although a comparison that stops at a zero byte would call them
  // equal. The next line does the same for the value.
  EXPECT_EQ(flag_has_runtime(std::string("Beta\0:On", 8).data(), 8, &l), 0);
  EXPECT_EQ(flag_has_runtime(std::string("Beta:On\0", 8).data(), 8, &l), 0);
  flags_clear(&l);
}

TEST_F(QorelTest, SetFlagAddsReplacesAndRemoves) {
  EXPECT_EQ(qorel_set_flag(nullptr, "x"), -1);
  EXPECT_STREQ(qorel_last_error(), "flag key is NULL");
  // This failure plants a known error message. Removing an absent flag must return 1 and leave
  // that message alone, which an empty message could not show.
  ASSERT_EQ(qorel_set_platform("Nope"), 1);
  EXPECT_EQ(qorel_set_flag("Beta", nullptr), 1);  // absent: not an error
  EXPECT_STREQ(qorel_last_error(), "unknown platform 'Nope' (UWP|iOS|tvOS|Droid|SkiaMacOS)");

  EXPECT_EQ(qorel_set_flag("Beta", "On"), 0);
  EXPECT_EQ(qorel_set_flag("Beta", "Off"), 0);
  // Setting an existing name replaces its value in place: one entry remains, and the old value no
  // longer matches.
  EXPECT_EQ(qorel_flag_count(), 1);
  EXPECT_EQ(qorel_has_feature_flag("Beta:Off"), 1);
  EXPECT_EQ(qorel_has_feature_flag("Beta:On"), 0);

  EXPECT_EQ(qorel_set_flag("Gamma", "1"), 0);
  EXPECT_EQ(qorel_set_flag("Beta", nullptr), 0);
  EXPECT_EQ(qorel_flag_count(), 1);
  EXPECT_EQ(qorel_has_feature_flag("Gamma:1"), 1);
  qorel_clear_flags();
  EXPECT_EQ(qorel_flag_count(), 0);
  EXPECT_EQ(qorel_has_feature_flag("Gamma:1"), 0);
}

// Removing B from A B C D puts D into slot 1 and gives A D C. Order and indices therefore do not
// survive a removal, and an index from flags_find must be looked up again afterwards.
TEST(FlagList, RemovalMovesLastIntoGap) {
  FlagList l{};
  for (const char *n : {"A", "B", "C", "D"}) ASSERT_EQ(flags_set(&l, n, "v"), 0);
  EXPECT_EQ(flags_set(&l, "B", nullptr), 0);
  EXPECT_EQ(names_of(l), (std::vector<std::string>{"A", "D", "C"}));
  EXPECT_EQ(flags_set(&l, "C", nullptr), 0);  // the last one
  EXPECT_EQ(names_of(l), (std::vector<std::string>{"A", "D"}));
  EXPECT_EQ(flags_set(&l, "C", nullptr), 1);
  EXPECT_EQ(flags_find(&l, "D", 1), 1);
  EXPECT_EQ(flags_find(&l, "DD", 1), 1);  // length decides, not the terminator
  EXPECT_EQ(flags_find(&l, "D", 0), -1);
  EXPECT_EQ(flags_find(&l, nullptr, 0), -1);
  flags_clear(&l);
  // Clearing also resets the pointers, so a lookup in the cleared list finds nothing instead of
  // reading freed names.
  EXPECT_EQ(l.count, 0);
  EXPECT_EQ(l.names, nullptr);
  EXPECT_EQ(flags_find(&l, "A", 1), -1);
}

TEST(FlagList, GrowsByDoublingFromSixteen) {
  FlagList l{};
  // The first add allocates 16 slots, the 16th still fits, the 17th doubles to 32, and the 33rd on
  // the way to 40 doubles to 64.
  const int32_t caps[] = {16, 16, 32, 64};
  const int counts[] = {1, 16, 17, 40};
  int added = 0;
  for (int step = 0; step < 4; step++) {
    for (; added < counts[step]; added++)
      ASSERT_EQ(flags_set(&l, ("f" + std::to_string(added)).c_str(), "1"), 0);
    EXPECT_EQ(l.capacity, caps[step]);
  }
  // Growing must carry the entries over in order, so f0 to f39 are still found at their own
  // numbers.
  for (int i = 0; i < 40; i++) {
    std::string n = "f" + std::to_string(i);
    EXPECT_EQ(flags_find(&l, n.c_str(), n.size()), i);
  }
  flags_clear(&l);
}

// Every allocation of an add or a replace may fail: the list must stay as it
// was and nothing may leak.
TEST(FlagList, AllocationFailureLeavesListIntact) {
  // With 3 entries the add finds a free slot; with 16 the list is full and the add has to grow the
  // arrays too, which brings more allocations that can fail.
  for (int fill : {3, 16}) {
    for (long n = 1;; n++) {
      FlagList l{};
      for (int i = 0; i < fill; i++)
        ASSERT_EQ(flags_set(&l, ("f" + std::to_string(i)).c_str(), "old"), 0);
      // Fails only the nth allocation counted from here, so for a small n the add fails and for a
      // larger one the replace does.
      q_alloc_fail_at(n, 0);
      int add = flags_set(&l, "new", "v");
      int rep = flags_set(&l, "f0", "fresh");
      long failures = q_alloc_failures();
      q_alloc_fail_at(0, 0);
      SCOPED_TRACE("fill " + std::to_string(fill) + " fail at " + std::to_string(n));
      // An add is all or nothing: -1 goes with a name that cannot be found and with an unchanged
      // count.
      EXPECT_EQ(add == -1, flags_find(&l, "new", 3) < 0);
      EXPECT_EQ(l.count, fill + (add == 0));
      ASSERT_GE(flags_find(&l, "f0", 2), 0);
      // A failed replace must keep the old value, so the new text has to exist before the old one
      // is given up.
      EXPECT_STREQ(l.values[flags_find(&l, "f0", 2)], rep == 0 ? "fresh" : "old");
      for (int i = 1; i < fill; i++) {
        std::string name = "f" + std::to_string(i);
        EXPECT_GE(flags_find(&l, name.c_str(), name.size()), 0);
      }
      // A list that failed once still works.
      EXPECT_EQ(flags_set(&l, "later", "x"), 0);
      flags_clear(&l);
      // With no failure, n is past the last allocation of both calls and the sweep is complete.
      if (failures == 0) break;
    }
  }
}

TEST_F(QorelTest, GlobalFlagsAndTheirSwitch) {
  EXPECT_EQ(qorel_set_global_flag(nullptr, 1), -1);
  EXPECT_STREQ(qorel_last_error(), "flag name is NULL");
  EXPECT_EQ(qorel_eval_global_flag("NewMenu"), 0);
  EXPECT_EQ(qorel_set_global_flag("NewMenu", 7), 0);
  EXPECT_EQ(qorel_set_global_flag("NewMenu", 1), 0);
  EXPECT_EQ(G.ctx.global_flags.count, 1);
  EXPECT_STREQ(G.ctx.global_flags.values[0], "1");
  EXPECT_EQ(qorel_eval_global_flag("NewMenu"), 1);
  EXPECT_EQ(qorel_eval_global_flag("newmenu"), 0);
  EXPECT_EQ(qorel_eval_global_flag(nullptr), 0);

  // The switch hides the flags without removing them: NewMenu tests false while it is off and true
  // again once it is on, with no new set call. A non-zero value such as -3 is stored as 1.
  EXPECT_EQ(qorel_set_global_flags_enabled(0), 0);
  EXPECT_EQ(qorel_eval_global_flag("NewMenu"), 0);
  EXPECT_EQ(qorel_set_global_flags_enabled(-3), 0);
  EXPECT_EQ(G.ctx.global_flags_enabled, 1);
  EXPECT_EQ(qorel_eval_global_flag("NewMenu"), 1);

  // Removing an absent global flag returns 0, unlike qorel_set_flag, which answers 1 for an absent
  // name.
  EXPECT_EQ(qorel_set_global_flag("Absent", 0), 0);
  EXPECT_EQ(qorel_set_global_flag("NewMenu", 0), 0);
  EXPECT_EQ(qorel_eval_global_flag("NewMenu"), 0);
  ASSERT_EQ(qorel_set_global_flag("A", 1), 0);
  qorel_clear_global_flags();
  EXPECT_EQ(qorel_eval_global_flag("A"), 0);
  EXPECT_EQ(G.ctx.global_flags.count, 0);
}

// The second argument makes every allocation from the first on fail. The call must report -1
// without leaving a half-made entry, and the same call must work once memory is back.
TEST_F(QorelTest, GlobalFlagOutOfMemory) {
  q_alloc_fail_at(1, 1);
  int r = qorel_set_global_flag("NewMenu", 1);
  q_alloc_fail_at(0, 0);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(qorel_eval_global_flag("NewMenu"), 0);
  EXPECT_EQ(qorel_set_global_flag("NewMenu", 1), 0);
  EXPECT_EQ(qorel_eval_global_flag("NewMenu"), 1);
}

}  // namespace
