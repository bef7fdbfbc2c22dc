// The host's memory budget: what the library counts as held, and a limit that
// refuses allocations exactly as an exhausted heap does.
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "support.h"
#include "model/model.h"

namespace {

// What the held bytes may pass the limit by: one block's rounding.
const uint64_t kRounding = 4096;
const char *const kOom = "out of memory";

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (int i = 0; i < qorel_entry_count(); i++) out.push_back(qorel_entry_name(i));
  return out;
}

int load(const std::string &bytes) {
  return qorel_load_bundle_bytes(bytes.data(), bytes.size());
}

const std::string &sample() {
  static const std::string s = read_file(source_path("examples/sample.bundle.json"));
  return s;
}
const std::string &sample_z() {
  static const std::string s = read_file(source_path("examples/sample.bundle.zlib"));
  return s;
}

const std::string kOld =
    R"({"old.json":"{\"Settings\":[{\"Key\":\"O\",\"Items\":[{\"Key\":\"o1\"}]}]}",)"
    R"("strings.json":"{\"en\":{\"o1\":\"Old one\"}}"})";

class Budget : public QorelTest {
 protected:
  void TearDown() override {
    qorel_set_memory_limit(0);
    qorel_cleanup();
  }
};

TEST_F(Budget, LimitReadsBackAndZeroMeansNone) {
  // A limit past what the address space can count reads back as that count.
  const uint64_t most = SIZE_MAX;
  const struct {
    uint64_t set, reads;
  } limits[] = {{1, 1}, {4096, 4096}, {16u << 20, 16u << 20}, {UINT64_MAX, most}, {0, 0}};
  for (const auto &l : limits) {
    EXPECT_EQ(qorel_set_memory_limit(l.set), 0);
    EXPECT_EQ(qorel_memory_limit(), l.reads) << l.set;
  }
  // No limit after one that refused everything: a load works again.
  qorel_set_memory_limit(1);
  EXPECT_EQ(load(sample()), -1);
  qorel_set_memory_limit(0);
  EXPECT_EQ(load(sample()), 0);
}

TEST_F(Budget, LimitSurvivesInitAndCleanup) {
  qorel_set_memory_limit(123456);
  qorel_cleanup();
  EXPECT_EQ(qorel_memory_limit(), 123456u);
  qorel_init();
  EXPECT_EQ(qorel_memory_limit(), 123456u);
}

// Everything a host may touch, then cleanup: every byte comes back.
TEST_F(Budget, CleanupReturnsEveryByte) {
  qorel_cleanup();
  const uint64_t start = qorel_memory_used();
  ASSERT_EQ(load(sample_z()), 0);
  EXPECT_GT(qorel_memory_used(), start + sample().size());
  qorel_set_language("pt-BR");
  qorel_set_flag("Beta", "On");
  ASSERT_EQ(qorel_render("settings.json", nullptr), 0);
  EXPECT_NE(qorel_result_json(), nullptr);
  EXPECT_NE(qorel_node_field(0, "display"), nullptr);
  qorel_set_form_factor("tv");
  ASSERT_EQ(qorel_focus_build("settings.json", nullptr), 0);
  EXPECT_NE(qorel_focus_json(), nullptr);
  EXPECT_NE(qorel_tv_layout_json(), nullptr);
  EXPECT_NE(qorel_action_json(), nullptr);
  qorel_cleanup();
  EXPECT_EQ(qorel_memory_used(), start);
}

TEST_F(Budget, PeakFollowsHeldBytesAndResets) {
  ASSERT_EQ(load(sample()), 0);
  const uint64_t loaded = qorel_memory_used();
  EXPECT_GE(qorel_memory_peak(), loaded);
  qorel_memory_reset_peak();
  EXPECT_EQ(qorel_memory_peak(), loaded);
  ASSERT_EQ(load(kOld), 0);  // smaller: the peak stays where the load was
  EXPECT_LT(qorel_memory_used(), loaded);
  EXPECT_GE(qorel_memory_peak(), loaded);
}

// A limit below what the library holds already: every new block is refused,
// what is held can still be read and given back.
TEST_F(Budget, LimitBelowWhatIsHeld) {
  ASSERT_EQ(load(sample()), 0);
  const int entries = qorel_entry_count();
  qorel_set_memory_limit(1);
  EXPECT_EQ(load(kOld), -1);
  EXPECT_STREQ(qorel_last_error(), kOom);
  EXPECT_EQ(qorel_entry_count(), entries);
  EXPECT_EQ(qorel_has_template("settings.json"), 1);
  qorel_cleanup();
  EXPECT_EQ(qorel_memory_used(), 0u);
}

