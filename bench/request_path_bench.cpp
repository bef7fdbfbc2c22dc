// The whole request path on one realistic bundle, every step beside a
// baseline measured in the same run, then a table of the ratios and of the
// memory the first parse takes per byte of template text.
//
// The bundle: the large settings template as edited by hand (two-space
// indentation) and the same template minified, six smaller page templates,
// a strings table with the texts of every key in four languages, and
// feature-flag defaults. Steps and baselines:
//
//   bundle load, plain        yyjson read of the bundle text
//   bundle load, zlib         zlib inflate alone; inflate + yyjson read
//   first parse               yyjson read of the template text (same flags)
//   cached parse              the same read
//   render                    the same read
//   node reads, result JSON   a direct yyjson mutable write of the result
//   focus build               the render of the same page
//   focus move                the same loop around a call that does nothing
//   focus/layout/action JSON  a direct yyjson mutable write of that document
//
// The direct writes build the same document from values read once in
// advance and write it with the same flags; the table says whether their text
// equals the library's. Times are CPU time per iteration, the least of the
// repetitions, which bench/run.sh runs in random order so that both of a
// pair meet the same conditions; on a shared machine noise only adds time.
// Freed memory stays in the heap (as parse_bench explains), so both
// contenders of a pair work on memory the process has touched before; the
// "cold" first-parse rows hand it back before every iteration instead.
//
// Options besides the usual --benchmark_* ones: --seed=N for the template
// generator (default 0x5eed); --dump_bundle=PATH writes the bundle to PATH
// and its zlib form to PATH.z, and runs nothing. Run it pinned to one core:
// bench/run.sh.
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <set>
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

// ---- The bundle ----------------------------------------------------------

const yyjson_read_flag kTemplateFlags = 0x317e;  // the template reader's
const yyjson_read_flag kBundleFlags = 324;       // the bundle reader's, as a whole read
const yyjson_write_flag kWriteFlags = YYJSON_WRITE_ALLOW_INVALID_UNICODE;
const char kMain[] = "settings.json";
const char kMainMin[] = "settings.min.json";
constexpr int kPages = 6;
constexpr int kMoves = 100000;

uint64_t g_seed = 0x5eed;

struct Bundle {
  std::string main_text, min_text;    // the two forms of the large template
  std::string plain;                  // the bundle as JSON
  std::string zlib;                   // the same, compressed
  std::string plain_bare, zlib_bare;  // the same without the strings table
};

// A bundle text of the entries.
std::string bundle_json(const std::vector<std::pair<std::string, std::string>> &entries) {
  yyjson_mut_doc *doc = yyjson_mut_doc_new(nullptr);
  yyjson_mut_val *root = yyjson_mut_obj(doc);
  yyjson_mut_doc_set_root(doc, root);
  for (const auto &e : entries)
    yyjson_mut_obj_add_strn(doc, root, e.first.c_str(), e.second.data(), e.second.size());
  char *out = yyjson_mut_write(doc, 0, nullptr);
  std::string s = out;
  free(out);
  yyjson_mut_doc_free(doc);
  return s;
}

// Every string value of a member named Key, in document order, without repeats.
void collect_keys(yyjson_val *v, std::vector<std::string> &out, std::set<std::string> &seen) {
  if (yyjson_is_arr(v)) {
    size_t i, n;
    yyjson_val *e;
    yyjson_arr_foreach(v, i, n, e) collect_keys(e, out, seen);
    return;
  }
  if (!yyjson_is_obj(v)) return;
  size_t i, n;
  yyjson_val *k, *e;
  yyjson_obj_foreach(v, i, n, k, e) {
    if (yyjson_is_str(e) && strcmp(yyjson_get_str(k), "Key") == 0) {
      std::string key = yyjson_get_str(e);
      if (seen.insert(key).second) out.push_back(key);
    }
    collect_keys(e, out, seen);
  }
}

