// Bundle loads with a large strings table and first parses of templates from
// 10 KB to 50 MB, each beside a yyjson read of the same bytes in the same run,
// then the heap bytes a parse holds per byte of text (from the allocator's
// counters) and the rows of the combined ratio table that bench/run.sh prints.
//
//   bundle load, plain     yyjson read of the bundle text (bundle flags)
//   bundle load, zlib      zlib inflate into a buffer of the final size + that read
//   reload                 the same load into an empty store; clearing alone
//   add + first parse      yyjson read of the template text (template flags)
//   render ns/node         the same at 1 MB, as edited
//
// The strings table has 6 languages; the loads are measured from 1,000 to
// 600,000 keys in all, the table row at 6 x 20,000. The templates come from
// make_template.h (as edited, and minified at 1 MB), plus one of 200,000
// empty objects. Run it pinned to one core: bench/run.sh load_parse_bench.
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <yyjson.h>
#include <zlib.h>

#include "baseline.h"
#include "make_template.h"
#include "model/model.h"
#include "qorel/qorel_int.h"
#include "ratio_table.h"

using namespace qorel;

namespace {

const yyjson_read_flag kTemplateFlags = 0x317e;  // the template reader's
const yyjson_read_flag kBundleFlags = 324;       // the bundle reader's, as a whole read
const char kTemplate[] = "t.json";
constexpr int kLanguages = 6;
constexpr int kTableKeys = 20000;  // per language, for the table rows
constexpr int kEmptyObjects = 200000;
const int kKeyCounts[] = {1000, 10000, 120000, 600000};  // all languages together
const int kSizesKb[] = {10, 100, 1000, 10000, 50000};
const int kRenderKb[] = {1000, 10000, 50000};
// Nodes of a root render by template kilobytes, from BM_RenderSize.
std::map<int, int> g_render_nodes;

// ---- Inputs ------------------------------------------------------------------

std::string write_doc(yyjson_mut_doc *doc) {
  size_t len = 0;
  char *out = yyjson_mut_write(doc, 0, &len);
  std::string s(out, len);
  free(out);
  yyjson_mut_doc_free(doc);
  return s;
}

// strings.json with keys_per_language texts in each of six languages.
std::string strings_json(int keys_per_language) {
  static const char *const kLangs[kLanguages] = {"en", "de", "fr", "en-US", "es", "it"};
  yyjson_mut_doc *doc = yyjson_mut_doc_new(nullptr);
  yyjson_mut_val *root = yyjson_mut_obj(doc);
  yyjson_mut_doc_set_root(doc, root);
  for (const char *lang : kLangs) {
    yyjson_mut_val *table = yyjson_mut_obj_add_obj(doc, root, lang);
    for (int i = 0; i < keys_per_language; i++) {
      std::string key = "settings.s" + std::to_string(i % 97) + ".k" + std::to_string(i);
      std::string text = std::string("Text of ") + key + " (" + lang + ")";
      yyjson_mut_obj_add(table, yyjson_mut_strncpy(doc, key.data(), key.size()),
                         yyjson_mut_strncpy(doc, text.data(), text.size()));
    }
  }
  return write_doc(doc);
}

std::string bundle_json(const std::vector<std::pair<std::string, std::string>> &entries) {
  yyjson_mut_doc *doc = yyjson_mut_doc_new(nullptr);
  yyjson_mut_val *root = yyjson_mut_obj(doc);
  yyjson_mut_doc_set_root(doc, root);
  for (const auto &e : entries)
    yyjson_mut_obj_add_strn(doc, root, e.first.c_str(), e.second.data(), e.second.size());
  return write_doc(doc);
}

std::string compress(const std::string &s) {
  uLongf n = compressBound((uLong)s.size());
  std::string out(n, '\0');
  if (compress2((Bytef *)out.data(), &n, (const Bytef *)s.data(), (uLong)s.size(), 9) != Z_OK)
    abort();
  out.resize(n);
  return out;
}

struct StringsBundle {
  std::string plain, zlib;
};

// A page template and a strings table of total keys (all languages).
const StringsBundle &strings_bundle(int total_keys) {
  static std::map<int, StringsBundle> cache;
  auto it = cache.find(total_keys);
  if (it != cache.end()) return it->second;
  make_template::Options o;
  o.sections = 4;
  o.items = 8;
  StringsBundle b;
  b.plain = bundle_json(
      {{"page.json", make_template::make(o)}, {"strings.json", strings_json(total_keys / 6)}});
  b.zlib = compress(b.plain);
  return cache.emplace(total_keys, std::move(b)).first->second;
}

// A generated template of about kb kilobytes: fewer items per section below
// the size of one section, more sections above it.
const std::string &template_of(int kb, bool pretty) {
  static std::map<std::pair<int, bool>, std::string> cache;
  auto key = std::make_pair(kb, pretty);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  make_template::Options o;
  o.pretty = pretty;
  o.sections = 1;
  size_t target = (size_t)kb * 1024, one = make_template::make(o).size();
  if (one > target) {  // a section of two items, of a seed that gives about the size
    o.items = 2;
    for (int i = 0; i < 64; i++, o.seed += 2) {
      size_t n = make_template::make(o).size();
      if (n > target / 2 && n < target * 3 / 2) break;
    }
  } else {
    o.sections = (int)(target / one);
    o.sections = (int)((double)o.sections * (double)target / (double)make_template::make(o).size());
  }
  return cache.emplace(key, make_template::make(o)).first->second;
}

std::string empty_objects(int n) {
  std::string s = "{\"Settings\":[";
  for (int i = 0; i < n; i++) s += i ? ",{}" : "{}";
  return s + "]}";
}

// ---- Bundle loads --------------------------------------------------------------

void BM_ReadBundle(benchmark::State &state) {
  const std::string &t = strings_bundle((int)state.range(0)).plain;
  for (auto _ : state) {
    yyjson_doc *d = yyjson_read_opts((char *)t.data(), t.size(), kBundleFlags, nullptr, nullptr);
    if (!d) state.SkipWithError("read failed");
    yyjson_doc_free(d);
  }
  state.counters["bundle_kb"] = (double)t.size() / 1024.0;
}

void load_or_fail(benchmark::State &state, const std::string &bytes) {
  if (qorel_load_bundle_bytes(bytes.data(), bytes.size()) != 0)
    state.SkipWithError(qorel_last_error());
}

// Each load over the previous one, whose tables it frees.
void BM_Reload(benchmark::State &state) {
  const std::string &t = strings_bundle((int)state.range(0)).plain;
  qorel_init();
  load_or_fail(state, t);
  for (auto _ : state) load_or_fail(state, t);
  qorel_init();
}

// Each load into an empty store.
void BM_LoadFresh(benchmark::State &state) {
  const std::string &t = strings_bundle((int)state.range(0)).plain;
  for (auto _ : state) {
    state.PauseTiming();
    qorel_init();
    state.ResumeTiming();
    load_or_fail(state, t);
  }
  qorel_init();
}

// Freeing a loaded bundle alone.
void BM_Clear(benchmark::State &state) {
  const std::string &t = strings_bundle((int)state.range(0)).plain;
  for (auto _ : state) {
    state.PauseTiming();
    qorel_init();
    load_or_fail(state, t);
    state.ResumeTiming();
    qorel_init();
  }
}

void BM_InflateRead(benchmark::State &state) {
  const StringsBundle &b = strings_bundle((int)state.range(0));
  for (auto _ : state) {
    char *out = inflate_alone(b.zlib, b.plain.size());
    yyjson_doc *d = yyjson_read_opts(out, b.plain.size(), kBundleFlags, nullptr, nullptr);
    if (!d) state.SkipWithError("read failed");
    yyjson_doc_free(d);
    free(out);
  }
}

void BM_LoadZlib(benchmark::State &state) {
  const StringsBundle &b = strings_bundle((int)state.range(0));
  qorel_init();
  for (auto _ : state) load_or_fail(state, b.zlib);
  qorel_init();
}

// ---- Template parses -----------------------------------------------------------

// range(0): kilobytes; range(1): 1 as edited, 0 minified.
const std::string &template_text(const benchmark::State &state) {
  return template_of((int)state.range(0), state.range(1) != 0);
}

void BM_ReadTemplate(benchmark::State &state) {
  const std::string &t = template_text(state);
  for (auto _ : state) {
    yyjson_doc *d = yyjson_read_opts((char *)t.data(), t.size(), kTemplateFlags, nullptr, nullptr);
    if (!d) state.SkipWithError("read failed");
    yyjson_doc_free(d);
  }
  state.counters["text_kb"] = (double)t.size() / 1024.0;
}

// Setting the text (which drops the previous parse) and the first parse of it.
void BM_AddParse(benchmark::State &state) {
  const std::string &t = template_text(state);
  qorel_init();
  for (auto _ : state)
    if (qorel_add_template(kTemplate, t.c_str()) != 0 || qorel_parse_template(kTemplate) != 0)
      state.SkipWithError(qorel_last_error());
  qorel_init();
}

// Renders of the root page of a parsed template (range(0): kilobytes, as
// edited); time per node is that over the node count.
void BM_RenderSize(benchmark::State &state) {
  const std::string &t = template_of((int)state.range(0), true);
  qorel_init();
  if (qorel_add_template(kTemplate, t.c_str()) != 0 || qorel_render(kTemplate, nullptr) != 0)
    state.SkipWithError(qorel_last_error());
  for (auto _ : state)
    if (qorel_render(kTemplate, nullptr) != 0) state.SkipWithError(qorel_last_error());
  state.counters["nodes"] = qorel_node_count();
  g_render_nodes[(int)state.range(0)] = qorel_node_count();
  qorel_init();
}

#define MIN ComputeStatistics("min", ratio_table::min_of)
#define KEYS ArgName("keys")->Arg(1000)->Arg(10000)->Arg(120000)->Arg(600000)
#define TABLE_KEYS ArgName("keys")->Arg(kLanguages *kTableKeys)
#define SIZES                \
  ArgNames({"kb", "pretty"}) \
      ->Args({10, 1})        \
      ->Args({100, 1})       \
      ->Args({1000, 1})      \
      ->Args({10000, 1})     \
      ->Args({50000, 1})     \
      ->Args({1000, 0})

BENCHMARK(BM_ReadBundle)->KEYS->Unit(benchmark::kMillisecond)->MIN;
BENCHMARK(BM_Reload)->KEYS->Unit(benchmark::kMillisecond)->MIN;
BENCHMARK(BM_LoadFresh)->KEYS->Unit(benchmark::kMillisecond)->MIN;
// A fixed count: each iteration also loads, untimed, and a fast clear would
// otherwise take thousands of them.
BENCHMARK(BM_Clear)->KEYS->Iterations(20)->Unit(benchmark::kMillisecond)->MIN;
BENCHMARK(BM_InflateRead)->TABLE_KEYS->Unit(benchmark::kMillisecond)->MIN;
BENCHMARK(BM_LoadZlib)->TABLE_KEYS->Unit(benchmark::kMillisecond)->MIN;
BENCHMARK(BM_ReadTemplate)->SIZES->Unit(benchmark::kMicrosecond)->MIN;
BENCHMARK(BM_AddParse)->SIZES->Unit(benchmark::kMicrosecond)->MIN;
BENCHMARK(BM_RenderSize)
    ->ArgName("kb")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond)
    ->MIN;

