// What hostile and very large bundles cost, and what the memory budget makes
// of them. Three tables follow the benchmark runs:
//
//   lookups by name    qorel_has_template, qorel_entry_text, a render by name
//                      and qorel_template_name in order, in stores of 1,000
//                      to 100,000 entries, each as a ratio to the same call at
//                      1,000 entries; beside them a scan of the store up to
//                      the entry (what a lookup cost without the name index)
//   growth             time and peak memory per input byte of templates and
//                      bundles of 1, 4 and 16 MiB, as a ratio to the 1 MiB input:
//                      flat ratios mean linear growth
//   budgets            the outcome and peak of each hostile input under
//                      budgets of 16, 64 and 256 MiB, and without one where
//                      that stays below 2 GiB
//
// Times are CPU time, the least of the repetitions (bench/run.sh runs them in
// random order). Freed memory stays in the heap and no block is mapped on
// its own, so every step works on memory the process has touched before.
#include <limits.h>
#include <malloc.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../tests/hostile_corpus.h"
#include "qorel/qorel_int.h"

using namespace qorel;

namespace {

using namespace hostile;

const size_t kMiB = 1 << 20;
const int kStores[] = {1000, 10000, 100000};
const int kNames = 1024;  // looked up in turn, spread over the store

// ---- Lookups by name -------------------------------------------------------------

const char kPage[] = "{\"Settings\":[{\"Key\":\"s\",\"Items\":[{\"Key\":\"i\"}]}]}";

std::string entry_name(int i) {
  return "page" + std::to_string(i) + ".json";
}

// The names looked up: kNames of them, spread evenly over the store.
std::vector<std::string> spread_names(int entries) {
  std::vector<std::string> out;
  for (int i = 0; i < kNames; i++) out.push_back(entry_name((int)((int64_t)i * entries / kNames)));
  return out;
}

void load_store(int entries) {
  Entries e;
  for (int i = 0; i < entries; i++) e.emplace_back(entry_name(i), kPage);
  const std::string b = bundle_of(e);
  qorel_init();
  if (qorel_load_bundle_bytes(b.data(), b.size()) != 0) abort();
}

void BM_HasTemplate(benchmark::State &state) {
  load_store((int)state.range(0));
  const std::vector<std::string> names = spread_names((int)state.range(0));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(qorel_has_template(names[i++ % kNames].c_str()));
}

void BM_EntryText(benchmark::State &state) {
  load_store((int)state.range(0));
  const std::vector<std::string> names = spread_names((int)state.range(0));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(qorel_entry_text(names[i++ % kNames].c_str()));
}

// The pages are parsed before the timing: what is left is the lookup and a
// render of one item.
void BM_RenderByName(benchmark::State &state) {
  load_store((int)state.range(0));
  const std::vector<std::string> names = spread_names((int)state.range(0));
  for (const std::string &n : names)
    if (qorel_render(n.c_str(), nullptr) != 0) abort();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(qorel_render(names[i++ % kNames].c_str(), nullptr));
}

// Every template name in order, as a host lists them.
void BM_TemplateNames(benchmark::State &state) {
  const int n = (int)state.range(0);
  load_store(n);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qorel_template_name(i));
    i = i + 1 < n ? i + 1 : 0;
  }
}

// A scan of the store up to the entry, as a lookup without the index does.
void BM_ScanBaseline(benchmark::State &state) {
  load_store((int)state.range(0));
  const std::vector<std::string> names = spread_names((int)state.range(0));
  size_t i = 0;
  for (auto _ : state) {
    const char *name = names[i++ % kNames].c_str();
    int32_t at = 0;
    while (at < G.entry_count && strcmp(G.entries[at].name, name) != 0) at++;
    benchmark::DoNotOptimize(at);
  }
}

// ---- Growth -----------------------------------------------------------------------

struct Grown {
  const char *name;
  std::string (*make)(size_t bytes);
  bool bundle;  // loaded as a bundle; else added and parsed as a template
};