// Texts for every key in de and en, three in four in fr, one in ten in en-US.
std::string strings_json(const std::vector<std::string> &keys) {
  static const char *const kLangs[] = {"en", "de", "fr", "en-US"};
  static const int kEvery[] = {1, 1, 0, 10};  // 0: three in four
  yyjson_mut_doc *doc = yyjson_mut_doc_new(nullptr);
  yyjson_mut_val *root = yyjson_mut_obj(doc);
  yyjson_mut_doc_set_root(doc, root);
  for (int l = 0; l < 4; l++) {
    yyjson_mut_val *table = yyjson_mut_obj_add_obj(doc, root, kLangs[l]);
    for (size_t i = 0; i < keys.size(); i++) {
      if (kEvery[l] == 0 ? i % 4 == 3 : i % (size_t)kEvery[l] != 0) continue;
      std::string text = "Text of " + keys[i] + " (" + kLangs[l] + ")";
      yyjson_mut_obj_add_strncpy(doc, table, keys[i].c_str(), text.data(), text.size());
    }
  }
  char *out = yyjson_mut_write(doc, 0, nullptr);
  std::string s(out);
  free(out);
  yyjson_mut_doc_free(doc);
  return s;
}

std::string ffqo_json() {
  return R"({"Key":"ffqo","Settings":[{"Key":"NewPlayer","DefaultValue":"True"},)"
         R"({"Key":"Downloads","DefaultValue":"False"},{"Key":"Casting","DefaultValue":"true"},)"
         R"({"Key":"Kids","DefaultValue":"False"},{"Key":"Sync","DefaultValue":"TRUE"}]})";
}

std::string compress(const std::string &s) {
  uLongf n = compressBound((uLong)s.size());
  std::string out(n, '\0');
  if (compress2((Bytef *)out.data(), &n, (const Bytef *)s.data(), (uLong)s.size(), 9) != Z_OK)
    abort();
  out.resize(n);
  return out;
}

Bundle make_bundle() {
  Bundle b;
  make_template::Options o;
  o.seed = g_seed;
  b.main_text = make_template::make(o);
  o.pretty = false;
  b.min_text = make_template::make(o);
  std::vector<std::pair<std::string, std::string>> entries = {{kMain, b.main_text},
                                                              {kMainMin, b.min_text}};
  for (int p = 0; p < kPages; p++) {
    make_template::Options po;
    po.sections = 4;
    po.items = 8;
    po.seed = g_seed + 2 * (uint64_t)(p + 1);  // the generator sets the low bit
    entries.emplace_back("page" + std::to_string(p) + ".json", make_template::make(po));
  }
  std::vector<std::string> keys;
  std::set<std::string> seen;
  for (const auto &e : entries) {
    yyjson_doc *d = yyjson_read(e.second.data(), e.second.size(), 0);
    collect_keys(yyjson_doc_get_root(d), keys, seen);
    yyjson_doc_free(d);
  }
  entries.emplace_back("ffqo.json", ffqo_json());
  b.plain_bare = bundle_json(entries);
  b.zlib_bare = compress(b.plain_bare);
  entries.insert(entries.end() - 1, {"strings.json", strings_json(keys)});
  b.plain = bundle_json(entries);
  b.zlib = compress(b.plain);
  return b;
}

const Bundle &bundle() {
  static const Bundle b = make_bundle();
  return b;
}

// ---- Library set-up ------------------------------------------------------

// The context of a TV application: platform, language, version, flags.
void set_context() {
  qorel_set_platform("Droid");
  qorel_set_language("de");
  qorel_set_app_version("4.2.0.17");
  qorel_set_edition("Pro");
  qorel_set_flag("Flag1", "True");
  qorel_use_bundle_feature_flags();
  qorel_set_form_factor("tv");
}

void load_plain() {
  const Bundle &b = bundle();
  if (qorel_load_bundle_bytes(b.plain.data(), b.plain.size()) != 0) abort();
}

// A loaded bundle with its context, the large template parsed.
void ensure_ready() {
  static bool done = false;
  if (!done || qorel_entry_count() == 0) {
    qorel_init();
    load_plain();
    set_context();
    done = true;
  }
  if (qorel_parse_template(kMain) != 0) abort();
}

