// Hostile and broken bundles under the host's memory budget. Every input of
// the corpus meets each budget: each call succeeds, runs out of memory with
// its own words, or fails as documented for that input; the library never
// holds more than the budget and one block's rounding; cleanup gives every
// byte back; and the sample bundle loads and renders afterwards.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "hostile_corpus.h"
#include "support.h"

namespace {

using namespace hostile;

const uint64_t kMiB = 1 << 20;
const uint64_t kRounding = 4096;
const char *const kOom = "out of memory";

std::string parse_oom(const std::string &name) {
  return name + " is not a SetttingsGroup template (out of memory)";
}

struct Failure {
  int status;
  std::string err;
};

// True when the call succeeded; otherwise it must have run out of memory
// (with the template's words when it names one) or failed as documented.
bool clean(const char *call, int rc, const std::string &tpl = "",
           const std::vector<Failure> &documented = {}) {
  if (rc == 0) return true;
  const std::string err = qorel_last_error();
  if (rc == -1 && (err == kOom || (!tpl.empty() && err == parse_oom(tpl)))) return false;
  for (const Failure &f : documented)
    if (rc == f.status && err == f.err) return false;
  ADD_FAILURE() << call << " gave " << rc << " \"" << err << "\"";
  return false;
}

int load(const std::string &bytes) {
  return qorel_load_bundle_bytes(bytes.data(), bytes.size());
}

bool has_warning(const std::string &text) {
  for (int i = 0; i < qorel_warning_count(); i++)
    if (text == qorel_warning(i)) return true;
  return false;
}

// ---- The inputs ------------------------------------------------------------------

const std::string &at_cap() {
  static const std::string z = zlib_of(bundle_of_size(kInflateCap));
  return z;
}
const std::string &past_cap() {
  static const std::string z = zlib_of(bundle_of_size(kInflateCap + 1));
  return z;
}

void zlib_at_cap() {
  if (clean("load", load(at_cap()))) EXPECT_EQ(qorel_entry_count(), 1);
}

void zlib_past_cap() {
  const std::string cap =
      "inflated bundle exceeds the DEFLATE ratio or 134217728-byte cap (zlib bomb or truncated "
      "stream)";
  const int rc = load(past_cap());
  EXPECT_NE(rc, 0);
  clean("load", rc, "", {{1, cap}});
}

// Adds the template and renders its root page.
void add_and_render(const char *name, const std::string &text) {
  if (!clean("add", qorel_add_template(name, text.c_str()))) return;
  clean("render", qorel_render(name, nullptr), name);
}

void empty_objects_100mb() {
  add_and_render("empty.json", empty_objects(100 * kMiB));
}

void one_member_objects_8mb() {
  add_and_render("one.json", one_member_objects(8 * kMiB));
}

void million_members() {
  const std::string text = wide_object(1000000);
  if (!clean("add", qorel_add_template("wide.json", text.c_str()))) return;
  clean("parse", qorel_parse_template("wide.json"), "wide.json");
}

const std::string kNesting =
    "template: nesting deeper than 256 levels truncated (legacy Newtonsoft MaxDepth is 64)";

// 85 levels of sub-pages end with a Setting at depth 256, the deepest read.
void depth_at_limit() {
  const std::string text = nested_pages(85, 1);
  ASSERT_EQ(qorel_add_template("deep.json", text.c_str()), 0);
  qorel_set_clean_empty(0);
  ASSERT_EQ(qorel_render("deep.json", page_path(85).c_str()), 0) << qorel_last_error();
  EXPECT_EQ(qorel_node_count(), 1);  // the Setting, kept with clean-empty off
  EXPECT_FALSE(has_warning(kNesting));
  ASSERT_EQ(qorel_render("deep.json", nullptr), 0);
}

// One more level: the item at depth 257 stays empty, with the warning.
void depth_past_limit() {
  const std::string text = nested_pages(85, 2);
  ASSERT_EQ(qorel_add_template("deep.json", text.c_str()), 0);
  ASSERT_EQ(qorel_render("deep.json", page_path(85).c_str()), 0) << qorel_last_error();
  EXPECT_TRUE(has_warning(kNesting));
  EXPECT_STREQ(qorel_node_field(1, "key"), "");
}

// 6000 levels: nothing past the limit is read, so no page path reaches below
// it, however long.
void sub_pages_far_past_limit() {
  const std::string text = nested_pages(2000, 1);
  ASSERT_EQ(qorel_add_template("deep.json", text.c_str()), 0);
  ASSERT_EQ(qorel_render("deep.json", page_path(85).c_str()), 0) << qorel_last_error();
  for (int levels : {86, 1000000}) {
    const std::string path = page_path(levels);
    EXPECT_EQ(qorel_render("deep.json", path.c_str()), 1);
    const std::string want = "page '" + path + "' not found in deep.json";
    EXPECT_EQ(qorel_last_error(), want.substr(0, 1023));
  }
}

void strings_600k() {
  const std::string b = bundle_of({{"strings.json", strings_table(600000)}, {"page.json", "{}"}});
  if (!clean("load", load(b))) return;
  // Without memory for the table the loader leaves translation off.
  const std::string t = qorel_translate("k599999");
  EXPECT_TRUE(t == "text 599999" || t == "k599999") << t;
}

void texts_of_16mb() {
  const std::string big(16 * kMiB, 'n');
  const std::string b = bundle_of({{big, "{}"},
                                   {"long.json", long_texts_page(16 * kMiB)},
                                   {"strings.json", "{\"en\":{" + json_str(big) + ":\"t\"}}"}});
  if (!clean("load", load(b))) return;
  const char *name = qorel_entry_name(0);  // the shared buffer may not grow
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name == big || name[0] == 0);
  if (!clean("render", qorel_render("long.json", nullptr), "long.json")) return;
  const char *key = qorel_node_field(1, "key");
  EXPECT_TRUE(strlen(key) == 16 * kMiB || key[0] == 0);
  qorel_result_json();  // NULL when it does not fit
}

