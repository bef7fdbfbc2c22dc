// Template parse against the bare JSON read it is built on, on the same text
// with the same read flags in the same run; also the arena size per text byte.
//
// Freed memory is kept in the heap (no automatic trimming), so that the
// "warm" runs measure the work on memory a long-running host has already
// touched. The "cold" runs hand all free memory back to the system before
// every iteration, so that both contenders pay for fresh pages, as the first
// parse of a template does.
#include <malloc.h>

#include <string>

#include <benchmark/benchmark.h>
#include <yyjson.h>

#include "make_template.h"
#include "model/model.h"

using namespace qorel;

namespace {

const yyjson_read_flag kFlags = 0x317e;  // the template reader's flags

const int kKeepHeap = [] {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest it takes
  return 0;
}();

const std::string &text(bool pretty) {
  static const std::string p = make_template::make({.pretty = true});
  static const std::string c = make_template::make({.pretty = false});
  return pretty ? p : c;
}

size_t arena_used(const Arena &a) {
  size_t n = 0;
  for (const ArenaBlock *b = a.head; b; b = b->next) n += b->used;
  return n;
}

void make_cold(benchmark::State &state) {
  if (!state.range(1)) return;
  state.PauseTiming();
  malloc_trim(0);
  state.ResumeTiming();
}

void BM_YyjsonRead(benchmark::State &state) {
  const std::string &t = text(state.range(0) != 0);
  for (auto _ : state) {
    make_cold(state);
    yyjson_doc *doc =
        yyjson_read_opts(const_cast<char *>(t.data()), t.size(), kFlags, nullptr, nullptr);
    if (!doc) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(doc);
    yyjson_doc_free(doc);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)t.size());
  state.counters["text_kb"] = (double)t.size() / 1024.0;
}

void BM_ModelParse(benchmark::State &state) {
  const std::string &t = text(state.range(0) != 0);
  size_t bytes = 0, used = 0;
  int warnings = 0;
  for (auto _ : state) {
    make_cold(state);
    Arena a{};
    WarnList w{};
    const char *reason = nullptr;
    ModelObject *root = model_parse(&a, t.data(), t.size(), &w, &reason);
    if (!root) state.SkipWithError(reason ? reason : "parse failed");
    benchmark::DoNotOptimize(root);
    bytes = ar_bytes(&a);
    used = arena_used(a);
    warnings = w.count;
    ar_free(&a);
    warn_clear(&w);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)t.size());
  state.counters["text_kb"] = (double)t.size() / 1024.0;
  state.counters["arena_per_text"] = (double)bytes / (double)t.size();
  state.counters["arena_used_per_text"] = (double)used / (double)t.size();
  state.counters["warnings"] = warnings;
}

// pretty: 1 as edited by hand (two-space indentation), 0 the same minified;
// cold: 1 fresh pages every iteration, 0 warm heap.
#define TEXTS ArgNames({"pretty", "cold"})->ArgsProduct({{1, 0}, {0, 1}})
BENCHMARK(BM_YyjsonRead)->TEXTS->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelParse)->TEXTS->Unit(benchmark::kMicrosecond);

}  // namespace