void ensure_rendered() {
  ensure_ready();
  if (qorel_render(kMain, nullptr) != 0 || qorel_node_count() == 0) abort();
}

void ensure_focus() {
  ensure_ready();
  if (qorel_focus_build(kMain, nullptr) != 0 || qorel_focus_count() == 0) abort();
}

// ---- Direct yyjson writes --------------------------------------------------

// A JSON value held in plain containers, to be written again with yyjson.
struct JValue {
  yyjson_type type = YYJSON_TYPE_NULL;
  yyjson_subtype sub = YYJSON_SUBTYPE_NONE;
  std::string str;
  int64_t sint = 0;
  uint64_t uint = 0;
  double real = 0;
  std::vector<std::string> names;  // of an object's members, whose values are elems
  std::vector<JValue> elems;
};

JValue from_yyjson(yyjson_val *v) {
  JValue j;
  j.type = yyjson_get_type(v);
  j.sub = yyjson_get_subtype(v);
  size_t i, n;
  yyjson_val *k, *e;
  switch (j.type) {
    case YYJSON_TYPE_STR:
      j.str.assign(yyjson_get_str(v), yyjson_get_len(v));
      break;
    case YYJSON_TYPE_NUM:
      j.sint = yyjson_get_sint(v);
      j.uint = yyjson_get_uint(v);
      j.real = yyjson_get_real(v);
      break;
    case YYJSON_TYPE_ARR:
      yyjson_arr_foreach(v, i, n, e) j.elems.push_back(from_yyjson(e));
      break;
    case YYJSON_TYPE_OBJ:
      yyjson_obj_foreach(v, i, n, k, e) {
        j.names.emplace_back(yyjson_get_str(k), yyjson_get_len(k));
        j.elems.push_back(from_yyjson(e));
      }
      break;
    default:
      break;
  }
  return j;
}

// Member names are not copied (the library's are static), string values are.
yyjson_mut_val *to_mut(yyjson_mut_doc *doc, const JValue &j) {
  switch (j.type) {
    case YYJSON_TYPE_STR:
      return yyjson_mut_strncpy(doc, j.str.data(), j.str.size());
    case YYJSON_TYPE_NUM:
      if (j.sub == YYJSON_SUBTYPE_SINT) return yyjson_mut_sint(doc, j.sint);
      if (j.sub == YYJSON_SUBTYPE_UINT) return yyjson_mut_uint(doc, j.uint);
      return yyjson_mut_real(doc, j.real);
    case YYJSON_TYPE_BOOL:
      return yyjson_mut_bool(doc, j.sub == YYJSON_SUBTYPE_TRUE);
    case YYJSON_TYPE_ARR: {
      yyjson_mut_val *a = yyjson_mut_arr(doc);
      for (const JValue &e : j.elems) yyjson_mut_arr_append(a, to_mut(doc, e));
      return a;
    }
    case YYJSON_TYPE_OBJ: {
      yyjson_mut_val *o = yyjson_mut_obj(doc);
      for (size_t i = 0; i < j.names.size(); i++)
        yyjson_mut_obj_add(o, yyjson_mut_strn(doc, j.names[i].data(), j.names[i].size()),
                           to_mut(doc, j.elems[i]));
      return o;
    }
    default:
      return yyjson_mut_null(doc);
  }
}

char *direct_write(const JValue &j, size_t *len) {
  yyjson_mut_doc *doc = yyjson_mut_doc_new(nullptr);
  yyjson_mut_doc_set_root(doc, to_mut(doc, j));
  char *text = yyjson_mut_write_opts(doc, kWriteFlags, nullptr, len, nullptr);
  yyjson_mut_doc_free(doc);
  return text;
}

// Which view a direct write stands beside.
enum View { V_RESULT, V_FOCUS, V_LAYOUT, V_ACTION, V_COUNT };
const char *const kViewNames[V_COUNT] = {"result", "focus", "layout", "action"};
bool g_same_text[V_COUNT];

