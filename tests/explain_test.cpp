// Why an item is hidden: the step of the verdict that decided, in words, and
// the hidden items a render keeps while explaining.
#include <limits.h>

#include <string>
#include <utility>
#include <vector>

#include "support.h"
#include "model/model.h"
#include "rules/rules.h"
#include "verdict_fixture.h"

namespace {

// Checks that a hidden item can be explained, first on single verdicts and then through the
// exported functions. A table pairs an extension and a context with the step, member and sentence
// expected, and one test walks it with a fresh arena and render context per row. The fixture
// further down registers one page and an app version; its tests render that page with explaining
// on and off and read the hidden list back by index and field name. Explaining is switched on
// before the render, because the list belongs to the latest render.
struct WhyCase {
  const char *what;
  const char *extension;
  Ctx ctx;
  const char *rule;
  const char *member;
  const char *reason;
};

// Several rows hold more than one condition that could decide, so they pin the order of the steps
// as well as the wording. With MinVersion 1.0, MaxVersion 5.0 and version 6.0 the maximum is
// named; with the invalid maximum "5..0" the minimum 3.0 is named against version 2.0. Versions of
// different length are not equal: 3.9 ranks below 3.9.0. Once runtime flags are set, being a
// global flag no longer helps: "Beta:On" is in the global list and still hides its item, as no
// runtime flag Beta exists.
const WhyCase kWhy[] = {
    {"iOS Enabled False hides everywhere", R"({"iOS":{"Enabled":"False"}})", on(PLAT_DROID),
     "ios-enabled", "iOS.Enabled", "iOS.Enabled \"False\" (read on every platform)"},
    {"lower-case true on iOS", R"({"iOS":{"Enabled":"true"}})", on(PLAT_IOS), "ios-enabled",
     "iOS.Enabled", "iOS.Enabled \"true\" is not \"True\" (read on every platform)"},
    {"JSON boolean false on iOS is read as false", R"({"iOS":{"Enabled":false}})", on(PLAT_TVOS),
     "ios-enabled", "iOS.Enabled",
     "iOS.Enabled \"false\" is not \"True\" (read on every platform)"},
    {"tvOS Enabled False", R"({"tvOS":{"Enabled":"False"}})", on(PLAT_TVOS), "enabled",
     "tvOS.Enabled", "tvOS.Enabled \"False\""},
    {"Droid Enabled False", R"({"Droid":{"Enabled":"False"}})", on(PLAT_DROID), "enabled",
     "Droid.Enabled", "Droid.Enabled \"False\""},
    {"SkiaMacOS Enabled False", R"({"SkiaMacOS":{"Enabled":"False"}})", on(PLAT_SKIAMACOS),
     "enabled", "SkiaMacOS.Enabled", "SkiaMacOS.Enabled \"False\""},
    {"UWP Enabled False", R"({"UWP":{"Enabled":"False"}})", on(PLAT_UWP), "enabled", "UWP.Enabled",
     "UWP.Enabled \"False\""},
    {"UWP Plat without a device", R"({"UWP":{"Enabled":"True","Plat":"Xbox"}})", on(PLAT_UWP),
     "plat", "UWP.Plat", "UWP.Plat \"Xbox\", no device set"},
    {"UWP Plat against another device", R"({"UWP":{"Enabled":"True","Plat":"Xbox"}})",
     with_device("Desktop", nullptr), "plat", "UWP.Plat",
     "UWP.Plat \"Xbox\" differs from device \"Desktop\""},
    {"UWP PlatEdition decides after Plat",
     R"({"UWP":{"Enabled":"True","Plat":"Xbox","PlatEdition":"Pro"}})", with_device("Xbox", "Home"),
     "plat-edition", "UWP.PlatEdition", "UWP.PlatEdition \"Pro\" differs from edition \"Home\""},
    {"UWP device checks run again after the range",
     R"({"UWP":{"Enabled":"False","MinVersion":"1.0","Plat":"X"}})",
     [] {
       // The row needs an app version as well as a device, so its context is put together in
       // place. Version 2.0 passes MinVersion 1.0, which overrides Enabled "False"; the device
       // test then runs, and "X" against "Y" is what gets reported.
       Ctx c = with_device("Y", nullptr);
       c.app_version = "2.0";
       return c;
     }(),
     "plat", "UWP.Plat", "UWP.Plat \"X\" differs from device \"Y\""},
    {"MinVersion above the version", R"({"tvOS":{"MinVersion":"2.4"}})",
     with_version(PLAT_TVOS, "2.3"), "min-version", "tvOS.MinVersion",
     "tvOS.MinVersion 2.4 > version 2.3"},
    {"with both bounds only the maximum decides",
     R"({"iOS":{"MinVersion":"1.0","MaxVersion":"5.0"}})", with_version(PLAT_IOS, "6.0"),
     "max-version", "iOS.MaxVersion", "iOS.MaxVersion 5.0 < version 6.0"},
    {"MaxVersion 3.9 is below 3.9.0", R"({"Droid":{"MaxVersion":"3.9"}})",
     with_version(PLAT_DROID, "3.9.0"), "max-version", "Droid.MaxVersion",
     "Droid.MaxVersion 3.9 < version 3.9.0"},
    {"an invalid MaxVersion leaves MinVersion deciding",
     R"({"UWP":{"MinVersion":"3.0","MaxVersion":"5..0"}})", with_version(PLAT_UWP, "2.0"),
     "min-version", "UWP.MinVersion", "UWP.MinVersion 3.0 > version 2.0"},
    {"FeatureFlag not a global flag", R"({"FeatureFlag":"NewMenu"})", on(PLAT_UWP), "global-flag",
     "FeatureFlag", "FeatureFlag \"NewMenu\" is not a global flag"},
    {"flag replaces a passing version range",
     R"({"FeatureFlag":"NewMenu","iOS":{"MinVersion":"1.0"}})", with_version(PLAT_IOS, "2.0"),
     "global-flag", "FeatureFlag", "FeatureFlag \"NewMenu\" is not a global flag"},
    {"runtime flags replace the global test", R"({"FeatureFlag":"NewMenu"})",
     with_flags(PLAT_UWP, 1, {"NewMenu"}, {{"Other", "1"}}), "runtime-flag", "FeatureFlag",
     "FeatureFlag \"NewMenu\" is not name:value, and runtime flags are set"},
    {"runtime flag of another value", R"({"FeatureFlag":"Beta:On"})",
     with_flags(PLAT_TVOS, 0, {}, {{"Beta", "Off"}}), "runtime-flag", "FeatureFlag",
     "FeatureFlag \"Beta:On\": runtime flag Beta is \"Off\""},
    {"no runtime flag of that name", R"({"FeatureFlag":"Beta:On"})",
     with_flags(PLAT_TVOS, 1, {"Beta:On"}, {{"Gamma", "On"}}), "runtime-flag", "FeatureFlag",
     "FeatureFlag \"Beta:On\": no runtime flag Beta"},
};

// Asks for the verdict with and without the reason record, then turns the record into a member
// name and a sentence. The sentence also takes the verdict and the context, since it quotes values
// such as the app version or the device that are not in the item.
TEST(Explain, ReasonOfEachStep) {
  for (const WhyCase &c : kWhy) {
    SCOPED_TRACE(c.what);
    Arena a{};
    const ModelObject *item = parse_item(&a, c.extension);
    ASSERT_NE(item, nullptr);
    RenderContext ctx = make_ctx(c.ctx);
    VerdictWhy why{};
    Verdict v = item_verdict_why(item, &ctx, &why);
    Verdict plain = item_verdict(item, &ctx);
    // Pointer and length are compared, not characters, so both calls have to return the very same
    // slice and not just an equal text.
    EXPECT_TRUE(v.ptr == plain.ptr && v.len == plain.len) << "the same verdict either way";
    EXPECT_FALSE(verdict_visible(v));
    char member[32], reason[320];
    verdict_member(&why, member, sizeof member);
    verdict_reason(&why, v, &ctx, reason, sizeof reason);
    EXPECT_STREQ(verdict_step_id(why.step), c.rule);
    EXPECT_STREQ(member, c.member);
    EXPECT_STREQ(reason, c.reason);
    // The context is built anew for each row, so its two flag sets are released here. The arena
    // goes last, once the item and the texts made from it have been read.
    flags_clear(&ctx.runtime_flags);
    flags_clear(&ctx.global_flags);
    ar_free(&a);
  }
}

// The cut applies to the quoted value, not to the finished sentence: 13 characters before it, 64
// of the 300 F's and 22 after it give 99, so the closing words survive. Uncut, the sentence would
// take 335 characters and not fit the 320-byte buffer.
TEST(Explain, LongValuesAreCut) {
  Arena a{};
  std::string flag(300, 'F');
  const ModelObject *item = parse_item(&a, (R"({"FeatureFlag":")" + flag + "\"}").c_str());
  ASSERT_NE(item, nullptr);
  RenderContext ctx = make_ctx(on(PLAT_UWP));
  VerdictWhy why{};
  Verdict v = item_verdict_why(item, &ctx, &why);
  char reason[320];
  verdict_reason(&why, v, &ctx, reason, sizeof reason);
  EXPECT_EQ(std::string(reason), "FeatureFlag \"" + flag.substr(0, 64) + "\" is not a global flag");
  ar_free(&a);
}