// A file costs what its bytes cost: the read is sized from the file, so a
// small file loads under a budget far below the read's old fixed first block,
// also from a pipe, whose size is unknown until its end.
TEST_F(Budget, FileLoadsUnderTheBudgetOfItsBytes) {
  const std::string tiny = R"({"a.json":"{}"})";
  ASSERT_EQ(tiny.size(), 15u);
  const struct {
    const char *name;
    std::string bytes;
  } files[] = {{"tiny", tiny}, {"sample", sample()}, {"sample zlib", sample_z()}};
  const uint64_t budget = 512 << 10;
  for (const auto &f : files) {
    SCOPED_TRACE(f.name);
    const std::string path = testing::TempDir() + "qorel_budget_" + std::to_string(getpid());
    FILE *fp = fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(fwrite(f.bytes.data(), 1, f.bytes.size(), fp), f.bytes.size());
    fclose(fp);
    qorel_init();
    qorel_set_memory_limit(qorel_memory_used() + budget);
    EXPECT_EQ(load(f.bytes), 0) << qorel_last_error();
    const std::vector<std::string> from_bytes = names();
    qorel_init();
    EXPECT_EQ(qorel_load_bundle_file(path.c_str()), 0) << qorel_last_error();
    EXPECT_EQ(names(), from_bytes);
    qorel_set_memory_limit(0);
    remove(path.c_str());
  }
}

#ifndef _WIN32
TEST_F(Budget, PipeLoadsUnderASmallBudget) {
  const std::string path = testing::TempDir() + "qorel_fifo_" + std::to_string(getpid());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::thread writer([&] {
    FILE *fp = fopen(path.c_str(), "wb");
    if (!fp) return;
    fputs(R"({"a.json":"{}"})", fp);
    fclose(fp);
  });
  qorel_set_memory_limit(qorel_memory_used() + (512 << 10));
  EXPECT_EQ(qorel_load_bundle_file(path.c_str()), 0) << qorel_last_error();
  qorel_set_memory_limit(0);
  writer.join();
  EXPECT_EQ(qorel_has_template("a.json"), 1);
  remove(path.c_str());
}
#endif

// The heap may copy a growing block: for that moment it holds both.
TEST_F(Budget, GrowingBlockIsJudgedWithTheOldOneHeld) {
  const size_t small = 1 << 20, large = 3 << 19;
  const uint64_t start = qorel_memory_used();
  void *p = q_malloc(small);
  ASSERT_NE(p, nullptr);
  const uint64_t held = qorel_memory_used();
  qorel_set_memory_limit(held + large - small + kRounding);  // the result fits, both do not
  EXPECT_EQ(q_realloc(p, large), nullptr);
  EXPECT_EQ(qorel_memory_used(), held);
  qorel_set_memory_limit(held + large + kRounding);
  qorel_memory_reset_peak();
  void *q = q_realloc(p, large);
  ASSERT_NE(q, nullptr);
  EXPECT_GE(qorel_memory_peak(), held + large);
  q_free(q);
  EXPECT_EQ(qorel_memory_used(), start);
}

// A limit is a most, not a least: a block that brings the held bytes exactly
// to it is given, one byte more is refused and leaves the held bytes alone. A
// fresh block costs what the heap holds for it, a grown one its new size with
// the old one still held.
TEST_F(Budget, LimitReachedExactlyIsAllowedOneBytePastIsRefused) {
  const struct {
    const char *name;
    void *(*take)(void *old, size_t n);
    size_t old_size;  // a block held first and grown, or 0
  } ops[] = {
      {"malloc", [](void *, size_t n) { return q_malloc(n); }, 0},
      {"calloc", [](void *, size_t n) { return q_calloc(n, 1); }, 0},
      {"realloc", [](void *old, size_t n) { return q_realloc(old, n); }, 64},
  };
  const size_t n = 3001;  // rounded up by the heap
  for (const auto &op : ops) {
    for (int past = 0; past < 2; past++) {
      SCOPED_TRACE(std::string(op.name) + (past ? " one byte past" : " exactly"));
      qorel_set_memory_limit(0);
      void *old = op.old_size ? q_malloc(op.old_size) : nullptr;
      const uint64_t held = qorel_memory_used();
      uint64_t cost = n;
      if (!old) {  // what the heap rounds this request to
        void *p = op.take(nullptr, n);
        ASSERT_NE(p, nullptr);
        cost = qorel_memory_used() - held;
        q_free(p);
      }
      qorel_set_memory_limit(held + cost - past);
      void *p = op.take(old, n);
      EXPECT_EQ(p != nullptr, !past);
      // A grown block may then hold its rounding beyond the limit.
      if (past || !old) EXPECT_EQ(qorel_memory_used(), past ? held : held + cost);
      q_free(p ? p : old);
    }
  }
}