const char *view_text(int v) {
  switch (v) {
    case V_RESULT:
      ensure_rendered();
      return qorel_result_json();
    case V_FOCUS:
      ensure_focus();
      return qorel_focus_json();
    case V_LAYOUT:
      ensure_focus();
      return qorel_tv_layout_json();
    default:
      return qorel_action_json();
  }
}

// The view's document read once; notes whether writing it again gives the same text.
const JValue &view_doc(int v) {
  static std::map<int, JValue> docs;
  auto it = docs.find(v);
  if (it != docs.end()) return it->second;
  std::string text = view_text(v);
  yyjson_doc *d = yyjson_read(text.data(), text.size(), 0);
  if (!d) abort();
  JValue j = from_yyjson(yyjson_doc_get_root(d));
  yyjson_doc_free(d);
  size_t len = 0;
  char *again = direct_write(j, &len);
  g_same_text[v] = again && text == std::string(again, len);
  free(again);
  return docs.emplace(v, std::move(j)).first->second;
}

void BM_DirectWrite(benchmark::State &state) {
  const JValue &j = view_doc((int)state.range(0));
  size_t len = 0;
  for (auto _ : state) free(direct_write(j, &len));
  state.counters["bytes"] = (double)len;
}

// ---- Bundle load -------------------------------------------------------------

void BM_ReadBundle(benchmark::State &state) {
  const std::string &t = bundle().plain;
  for (auto _ : state) {
    yyjson_doc *d = yyjson_read_opts((char *)t.data(), t.size(), kBundleFlags, nullptr, nullptr);
    if (!d) state.SkipWithError("read failed");
    yyjson_doc_free(d);
  }
  state.counters["bundle_kb"] = (double)t.size() / 1024.0;
}

void BM_LoadPlain(benchmark::State &state) {
  const Bundle &b = bundle();
  qorel_init();
  for (auto _ : state)
    if (qorel_load_bundle_bytes(b.plain.data(), b.plain.size()) != 0)
      state.SkipWithError(qorel_last_error());
  qorel_init();
}

// range(0): 1 the whole bundle, 0 the same without its strings table.
const std::string &plain_of(const benchmark::State &state) {
  return state.range(0) ? bundle().plain : bundle().plain_bare;
}
const std::string &zlib_of(const benchmark::State &state) {
  return state.range(0) ? bundle().zlib : bundle().zlib_bare;
}

void BM_Inflate(benchmark::State &state) {
  const std::string &z = zlib_of(state), &plain = plain_of(state);
  for (auto _ : state) {
    char *out = inflate_alone(z, plain.size());
    benchmark::DoNotOptimize(out);
    free(out);
  }
  state.counters["zlib_kb"] = (double)z.size() / 1024.0;
}

void BM_InflateRead(benchmark::State &state) {
  const std::string &z = zlib_of(state), &plain = plain_of(state);
  for (auto _ : state) {
    char *out = inflate_alone(z, plain.size());
    yyjson_doc *d = yyjson_read_opts(out, plain.size(), kBundleFlags, nullptr, nullptr);
    if (!d) state.SkipWithError("read failed");
    yyjson_doc_free(d);
    free(out);
  }
}

void BM_LoadZlib(benchmark::State &state) {
  const std::string &z = zlib_of(state);
  qorel_init();
  for (auto _ : state)
    if (qorel_load_bundle_bytes(z.data(), z.size()) != 0) state.SkipWithError(qorel_last_error());
  qorel_init();
}

// ---- Parse -------------------------------------------------------------------

// range(0): 1 the template as edited, 0 minified; range(1): 1 cold heap.
const std::string &template_text(const benchmark::State &state) {
  return state.range(0) ? bundle().main_text : bundle().min_text;
}
const char *template_name(const benchmark::State &state) {
  return state.range(0) ? kMain : kMainMin;
}

void make_cold(benchmark::State &state) {
  if (!state.range(1)) return;
  state.PauseTiming();
  malloc_trim(0);
  state.ResumeTiming();
}

void BM_ReadTemplate(benchmark::State &state) {
  const std::string &t = template_text(state);
  for (auto _ : state) {
    make_cold(state);
    yyjson_doc *d = yyjson_read_opts((char *)t.data(), t.size(), kTemplateFlags, nullptr, nullptr);
    if (!d) state.SkipWithError("read failed");
    yyjson_doc_free(d);
  }
  state.counters["text_kb"] = (double)t.size() / 1024.0;
}

