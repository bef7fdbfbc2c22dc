// Item verdicts across platform, device, edition, version range and flags.
#include <string>
#include <utility>
#include <vector>

#include "support.h"
#include "model/model.h"
#include "qorel/qorel_int.h"
#include "rules/rules.h"
#include "verdict_fixture.h"

namespace {

// Runs the verdict function over a table of Extension texts and contexts, then checks the fixed
// verdicts and the effect on rendering. Each table row is parsed and judged on its own, with fresh
// memory and flags, so rows can be added or moved freely. The verdict is compared as text, because
// an item's own Enabled text can come back unchanged, and a null verdict is a result apart from
// any text. The render test at the end goes through the exported functions instead, where settings
// carry over from one step to the next.
struct VerdictCase {
  const char *what;
  const char *extension;  // nullptr: the item has no Extension
  Ctx ctx;
  const char *expected;  // nullptr: the null verdict
};

// Three platforms disagree here, which shows whose text wins: tvOS "True" leaves the iOS "False"
// standing, UWP "True" replaces it, and Droid, with no member of its own, keeps it.
const char *const kIosOffTvOn = R"({"iOS":{"Enabled":"False"},"tvOS":{"Enabled":"True"},)"
                                R"("UWP":{"Enabled":"True"}})";
// iOS has both bounds and Droid only a minimum. With both valid the maximum alone decides: iOS
// version 2.0 is below 3.0 but not above 5.0, so the row expects "True". Droid 1.9.9 is below its
// only bound and gives "False".
const char *const kRange = R"({"iOS":{"MinVersion":"3.0","MaxVersion":"5.0"},)"
                           R"("Droid":{"MinVersion":"2.0"}})";

// The groups follow the steps that build a verdict: the iOS text, the platform's own text, the
// version range, the UWP device checks, then the feature flag, which overrides the rest. For UWP
// with Enabled "False", MinVersion "1.0", Plat "X" and app version 2.0, the range first raises the
// verdict to "True"; that makes the device checks run, and with no device set they bring it back
// to "False". The same row without Plat stays "True".
const VerdictCase kCases[] = {
    // No extension: visible everywhere.
    {"no extension, UWP", nullptr, on(PLAT_UWP), nullptr},
    {"no extension, iOS", nullptr, on(PLAT_IOS), nullptr},
    {"no extension, tvOS", nullptr, on(PLAT_TVOS), nullptr},
    {"no extension, Droid", nullptr, on(PLAT_DROID), nullptr},
    {"no extension, SkiaMacOS", nullptr, on(PLAT_SKIAMACOS), nullptr},
    {"empty extension", "{}", on(PLAT_UWP), nullptr},

    // The iOS Enabled text starts every platform.
    {"iOS off is not raised by tvOS on", kIosOffTvOn, on(PLAT_TVOS), "False"},
    {"iOS off on Droid without Droid extension", kIosOffTvOn, on(PLAT_DROID), "False"},
    {"UWP on replaces iOS off", kIosOffTvOn, on(PLAT_UWP), "True"},
    {"iOS off on iOS", kIosOffTvOn, on(PLAT_IOS), "False"},
    {"own text kept on iOS", R"({"iOS":{"Enabled":true}})", on(PLAT_IOS), "true"},
    {"own text kept on UWP", R"({"iOS":{"Enabled":"Maybe"}})", on(PLAT_UWP), "Maybe"},
    {"member names fold case", R"({"ios":{"enabled":"False"}})", on(PLAT_TVOS), "False"},
    {"boolean false does not hide on tvOS", R"({"tvOS":{"Enabled":false}})", on(PLAT_TVOS),
     nullptr},
    {"lower-case False does not hide", R"({"tvOS":{"Enabled":"false"}})", on(PLAT_TVOS), nullptr},
    {"tvOS off", R"({"tvOS":{"Enabled":"False"}})", on(PLAT_TVOS), "False"},
    {"Droid off", R"({"Droid":{"Enabled":"False"}})", on(PLAT_DROID), "False"},
    {"SkiaMacOS off", R"({"SkiaMacOS":{"Enabled":"False"}})", on(PLAT_SKIAMACOS), "False"},
    {"another platform's off", R"({"SkiaMacOS":{"Enabled":"False"}})", on(PLAT_DROID), nullptr},
    {"iOS extension off only counts through iOS", R"({"tvOS":{"Enabled":"False"}})", on(PLAT_IOS),
     nullptr},
    {"UWP off", R"({"UWP":{"Enabled":"False"}})", on(PLAT_UWP), "False"},
    {"UWP extension ignored on tvOS", R"({"UWP":{"Enabled":"True"}})", on(PLAT_TVOS), nullptr},

    // Device and edition checks of the UWP extension.
    {"Plat without device", R"({"UWP":{"Enabled":"True","Plat":"Xbox"}})", on(PLAT_UWP), "False"},
    {"Plat matches device", R"({"UWP":{"Enabled":"True","Plat":"Xbox"}})",
     with_device("Xbox", nullptr), "True"},
    {"Plat compares case", R"({"UWP":{"Enabled":"True","Plat":"Xbox"}})",
     with_device("xbox", nullptr), "False"},
    {"empty Plat differs from no device", R"({"UWP":{"Enabled":"True","Plat":""}})", on(PLAT_UWP),
     "False"},
    {"empty Plat equals empty device", R"({"UWP":{"Enabled":"True","Plat":""}})",
     with_device("", nullptr), "True"},
    {"edition differs", R"({"UWP":{"Enabled":"True","Plat":"Xbox","PlatEdition":"Pro"}})",
     with_device("Xbox", "Home"), "False"},
    {"edition matches", R"({"UWP":{"Enabled":"True","Plat":"Xbox","PlatEdition":"Pro"}})",
     with_device("Xbox", "Pro"), "True"},
    {"device checks only hide", R"({"UWP":{"Plat":"Xbox"}})", with_device("Xbox", nullptr),
     nullptr},
    {"no checks unless the verdict is True", R"({"UWP":{"Plat":"Xbox"}})", on(PLAT_UWP), nullptr},
    {"iOS True makes the device checks run", R"({"iOS":{"Enabled":"True"},"UWP":{"Plat":"Xbox"}})",
     on(PLAT_UWP), "False"},
    {"device checks are UWP only", R"({"tvOS":{"Enabled":"True","Plat":"Xbox"}})", on(PLAT_TVOS),
     nullptr},

    // Version range of the current platform's extension.
    {"below min, max decides", kRange, with_version(PLAT_IOS, "2.0"), "True"},
    {"above max", kRange, with_version(PLAT_IOS, "6.0"), "False"},
    {"at max", kRange, with_version(PLAT_IOS, "5.0"), "True"},
    {"min only, equal", kRange, with_version(PLAT_DROID, "2.0"), "True"},
    {"min only, below", kRange, with_version(PLAT_DROID, "1.9.9"), "False"},
    {"one-component app version ignored", kRange, with_version(PLAT_DROID, "2"), nullptr},
    {"2.0 below 2.0.0", R"({"Droid":{"MinVersion":"2.0.0"}})", with_version(PLAT_DROID, "2.0"),
     "False"},
    {"other platform's range", kRange, with_version(PLAT_TVOS, "1.0"), nullptr},
    {"no app version", R"({"iOS":{"Enabled":"False","MinVersion":"1.0"}})", on(PLAT_IOS), "False"},
    {"empty app version", R"({"iOS":{"Enabled":"False","MinVersion":"1.0"}})",
     with_version(PLAT_IOS, ""), "False"},
    {"invalid app version", R"({"iOS":{"Enabled":"False","MinVersion":"1.0"}})",
     with_version(PLAT_IOS, "abc"), "False"},
    {"valid min replaces Enabled False", R"({"tvOS":{"Enabled":"False","MinVersion":"1.0"}})",
     with_version(PLAT_TVOS, "2.0"), "True"},
    {"invalid min ignored", R"({"iOS":{"MinVersion":"x","MaxVersion":"5.0"}})",
     with_version(PLAT_IOS, "6.0"), "False"},
    {"invalid max ignored", R"({"iOS":{"MinVersion":"3.0","MaxVersion":"5..0"}})",
     with_version(PLAT_IOS, "2.0"), "False"},
    {"empty bounds ignored", R"({"iOS":{"Enabled":"Maybe","MinVersion":"","MaxVersion":""}})",
     with_version(PLAT_IOS, "2.0"), "Maybe"},
    {"number bounds", R"({"SkiaMacOS":{"MinVersion":1.5}})", with_version(PLAT_SKIAMACOS, "1.4"),
     "False"},
    {"UWP range then device checks", R"({"UWP":{"Enabled":"False","MinVersion":"1.0","Plat":"X"}})",
     with_version(PLAT_UWP, "2.0"), "False"},
    {"UWP range raises without Plat", R"({"UWP":{"Enabled":"False","MinVersion":"1.0"}})",
     with_version(PLAT_UWP, "2.0"), "True"},

    // Feature flags of the Extension itself.
    {"global flag absent", R"({"FeatureFlag":"NewMenu"})", on(PLAT_UWP), "False"},
    {"global flag present", R"({"FeatureFlag":"NewMenu","iOS":{"Enabled":"False"}})",
     with_flags(PLAT_IOS, 1, {"NewMenu"}, {}), "True"},
    {"global flags switched off", R"({"FeatureFlag":"NewMenu","iOS":{"Enabled":"Maybe"}})",
     with_flags(PLAT_IOS, 0, {}, {}), "Maybe"},
    {"global flag names exact", R"({"FeatureFlag":"newmenu"})",
     with_flags(PLAT_UWP, 1, {"NewMenu"}, {}), "False"},
    {"empty flag: no flag step", R"({"FeatureFlag":"","iOS":{"Enabled":"Maybe"}})",
     with_flags(PLAT_UWP, 1, {}, {{"A", "1"}}), "Maybe"},
    {"flag of a platform extension ignored", R"({"iOS":{"FeatureFlag":"NewMenu"}})", on(PLAT_IOS),
     nullptr},
    {"runtime flag matches", R"({"FeatureFlag":"Beta:On"})",
     with_flags(PLAT_UWP, 1, {}, {{"Beta", "On"}}), "True"},
    {"runtime flag value differs", R"({"FeatureFlag":"Beta:On"})",
     with_flags(PLAT_UWP, 1, {"Beta:On"}, {{"Beta", "Off"}}), "False"},
    {"any runtime flag replaces the global test", R"({"FeatureFlag":"NewMenu"})",
     with_flags(PLAT_UWP, 1, {"NewMenu"}, {{"Other", "1"}}), "False"},
    {"runtime test with globals off", R"({"FeatureFlag":"Beta:On","tvOS":{"Enabled":"False"}})",
     with_flags(PLAT_TVOS, 0, {}, {{"Beta", "On"}}), "True"},
    {"name:value as a global flag name", R"({"FeatureFlag":"Beta:On"})",
     with_flags(PLAT_UWP, 1, {"Beta:On"}, {}), "True"},
    {"flag overrides version range", R"({"FeatureFlag":"F","iOS":{"MaxVersion":"1.0"}})",
     [] {
       // with_flags sets no version, so it is added here. Version 2.0 is above the maximum 1.0 and
       // would give "False" by itself; the global flag F turns that into "True".
       Ctx c = with_flags(PLAT_IOS, 1, {"F"}, {});
       c.app_version = "2.0";
       return c;
     }(),
     "True"},
};

// Judges each row twice, once plainly and once with the reasons recorded, and expects the same
// answer from both.
TEST(Verdict, Table) {
  for (const VerdictCase &c : kCases) {
    SCOPED_TRACE(c.what);
    Arena a{};
    const ModelObject *item = parse_item(&a, c.extension);
    ASSERT_NE(item, nullptr);
    // Kept in a named variable because both calls read it and its flag lists have to be cleared at
    // the end of the row.
    RenderContext ctx = make_ctx(c.ctx);
    Verdict v = item_verdict(item, &ctx);
    VerdictWhy why{};
    Verdict recorded = item_verdict_why(item, &ctx, &why);
    // Compares pointer and length, not characters: the recording call must return the very same
    // slice, and an equal text stored elsewhere would fail.
    EXPECT_TRUE(recorded.ptr == v.ptr && recorded.len == v.len) << "recording changes nothing";
    if (!c.expected) {
      EXPECT_EQ(v.ptr, nullptr);
    } else {
      // Has to stop the test here, since building a std::string from a null pointer is undefined.
      ASSERT_NE(v.ptr, nullptr);
      // The slice carries its own length, so the string is built from both parts and does not
      // count on a terminating zero.
      EXPECT_EQ(std::string(v.ptr, v.len), c.expected);
    }
    // Released only after the comparisons, as the verdict may point into text held by the arena.
    flags_clear(&ctx.runtime_flags);
    flags_clear(&ctx.global_flags);
    ar_free(&a);
  }
}

// Pins what counts as visible: the null verdict and the exact text "True". Other texts hide, the
// empty one and lower-case "true" included.
TEST(Verdict, StaticVerdicts) {
  EXPECT_EQ(std::string(S_TRUE.ptr, S_TRUE.len), "True");
  EXPECT_EQ(std::string(S_FALSE.ptr, S_FALSE.len), "False");
  // The last two rows prove that the length is respected: four characters of "Truex" read as
  // "True" and are visible, three characters of "True" read as "Tru" and are not.
  const std::pair<StrSlice, int> cases[] = {
      {ss_null(), 1},
      {S_TRUE, 1},
      {ss_z("True"), 1},
      {ss_z("true"), 0},
      {S_FALSE, 0},
      {ss_z(""), 0},
      {ss_z("Maybe"), 0},
      {StrSlice{"Truex", 4}, 1},
      {StrSlice{"True", 3}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.first.ptr ? std::string(c.first.ptr, c.first.len) : "(null)");
    EXPECT_EQ(verdict_visible(c.first), c.second);
  }
  const char *const names[] = {"UWP", "iOS", "tvOS", "Droid", "SkiaMacOS"};
  // Ties the order of the platform table to these names. A new platform needs its name added to
  // the array too, or the loop would read past its end.
  for (int i = 0; i < PLAT_COUNT; i++) EXPECT_STREQ(PLATFORMS[i].name, names[i]);
}

TEST(Verdict, NullItem) {
  // A missing item must give the null verdict even in a context that is all zero.
  RenderContext ctx{};
  EXPECT_EQ(item_verdict(nullptr, &ctx).ptr, nullptr);
}

// Through the exported functions: hidden items leave the render result.
class VerdictRender : public QorelTest {
 protected:
  // Returns how many items were rendered, or -1 when adding or rendering fails. Each call adds its
  // text under the same name, so a later call with another Extension counts on the new text being
  // used.
  int items_rendered(const char *extension) {
    std::string text = page_json(extension);
    if (qorel_add_template("p.json", text.c_str()) != 0) return -1;
    if (qorel_render("p.json", "") != 0) return -1;
    return qorel_node_count() - 1;  // the section node
  }
};

// The steps build on each other: each setter changes the state left by those above it, so their
// order matters.
TEST_F(VerdictRender, ContextDecidesVisibility) {
  const char *ext = R"({"FeatureFlag":"Beta:On","tvOS":{"Enabled":"False"}})";
  // Keeps the section node when its only item is hidden, so the count is 1 - 1 = 0. Without that
  // node it would be -1, the value that means failure.
  ASSERT_EQ(qorel_set_clean_empty(0), 0);
  EXPECT_EQ(items_rendered(ext), 0);  // no runtime flag, no global flag
  ASSERT_EQ(qorel_set_flag("Beta", "On"), 0);
  EXPECT_EQ(items_rendered(ext), 1);
  // Setting the same name again replaces its value, and "Off" no longer matches Beta:On.
  ASSERT_EQ(qorel_set_flag("Beta", "Off"), 0);
  EXPECT_EQ(items_rendered(ext), 0);
  qorel_clear_flags();
  ASSERT_EQ(qorel_set_global_flags_enabled(0), 0);
  // With no runtime flags and the global ones switched off, the flag is not tested at all, and the
  // tvOS text does not count on the default platform.
  EXPECT_EQ(items_rendered(ext), 1);
  ASSERT_EQ(qorel_set_platform("tvOS"), 0);
  // The flag is still not tested, so on tvOS the Enabled "False" now decides.
  EXPECT_EQ(items_rendered(ext), 0);
  ASSERT_EQ(qorel_set_app_version("1.0"), 0);
  // 1.0 sorts below 1.0.0 and is therefore within the maximum, which replaces Enabled "False" with
  // "True".
  EXPECT_EQ(items_rendered(R"({"tvOS":{"Enabled":"False","MaxVersion":"1.0.0"}})"), 1);
  // The reverse case: 1.0 is above 0.9, so the range hides an item whose Enabled is "True".
  EXPECT_EQ(items_rendered(R"({"tvOS":{"Enabled":"True","MaxVersion":"0.9"}})"), 0);
}

}  // namespace