// ---- Through the exported functions --------------------------------------------

const char *const kPage = R"({"Key":"root","Settings":[
  {"Key":"A","Items":[
    {"Key":"shown"},
    {"Key":"old","DisplayName":"Old one","Extension":{"UWP":{"MaxVersion":"1.0"}}},
    {"Key":"sub","Group":{"Settings":[{"Key":"B","Items":[
      {"Key":"flagged","Extension":{"FeatureFlag":"X"}},{"Key":"kept"}]}]}},
    {"Key":"gone","Extension":{"UWP":{"Enabled":"False"}},
     "Group":{"Settings":[{"Key":"C","Items":[{"Key":"inner","Extension":{"FeatureFlag":"X"}}]}]}}]},
  {"Key":"Empty","DisplayName":"All hidden","Items":[
    {"Key":"e1","Extension":{"iOS":{"Enabled":"true"}}},null]}]})";

class ExplainRender : public QorelTest {
 protected:
  void SetUp() override {
    QorelTest::SetUp();
    ASSERT_EQ(qorel_add_template("p.json", kPage), 0);
    // Version 2.0 is above the MaxVersion 1.0 of "old", which is what hides that item. The other
    // hidden items of the page do not depend on the version.
    ASSERT_EQ(qorel_set_app_version("2.0"), 0);
  }

