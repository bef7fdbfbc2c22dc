// The JSON views beside yyjson writing the same text, in one run: the result
// JSON, the focus JSON and the layout JSON of a large generated template,
// each against building and writing the same document with yyjson's mutable
// API (flag 32, member names not copied, string values copied, as a builder
// from the model would) and against the yyjson write alone of a document
// built in advance. The table at the end gives the ratios of the least CPU
// times of the repetitions; run it pinned and interleaved (bench/run.sh).
//
// --seed=N changes the template generator's seed (default 0x5eed).
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <yyjson.h>

#include "make_template.h"
#include "qorel.h"
#include "ratio_table.h"

namespace {

const yyjson_write_flag kWriteFlags = YYJSON_WRITE_ALLOW_INVALID_UNICODE;
const char kMain[] = "settings.json";
uint64_t g_seed = 0x5eed;

enum View { V_RESULT, V_FOCUS, V_LAYOUT, V_COUNT };
const char *const kViewNames[V_COUNT] = {"result", "focus", "layout"};

// Every string value of a member named Key, without repeats.
void collect_keys(yyjson_val *v, std::vector<std::string> &out, std::set<std::string> &seen) {
  size_t i, n;
  yyjson_val *k, *e;
  if (yyjson_is_arr(v)) {
    yyjson_arr_foreach(v, i, n, e) collect_keys(e, out, seen);
  } else if (yyjson_is_obj(v)) {
    yyjson_obj_foreach(v, i, n, k, e) {
      if (yyjson_is_str(e) && strcmp(yyjson_get_str(k), "Key") == 0 &&
          seen.insert(yyjson_get_str(e)).second)
        out.push_back(yyjson_get_str(e));
      collect_keys(e, out, seen);
    }
  }
}

// A translation for every other key, so that "text" takes both paths.
std::string strings_json(const std::string &templ) {
  std::vector<std::string> keys;
  std::set<std::string> seen;
  yyjson_doc *d = yyjson_read(templ.data(), templ.size(), 0);
  collect_keys(yyjson_doc_get_root(d), keys, seen);
  yyjson_doc_free(d);
  yyjson_mut_doc *doc = yyjson_mut_doc_new(nullptr);
  yyjson_mut_val *root = yyjson_mut_obj(doc), *de = yyjson_mut_obj_add_obj(doc, root, "de");
  yyjson_mut_doc_set_root(doc, root);
  for (size_t i = 0; i < keys.size(); i += 2) {
    std::string text = "Text of " + keys[i];
    yyjson_mut_obj_add_strncpy(doc, de, keys[i].c_str(), text.data(), text.size());
  }
  char *out = yyjson_mut_write(doc, 0, nullptr);
  std::string s = out;
  free(out);
  yyjson_mut_doc_free(doc);
  return s;
}

// The template rendered and its focus list built, in a TV context.
void set_up() {
  make_template::Options o;
  o.seed = g_seed;
  static const std::string templ = make_template::make(o);
  static const std::string strings = strings_json(templ);
  qorel_init();
  if (qorel_add_template(kMain, templ.c_str()) != 0 ||
      qorel_add_template("strings.json", strings.c_str()) != 0)
    abort();
  qorel_set_platform("Droid");
  qorel_set_language("de");
  qorel_set_app_version("4.2.0.17");
  qorel_set_form_factor("tv");
  if (qorel_focus_build(kMain, nullptr) != 0 || qorel_focus_count() == 0) abort();
  printf("template %zu bytes, %d nodes, %d focus items\n", templ.size(), qorel_node_count(),
         qorel_focus_count());
}

const char *view_text(int v) {
  switch (v) {
    case V_RESULT:
      return qorel_result_json();
    case V_FOCUS:
      return qorel_focus_json();
    default:
      return qorel_tv_layout_json();
  }
}

// The view's text read once into an immutable document, the source of the
// baselines; whether writing it again gives the library's text.
struct Source {
  yyjson_doc *doc = nullptr;
  std::string text;
  bool same = false;
};
Source g_src[V_COUNT];

// Member names point into the source (not copied), string values are copied.
yyjson_mut_val *build(yyjson_mut_doc *doc, yyjson_val *v) {
  size_t i, n;
  yyjson_val *k, *e;
  switch (yyjson_get_type(v)) {
    case YYJSON_TYPE_STR:
      return yyjson_mut_strncpy(doc, yyjson_get_str(v), yyjson_get_len(v));
    case YYJSON_TYPE_NUM:
      return yyjson_mut_sint(doc, yyjson_get_sint(v));
    case YYJSON_TYPE_BOOL:
      return yyjson_mut_bool(doc, yyjson_get_bool(v));
    case YYJSON_TYPE_ARR: {
      yyjson_mut_val *a = yyjson_mut_arr(doc);
      yyjson_arr_foreach(v, i, n, e) yyjson_mut_arr_append(a, build(doc, e));
      return a;
    }
    case YYJSON_TYPE_OBJ: {
      yyjson_mut_val *o = yyjson_mut_obj(doc);
      yyjson_obj_foreach(v, i, n, k, e) yyjson_mut_obj_add(
          o, yyjson_mut_strn(doc, yyjson_get_str(k), yyjson_get_len(k)), build(doc, e));
      return o;
    }
    default:
      return yyjson_mut_null(doc);
  }
}

yyjson_mut_doc *build_doc(int v) {
  yyjson_mut_doc *doc = yyjson_mut_doc_new(nullptr);
  yyjson_mut_doc_set_root(doc, build(doc, yyjson_doc_get_root(g_src[v].doc)));
  return doc;
}

void read_sources() {
  for (int v = 0; v < V_COUNT; v++) {
    Source &s = g_src[v];
    s.text = view_text(v);
    s.doc = yyjson_read(s.text.data(), s.text.size(), YYJSON_READ_ALLOW_INVALID_UNICODE);
    if (!s.doc) abort();
    yyjson_mut_doc *doc = build_doc(v);
    size_t len = 0;
    char *again = yyjson_mut_write_opts(doc, kWriteFlags, nullptr, &len, nullptr);
    s.same = again && s.text == std::string(again, len);
    free(again);
    yyjson_mut_doc_free(doc);
  }
}

void BM_View(benchmark::State &state) {
  int v = (int)state.range(0);
  for (auto _ : state)
    if (!view_text(v)) state.SkipWithError("no text");
  state.counters["bytes"] = (double)g_src[v].text.size();
}

void BM_BuildWrite(benchmark::State &state) {
  int v = (int)state.range(0);
  size_t len = 0;
  for (auto _ : state) {
    yyjson_mut_doc *doc = build_doc(v);
    free(yyjson_mut_write_opts(doc, kWriteFlags, nullptr, &len, nullptr));
    yyjson_mut_doc_free(doc);
  }
}

void BM_WriteAlone(benchmark::State &state) {
  int v = (int)state.range(0);
  yyjson_mut_doc *doc = build_doc(v);
  size_t len = 0;
  for (auto _ : state) free(yyjson_mut_write_opts(doc, kWriteFlags, nullptr, &len, nullptr));
  yyjson_mut_doc_free(doc);
}

double min_of(const std::vector<double> &v) {
  double least = v.empty() ? 0 : v[0];
  for (double t : v) least = t < least ? t : least;
  return least;
}

#define VIEWS                         \
  ArgName("view")                     \
      ->DenseRange(0, V_COUNT - 1)    \
      ->Unit(benchmark::kMicrosecond) \
      ->ComputeStatistics("min", min_of)
BENCHMARK(BM_View)->VIEWS;
BENCHMARK(BM_BuildWrite)->VIEWS;
BENCHMARK(BM_WriteAlone)->VIEWS;

// Least CPU time of the repetitions (or the mean of the runs), ns, by run name.
std::map<std::string, double> g_min;
std::map<std::string, std::vector<double>> g_runs;

class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs) {
      if (r.error_occurred) continue;
      std::string name = r.run_name.function_name + "/" + r.run_name.args;
      double ns = r.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "min") g_min[name] = ns;
      } else {
        g_runs[name].push_back(ns);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// The rows for run.sh's combined table, printed after this program's own.
struct Row {
  int order;
  const char *stage;
  double t;
  const char *baseline;
  double b, goal;
};
std::vector<Row> g_rows;

double time_of(const char *fn, int v) {
  std::string name = std::string(fn) + "/view:" + std::to_string(v);
  auto m = g_min.find(name);
  if (m != g_min.end()) return m->second;
  auto r = g_runs.find(name);
  if (r == g_runs.end() || r->second.empty()) return -1;
  double least = r->second[0];
  for (double t : r->second) least = t < least ? t : least;
  return least;
}

// order: the row's place in run.sh's combined table (0: not there).
void print_row(int order, const char *stage, int v, const char *base_fn, const char *baseline,
               double goal) {
  double t = time_of("BM_View", v), b = time_of(base_fn, v);
  if (order) g_rows.push_back({order, stage, t, baseline, b, goal});
  if (t < 0 || b <= 0) {
    printf("%-22s | %8s | %s\n", stage, "-", baseline);
    return;
  }
  double ratio = t / b;
  char verdict[48] = "";
  if (goal > 0)
    snprintf(verdict, sizeof verdict, " (goal <= %.1fx: %s)", goal,
             ratio <= goal ? "met" : "MISSED");
  printf("%-22s | %7.2fx | %s, %.1f us vs %.1f us%s\n", stage, ratio, baseline, t / 1e3, b / 1e3,
         verdict);
}

void print_ratios() {
  printf("\n%-22s | %8s | %s\n", "stage", "ratio", "baseline");
  print_row(1, "result JSON", V_RESULT, "BM_BuildWrite", "yyjson build + write", 1.3);
  print_row(2, "result JSON", V_RESULT, "BM_WriteAlone", "yyjson write alone", 2.5);
  print_row(10, "focus JSON", V_FOCUS, "BM_BuildWrite", "yyjson build + write", 2);
  print_row(0, "focus JSON", V_FOCUS, "BM_WriteAlone", "yyjson write alone", 0);
  print_row(10, "layout JSON", V_LAYOUT, "BM_BuildWrite", "yyjson build + write", 2);
  print_row(0, "layout JSON", V_LAYOUT, "BM_WriteAlone", "yyjson write alone", 0);
  for (int v = 0; v < V_COUNT; v++)
    printf("yyjson writes the library's %s text again byte for byte: %s\n", kViewNames[v],
           g_src[v].same ? "yes" : "no");
  printf("\n");
  for (const Row &r : g_rows)
    ratio_table::print_time_row(r.order, r.stage, r.t, r.baseline, r.b, r.goal);
}

void take_options(int *argc, char **argv) {
  int out = 1;
  for (int i = 1; i < *argc; i++) {
    if (strncmp(argv[i], "--seed=", 7) == 0)
      g_seed = strtoull(argv[i] + 7, nullptr, 0);
    else
      argv[out++] = argv[i];
  }
  *argc = out;
}

}  // namespace

int main(int argc, char **argv) {
  // Freed memory stays in the heap, so both sides of a pair reuse touched pages.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  take_options(&argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  set_up();
  read_sources();
  Collector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratios();
  for (int v = 0; v < V_COUNT; v++) yyjson_doc_free(g_src[v].doc);
  benchmark::Shutdown();
  return 0;
}
