// Key lookups and the action JSON view, each against a baseline of the same
// run: a numeric key-code lookup, and a plain copy of the finished text.
#include <benchmark/benchmark.h>
#include <string.h>

#include <string>

extern "C" {
#include "qorel.h"
}
#include "model/jsonw.h"
#include "model/model.h"
#include "tv/tv.h"

using namespace qorel;

namespace {

// Baseline: the numeric lookup that every text lookup ends in.
void BM_VirtualKeyCode(benchmark::State &state) {
  int codes[] = {38, 218, 202, 83, 48};
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qorel_action_from_virtual_key(codes[i++ % 5]));
  }
}
BENCHMARK(BM_VirtualKeyCode);

// A name near the start, one at the end of VK_NAMES, and a number after a
// full failed name scan.
void BM_KeyByName(benchmark::State &state) {
  const char *keys[] = {"Up", "GamepadRightThumbstickLeft", "0x26"};
  const char *key = keys[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(qorel_action_from_key("xbox", key));
}
BENCHMARK(BM_KeyByName)->Arg(0)->Arg(1)->Arg(2);

void BM_KeyName(benchmark::State &state) {
  const char *families[] = {"keyboard", "cec"};
  const char *family = families[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(qorel_action_key_name(family, "rewind"));
}
BENCHMARK(BM_KeyName)->Arg(0)->Arg(1);

// Baseline: allocate and copy the finished 4288-byte text.
void BM_CopyActionText(benchmark::State &state) {
  std::string text = qorel_action_json();
  for (auto _ : state) {
    char *p = q_strndup(text.data(), text.size());
    benchmark::DoNotOptimize(p);
    q_free(p);
  }
}
BENCHMARK(BM_CopyActionText);

void BM_ActionJson(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(qorel_action_json());
}
BENCHMARK(BM_ActionJson);

// Escaping a text with no escapes against one where every tenth byte needs one.
void BM_JsonString(benchmark::State &state) {
  std::string text(4000, 'a');
  if (state.range(0))
    for (size_t i = 0; i < text.size(); i += 10) text[i] = '\n';
  for (auto _ : state) {
    DynBuf b = DYN_INIT;
    json_str(&b, text.data(), text.size(), &JSON_ESC_TV);
    q_free(dyn_take(&b));
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_JsonString)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