// Each iteration sets the entry's text again (untimed), which drops its parse.
void BM_FirstParse(benchmark::State &state) {
  ensure_ready();
  const std::string &t = template_text(state);
  const char *name = template_name(state);
  for (auto _ : state) {
    state.PauseTiming();
    qorel_add_template(name, t.c_str());
    if (state.range(1)) malloc_trim(0);
    state.ResumeTiming();
    if (qorel_parse_template(name) != 0) state.SkipWithError(qorel_last_error());
  }
}

void BM_CachedParse(benchmark::State &state) {
  ensure_ready();
  for (auto _ : state) benchmark::DoNotOptimize(qorel_parse_template(kMain));
}

// ---- Render and results --------------------------------------------------------

void BM_Render(benchmark::State &state) {
  ensure_ready();
  for (auto _ : state)
    if (qorel_render(kMain, nullptr) != 0) state.SkipWithError(qorel_last_error());
  state.counters["nodes"] = qorel_node_count();
}

const char *const kNodeFields[] = {
    "key",     "type", "display",           "text",       "subtitle",      "placeholder",
    "default", "icon", "fallback_icon_url", "handler",    "url",           "feature_flag",
    "section", "path", "group_key",         "group_type", "group_use_grid"};
const char *const kValueFields[] = {"key", "type", "display", "text", "default", "enabled", "icon"};

// Every field that the result JSON holds, read one by one.
void BM_NodeReads(benchmark::State &state) {
  ensure_rendered();
  int n = qorel_node_count();
  for (auto _ : state) {
    for (int i = 0; i < n; i++) {
      benchmark::DoNotOptimize(qorel_node_field(i, "kind"));
      benchmark::DoNotOptimize(qorel_node_field(i, "depth"));
      benchmark::DoNotOptimize(qorel_node_field(i, "parent"));
      for (const char *f : kNodeFields) benchmark::DoNotOptimize(qorel_node_field(i, f));
      int values = qorel_node_value_count(i);
      for (int j = 0; j < values; j++)
        for (const char *f : kValueFields)
          benchmark::DoNotOptimize(qorel_node_value_field(i, j, f));
    }
  }
}

void BM_ResultJson(benchmark::State &state) {
  ensure_rendered();
  for (auto _ : state)
    if (!qorel_result_json()) state.SkipWithError("no result JSON");
  state.counters["bytes"] = (double)strlen(qorel_result_json());
}

// ---- Focus -------------------------------------------------------------------

void BM_FocusBuild(benchmark::State &state) {
  ensure_ready();
  for (auto _ : state)
    if (qorel_focus_build(kMain, nullptr) != 0) state.SkipWithError("focus build failed");
  state.counters["items"] = qorel_focus_count();
}

// Mixed directions, mostly arrows, in a fixed pseudo-random order.
const std::vector<const char *> &directions() {
  static const char *const kDirs[] = {"up",     "down",     "left",  "right", "down", "right",
                                      "pageup", "pagedown", "first", "last",  "up",   "left",
                                      "down",   "down",     "right", "left"};
  static std::vector<const char *> v;
  if (!v.empty()) return v;
  uint64_t x = g_seed * 0x9e3779b97f4a7c15ull | 1;
  for (int i = 0; i < kMoves; i++) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    v.push_back(kDirs[x % (sizeof kDirs / sizeof kDirs[0])]);
  }
  return v;
}

