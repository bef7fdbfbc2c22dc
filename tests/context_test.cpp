// Render context setters and the bundle's feature-flag defaults.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "support.h"
#include "model/model.h"
#include "qorel/qorel_int.h"
#include "rules/rules.h"

namespace {

// Drives the public setters and checks what they leave in G.ctx, then does the same for the flags
// that the template ffqo.json switches on. Most setter tests are tables of an input, a return code
// and the value stored afterwards, with pointers to members picking the field. The flag tests wrap
// a list of settings with ffqo, add it as ffqo.json, call qorel_use_bundle_feature_flags and
// compare its count with the names now held. Flags add up from call to call, so a loop has to
// clear them before each round.
std::vector<std::string> global_flags() {
  std::vector<std::string> out;
  for (int32_t i = 0; i < G.ctx.global_flags.count; i++) out.push_back(G.ctx.global_flags.names[i]);
  return out;
}

TEST_F(QorelTest, DefaultsAfterInit) {
  EXPECT_EQ(G.ctx.platform, PLAT_UWP);
  EXPECT_EQ(G.ctx.device, nullptr);
  EXPECT_EQ(G.ctx.app_version, nullptr);
  EXPECT_EQ(G.ctx.global_flags_enabled, 1);
  EXPECT_EQ(G.ctx.clean_empty, 1);
  EXPECT_EQ(G.ctx.max_depth, -1);
}

struct PlatformCase {
  const char *name;
  int status;
  int32_t platform;  // after the call
};

TEST_F(QorelTest, PlatformNamesMatchExactly) {
  // The rows run in order on one context, and a refused name keeps the platform set before it:
  // "ios" follows "tvOS" and so still expects PLAT_TVOS.
  const PlatformCase cases[] = {
      {"tvOS", 0, PLAT_TVOS},   {"ios", 1, PLAT_TVOS},       {"iOS", 0, PLAT_IOS},
      {"Droid", 0, PLAT_DROID}, {"Android", 1, PLAT_DROID},  {"SkiaMacOS", 0, PLAT_SKIAMACOS},
      {"", 1, PLAT_SKIAMACOS},  {"UWP ", 1, PLAT_SKIAMACOS}, {"UWP", 0, PLAT_UWP},
  };
  for (const PlatformCase &c : cases) {
    SCOPED_TRACE(c.name);
    // A marker text shows that a successful call leaves the last error as it was instead of
    // clearing it.
    strcpy(G.last_error, "untouched");
    EXPECT_EQ(qorel_set_platform(c.name), c.status);
    EXPECT_EQ(G.ctx.platform, c.platform);
    std::string err =
        c.status ? std::string("unknown platform '") + c.name + "' (UWP|iOS|tvOS|Droid|SkiaMacOS)"
                 : "untouched";
    EXPECT_EQ(qorel_last_error(), err);
  }
  // NULL is told apart from an unknown name, -1 against 1. The last row set UWP, so the platform
  // checked below must be unchanged.
  EXPECT_EQ(qorel_set_platform(nullptr), -1);
  EXPECT_STREQ(qorel_last_error(), "platform is NULL");
  EXPECT_EQ(G.ctx.platform, PLAT_UWP);
}

// The three context texts share one behaviour: copy, replace, clear, and
// keep the old copy when a new one cannot be made.
struct TextSetter {
  const char *what;
  int (*set)(const char *);
  // A pointer to member lets one test body read back the field that its setter writes.
  char *RenderContext::*field;
};

const TextSetter kSetters[] = {
    {"device", qorel_set_device, &RenderContext::device},
    {"edition", qorel_set_edition, &RenderContext::edition},
    {"app version", qorel_set_app_version, &RenderContext::app_version},
};

TEST_F(QorelTest, ContextTextsCopyReplaceAndClear) {
  for (const TextSetter &s : kSetters) {
    SCOPED_TRACE(s.what);
    char buf[] = "Xbox";
    EXPECT_EQ(s.set(buf), 0);
    // Changes the caller's buffer to "Qbox" after the call; the context still holds "Xbox" because
    // it owns a copy.
    buf[0] = 'Q';
    EXPECT_STREQ(G.ctx.*s.field, "Xbox");
    EXPECT_EQ(s.set("Desktop"), 0);
    EXPECT_STREQ(G.ctx.*s.field, "Desktop");
    // Empty text is a value of its own, stored as "" and not as a null pointer; only the NULL
    // passed at the end of the round clears the field.
    EXPECT_EQ(s.set(""), 0);
    EXPECT_STREQ(G.ctx.*s.field, "");

    strcpy(G.last_error, "untouched");
    // The copy for "Hub" is the first allocation and fails. The setter returns -1 without setting
    // an error text, so a caller has only the return code to go by.
    q_alloc_fail_at(1, 0);
    EXPECT_EQ(s.set("Hub"), -1);
    q_alloc_fail_at(0, 0);
    EXPECT_STREQ(G.ctx.*s.field, "");
    EXPECT_STREQ(qorel_last_error(), "untouched");

    EXPECT_EQ(s.set(nullptr), 0);
    EXPECT_EQ(G.ctx.*s.field, nullptr);
  }
}

struct OptionCase {
  int (*set)(int);
  int32_t RenderContext::*field;
  int in;
  int32_t stored;
};

TEST_F(QorelTest, RenderOptions) {
  // Any negative depth is stored as -1, the default, while zero and up are kept as given, INT_MAX
  // included. The two switches are reduced to 0 or 1, so both 5 and -1 are stored as 1.
  const OptionCase cases[] = {
      {qorel_set_max_depth, &RenderContext::max_depth, -5, -1},
      {qorel_set_max_depth, &RenderContext::max_depth, 0, 0},
      {qorel_set_max_depth, &RenderContext::max_depth, 7, 7},
      {qorel_set_max_depth, &RenderContext::max_depth, INT_MIN, -1},
      {qorel_set_max_depth, &RenderContext::max_depth, INT_MAX, INT_MAX},
      {qorel_set_clean_empty, &RenderContext::clean_empty, 0, 0},
      {qorel_set_clean_empty, &RenderContext::clean_empty, 5, 1},
      {qorel_set_clean_empty, &RenderContext::clean_empty, -1, 1},
      {qorel_set_global_flags_enabled, &RenderContext::global_flags_enabled, 0, 0},
      {qorel_set_global_flags_enabled, &RenderContext::global_flags_enabled, 2, 1},
  };
  for (const OptionCase &c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.set(c.in), 0);
    EXPECT_EQ(G.ctx.*c.field, c.stored);
  }
}

