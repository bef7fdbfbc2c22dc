// Focus moves on lists of 500 and 5000 items, and the cost of building a
// focus list against the plain render that it includes. Baselines in the same
// run: the 500-item list for the 5000-item one (a move should not depend on
// the list size), the same loop with a trivial exported call instead of the
// move, and qorel_render of the same page for the build.
#include <stdint.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

extern "C" {
#include "qorel.h"
}

namespace {

constexpr int kMoves = 100000;
constexpr int kPerSection = 50;

// A page of n plain items in sections of 50, with a grid of 4 columns set by
// the host, so every kind of move has work to do.
std::string list_template(int n) {
  std::string t = "{\"Key\":\"bench\",\"Settings\":[";
  for (int s = 0; s * kPerSection < n; s++) {
    if (s) t += ",";
    t += "{\"Key\":\"s" + std::to_string(s) + "\",\"Items\":[";
    for (int i = s * kPerSection; i < n && i < (s + 1) * kPerSection; i++) {
      if (i > s * kPerSection) t += ",";
      t += "{\"Key\":\"i" + std::to_string(i) + "\",\"DisplayName\":\"Item " + std::to_string(i) +
           "\",\"Type\":\"Toggle\"}";
    }
    t += "]}";
  }
  return t + "]}";
}

void setup(int n) {
  qorel_init();
  std::string t = list_template(n);
  qorel_add_template("bench", t.c_str());
  qorel_parse_template("bench");
  qorel_set_tv_columns(4);
  qorel_focus_build("bench", nullptr);
}

// Mixed directions, mostly arrows, in a fixed pseudo-random order.
std::vector<const char *> directions() {
  static const char *const kDirs[] = {"up",     "down",     "left",  "right", "down", "right",
                                      "pageup", "pagedown", "first", "last",  "up",   "left",
                                      "down",   "down",     "right", "left"};
  std::vector<const char *> v(kMoves);
  uint64_t x = 0x9e3779b97f4a7c15ull;
  for (int i = 0; i < kMoves; i++) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    v[i] = kDirs[x % (sizeof kDirs / sizeof kDirs[0])];
  }
  return v;
}

void per_move(benchmark::State &state) {
  state.counters["per_move"] = benchmark::Counter(
      kMoves, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Move(benchmark::State &state) {
  setup((int)state.range(0));
  const std::vector<const char *> dirs = directions();
  int at = qorel_focus_default();
  for (auto _ : state) {
    for (int i = 0; i < kMoves; i++) {
      int to = qorel_focus_move(at, dirs[i]);
      if (to >= 0) at = to;
    }
    benchmark::DoNotOptimize(at);
  }
  per_move(state);
  qorel_cleanup();
}
BENCHMARK(BM_Move)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same loop with an exported call that does no work.
void BM_MoveLoopBaseline(benchmark::State &state) {
  setup((int)state.range(0));
  const std::vector<const char *> dirs = directions();
  int at = 0;
  for (auto _ : state) {
    for (int i = 0; i < kMoves; i++) {
      int to = qorel_focus_index() + (dirs[i][0] == 'u');
      if (to >= 0) at += to;
    }
    benchmark::DoNotOptimize(at);
  }
  per_move(state);
  qorel_cleanup();
}
BENCHMARK(BM_MoveLoopBaseline)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_Render(benchmark::State &state) {
  setup((int)state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(qorel_render("bench", nullptr));
  qorel_cleanup();
}
BENCHMARK(BM_Render)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_FocusBuild(benchmark::State &state) {
  setup((int)state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(qorel_focus_build("bench", nullptr));
  state.counters["items"] = qorel_focus_count();
  qorel_cleanup();
}
BENCHMARK(BM_FocusBuild)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