void per_move(benchmark::State &state) {
  state.counters["per_move"] = benchmark::Counter(
      kMoves, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MoveLoop(benchmark::State &state) {
  ensure_focus();
  const std::vector<const char *> &dirs = directions();
  int at = 0;
  for (auto _ : state) {
    for (int i = 0; i < kMoves; i++) {
      int to = qorel_focus_index() + (dirs[i][0] == 'u');
      if (to >= 0) at += to;
    }
    benchmark::DoNotOptimize(at);
  }
  per_move(state);
}

void BM_Move(benchmark::State &state) {
  ensure_focus();
  const std::vector<const char *> &dirs = directions();
  int at = qorel_focus_default() >= 0 ? qorel_focus_default() : 0;
  for (auto _ : state) {
    for (int i = 0; i < kMoves; i++) {
      int to = qorel_focus_move(at, dirs[i]);
      if (to >= 0) at = to;
    }
    benchmark::DoNotOptimize(at);
  }
  per_move(state);
  state.counters["items"] = qorel_focus_count();
}

void BM_FocusJson(benchmark::State &state) {
  ensure_focus();
  for (auto _ : state)
    if (!qorel_focus_json()) state.SkipWithError("no focus JSON");
}

void BM_LayoutJson(benchmark::State &state) {
  ensure_focus();
  for (auto _ : state)
    if (!qorel_tv_layout_json()) state.SkipWithError("no layout JSON");
}

void BM_ActionJson(benchmark::State &state) {
  for (auto _ : state)
    if (!qorel_action_json()) state.SkipWithError("no action JSON");
}

#define PARSE_ARGS \
  ArgNames({"pretty", "cold"})->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1})
#define VIEW(v) ArgName("view")->Arg(v)
#define MIN ComputeStatistics("min", ratio_table::min_of)

// Each baseline right before what it is the baseline of.
BENCHMARK(BM_ReadBundle)->Unit(benchmark::kMicrosecond)->MIN;
BENCHMARK(BM_LoadPlain)->Unit(benchmark::kMicrosecond)->MIN;
#define WHOLE ArgName("strings")->Arg(1)->Arg(0)
BENCHMARK(BM_Inflate)->WHOLE->Unit(benchmark::kMicrosecond)->MIN;
BENCHMARK(BM_InflateRead)->WHOLE->Unit(benchmark::kMicrosecond)->MIN;
BENCHMARK(BM_LoadZlib)->WHOLE->Unit(benchmark::kMicrosecond)->MIN;
BENCHMARK(BM_ReadTemplate)->PARSE_ARGS->Unit(benchmark::kMicrosecond)->MIN;
BENCHMARK(BM_FirstParse)->PARSE_ARGS->Unit(benchmark::kMicrosecond)->MIN;
BENCHMARK(BM_CachedParse)->MIN;
BENCHMARK(BM_Render)->Unit(benchmark::kMicrosecond)->MIN;
BENCHMARK(BM_DirectWrite)->VIEW(V_RESULT)->Unit(benchmark::kMicrosecond)->MIN;
BENCHMARK(BM_NodeReads)->Unit(benchmark::kMicrosecond)->MIN;
BENCHMARK(BM_ResultJson)->Unit(benchmark::kMicrosecond)->MIN;
BENCHMARK(BM_FocusBuild)->Unit(benchmark::kMicrosecond)->MIN;
BENCHMARK(BM_MoveLoop)->Unit(benchmark::kMillisecond)->MIN;
BENCHMARK(BM_Move)->Unit(benchmark::kMillisecond)->MIN;
BENCHMARK(BM_DirectWrite)->VIEW(V_FOCUS)->Unit(benchmark::kMicrosecond)->MIN;
BENCHMARK(BM_FocusJson)->Unit(benchmark::kMicrosecond)->MIN;
BENCHMARK(BM_DirectWrite)->VIEW(V_LAYOUT)->Unit(benchmark::kMicrosecond)->MIN;
BENCHMARK(BM_LayoutJson)->Unit(benchmark::kMicrosecond)->MIN;
BENCHMARK(BM_DirectWrite)->VIEW(V_ACTION)->Unit(benchmark::kMicrosecond)->MIN;
BENCHMARK(BM_ActionJson)->Unit(benchmark::kMicrosecond)->MIN;

// ---- Collecting the times ----------------------------------------------------

const ratio_table::Collector *g_times;

double time_of(const std::string &name) {
  return g_times->time_of(name);
}

using ratio_table::human;

