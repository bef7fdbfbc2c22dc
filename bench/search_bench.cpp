// Search over a big template against its baseline in the same run: one render
// of the root page at full depth, which gives every item once, as a host
// without search would read them to look through them. Times are CPU time per iteration, the least
// of interleaved repetitions (bench/run.sh); the ratio table comes last.
#include <malloc.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ratio_table.h"

extern "C" {
#include "qorel.h"
}

namespace {

const char kName[] = "big.json";
// One item in seven shows only with this runtime flag.
const char kFlag[] = "Beta";

// A template of about 1 MB with 5,000 items: 20 sections of 10 items on the
// root page, each item opening a page of 2 sections of 12 items. Items carry
// display texts of a few words, types, default values and extensions as the
// edited templates do; one in seven depends on a runtime flag.
const char *const kWords[] = {"Audio",  "Video",   "Quality",  "Network", "Subtitle",
                              "Player", "Display", "Language", "Account", "Privacy",
                              "Stream", "Cache",   "Remote",   "Device",  "Parental"};

std::string item(int id, const std::string &group) {
  std::string k = "item_" + std::to_string(id);
  std::string text = std::string(kWords[id % 15]) + " " + kWords[(id / 15) % 15] + " setting " +
                     std::to_string(id);
  std::string out = "{\"Key\": \"" + k + "\", \"DisplayName\": \"" + text + "\", \"Type\": \"" +
                    (id % 3 ? "Toggle" : "Choice") + "\", \"DefaultValue\": \"" +
                    (id % 2 ? "true" : "false") + "\"";
  out += ", \"Extension\": {\"UWP\": {\"Icon\": \"icons/" + k + ".png\"}";
  if (id % 7 == 0) out += ", \"FeatureFlag\": \"Beta:On\"";
  out += "}";
  if (!group.empty()) out += ", \"Group\": " + group;
  return out + "}";
}

std::string settings(int count, int per, int &id, bool sub) {
  std::string out = "[";
  for (int s = 0; s < count; s++) {
    out += (s ? ", " : "") + std::string("{\"Key\": \"section_") + std::to_string(id) +
           "\", \"Items\": [";
    for (int i = 0; i < per; i++) {
      int me = id++;
      std::string group;
      if (sub)
        group = "{\"Key\": \"page_" + std::to_string(me) +
                "\", \"Settings\": " + settings(2, 12, id, false) + "}";
      out += (i ? ", " : "") + item(me, group);
    }
    out += "]}";
  }
  return out + "]";
}

std::string big_template() {
  int id = 0;
  return "{\"Key\": \"root\", \"Settings\": " + settings(20, 10, id, true) + "}";
}

struct Fixture {
  size_t bytes = 0;
  int items = 0;                   // item nodes of every page
  std::vector<std::string> pages;  // the root ("") and every sub-page
};

// Loads the template once and lists its pages from a full render.
const Fixture &fixture() {
  static Fixture f;
  if (f.bytes) return f;
  std::string t = big_template();
  f.bytes = t.size();
  qorel_init();
  if (qorel_add_template(kName, t.c_str()) != 0 || qorel_set_max_depth(-1) != 0) abort();
  qorel_set_flag(kFlag, "On");
  if (qorel_render(kName, nullptr) != 0) abort();
  f.pages.push_back("");
  for (int i = 0; i < qorel_node_count(); i++) {
    if (std::string(qorel_node_field(i, "kind")) != "item") continue;
    f.items++;
    if (std::string(qorel_node_field(i, "has_group")) == "1")
      f.pages.push_back(qorel_node_field(i, "path"));
  }
  return f;
}

void BM_RenderFullDepth(benchmark::State &state) {
  fixture();
  for (auto _ : state)
    if (qorel_render(kName, nullptr) != 0) state.SkipWithError("render failed");
}

// range(0): the query (0 a common letter, 1 a word of some items, 2 nothing).
const char *const kQueries[] = {"e", "quality", "zzqx"};

void BM_Search(benchmark::State &state) {
  fixture();
  const char *q = kQueries[state.range(0)];
  int hits = 0;
  for (auto _ : state) hits = qorel_search(kName, q);
  if (hits < 0) state.SkipWithError("search failed");
  state.counters["hits"] = hits;
}

BENCHMARK(BM_RenderFullDepth)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", ratio_table::min_of);
BENCHMARK(BM_Search)
    ->ArgName("query")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", ratio_table::min_of);

const char *const kStages[] = {"search, every item matches (e)", "search, 656 results (quality)",
                               "search, no result (zzqx)"};

void print_ratios(const ratio_table::Collector &c) {
  double base = c.time_of("BM_RenderFullDepth");
  for (int q = 0; q < 3; q++)
    ratio_table::print_time_row(12 + q, kStages[q],
                                c.time_of("BM_Search/query:" + std::to_string(q)),
                                "render of the root, full depth", base, 1);
}

}  // namespace

int main(int argc, char **argv) {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const Fixture &f = fixture();
  printf("template %zu bytes, %d items on %zu pages\n", f.bytes, f.items, f.pages.size());
  ratio_table::Collector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratios(reporter);
  benchmark::Shutdown();
  return 0;
}