std::string wide_of(size_t bytes) {
  return wide_object(bytes / 14);
}
std::string strings_of(size_t bytes) {
  return bundle_of({{"strings.json", strings_table(bytes / 22)}});
}
std::string identical_of(size_t bytes) {
  static const std::string page = small_page();
  return zlib_of(bundle_of(identical_entries(bytes / page.size(), page)));
}

const Grown kGrown[] = {
    {"empty_objects", empty_objects, false},
    {"one_member_objects", one_member_objects, false},
    {"wide_object", wide_of, false},
    {"strings_table", strings_of, true},
    {"identical_entries_zlib", identical_of, true},
};
const size_t kGrowSizes[] = {1 * kMiB, 4 * kMiB, 16 * kMiB};

std::map<std::string, double> g_peak_per_byte;

// One step: the bundle loaded, or the template added and parsed.
int grow_step(const Grown &g, const std::string &input) {
  if (g.bundle) return qorel_load_bundle_bytes(input.data(), input.size());
  int rc = qorel_add_template("t.json", input.c_str());
  return rc ? rc : qorel_parse_template("t.json");
}

void BM_Growth(benchmark::State &state, const Grown *g) {
  const size_t bytes = (size_t)state.range(0);
  const std::string input = g->make(bytes);
  for (auto _ : state) {
    state.PauseTiming();
    qorel_init();
    qorel_memory_reset_peak();
    state.ResumeTiming();
    if (grow_step(*g, input) != 0) state.SkipWithError("failed");
  }
  g_peak_per_byte[std::string(g->name) + "/" + std::to_string(bytes)] =
      (double)qorel_memory_peak() / (double)bytes;
  qorel_cleanup();
}

void register_all() {
  for (int n : kStores) {
    benchmark::RegisterBenchmark("has_template", BM_HasTemplate)->Arg(n);
    benchmark::RegisterBenchmark("entry_text", BM_EntryText)->Arg(n);
    benchmark::RegisterBenchmark("render_by_name", BM_RenderByName)->Arg(n);
    benchmark::RegisterBenchmark("template_name", BM_TemplateNames)->Arg(n);
    benchmark::RegisterBenchmark("scan_baseline", BM_ScanBaseline)->Arg(n);
  }
  for (const Grown &g : kGrown)
    for (size_t s : kGrowSizes)
      benchmark::RegisterBenchmark(g.name, BM_Growth, &g)
          ->Arg((int64_t)s)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.2);
}

// ---- Collecting ----------------------------------------------------------------------

std::map<std::string, double> g_least;  // ns per iteration, the least run