struct Row {
  const char *step;
  std::string run;
  const char *baseline;
  std::vector<std::string> base_runs;  // their times add up
  double goal;                         // ratio at most this; 0: none
  double scale = 1;                    // both times divided by it (per move)
};

void print_row(const Row &r) {
  double t = time_of(r.run), b = 0;
  for (const std::string &n : r.base_runs) {
    double v = time_of(n);
    b = (b < 0 || v < 0) ? -1 : b + v;
  }
  if (t >= 0) t /= r.scale;
  if (b >= 0) b /= r.scale;
  if (t < 0 || b <= 0) {
    printf("%-26s %12s  %-28s %12s %8s\n", r.step, human(t).c_str(), r.baseline, human(b).c_str(),
           "-");
    return;
  }
  double ratio = t / b;
  char goal[32] = "";
  if (r.goal > 0)
    snprintf(goal, sizeof goal, "<= %.1fx %s", r.goal, ratio <= r.goal ? "met" : "MISSED");
  printf("%-26s %12s  %-28s %12s %7.2fx  %s\n", r.step, human(t).c_str(), r.baseline,
         human(b).c_str(), ratio, goal);
}

std::string view_run(int v) {
  return "BM_DirectWrite/view:" + std::to_string(v);
}

void print_ratios() {
  const std::vector<Row> rows = {
      {"bundle load, plain", "BM_LoadPlain", "yyjson read", {"BM_ReadBundle"}, 0},
      {"bundle load, zlib",
       "BM_LoadZlib/strings:1",
       "inflate + yyjson read",
       {"BM_InflateRead/strings:1"},
       1.2},
      {"bundle load, zlib", "BM_LoadZlib/strings:1", "inflate alone", {"BM_Inflate/strings:1"}, 0},
      {"  without strings table",
       "BM_LoadZlib/strings:0",
       "inflate + yyjson read",
       {"BM_InflateRead/strings:0"},
       1.2},
      {"first parse",
       "BM_FirstParse/pretty:1/cold:0",
       "yyjson read",
       {"BM_ReadTemplate/pretty:1/cold:0"},
       2},
      {"first parse, minified",
       "BM_FirstParse/pretty:0/cold:0",
       "yyjson read",
       {"BM_ReadTemplate/pretty:0/cold:0"},
       2},
      {"first parse, cold",
       "BM_FirstParse/pretty:1/cold:1",
       "yyjson read, cold",
       {"BM_ReadTemplate/pretty:1/cold:1"},
       0},
      {"first parse, min., cold",
       "BM_FirstParse/pretty:0/cold:1",
       "yyjson read, cold",
       {"BM_ReadTemplate/pretty:0/cold:1"},
       0},
      {"cached parse", "BM_CachedParse", "yyjson read", {"BM_ReadTemplate/pretty:1/cold:0"}, 0},
      {"render", "BM_Render", "yyjson read", {"BM_ReadTemplate/pretty:1/cold:0"}, 0},
      {"node reads", "BM_NodeReads", "direct write of the result", {view_run(V_RESULT)}, 0},
      {"result JSON", "BM_ResultJson", "direct write of the result", {view_run(V_RESULT)}, 1.5},
      {"focus build", "BM_FocusBuild", "render", {"BM_Render"}, 0},
      {"focus move", "BM_Move", "loop around a trivial call", {"BM_MoveLoop"}, 0, (double)kMoves},
      {"focus JSON", "BM_FocusJson", "direct write of the same", {view_run(V_FOCUS)}, 0},
      {"layout JSON", "BM_LayoutJson", "direct write of the same", {view_run(V_LAYOUT)}, 0},
      {"action JSON", "BM_ActionJson", "direct write of the same", {view_run(V_ACTION)}, 0},
  };
  printf("\n%-26s %12s  %-28s %12s %8s  %s\n", "step", "time", "baseline", "its time", "ratio",
         "goal");
  for (const Row &r : rows) print_row(r);
  double move = time_of("BM_Move");
  if (move >= 0)
    printf("focus move: %.1f ns per move (goal <= 50 ns: %s)\n", move / kMoves,
           move / kMoves <= 50 ? "met" : "MISSED");
  for (int v = 0; v < V_COUNT; v++)
    printf("direct write of the %s JSON gives the library's text: %s\n", kViewNames[v],
           g_same_text[v] ? "yes" : "no");
}

