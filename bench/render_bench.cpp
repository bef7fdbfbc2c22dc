// Render, node reads and result JSON of a big template, against a baseline
// in the same run: the same document written directly with yyjson from
// fields read once in advance.
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <yyjson.h>

#include "make_template.h"

extern "C" {
#include "qorel.h"
}

namespace {

// The order matters as well as the names: the baseline writes members in this order, and its text
// must equal qorel_result_json byte for byte.
const char *const NODE_MEMBERS[] = {
    "key",     "type", "display",           "text",       "subtitle",      "placeholder",
    "default", "icon", "fallback_icon_url", "handler",    "url",           "feature_flag",
    "section", "path", "group_key",         "group_type", "group_use_grid"};
const char *const VALUE_MEMBERS[] = {"key",     "type",    "display", "text",
                                     "default", "enabled", "icon"};

// A big page: 40 sections of 30 items, with sub-pages, value lists and
// extensions as the generator makes them.
std::string big_template() {
  // The seed keeps its default, so every run measures the same text; the top level alone has 40 *
  // 30 = 1200 items.
  make_template::Options o;
  o.sections = 40;
  o.items = 30;
  o.pretty = false;
  return make_template::make(o);
}

// One rendered node in the form baseline_json writes it. The names point to the literals above;
// the values are copies, so later renders cannot change them.
struct NodeData {
  std::string kind;
  int depth, parent;
  std::vector<std::pair<const char *, std::string>> members;
  bool has_group;
  std::vector<std::vector<std::pair<const char *, std::string>>> values;
};

// Shared by the benchmarks in whatever selection they run: the first to call it loads the
// template, later calls return at once. The render here keeps the first one out of BM_Render's
// timed loop.
void setup_library() {
  static bool done = false;
  if (done) return;
  done = true;
  qorel_init();
  std::string t = big_template();
  qorel_add_template("big.json", t.c_str());
  qorel_parse_template("big.json");
  qorel_render("big.json", nullptr);
}

// The render result read once, for the baseline.
const std::vector<NodeData> &node_data() {
  static std::vector<NodeData> data;
  if (!data.empty()) return data;
  setup_library();
  qorel_render("big.json", nullptr);
  for (int i = 0; i < qorel_node_count(); i++) {
    NodeData d;
    d.kind = qorel_node_field(i, "kind");
    d.depth = std::stoi(qorel_node_field(i, "depth"));
    d.parent = std::stoi(qorel_node_field(i, "parent"));
    for (const char *m : NODE_MEMBERS) {
      std::string v = qorel_node_field(i, m);
      if (!v.empty()) d.members.emplace_back(m, v);
    }
    d.has_group = d.kind == "item" && std::string(qorel_node_field(i, "has_group")) == "1";
    int n = qorel_node_value_count(i);
    // Only items keep values; for other nodes the loop ends before its first read.
    for (int j = 0; d.kind == "item" && j < n; j++) {
      std::vector<std::pair<const char *, std::string>> value;
      for (const char *m : VALUE_MEMBERS) {
        std::string v = qorel_node_value_field(i, j, m);
        if (!v.empty()) value.emplace_back(m, v);
      }
      d.values.push_back(std::move(value));
    }
    data.push_back(std::move(d));
  }
  return data;
}

// Reads 17 fields and a value count for each node, and 7 fields for each value, so a node with 3
// values costs 39 calls.
void read_all_fields() {
  int n = qorel_node_count();
  for (int i = 0; i < n; i++) {
    for (const char *m : NODE_MEMBERS) benchmark::DoNotOptimize(qorel_node_field(i, m));
    int values = qorel_node_value_count(i);
    for (int j = 0; j < values; j++)
      for (const char *m : VALUE_MEMBERS) benchmark::DoNotOptimize(qorel_node_value_field(i, j, m));
  }
}

void BM_Render(benchmark::State &state) {
  setup_library();
  for (auto _ : state) benchmark::DoNotOptimize(qorel_render("big.json", nullptr));
  state.counters["nodes"] = qorel_node_count();
}

void BM_NodeReads(benchmark::State &state) {
  setup_library();
  qorel_render("big.json", nullptr);
  for (auto _ : state) read_all_fields();
}

void BM_ResultJson(benchmark::State &state) {
  setup_library();
  qorel_render("big.json", nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(qorel_result_json());
  state.counters["bytes"] = (double)std::string(qorel_result_json()).size();
}

// Renders anew in each iteration, so any work a render leaves to the first read after it would be
// counted here.
void BM_RenderReadsJson(benchmark::State &state) {
  setup_library();
  for (auto _ : state) {
    qorel_render("big.json", nullptr);
    read_all_fields();
    benchmark::DoNotOptimize(qorel_result_json());
  }
}

// The same JSON text as qorel_result_json, built and written directly.
char *baseline_json(const std::vector<NodeData> &data, size_t *len) {
  // The null allocator means malloc, so the caller releases the returned text with free; it is
  // null when the write fails.
  yyjson_mut_doc *doc = yyjson_mut_doc_new(nullptr);
  yyjson_mut_val *root = yyjson_mut_arr(doc);
  yyjson_mut_doc_set_root(doc, root);
  for (const NodeData &d : data) {
    yyjson_mut_val *o = yyjson_mut_obj(doc);
    // The strncpy calls copy the value into the document but keep only the pointer to the key,
    // which works because the names are literals.
    yyjson_mut_obj_add_strncpy(doc, o, "kind", d.kind.data(), d.kind.size());
    yyjson_mut_obj_add_int(doc, o, "depth", d.depth);
    yyjson_mut_obj_add_int(doc, o, "parent", d.parent);
    for (const auto &m : d.members)
      yyjson_mut_obj_add_strncpy(doc, o, m.first, m.second.data(), m.second.size());
    if (d.has_group) yyjson_mut_obj_add_true(doc, o, "has_group");
    if (!d.values.empty()) {
      yyjson_mut_val *values = yyjson_mut_obj_add_arr(doc, o, "values");
      for (const auto &v : d.values) {
        yyjson_mut_val *vo = yyjson_mut_obj(doc);
        for (const auto &m : v)
          yyjson_mut_obj_add_strncpy(doc, vo, m.first, m.second.data(), m.second.size());
        yyjson_mut_arr_append(values, vo);
      }
    }
    yyjson_mut_arr_append(root, o);
  }
  // Without this flag a string with invalid UTF-8 would make the write fail.
  char *text =
      yyjson_mut_write_opts(doc, YYJSON_WRITE_ALLOW_INVALID_UNICODE, nullptr, len, nullptr);
  yyjson_mut_doc_free(doc);
  return text;
}

void BM_BaselineYyjsonWrite(benchmark::State &state) {
  const std::vector<NodeData> &data = node_data();
  size_t len = 0;
  char *check = baseline_json(data, &len);
  // Checked once before timing: a baseline that produced other text would make the comparison
  // meaningless.
  bool same = check && std::string(check) == qorel_result_json();
  free(check);
  if (!same) {
    state.SkipWithError("baseline document differs from the result JSON");
    return;
  }
  // Building, writing and freeing are all timed; reading the fields is not, as node_data did it
  // above.
  for (auto _ : state) free(baseline_json(data, &len));
  state.counters["bytes"] = (double)len;
}

}  // namespace

BENCHMARK(BM_BaselineYyjsonWrite);
BENCHMARK(BM_Render);
BENCHMARK(BM_NodeReads);
BENCHMARK(BM_ResultJson);
BENCHMARK(BM_RenderReadsJson);