  // A null result becomes a visible marker, because building a std::string from null is undefined.
  // The marker also keeps a failed read apart from a field that is present but empty.
  static std::string hidden(int i, const char *name) {
    const char *t = qorel_hidden_field(i, name);
    return t ? t : "<NULL>";
  }

  // Everything a 1.1 host can read of a render.
  static std::string transcript() {
    // The render has to run first: the warnings and the JSON read below are those of this call.
    // Its return code goes into the text, so a changed code shows up as a difference too.
    std::string out = std::to_string(qorel_render("p.json", "")) + "\n";
    for (int i = 0; i < qorel_warning_count(); i++) out += std::string(qorel_warning(i)) + "\n";
    const char *json = qorel_result_json();
    return out + (json ? json : "<NULL>");
  }
};

TEST_F(ExplainRender, HiddenItemsWithTheirPlaceAndRule) {
  ASSERT_EQ(qorel_set_explain(1), 0);
  ASSERT_EQ(qorel_render("p.json", ""), 0);
  // Nodes: A, shown, sub, B, kept.
  ASSERT_EQ(qorel_node_count(), 5);
  // "at" is the index of the node that follows the place where the item would have stood: "old"
  // has 2, the index of "sub", and "gone" has 5, the node count, as nothing follows it. "parent"
  // is the node of the enclosing item, so "flagged" has 2 and top-level items have -1. "dropped"
  // is 1 for "e1" because its section lost its whole content and got no node. The null entry
  // beside "e1" is not listed.
  struct Want {
    const char *path, *at, *parent, *dropped, *section, *rule, *member, *reason;
  };
  const Want want[] = {
      {"old", "2", "-1", "0", "A", "max-version", "UWP.MaxVersion",
       "UWP.MaxVersion 1.0 < version 2.0"},
      {"sub/flagged", "4", "2", "0", "B", "global-flag", "FeatureFlag",
       "FeatureFlag \"X\" is not a global flag"},
      {"gone", "5", "-1", "0", "A", "enabled", "UWP.Enabled", "UWP.Enabled \"False\""},
      {"e1", "5", "-1", "1", "Empty", "ios-enabled", "iOS.Enabled",
       "iOS.Enabled \"true\" is not \"True\" (read on every platform)"},
  };
  ASSERT_EQ(qorel_hidden_count(), 4);  // not "inner", under a hidden item
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(want[i].path);
    EXPECT_EQ(hidden(i, "path"), want[i].path);
    EXPECT_EQ(hidden(i, "at"), want[i].at);
    EXPECT_EQ(hidden(i, "parent"), want[i].parent);
    EXPECT_EQ(hidden(i, "dropped"), want[i].dropped);
    EXPECT_EQ(hidden(i, "section"), want[i].section);
    EXPECT_EQ(hidden(i, "rule"), want[i].rule);
    EXPECT_EQ(hidden(i, "member"), want[i].member);
    EXPECT_EQ(hidden(i, "reason"), want[i].reason);
  }
  EXPECT_EQ(hidden(0, "value"), "1.0");
  EXPECT_EQ(hidden(0, "verdict"), "False");
  EXPECT_EQ(hidden(0, "text"), "Old one");  // item fields as for nodes
  EXPECT_EQ(hidden(1, "depth"), "1");
  // The group of "gone" is still reported, although the items inside it are not listed.
  EXPECT_EQ(hidden(2, "has_group"), "1");
  // The verdict keeps the text of the deciding member as written, so "true" can stand on a hidden
  // item: visibility asks for exactly "True".
  EXPECT_EQ(hidden(3, "verdict"), "true");
  EXPECT_EQ(hidden(3, "section_text"), "All hidden");
  EXPECT_EQ(hidden(3, "section_index"), "1");
  // Reads past the list, from its count on, fail and say why.
  const struct {
    int index;
    const char *name, *error;
  } bad[] = {
      {4, "path", "no hidden item 4 (4 hidden)"},
      {4, "reason", "no hidden item 4 (4 hidden)"},
      {5, "path", "no hidden item 5 (4 hidden)"},
      {-1, "path", "no hidden item -1 (4 hidden)"},
      {INT_MAX, "path", "no hidden item 2147483647 (4 hidden)"},
      {0, "nonsense", "unknown hidden field 'nonsense'"},
      {0, nullptr, "hidden field name is NULL"},
  };
  for (const auto &b : bad) {
    SCOPED_TRACE(b.index);
    // Two rows in succession expect the same message. Planting a different error first proves that
    // the failing read itself set the text, and that it is not left over from the row before.
    qorel_set_tv_direction("sideways");  // a last error of its own
    EXPECT_EQ(qorel_hidden_field(b.index, b.name), nullptr);
    EXPECT_STREQ(qorel_last_error(), b.error);
  }
}