// ---- Memory --------------------------------------------------------------------

size_t arena_used(const Arena &a) {
  size_t n = 0;
  for (const ArenaBlock *b = a.head; b; b = b->next) n += b->used;
  return n;
}

// Heap bytes of a first parse per byte of template text: the arena, the peak
// held during the parse above what was held before, everything allocated.
void print_parse_memory(const char *name, const std::string &text) {
  size_t live = q_alloc_bytes_live(), total = q_alloc_bytes_total();
  q_alloc_peak_reset();
  if (qorel_parse_template(name) != 0) abort();
  const BundleEntry *e = entry_find(name);
  double n = (double)text.size();
  printf("%-18s %9zu %12.2f %12.2f %12.2f %12.2f\n", name, text.size(),
         (double)ar_bytes(&e->arena) / n, (double)arena_used(e->arena) / n,
         (double)(q_alloc_bytes_peak() - live) / n, (double)(q_alloc_bytes_total() - total) / n);
}

void print_memory() {
  const Bundle &b = bundle();
  qorel_cleanup();
  q_alloc_track(1);
  if (qorel_load_bundle_bytes(b.zlib.data(), b.zlib.size()) != 0) abort();
  size_t load_peak = q_alloc_bytes_peak(), load_total = q_alloc_bytes_total();
  printf(
      "\nmemory of a zlib bundle load per byte of bundle text (%zu bytes, %zu compressed): "
      "peak %.2f, allocated %.2f, held after %.2f\n",
      b.plain.size(), b.zlib.size(), (double)load_peak / (double)b.plain.size(),
      (double)load_total / (double)b.plain.size(),
      (double)q_alloc_bytes_live() / (double)b.plain.size());
  printf("first parse, heap bytes per byte of template text:\n%-18s %9s %12s %12s %12s %12s\n",
         "template", "text", "arena", "arena used", "peak", "allocated");
  print_parse_memory(kMain, b.main_text);
  print_parse_memory(kMainMin, b.min_text);
  qorel_cleanup();
  if (q_alloc_bytes_live() != 0)
    printf("after cleanup %zu bytes still held\n", q_alloc_bytes_live());
  q_alloc_track(0);
}

const char *g_dump_path = nullptr;

// Takes --seed=N and --dump_bundle=PATH out of the arguments.
void take_options(int *argc, char **argv) {
  int out = 1;
  for (int i = 1; i < *argc; i++) {
    if (strncmp(argv[i], "--seed=", 7) == 0)
      g_seed = strtoull(argv[i] + 7, nullptr, 0);
    else if (strncmp(argv[i], "--dump_bundle=", 14) == 0)
      g_dump_path = argv[i] + 14;
    else
      argv[out++] = argv[i];
  }
  *argc = out;
}

// The plain and the zlib bundle as files, for profiling the same input elsewhere.
int dump_bundle(const char *path) {
  const Bundle &b = bundle();
  for (const auto &f : {std::make_pair(std::string(path), &b.plain),
                        std::make_pair(std::string(path) + ".z", &b.zlib)}) {
    FILE *fp = fopen(f.first.c_str(), "wb");
    if (!fp || fwrite(f.second->data(), 1, f.second->size(), fp) != f.second->size()) return 1;
    fclose(fp);
  }
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  take_options(&argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (g_dump_path) return dump_bundle(g_dump_path);
  const Bundle &b = bundle();
  printf("seed %#llx; bundle %zu bytes (%zu zlib); %s %zu bytes, %s %zu bytes\n",
         (unsigned long long)g_seed, b.plain.size(), b.zlib.size(), kMain, b.main_text.size(),
         kMainMin, b.min_text.size());
  for (int v = 0; v < V_COUNT; v++) view_doc(v);
  ratio_table::Collector reporter;
  g_times = &reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratios();
  print_memory();
  benchmark::Shutdown();
  return 0;
}