// ---- Memory --------------------------------------------------------------------

struct ParseMemory {
  double arena, peak, allocated;  // heap bytes per byte of text
};

// A first parse of text from an empty library, counted.
ParseMemory parse_memory(const std::string &text) {
  qorel_cleanup();
  qorel_init();
  if (qorel_add_template(kTemplate, text.c_str()) != 0) abort();
  q_alloc_track(1);
  if (qorel_parse_template(kTemplate) != 0) abort();
  q_alloc_track(0);
  double n = (double)text.size();
  ParseMemory m = {(double)ar_bytes(&entry_find(kTemplate)->arena) / n,
                   (double)q_alloc_bytes_peak() / n, (double)q_alloc_bytes_total() / n};
  qorel_cleanup();
  return m;
}

// ---- Tables --------------------------------------------------------------------

std::string keys_run(const char *fn, int keys) {
  return std::string(fn) + "/keys:" + std::to_string(keys);
}
std::string size_run(const char *fn, int kb, int pretty) {
  return std::string(fn) + "/kb:" + std::to_string(kb) + "/pretty:" + std::to_string(pretty);
}

void print_scaling(const ratio_table::Collector &c) {
  using ratio_table::human;
  printf("\nstrings table loads, 6 languages (per key: time / keys):\n");
  printf("%8s %10s %12s %12s %12s %10s %10s %10s\n", "keys", "bundle kb", "read", "reload",
         "fresh load", "clear", "reload/key", "ratio");
  for (int k : kKeyCounts) {
    double read = c.time_of(keys_run("BM_ReadBundle", k)),
           reload = c.time_of(keys_run("BM_Reload", k));
    printf("%8d %10zu %12s %12s %12s %10s %8.0f ns %9.2fx\n", k,
           strings_bundle(k).plain.size() / 1024, human(read).c_str(), human(reload).c_str(),
           human(c.time_of(keys_run("BM_LoadFresh", k))).c_str(),
           human(c.time_of(keys_run("BM_Clear", k))).c_str(), reload / k, reload / read);
  }
  printf("\nadd + first parse by size (as edited; 1 MB also minified):\n");
  printf("%8s %8s %12s %12s %10s %9s %8s %8s %8s\n", "kb", "form", "read", "add+parse", "ns/byte",
         "ratio", "arena/B", "peak/B", "alloc/B");
  for (int kb : kSizesKb)
    for (int pretty = 1; pretty >= 0; pretty--) {
      if (!pretty && kb != 1000) continue;
      const std::string &t = template_of(kb, pretty);
      double read = c.time_of(size_run("BM_ReadTemplate", kb, pretty)),
             parse = c.time_of(size_run("BM_AddParse", kb, pretty));
      ParseMemory m = parse_memory(t);
      printf("%8zu %8s %12s %12s %10.2f %8.2fx %8.2f %8.2f %8.2f\n", t.size() / 1024,
             pretty ? "edited" : "minified", human(read).c_str(), human(parse).c_str(),
             parse / (double)t.size(), parse / read, m.arena, m.peak, m.allocated);
    }
}