// ---- Every limit between nothing and enough -------------------------------------

// One host operation from a known state, and the texts its failure may leave.
struct Op {
  const char *name;
  void (*setup)();
  int (*run)();
  std::vector<std::string> errs;
  bool load;  // replaces the store: a refusal leaves the old one or a prefix of the new
};

void old_loaded() {
  qorel_init();
  load(kOld);
}
void sample_loaded() {
  qorel_init();
  load(sample());
}

std::string sample_path() {
  return source_path("examples/sample.bundle.json");
}

const char *const kParseOom = "settings.json is not a SetttingsGroup template (out of memory)";

const Op kOps[] = {
    {"LoadPlain", old_loaded, [] { return load(sample()); }, {kOom}, true},
    {"LoadZlib", old_loaded, [] { return load(sample_z()); }, {kOom}, true},
    {"LoadFile",
     old_loaded,
     [] { return qorel_load_bundle_file(sample_path().c_str()); },
     {kOom},
     true},
    {"AddTemplate", old_loaded, [] { return qorel_add_template("new.json", "{}"); }, {kOom}, false},
    {"Parse",
     sample_loaded,
     [] { return qorel_parse_template("settings.json"); },
     {kParseOom},
     false},
    {"Render",
     sample_loaded,
     [] { return qorel_render("settings.json", nullptr); },
     {kOom, kParseOom},
     false},
};

void PrintTo(const Op &op, std::ostream *os) {
  *os << op.name;
}

class BudgetSweep : public testing::TestWithParam<Op> {
 protected:
  void TearDown() override {
    qorel_set_memory_limit(0);
    qorel_cleanup();
  }
};

bool is_prefix(const std::vector<std::string> &part, const std::vector<std::string> &whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

TEST_P(BudgetSweep, SucceedsOrFailsCleanlyWithinTheLimit) {
  const Op &op = GetParam();
  op.setup();
  const std::vector<std::string> before = names();
  const uint64_t base = qorel_memory_used();
  qorel_memory_reset_peak();
  ASSERT_EQ(op.run(), 0) << qorel_last_error();
  const uint64_t need = qorel_memory_peak() - base;
  const std::vector<std::string> after = names();
  const int steps = 48;
  for (int k = 0; k <= steps; k++) {
    op.setup();
    const uint64_t limit = qorel_memory_used() + need * k / steps;
    SCOPED_TRACE(testing::Message() << op.name << ": limit " << k << "/" << steps << " of " << need
                                    << " bytes more than held");
    qorel_set_memory_limit(limit);
    qorel_memory_reset_peak();
    const int rc = op.run();
    EXPECT_LE(qorel_memory_peak(), limit + kRounding);
    qorel_set_memory_limit(0);
    if (k == 0) EXPECT_EQ(rc, -1);
    if (rc != 0) {
      ASSERT_EQ(rc, -1);
      const std::string err = qorel_last_error();
      EXPECT_NE(std::find(op.errs.begin(), op.errs.end(), err), op.errs.end()) << err;
      if (op.load && names() != before) EXPECT_TRUE(is_prefix(names(), after));
      if (!op.load) EXPECT_EQ(names(), before);
    }
    EXPECT_EQ(op.run(), 0) << "again, without a limit: " << qorel_last_error();
    if (HasFailure()) return;
  }
  // With headroom for the heap's rounding the operation fits.
  op.setup();
  qorel_set_memory_limit(qorel_memory_used() + need + 16 * kRounding);
  EXPECT_EQ(op.run(), 0) << qorel_last_error();
}

INSTANTIATE_TEST_SUITE_P(Ops, BudgetSweep, testing::ValuesIn(kOps),
                         [](const testing::TestParamInfo<Op> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