class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs) {
      if (r.error_occurred || r.run_type == Run::RT_Aggregate) continue;
      std::string name = r.run_name.function_name + "/" + r.run_name.args;
      double ns = r.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
      auto it = g_least.find(name);
      if (it == g_least.end() || ns < it->second) g_least[name] = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

double least(const std::string &name) {
  auto it = g_least.find(name);
  return it == g_least.end() ? -1 : it->second;
}

void print_lookups() {
  printf("\nlookups by name: ns per call, and as a ratio to 1,000 entries\n");
  printf("%-16s", "entries");
  for (int n : kStores) printf(" %16d", n);
  printf("\n");
  for (const char *f :
       {"has_template", "entry_text", "render_by_name", "template_name", "scan_baseline"}) {
    printf("%-16s", f);
    double base = least(std::string(f) + "/" + std::to_string(kStores[0]));
    for (int n : kStores) {
      double t = least(std::string(f) + "/" + std::to_string(n));
      printf(" %8.1f (%5.2fx)", t, base > 0 ? t / base : 0.0);
    }
    printf("\n");
  }
}

void print_growth() {
  printf("\ngrowth: ns and peak bytes per input byte, and as a ratio to 1 MiB\n");
  printf("%-24s", "input");
  for (size_t s : kGrowSizes) printf(" %22zu MiB", s / kMiB);
  printf("\n");
  for (const Grown &g : kGrown) {
    printf("%-24s", g.name);
    std::string first = std::string(g.name) + "/" + std::to_string(kGrowSizes[0]);
    double t0 = least(first) / (double)kGrowSizes[0], p0 = g_peak_per_byte[first];
    for (size_t s : kGrowSizes) {
      std::string key = std::string(g.name) + "/" + std::to_string(s);
      double t = least(key) / (double)s, p = g_peak_per_byte[key];
      printf("  %5.1f ns %4.2fx %5.1f B %4.2fx", t, t / t0, p, p / p0);
    }
    printf("\n");
  }
}

// ---- Budgets ---------------------------------------------------------------------------

struct Hostile {
  const char *name;
  std::string (*make)();
  bool bundle;
  bool unbounded;  // far beyond 2 GiB without a budget: not run without one
};

std::string at_cap() {
  return zlib_of(bundle_of_size(kInflateCap));
}
std::string past_cap() {
  return zlib_of(bundle_of_size(kInflateCap + 1));
}
std::string empty_100() {
  return empty_objects(100 * kMiB);
}
std::string one_member_8() {
  return one_member_objects(8 * kMiB);
}
std::string million() {
  return wide_object(1000000);
}
std::string strings_600k() {
  return bundle_of({{"strings.json", strings_table(600000)}});
}
std::string long_16() {
  return bundle_of({{std::string(16 * kMiB, 'n'), "{}"}, {"t.json", long_texts_page(16 * kMiB)}});
}
std::string identical() {
  return zlib_of(bundle_of(identical_entries(8192, small_page())));
}

const Hostile kHostile[] = {
    {"zlib at the inflate cap", at_cap, true, false},
    {"zlib past the inflate cap", past_cap, true, false},
    {"100 MiB of empty objects", empty_100, false, true},
    {"8 MiB of one-member objects", one_member_8, false, false},
    {"1,000,000 members in one object", million, false, false},
    {"600,000-key strings table", strings_600k, true, false},
    {"16 MiB key and texts", long_16, true, false},
    {"8192 identical entries (zlib)", identical, true, false},
};

// A bundle loaded (and its t.json rendered), or a template added and parsed.
const char *budget_step(const Hostile &h, const std::string &input) {
  int rc = h.bundle ? qorel_load_bundle_bytes(input.data(), input.size())
                    : qorel_add_template("t.json", input.c_str());
  if (rc == 0 && qorel_has_template("t.json")) rc = qorel_render("t.json", nullptr);
  if (rc == 0) return "ok";
  return strstr(qorel_last_error(), "out of memory") ? "no memory" : "refused";
}

void print_budgets() {
  const uint64_t budgets[] = {16 * kMiB, 64 * kMiB, 256 * kMiB, 0};
  printf("\nbudgets: outcome and peak MiB held (limit + 4 KiB at most)\n%-34s", "input");
  for (uint64_t b : budgets)
    b ? printf(" %14llu MiB", (unsigned long long)(b / kMiB)) : printf(" %18s", "none");
  printf("\n");
  for (const Hostile &h : kHostile) {
    const std::string input = h.make();
    printf("%-34s", h.name);
    for (uint64_t b : budgets) {
      if (!b && h.unbounded) {
        printf(" %18s", "-");
        continue;
      }
      qorel_init();
      qorel_set_memory_limit(b);
      qorel_memory_reset_peak();
      const char *outcome = budget_step(h, input);
      printf(" %9s %8.1f", outcome, (double)qorel_memory_peak() / (double)kMiB);
      qorel_set_memory_limit(0);
      qorel_cleanup();
    }
    printf("\n");
  }
}

}  // namespace

int main(int argc, char **argv) {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);  // the 16 MiB inputs peak at 1.4 GiB
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  register_all();
  Collector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_lookups();
  print_growth();
  print_budgets();
  benchmark::Shutdown();
  return 0;
}