TEST_F(QorelTest, ContextResetByInit) {
  ASSERT_EQ(qorel_set_platform("Droid"), 0);
  ASSERT_EQ(qorel_set_device("Shield"), 0);
  ASSERT_EQ(qorel_set_flag("Beta", "On"), 0);
  ASSERT_EQ(qorel_set_global_flag("G", 1), 0);
  ASSERT_EQ(qorel_set_max_depth(2), 0);
  // Init runs again on a context in use, with no cleanup call in between here, and must bring back
  // the defaults and drop both kinds of flag.
  qorel_init();
  EXPECT_EQ(G.ctx.platform, PLAT_UWP);
  EXPECT_EQ(G.ctx.device, nullptr);
  EXPECT_EQ(qorel_flag_count(), 0);
  EXPECT_EQ(qorel_eval_global_flag("G"), 0);
  EXPECT_EQ(G.ctx.max_depth, -1);
}

// The settings arrive already joined by commas; an empty string gives an empty Settings array.
std::string ffqo(const std::string &settings) {
  return "{\"Settings\":[" + settings + "]}";
}

struct FfqoCase {
  const char *what;
  std::string settings;
  // The expected return value, which equals the number of flags because the rows start from an
  // empty list.
  int count;
  std::vector<std::string> flags;
};

TEST_F(QorelTest, BundleFeatureFlagDefaults) {
  const FfqoCase cases[] = {
      {"first key decides, trimmed true in any case",
       R"({"Key":"A","DefaultValue":" TRUE\t"},{"Key":"B","DefaultValue":"false"},)"
       R"({"Key":"A","DefaultValue":"true"})",
       1,
       {"A"}},
      {"an earlier setting without a default still decides",
       R"({"Key":"A"},{"Key":"A","DefaultValue":"true"},{"Key":"B","DefaultValue":true})",
       1,
       {"B"}},
      {"NUL bytes and every white space trimmed",
       R"({"Key":"A","DefaultValue":"\u0000\n\u000b\f\r true \u0000"})",
       1,
       {"A"}},
      {"only exactly four letters",
       R"({"Key":"A","DefaultValue":"tru"},{"Key":"B","DefaultValue":"truee"},)"
       R"({"Key":"C","DefaultValue":"t rue"},{"Key":"D","DefaultValue":1},)"
       R"({"Key":"E","DefaultValue":null},{"Key":"F","DefaultValue":""})",
       0,
       {}},
      {"null elements, null keys and keys with NUL skipped",
       R"(null,{"DefaultValue":"true"},{"Key":null,"DefaultValue":"true"},)"
       R"({"Key":"X\u0000Y","DefaultValue":"true"},{"Key":"X","DefaultValue":"True"})",
       1,
       {"X"}},
      {"keys compare exactly",
       R"({"Key":"a","DefaultValue":"true"},{"Key":"A","DefaultValue":"true"})",
       2,
       {"a", "A"}},
      {"an empty key is a name", R"({"Key":"","DefaultValue":"true"})", 1, {""}},
      {"no settings", "", 0, {}},
  };
  for (const FfqoCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Flags left from the previous row would otherwise show up in the comparison of names.
    qorel_clear_global_flags();
    ASSERT_EQ(qorel_add_template("ffqo.json", ffqo(c.settings).c_str()), 0);
    EXPECT_EQ(qorel_use_bundle_feature_flags(), c.count);
    // Compares order as well as names: flags are held in the order in which their settings set
    // them.
    EXPECT_EQ(global_flags(), c.flags);
    for (int32_t i = 0; i < G.ctx.global_flags.count; i++)
      EXPECT_STREQ(G.ctx.global_flags.values[i], "1");
  }
}