// Takes the transcript with explaining off as the baseline and compares it after switching on and
// after switching back. Each transcript call renders again, so the hidden counts that follow
// belong to the setting just made.
TEST_F(ExplainRender, OneOneResultsAreTheSame) {
  const std::string off = transcript();
  EXPECT_EQ(qorel_hidden_count(), 0);
  ASSERT_EQ(qorel_set_explain(1), 0);
  EXPECT_EQ(transcript(), off);
  EXPECT_EQ(qorel_hidden_count(), 4);
  // With cleaning of empty sections off, "Empty" keeps its node even though its items are hidden,
  // so "e1" is no longer marked as dropped.
  ASSERT_EQ(qorel_set_clean_empty(0), 0);
  qorel_render("p.json", "");
  EXPECT_EQ(hidden(3, "dropped"), "0");  // its section node is there now
  ASSERT_EQ(qorel_set_explain(0), 0);
  qorel_set_clean_empty(1);
  EXPECT_EQ(transcript(), off);
  EXPECT_EQ(qorel_hidden_count(), 0);
}

TEST_F(ExplainRender, ListGoesWithTheRender) {
  ASSERT_EQ(qorel_set_explain(1), 0);
  ASSERT_EQ(qorel_render("p.json", ""), 0);
  ASSERT_EQ(qorel_hidden_count(), 4);
  // An unknown page makes the render fail, and a failed render clears the list of the one before.
  EXPECT_EQ(qorel_render("p.json", "nothing"), 1);
  EXPECT_EQ(qorel_hidden_count(), 0);
  ASSERT_EQ(qorel_render("p.json", "sub"), 0);
  EXPECT_EQ(hidden(0, "path"), "flagged");  // paths are relative to the page
  ASSERT_EQ(qorel_add_template("q.json", "{}"), 0);
  EXPECT_EQ(qorel_hidden_count(), 0);  // the model it borrowed from may be gone
  qorel_init();
  ASSERT_EQ(qorel_add_template("p.json", kPage), 0);
  // Here "e1" is hidden whatever the platform or version, so an empty list after this render can
  // come only from explaining being off.
  ASSERT_EQ(qorel_render("p.json", ""), 0);
  EXPECT_EQ(qorel_hidden_count(), 0);  // init turns explaining off
}

}  // namespace