// Every entry the same page, and the host renders each of them.
void identical_entries_rendered() {
  static const std::string z = zlib_of(bundle_of(identical_entries(8192, small_page())));
  if (!clean("load", load(z))) return;
  for (int i = 0; i < qorel_entry_count(); i++) {
    const std::string name = "page" + std::to_string(i) + ".json";
    if (!clean("render", qorel_render(name.c_str(), nullptr), name)) break;
  }
}

struct Input {
  const char *name;
  void (*run)();
};

const Input kInputs[] = {
    {"ZlibAtTheInflateCap", zlib_at_cap},
    {"ZlibPastTheInflateCap", zlib_past_cap},
    {"EmptyObjects100MB", empty_objects_100mb},
    {"OneMemberObjects8MB", one_member_objects_8mb},
    {"MillionMembersInOneObject", million_members},
    {"NestingAtTheDepthLimit", depth_at_limit},
    {"NestingPastTheDepthLimit", depth_past_limit},
    {"SubPagesFarPastTheDepthLimit", sub_pages_far_past_limit},
    {"StringsTableOf600000Keys", strings_600k},
    {"KeysAndTextsOf16MB", texts_of_16mb},
    {"IdenticalEntriesAllRendered", identical_entries_rendered},
};

void PrintTo(const Input &in, std::ostream *os) {
  *os << in.name;
}

class Hostile : public testing::TestWithParam<std::tuple<Input, int>> {
 protected:
  void TearDown() override {
    qorel_set_memory_limit(0);
    qorel_cleanup();
  }
};

TEST_P(Hostile, CleanWithinTheBudget) {
  const Input &in = std::get<0>(GetParam());
  const uint64_t limit = std::get<1>(GetParam()) * kMiB;
  qorel_cleanup();
  ASSERT_EQ(qorel_memory_used(), 0u);
  qorel_set_memory_limit(limit);
  qorel_memory_reset_peak();
  in.run();
  EXPECT_LE(qorel_memory_peak(), limit + kRounding);
  qorel_cleanup();
  EXPECT_EQ(qorel_memory_used(), 0u);
  // The budget still set: an ordinary bundle works as before.
  const std::string sample = read_file(source_path("examples/sample.bundle.json"));
  ASSERT_EQ(load(sample), 0) << qorel_last_error();
  EXPECT_EQ(qorel_render("settings.json", nullptr), 0) << qorel_last_error();
}

INSTANTIATE_TEST_SUITE_P(Corpus, Hostile,
                         testing::Combine(testing::ValuesIn(kInputs), testing::Values(16, 64, 256)),
                         [](const testing::TestParamInfo<std::tuple<Input, int>> &info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::to_string(std::get<1>(info.param)) + "MB";
                         });

}  // namespace