double render_ns_per_node(const ratio_table::Collector &c, int kb) {
  double t = c.time_of("BM_RenderSize/kb:" + std::to_string(kb));
  int nodes = g_render_nodes[kb];
  return t >= 0 && nodes > 0 ? t / nodes : -1;
}

// Render time per node at each size, against that at the smallest.
void print_render_rows(const ratio_table::Collector &c) {
  double first = render_ns_per_node(c, kRenderKb[0]);
  for (int kb : kRenderKb) {
    std::string stage = "render ns/node, as edited, " +
                        std::to_string(template_of(kb, true).size() / 1024) + " KB (" +
                        std::to_string(g_render_nodes[kb]) + " nodes)";
    if (kb == kRenderKb[0])
      ratio_table::print_time_row(15, stage.c_str(), first, "-", -1, 0);
    else
      ratio_table::print_time_row(15, stage.c_str(), render_ns_per_node(c, kb),
                                  "ns/node of the first row", first, 2);
  }
}

void print_rows(const ratio_table::Collector &c) {
  using ratio_table::print_amount_row;
  using ratio_table::print_time_row;
  const int tk = kLanguages * kTableKeys;
  printf("\n");
  print_time_row(3, "bundle load, plain, 6 x 20,000-key strings",
                 c.time_of(keys_run("BM_Reload", tk)), "yyjson read of the same bytes",
                 c.time_of(keys_run("BM_ReadBundle", tk)), 2.0);
  print_time_row(4, "bundle load, zlib, the same", c.time_of(keys_run("BM_LoadZlib", tk)),
                 "inflate + yyjson read", c.time_of(keys_run("BM_InflateRead", tk)), 1.3);
  double reload = c.time_of(keys_run("BM_Reload", tk)),
         fresh = c.time_of(keys_run("BM_LoadFresh", tk));
  print_time_row(5, "reload over a previous load", reload, "load into an empty store", fresh, 0);
  print_time_row(5, "  clearing a loaded bundle, 600,000 keys",
                 c.time_of(keys_run("BM_Clear", 600000)), "the same, 1,000 keys",
                 c.time_of(keys_run("BM_Clear", 1000)), 0);
  ParseMemory min = parse_memory(template_of(1000, false)),
              edited = parse_memory(template_of(1000, true));
  print_amount_row(6, "parse arena per byte, minified, 1 MB", min.arena, "B/B", "-", 2.5);
  print_amount_row(7, "parse arena per byte, as edited, 1 MB", edited.arena, "B/B", "-", 1.5);
  print_amount_row(8, "peak heap of a first parse per byte, minified, 1 MB", min.peak, "B/B", "-",
                   3.5);
  std::string empty = empty_objects(kEmptyObjects);
  ParseMemory e = parse_memory(empty);
  double per = (double)empty.size() / kEmptyObjects;
  print_amount_row(9, "200,000 empty objects, arena per object", e.arena * per, "B", "-", 48);
  print_amount_row(9, "  the same, peak heap per object", e.peak * per, "B", "-", 0);
  for (int kb : kSizesKb) {
    std::string stage = "add + first parse, as edited, " +
                        std::to_string(template_of(kb, true).size() / 1024) + " KB";
    print_time_row(11, stage.c_str(), c.time_of(size_run("BM_AddParse", kb, 1)), "yyjson read",
                   c.time_of(size_run("BM_ReadTemplate", kb, 1)), 1.6);
  }
  std::string min_stage = "add + first parse, minified, " +
                          std::to_string(template_of(1000, false).size() / 1024) + " KB";
  print_time_row(11, min_stage.c_str(), c.time_of(size_run("BM_AddParse", 1000, 0)), "yyjson read",
                 c.time_of(size_run("BM_ReadTemplate", 1000, 0)), 1.6);
  print_render_rows(c);
}

}  // namespace

int main(int argc, char **argv) {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ratio_table::Collector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_scaling(reporter);
  print_rows(reporter);
  benchmark::Shutdown();
  return 0;
}
