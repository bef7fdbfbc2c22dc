// Translation lookups and version comparison, each beside baselines run on
// the same data: a std::unordered_map lookup (plus the same copy out) for
// translation; strcmp and sscanf of the same texts for version comparison.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

extern "C" {
#include "qorel.h"
}

namespace {

constexpr int kKeys = 1000;

std::string key_of(int i) {
  return "settings.page" + std::to_string(i % 37) + ".item" + std::to_string(i);
}
std::string text_of(int i) {
  return "Translated text number " + std::to_string(i);
}

// A bundle whose strings table has every key in "en" and every tenth in
// "en-US", so the current language decides how far the chain goes.
std::string bundle() {
  std::string en, us;
  for (int i = 0; i < kKeys; i++) {
    std::string member = "\\\"" + key_of(i) + "\\\": \\\"" + text_of(i) + "\\\"";
    en += (en.empty() ? "" : ",") + member;
    if (i % 10 == 0) us += (us.empty() ? "" : ",") + member;
  }
  return "{\"strings.json\": \"{\\\"en-US\\\": {" + us + "}, \\\"en\\\": {" + en + "}}\"}";
}

struct Data {
  std::vector<std::string> keys;
  std::unordered_map<std::string_view, std::string> map;
  Data() {
    for (int i = 0; i < kKeys; i++) keys.push_back(key_of(i));
    for (int i = 0; i < kKeys; i++) map.emplace(keys[i], text_of(i));
  }
};

const Data &data() {
  static const Data d;
  return d;
}

void load(const char *language) {
  qorel_init();
  std::string b = bundle();
  if (qorel_load_bundle_bytes(b.data(), b.size()) != 0 || qorel_language_count() != 2) abort();
  qorel_set_language(language);
}

// Current language "en": found at the first try for most keys.
void BM_Translate(benchmark::State &state) {
  load("en");
  const Data &d = data();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qorel_translate(d.keys[i].c_str()));
    if (++i == d.keys.size()) i = 0;
  }
  qorel_cleanup();
}
BENCHMARK(BM_Translate);

// Current language "pt-BR", absent from the table: pt-BR, pt, en-US, then en.
void BM_TranslateFallback(benchmark::State &state) {
  load("pt-BR");
  const Data &d = data();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qorel_translate(d.keys[i].c_str()));
    if (++i == d.keys.size()) i = 0;
  }
  qorel_cleanup();
}
BENCHMARK(BM_TranslateFallback);

// A key that no language has: every table of the chain is probed.
void BM_TranslateMissing(benchmark::State &state) {
  load("pt-BR");
  for (auto _ : state) benchmark::DoNotOptimize(qorel_translate("settings.nowhere.item"));
  qorel_cleanup();
}
BENCHMARK(BM_TranslateMissing);

// Baseline: hash lookup of the same keys and a copy of the text into a buffer.
void BM_TranslateBaselineUnorderedMap(benchmark::State &state) {
  const Data &d = data();
  char buf[256];
  size_t i = 0;
  for (auto _ : state) {
    const std::string &key = d.keys[i];
    auto it = d.map.find(std::string_view(key.c_str(), strlen(key.c_str())));
    const std::string &t = it == d.map.end() ? key : it->second;
    memcpy(buf, t.data(), t.size() + 1);
    benchmark::DoNotOptimize(buf);
    if (++i == d.keys.size()) i = 0;
  }
}
BENCHMARK(BM_TranslateBaselineUnorderedMap);

const char *const kVersions[][2] = {
    {"1.2.3.4", "1.2.3.5"}, {"10.0.19041", "10.0.22000"}, {"2.0", "2.0.0"},
    {"1.10", "1.9"},        {"4.2.1.1234", "4.2.1.1234"}, {"2147483647.1", "3.0"},
    {"0.9.12", "0.10.1"},   {" 5 . 6 ", "5.6"},
};
constexpr size_t kPairs = sizeof(kVersions) / sizeof(kVersions[0]);

void BM_VersionCompare(benchmark::State &state) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qorel_version_compare(kVersions[i][0], kVersions[i][1]));
    if (++i == kPairs) i = 0;
  }
}
BENCHMARK(BM_VersionCompare);

// Baseline: a plain strcmp of the same two texts.
void BM_VersionCompareBaselineStrcmp(benchmark::State &state) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(strcmp(kVersions[i][0], kVersions[i][1]));
    if (++i == kPairs) i = 0;
  }
}
BENCHMARK(BM_VersionCompareBaselineStrcmp);

// Baseline: the usual library way to read dotted numbers, sscanf, then the
// same component order.
int sscanf_compare(const char *a, const char *b) {
  int x[4] = {-1, -1, -1, -1}, y[4] = {-1, -1, -1, -1};
  if (sscanf(a, "%d.%d.%d.%d", &x[0], &x[1], &x[2], &x[3]) < 2) return -2;
  if (sscanf(b, "%d.%d.%d.%d", &y[0], &y[1], &y[2], &y[3]) < 2) return -2;
  for (int i = 0; i < 4; i++)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

void BM_VersionCompareBaselineSscanf(benchmark::State &state) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sscanf_compare(kVersions[i][0], kVersions[i][1]));
    if (++i == kPairs) i = 0;
  }
}
BENCHMARK(BM_VersionCompareBaselineSscanf);

}  // namespace