TEST_F(QorelTest, BundleFeatureFlagsKeepExistingFlags) {
  ASSERT_EQ(qorel_set_global_flag("Kept", 1), 0);
  ASSERT_EQ(qorel_set_global_flag("A", 1), 0);
  ASSERT_EQ(qorel_add_template("ffqo.json", ffqo(R"({"Key":"A","DefaultValue":"true"},)"
                                                 R"({"Key":"Kept","DefaultValue":"false"})")
                                                .c_str()),
            0);
  // Setting an existing flag again counts.
  EXPECT_EQ(qorel_use_bundle_feature_flags(), 1);
  // A default of "false" does not remove a flag set earlier, and setting A again neither adds a
  // second entry nor moves it.
  EXPECT_EQ(global_flags(), (std::vector<std::string>{"Kept", "A"}));
}

TEST_F(QorelTest, BundleFeatureFlagsWithoutOrWithBadEntry) {
  // A bundle without ffqo.json is no failure: the result is 0, though the error text is set. A
  // template that does not parse gives -1.
  EXPECT_EQ(qorel_use_bundle_feature_flags(), 0);
  EXPECT_STREQ(qorel_last_error(), "no template named ffqo.json");
  ASSERT_EQ(qorel_add_template("ffqo.json", "[1]"), 0);
  EXPECT_EQ(qorel_use_bundle_feature_flags(), -1);
  EXPECT_STREQ(qorel_last_error(),
               "ffqo.json is not a SetttingsGroup template (root is not an object)");
  EXPECT_EQ(G.ctx.global_flags.count, 0);
}

TEST_F(QorelTest, BundleFeatureFlagsOutOfMemory) {
  ASSERT_EQ(qorel_add_template("ffqo.json", ffqo(R"({"Key":"A","DefaultValue":"true"},)"
                                                 R"({"Key":"B","DefaultValue":"true"})")
                                                .c_str()),
            0);
  // Parsed beforehand, so the failures counted in the loop fall on the flag scan and not on the
  // parser.
  ASSERT_EQ(qorel_parse_template("ffqo.json"), 0);
  // The loop has no upper bound: it ends at the first n that lies beyond the last allocation, when
  // nothing failed.
  for (long n = 1;; n++) {
    qorel_clear_global_flags();
    q_alloc_fail_at(n, 0);
    int r = qorel_use_bundle_feature_flags();
    long failures = q_alloc_failures();
    q_alloc_fail_at(0, 0);
    SCOPED_TRACE(n);
    // The count stays honest when memory runs short: it equals the number of flags really stored.
    EXPECT_EQ(r, G.ctx.global_flags.count);
    // The first allocation is the index of keys seen, which the scan replaces;
    // every later one is a flag that is then not set.
    EXPECT_EQ(r, failures && n > 1 ? 1 : 2);
    if (!failures) break;
  }
}

}  // namespace

namespace {

TEST_F(QorelTest, LongFeatureFlagListFirstKeyDecides) {
  const int n = 50000;
  std::string settings;
  // Keys run from F0 to F24999 twice. In the first half odd numbers are "true", in the second half
  // even ones, so the two settings of a key contradict each other.
  for (int i = 0; i < n; i++)
    settings += "{\"Key\":\"F" + std::to_string(i % (n / 2)) + "\",\"DefaultValue\":\"" +
                (i < n / 2 ? (i % 2 ? "true" : "false") : (i % 2 ? "false" : "true")) + "\"},";
  // Drops the comma after the last setting, which JSON does not allow.
  settings.pop_back();
  ASSERT_EQ(qorel_add_template("ffqo.json", ffqo(settings).c_str()), 0);
  // The 12500 odd keys of the first half win. Letting the last setting decide would give the same
  // count, so F1 and F0 are checked too: they would swap.
  EXPECT_EQ(qorel_use_bundle_feature_flags(), n / 4);
  EXPECT_EQ(qorel_eval_global_flag("F1"), 1);
  EXPECT_EQ(qorel_eval_global_flag("F0"), 0);
}

}  // namespace
