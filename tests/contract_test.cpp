// What the public header promises a host, one claim per row: the header's
// wording is executed here so that it cannot drift from the library.
#include <string.h>

#include <string>

#include "support.h"
#include "model/model.h"
#include "qorel/qorel_int.h"
#include "tv/tv.h"
#include "tv_fixture.h"

namespace {

using Contract = QorelTest;

// Turns a NULL answer into a visible text, so rows can compare, join and print answers as strings.
// A std::string must not be built from a null pointer, and a NULL has to stay distinct from an
// empty text, which several tests expect instead.
std::string text(const char *t) {
  return t ? t : "<NULL>";
}

// One page that shows each default: an icon per platform, an item only an
// old application version shows, a flagged item, a section whose only item
// is hidden, and three levels of sub-pages.
const char *const kDefaults = R"({"Key":"root","Settings":[
  {"Key":"S","Items":[
    {"Key":"icon","Extension":{"UWP":{"Icon":"uwp"},"iOS":{"Icon":"ios"}}},
    {"Key":"old","Extension":{"UWP":{"MaxVersion":"1.0"}}},
    {"Key":"flagged","Extension":{"FeatureFlag":"G"}},
    {"Key":"deep","Group":{"Settings":[{"Key":"S1","Items":[{"Key":"d1","Group":{"Settings":[
      {"Key":"S2","Items":[{"Key":"d2"}]}]}}]}]}}]},
  {"Key":"Hidden","Items":[{"Key":"h","Extension":{"iOS":{"Enabled":"False"}}}]}]})";

// What a host sees of the render context: the node paths and the first icon.
std::string page_seen() {
  // The template is added on each call because the callers read the page straight after a cleanup,
  // when the store no longer holds it. A failure comes back as a bracketed text, so it shows up in
  // the comparison as an unequal page and not as a crash.
  if (qorel_add_template("d.json", kDefaults) != 0) return "<no template>";
  if (qorel_render("d.json", nullptr) != 0) return "<" + std::string(qorel_last_error()) + ">";
  // Node 0 is the section S, so node 1 is its first item, "icon", whose field depends on the
  // platform: "uwp" under UWP and "ios" under iOS. The loop then appends a space and the path of
  // each node. The section's path is empty, which is why the expected text has two spaces after
  // "uwp".
  std::string out = text(qorel_node_field(1, "icon"));
  for (int i = 0; i < qorel_node_count(); i++) out += " " + text(qorel_node_field(i, "path"));
  return out;
}

// ---- Release ------------------------------------------------------------------

TEST(Release, LibraryVersionIsTheHeadersRelease) {
  // The test has no fixture, so it creates the uninitialised state itself. Without this, the check
  // of G.initialized below could fail because of a test that ran earlier.
  qorel_cleanup();
  const char *release = qorel_library_version();
  EXPECT_STREQ(release, QOREL_RELEASE);
  EXPECT_EQ(G.initialized, 0) << "it touches no state";
  EXPECT_EQ(qorel_library_version(), release) << "static text";
  // The three numbers are joined with dots and must spell the release string. With major 1, minor
  // 2 and patch 0 this gives "1.2.0", and a build that defines a release note has the note
  // appended directly, with no separator added here.
  const std::string parts = std::to_string(QOREL_VERSION_MAJOR) + "." +
                            std::to_string(QOREL_VERSION_MINOR) + "." +
                            std::to_string(QOREL_VERSION_PATCH);
#ifdef QOREL_RELEASE_NOTE
  EXPECT_EQ(parts + QOREL_RELEASE_NOTE, release) << "a test build names itself";
#else
  EXPECT_EQ(parts, release);
#endif
  // Two decimal digits each are set aside for minor and patch, so 1, 2 and 0 give 1 * 10000 + 2 *
  // 100 + 0 = 10200. Numbers built this way compare in release order as long as minor and patch
  // stay below 100.
  EXPECT_EQ(QOREL_VERSION_NUMBER,
            QOREL_VERSION_MAJOR * 10000 + QOREL_VERSION_MINOR * 100 + QOREL_VERSION_PATCH);
  // The literal pins the current release, so raising any of the three version macros makes this
  // line fail until it is changed with them. The line before it only proves that the macros agree
  // with each other.
  EXPECT_EQ(QOREL_VERSION_NUMBER, 10200);
  EXPECT_STREQ(qorel_version(), "1.1.1") << "the 1.1 interface keeps its answer";
}

// ---- Defaults -------------------------------------------------------------------

// Each default as the header names it: right at the start, again after a
// change and qorel_init, and after a change and qorel_cleanup.
TEST(Defaults, EverySettingStartsAndReturnsToItsDefault) {
  // The section node has the empty path; "flagged" waits for a global flag G.
  const std::string page = "uwp  icon old deep deep deep/d1 deep/d1 deep/d1/d2";
  // Each row pairs a call that moves a setting off its default with a reader that makes the
  // setting visible as text. The reader must give the wanted text on an uninitialised library and
  // a different one after the change, otherwise the row would prove nothing. Where a setting has
  // no getter, the rendered page serves as the reader.
  const struct {
    const char *setting;
    void (*change)();
    std::string (*read)();
    std::string want;
  } rows[] = {
      {"platform UWP", [] { qorel_set_platform("iOS"); }, page_seen, page},
      {"no application version", [] { qorel_set_app_version("2.0"); }, page_seen, page},
      {"global flags on",
       [] {
         // Both calls are needed: G is set, and then evaluation as a whole is switched off, so the
         // reader can no longer answer 1 even though the flag itself has a value.
         qorel_set_global_flag("G", 1);
         qorel_set_global_flags_enabled(0);
       },
       [] {
         // The reader sets G again before evaluating it, because a reset may have dropped the
         // flag. That leaves the global switch as the only thing that decides the answer: 1 while
         // it is on, something else while it is off.
         qorel_set_global_flag("G", 1);
         return std::to_string(qorel_eval_global_flag("G"));
       },
       "1"},
      {"no runtime flags", [] { qorel_set_flag("Beta", "On"); },
       [] { return std::to_string(qorel_flag_count()); }, "0"},
      {"clean empty on", [] { qorel_set_clean_empty(0); }, page_seen, page},
      {"no depth limit", [] { qorel_set_max_depth(1); }, page_seen, page},
      {"language en", [] { qorel_set_language("de"); }, [] { return text(qorel_language()); },
       "en"},
      {"form factor desktop", [] { qorel_set_form_factor("tv"); },
       [] { return text(qorel_form_factor()); }, "desktop"},
      {"10 rows", [] { qorel_set_tv_rows(3); }, [] { return std::to_string(qorel_tv_rows()); },
       "10"},
      {"automatic columns: one on a desktop", [] { qorel_set_tv_columns(4); },
       [] { return std::to_string(qorel_tv_columns()); }, "1"},
      {"safe inset 5", [] { qorel_set_tv_safe_inset(20); },
       [] {
         // The layout is one long JSON text, so it is reduced to "1" or "0" for whether the inset
         // is found. The comma in the searched text ends the number, so an inset such as 50 would
         // not match.
         const std::string json = text(qorel_tv_layout_json());
         return std::to_string(json.find("\"safe_inset\":5,") != std::string::npos);
       },
       "1"},
      {"explain off", [] { qorel_set_explain(1); },
       [] {
         // The hidden items are counted for the last render, so the page has to be rendered first.
         // This page does hide items, so a count of 0 shows that explain was off and not that
         // there was nothing to record.
         page_seen();
         return std::to_string(qorel_hidden_count());
       },
       "0"},
      {"no last error", [] { qorel_set_platform(nullptr); },
       [] { return text(qorel_last_error()); }, ""},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.setting);
    // Every row starts from a cleaned library. This keeps rows independent, since the readers
    // themselves add templates, render pages and set the flag G, which would make "flagged" appear
    // in the pages of later rows.
    qorel_cleanup();
    EXPECT_EQ(r.read(), r.want) << "at the start";
    r.change();
    EXPECT_NE(r.read(), r.want) << "the change shows";
    // No cleanup comes between the change and this call, so qorel_init has to discard the changed
    // value by itself on a library that may already be in use.
    qorel_init();
    EXPECT_EQ(r.read(), r.want) << "after qorel_init";
    // The change is made a second time because qorel_init has just restored the default. Without
    // it, the check after the cleanup would pass even if cleanup reset nothing.
    r.change();
    qorel_cleanup();
    EXPECT_EQ(r.read(), r.want) << "after qorel_cleanup";
  }
  qorel_cleanup();
}

// A host that used only TV functions gets them reset by cleanup and by
// qorel_init alike, and the three calls that touch no state leave the library
// uninitialised.
TEST(Defaults, CleanupResetsATvOnlyHost) {
  qorel_cleanup();
  ASSERT_EQ(qorel_set_form_factor("tv"), 0);
  // Choosing a form factor does not initialise the core. The next cleanup therefore meets
  // G.initialized at 0 while a TV setting is off its default, so a cleanup that returned early on
  // that flag would leave "tv" in place.
  EXPECT_EQ(G.initialized, 0);
  qorel_cleanup();
  EXPECT_STREQ(qorel_form_factor(), "desktop");
  // qorel_init resets the TV settings whether or not the core was in use.
  ASSERT_EQ(qorel_set_form_factor("tv"), 0);
  qorel_init();
  EXPECT_STREQ(qorel_form_factor(), "desktop");
  qorel_cleanup();
  // These three calls run right after a cleanup, so G.initialized is 0 before them and must still
  // be 0 afterwards. A host can call them first without creating state that it would then have to
  // clean up.
  EXPECT_EQ(qorel_version_compare("1.2", "1.3"), -1);
  EXPECT_STREQ(qorel_version(), "1.1.1");
  EXPECT_NE(qorel_library_version(), nullptr);
  EXPECT_EQ(G.initialized, 0);
  qorel_cleanup();  // a second cleanup does nothing
  EXPECT_EQ(G.initialized, 0);
}

// ---- Versions ------------------------------------------------------------------

TEST_F(Contract, VersionsCountAMissingPartAsMinusOne) {
  // The answers are -1, 0 and 1 for order and -2 when either side is not a version. Since a
  // missing part counts as -1, "2.5" becomes 2.5.-1.-1 and sorts before 2.5.0.0. Parts are
  // compared as numbers, so 10 is above 9, and leading zeros and blanks around a part do not
  // matter. One part, five parts, a negative part or a trailing dot is not a version.
  const struct {
    const char *a, *b;
    int cmp;
  } compares[] = {
      {"2.5", "2.5.0", -1},     {"2.5.0", "2.5.0.0", -1},   {"2.5", "2.5.0.0", -1},
      {"2.5.0", "2.5", 1},      {"02.5", "2.5", 0},         {" 2 . 5\t", "2.5", 0},
      {"1.10", "1.9", 1},       {"2147483647.0", "2.0", 1}, {"2", "2.5", -2},
      {"1.2.3.4.5", "1.2", -2}, {"-1.2", "1.2", -2},        {"2.5.", "2.5", -2},
      {nullptr, "2.5", -2},
  };
  for (const auto &c : compares)
    EXPECT_EQ(qorel_version_compare(c.a, c.b), c.cmp) << text(c.a) << " vs " << text(c.b);
  const struct {
    const char *version;
    int parsed;
    const char *normalized;
  } parses[] = {{"2.5", 0, "2.5.-1.-1"}, {"1.2.3.4", 0, "1.2.3.4"}, {"2", 1, ""}, {nullptr, 1, ""}};
  for (const auto &p : parses) {
    // This leaves "9.9.-1.-1" as the normalized text before each row. The empty text expected for
    // "2" and NULL can then only come from the failed parse, not from a state that was empty
    // already.
    ASSERT_EQ(qorel_version_parse("9.9"), 0);  // a failure empties what was there
    EXPECT_EQ(qorel_version_parse(p.version), p.parsed) << text(p.version);
    EXPECT_STREQ(qorel_version_normalized(), p.normalized) << text(p.version);
  }
}

// ---- What a failure leaves ----------------------------------------------------------

// A failed render empties the nodes and the result JSON but keeps the page
// title; a render_section refused for a NULL section is no render at all.
TEST_F(Contract, FailedRenderAndRefusedSection) {
  ASSERT_EQ(qorel_add_template("d.json", kDefaults), 0);
  // The first row is refused for its argument with -1 before any render starts, so the earlier
  // nodes stay. The others are renders that look up a name and do not find it: they answer 1 and
  // empty the nodes. An empty template name belongs to the second kind, although the section call
  // is the same.
  const struct {
    const char *call;
    int (*run)();
    int status, nodes;
  } cases[] = {
      {"NULL section", [] { return qorel_render_section("d.json", nullptr, nullptr); }, -1, 4},
      {"unknown page", [] { return qorel_render("d.json", "nowhere"); }, 1, 0},
      {"unknown template", [] { return qorel_render("none.json", nullptr); }, 1, 0},
      {"empty template name", [] { return qorel_render_section("", nullptr, "S"); }, 1, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.call);
    // With a depth of 0 the render stops at the top page and gives four nodes: the section S and
    // the items "icon", "old" and "deep". The item "flagged" waits for a flag, the section
    // "Hidden" is dropped, and the sub-pages below "deep" are not followed. Without a limit the
    // same page gives eight.
    ASSERT_EQ(qorel_set_max_depth(0), 0);
    ASSERT_EQ(qorel_render("d.json", nullptr), 0);
    ASSERT_EQ(qorel_node_count(), 4);
    const char *json = qorel_result_json();
    ASSERT_NE(json, nullptr);
    // The copy is taken before the call because the library owns the memory behind the pointer.
    // The old pointer is read again only in the row where no render took place, and the copy
    // serves as the expected text there.
    const std::string before = json;
    EXPECT_EQ(c.run(), c.status);
    EXPECT_EQ(qorel_node_count(), c.nodes);
    if (c.nodes) EXPECT_EQ(json, before) << "the old text is still valid";
    EXPECT_STREQ(qorel_result_json(), c.nodes ? before.c_str() : "[]");
    EXPECT_STREQ(qorel_page_title(), "root");
  }
}

// The 1.1 calls whose failure leaves the last error as it was, the one whose
// success writes it, and queries that never write it.
TEST_F(Contract, WhereTheLastErrorIsLeftOrWritten) {
  ASSERT_EQ(qorel_add_template("d.json", kDefaults), 0);
  const char *const kOld = "platform is NULL";
  // Each row gives a call's own answer and the last error expected after it. An answer of -1 or 1
  // does not imply a new error text here, so a host cannot use the text to explain these failures.
  // The last row is the reverse: the call succeeds with 0 and still writes a message.
  const struct {
    const char *call;
    int (*run)();  // its answer
    int answer;
    const char *error;
  } cases[] = {
      {"removing a flag not set", [] { return qorel_set_flag("Beta", nullptr); }, 1, kOld},
      {"a language the table lacks", [] { return qorel_set_language("xx"); }, 1, kOld},
      {"an invalid version", [] { return qorel_version_parse("1"); }, 1, kOld},
      {"a device without memory",
       [] {
         // Allocation fails only around this one call and is restored before the lambda returns,
         // so neither the following checks nor the next row run without memory. The same pattern
         // is used by the two flag rows.
         q_alloc_fail_at(1, 1);
         int rc = qorel_set_device("Xbox");
         q_alloc_fail_at(0, 0);
         return rc;
       },
       -1, kOld},
      {"a flag without memory",
       [] {
         q_alloc_fail_at(1, 1);
         int rc = qorel_set_flag("Beta", "On");
         q_alloc_fail_at(0, 0);
         return rc;
       },
       -1, kOld},
      {"a global flag without memory",
       [] {
         q_alloc_fail_at(1, 1);
         int rc = qorel_set_global_flag("G", 1);
         q_alloc_fail_at(0, 0);
         return rc;
       },
       -1, kOld},
      {"a focus build of NULL", [] { return qorel_focus_build(nullptr, nullptr); }, -1, kOld},
      {"an unknown form factor", [] { return qorel_set_form_factor("watch"); }, 1, kOld},
      {"a node field past the nodes", [] { return qorel_node_field(99, "kind") ? 0 : -1; }, -1,
       kOld},
      {"an entry text of NULL", [] { return qorel_entry_text(nullptr) ? 0 : -1; }, -1, kOld},
      {"bundle flags without ffqo.json", [] { return qorel_use_bundle_feature_flags(); }, 0,
       "no template named ffqo.json"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.call);
    // A NULL platform writes a known error text before every row. A row that expects kOld thus
    // proves that its call left the text alone, and the row that expects another text proves that
    // it was replaced.
    ASSERT_EQ(qorel_set_platform(nullptr), -1);
    EXPECT_EQ(c.run(), c.answer);
    EXPECT_STREQ(qorel_last_error(), c.error);
  }
}

// Warnings of a "strings.json" added after a render join that render's.
TEST_F(Contract, WarningsOfAnAddedStringsTableAreCounted) {
  ASSERT_EQ(qorel_add_template("d.json", kDefaults), 0);
  ASSERT_EQ(qorel_render("d.json", nullptr), 0);
  ASSERT_EQ(qorel_warning_count(), 0);
  // Adding the table succeeds even though its text is not valid JSON; the trouble is reported as a
  // warning instead. No render follows, so the count going from 0 to 1 shows that the warning was
  // added to those of the render already made.
  ASSERT_EQ(qorel_add_template("strings.json", "{broken"), 0);
  EXPECT_EQ(qorel_warning_count(), 1);
}

// The 1.2 page title is one more text of the shared buffer.
TEST_F(Contract, PageTitleIsInTheSharedBuffer) {
  ASSERT_EQ(qorel_add_template("d.json", kDefaults), 0);
  ASSERT_EQ(qorel_render("d.json", nullptr), 0);
  // An unknown key is returned as its own text, which puts "a key" in the shared buffer. The title
  // is shorter, so it fits in the same place: both pointers are equal and the first one now reads
  // "root". A caller must copy one text before asking for the next.
  const char *key = qorel_translate("a key");
  const char *title = qorel_page_title();
  EXPECT_EQ(title, key);
  EXPECT_STREQ(key, "root");
}

// ---- Unknown names ----------------------------------------------------------------

TEST_F(Contract, UnknownNamesGetTheAnswersTheHeaderGives) {
  ASSERT_EQ(tv_add_and_build("t.json", tv_nested_template()), 0);
  ASSERT_EQ(qorel_set_language("de"), 1);  // the table has none: set anyway
  ASSERT_STREQ(qorel_language(), "de");
  // Answers are compared as text so that status codes, indexes and NULL fit in one column. Unknown
  // names give 1 from calls that report a status, -1 from those that return an index, and NULL or
  // 0 from most queries, while translate gives the key back. Letter case counts: "ios" and "Kind"
  // are refused although "iOS" and "kind" are known.
  const struct {
    const char *call;
    std::string (*run)();
    std::string answer;
  } cases[] = {
      {"set_platform", [] { return std::to_string(qorel_set_platform("ios")); }, "1"},
      {"set_form_factor", [] { return std::to_string(qorel_set_form_factor("watch")); }, "1"},
      {"render", [] { return std::to_string(qorel_render("none.json", nullptr)); }, "1"},
      {"render's page", [] { return std::to_string(qorel_render("t.json", "Z")); }, "1"},
      {"parse_template", [] { return std::to_string(qorel_parse_template("none.json")); }, "1"},
      {"focus_build", [] { return std::to_string(qorel_focus_build("none.json", nullptr)); }, "1"},
      {"action_find", [] { return std::to_string(qorel_action_find("jump")); }, "-1"},
      {"focus_find", [] { return std::to_string(qorel_focus_find("Z")); }, "-1"},
      {"focus_move", [] { return std::to_string(qorel_focus_move(0, "sideways")); }, "-1"},
      {"focus_apply", [] { return std::to_string(qorel_focus_apply("jump")); }, "-1"},
      {"entry_text", [] { return text(qorel_entry_text("none.json")); }, "<NULL>"},
      {"action_from_key family", [] { return text(qorel_action_from_key("remote", "up")); },
       "<NULL>"},
      {"action_from_key key", [] { return text(qorel_action_from_key("keyboard", "Jump")); },
       "<NULL>"},
      {"action_key_name family", [] { return text(qorel_action_key_name("remote", "confirm")); },
       "<NULL>"},
      {"action_key_name action", [] { return text(qorel_action_key_name("cec", "jump")); },
       "<NULL>"},
      {"node_field", [] { return text(qorel_node_field(0, "Kind")); }, "<NULL>"},
      {"node_field_is_null", [] { return std::to_string(qorel_node_field_is_null(0, "Kind")); },
       "-1"},
      {"focus_field", [] { return text(qorel_focus_field(0, "Key")); }, "<NULL>"},
      {"action_field", [] { return text(qorel_action_field(0, "Name")); }, "<NULL>"},
      {"has_template", [] { return std::to_string(qorel_has_template("none.json")); }, "0"},
      {"has_feature_flag", [] { return std::to_string(qorel_has_feature_flag("Beta:On")); }, "0"},
      {"eval_global_flag", [] { return std::to_string(qorel_eval_global_flag("Beta")); }, "0"},
      {"translate", [] { return text(qorel_translate("no.such.key")); }, "no.such.key"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(c.run(), c.answer);
  }
  EXPECT_EQ(qorel_node_count(), 0) << "the failed renders";
  EXPECT_STREQ(qorel_form_factor(), "desktop") << "unchanged";
  EXPECT_EQ(G.ctx.platform, 0) << "still UWP";
}

// ---- Focus list ----------------------------------------------------------------------

// Which items the list keeps, which it focuses first, and its columns.
TEST_F(Contract, FocusListKeepsFocusesAndLaysOutAsTheHeaderSays) {
  // The extra members go into the middle item, so the list has three entries when it is kept and
  // two when it is dropped. A Focusable value of "false", "no" or the number 1 drops it, while "
  // TRUE " passes despite blanks and case. An empty value counts as not given, and only the
  // current platform's value is used.
  const struct {
    const char *extra;  // members of the second of three items
    bool kept;
  } items[] = {
      {R"("Extension":{"UWP":{"Focusable":"false"}})", false},
      {R"("Extension":{"UWP":{"Focusable":"no"}})", false},
      {R"("Extension":{"UWP":{"Focusable":1}})", false},
      {R"("Extension":{"UWP":{"Focusable":" TRUE "}})", true},
      {R"("Extension":{"UWP":{"Focusable":""}})", true},
      {R"("Extension":{"iOS":{"Focusable":"false"}})", true},  // another platform's
      {R"("Type":"ListPreProcess")", false},
      {R"("Type":"Preprocess")", true},
  };
  for (const auto &it : items) {
    SCOPED_TRACE(it.extra);
    const std::string page =
        tv_page({tv_setting("S", {tv_item("a"), tv_item("b", it.extra), tv_item("c")})});
    ASSERT_EQ(tv_add_and_build("f.json", page), 0);
    EXPECT_EQ(qorel_focus_count(), it.kept ? 3 : 2);
  }
  const std::string two_defaults = tv_page({tv_setting(
      "S", {tv_item("a"), tv_item("b", R"("Extension":{"UWP":{"DefaultFocus":"true"}})"),
            tv_item("c", R"("Extension":{"UWP":{"DefaultFocus":"true"}})")})});
  ASSERT_EQ(tv_add_and_build("f.json", two_defaults), 0);
  // Both b and c are marked, at indexes 1 and 2, and the first mark in list order wins.
  EXPECT_EQ(qorel_focus_default(), 1);
  ASSERT_EQ(tv_add_and_build("f.json", tv_page({tv_setting("S", tv_items("a", 3))})), 0);
  EXPECT_EQ(qorel_focus_default(), 0) << "none marked: the first";

  // A setting of 0 means automatic: one column for a plain group and five for a grid, unless the
  // group suggests a count. The suggestion is read from the iOS extension even though the platform
  // is UWP, so the same value under UWP has no effect. A suggested 33 is not accepted and falls
  // back to five. A setting other than 0 decides by itself, as 4 does in the last row.
  const struct {
    const char *group;  // members of the page's group
    int setting, cols;
  } grids[] = {
      {R"("Key":"g")", 0, 1},
      {R"("UseGrid":"true")", 0, 5},
      {R"("UseGrid":"true","Extension":{"iOS":{"SuggestColumnCount":"3"}})", 0, 3},
      {R"("UseGrid":"true","Extension":{"iOS":{"SuggestColumnCount":"33"}})", 0, 5},
      {R"("UseGrid":"true","Extension":{"UWP":{"SuggestColumnCount":"3"}})", 0, 5},
      {R"("Key":"g")", 4, 4},
  };
  for (const auto &g : grids) {
    SCOPED_TRACE(g.group);
    ASSERT_EQ(qorel_set_tv_columns(g.setting), 0);
    ASSERT_EQ(tv_add_and_build("f.json", tv_page({tv_setting("S", tv_items("a", 8))}, g.group)), 0);
    EXPECT_EQ(qorel_tv_columns(), g.cols);
  }
  // The last row left a built list and a setting of 4. Changing the setting discards that list, so
  // the column count is now worked out from the setting alone.
  ASSERT_EQ(qorel_set_tv_columns(0), 0);
  EXPECT_EQ(qorel_tv_columns(), 1) << "not built: the setting, 1 when automatic";
  ASSERT_EQ(tv_add_and_build("f.json", tv_page({tv_setting("S", tv_items("a", 3))})), 0);
  EXPECT_EQ(qorel_set_form_factor("watch"), 1);
  EXPECT_EQ(qorel_focus_count(), 3) << "a refused form factor keeps the list";
  EXPECT_EQ(qorel_set_form_factor("desktop"), 0);
  EXPECT_EQ(qorel_focus_count(), 0) << "an accepted one, the same as before, discards it";
}

// ---- Navigation ------------------------------------------------------------------------

TEST_F(Contract, NavigationAnswersAsTheHeaderSays) {
  // These three checks must come before the first build, since they describe the answers with no
  // list and no frame. Entering an item without a list is an error, -1, while going back on an
  // empty stack is an ordinary 1.
  EXPECT_STREQ(qorel_focus_root(), "") << "nothing built";
  EXPECT_EQ(qorel_focus_enter(0), -1) << "not built";
  EXPECT_EQ(qorel_focus_back(), 1) << "empty stack";
  ASSERT_EQ(tv_add_and_build("t.json", tv_nested_template()), 0);
  EXPECT_STREQ(qorel_focus_root(), "t.json") << "no frame: the built template";
  EXPECT_EQ(qorel_focus_enter(3), -1) << "bad index";
  EXPECT_EQ(qorel_focus_enter(0), 1) << "plain opens no sub-page";
  // The push returns the new depth, 1. It accepts a template name that is not in the store, so the
  // mistake only shows when focus_back tries to build that page again.
  ASSERT_EQ(qorel_nav_push("other.json", nullptr, nullptr), 1);
  EXPECT_STREQ(qorel_focus_root(), "other.json") << "the bottom frame's";
  EXPECT_STREQ(qorel_nav_field(0, "page"), "") << "NULL stored empty";
  EXPECT_EQ(qorel_focus_back(), 1) << "the frame names no stored template";
  EXPECT_EQ(qorel_nav_depth(), 0) << "a failed back still takes the frame";
}

// ---- Which calls write which buffer ----------------------------------------------------

enum Writes { NONE = 0, SHARED = 1, TV = 2 };

// A text in the shared buffer that no call below returns again (the TV
// buffer's mark is the first item's path).
const char *const kSharedMark = "~shared mark~";

// A built focus list on the root of the nested pages, focused on A (which
// opens a sub-page), with explain on and a last render that hid nothing.
void buffers_state() {
  // The whole state is made anew for every call in the table, since many of them replace
  // templates, settings or the focus list that the next one needs.
  qorel_init();
  qorel_add_template("strings.json", R"({"en":{"Top":"Top section"}})");
  qorel_set_explain(1);
  // The form factor is set before the build because an accepted form factor discards a list that
  // has been built.
  qorel_set_form_factor("tv");
  tv_add_and_build("t.json", tv_nested_template());
  // Item 1 is A, so applying "confirm" has a sub-page to open and writes the TV buffer.
  qorel_focus_set(1);
}

// Every call of 1.1 and 1.2 but the two lifecycles, with the buffers the
// header says it writes; the others leave both alone.
TEST(Buffers, EachCallWritesOnlyTheBuffersTheHeaderNames) {
  const std::string bundle = R"({"t.json":"{}"})";
  // The rows hold plain function pointers, so their lambdas cannot capture a local variable. A
  // static one can be used without a capture.
  static std::string s_bundle;
  s_bundle = bundle;
  const struct {
    const char *call;
    int writes;
    void (*run)();
    bool entered = false;  // from the sub-page of A
  } calls[] = {
      {"version", NONE, [] { qorel_version(); }},
      {"library_version", NONE, [] { qorel_library_version(); }},
      {"last_error", NONE, [] { qorel_last_error(); }},
      {"warning_count", NONE, [] { qorel_warning_count(); }},
      {"warning", SHARED,
       [] {
         // A broken table guarantees that warning 0 exists. Without a warning there might be no
         // text to write to the buffer.
         qorel_add_template("strings.json", "{broken");
         qorel_warning(0);
       }},
      {"load_bundle_bytes", NONE,
       [] { qorel_load_bundle_bytes(s_bundle.data(), s_bundle.size()); }},
      {"load_bundle_file", NONE, [] { qorel_load_bundle_file("/nonexistent/bundle.json"); }},
      {"add_template", NONE, [] { qorel_add_template("u.json", "{}"); }},
      {"entry_count", NONE, [] { qorel_entry_count(); }},
      {"entry_name", SHARED, [] { qorel_entry_name(0); }},
      {"entry_text", SHARED, [] { qorel_entry_text("t.json"); }},
      {"template_count", NONE, [] { qorel_template_count(); }},
      {"template_name", SHARED, [] { qorel_template_name(0); }},
      {"has_template", NONE, [] { qorel_has_template("t.json"); }},
      {"parse_template", NONE, [] { qorel_parse_template("t.json"); }},
      {"set_language", NONE, [] { qorel_set_language("de"); }},
      {"language", SHARED, [] { qorel_language(); }},
      {"language_count", NONE, [] { qorel_language_count(); }},
      {"language_name", SHARED, [] { qorel_language_name(0); }},
      {"translate", SHARED, [] { qorel_translate("Top"); }},
      {"set_platform", NONE, [] { qorel_set_platform("tvOS"); }},
      {"set_device", NONE, [] { qorel_set_device("Xbox"); }},
      {"set_edition", NONE, [] { qorel_set_edition("Pro"); }},
      {"set_app_version", NONE, [] { qorel_set_app_version("2.0"); }},
      {"set_flag", NONE, [] { qorel_set_flag("Beta", "On"); }},
      {"clear_flags", NONE, [] { qorel_clear_flags(); }},
      {"flag_count", NONE, [] { qorel_flag_count(); }},
      {"set_global_flags_enabled", NONE, [] { qorel_set_global_flags_enabled(0); }},
      {"set_global_flag", NONE, [] { qorel_set_global_flag("G", 1); }},
      {"clear_global_flags", NONE, [] { qorel_clear_global_flags(); }},
      {"set_clean_empty", NONE, [] { qorel_set_clean_empty(0); }},
      {"set_max_depth", NONE, [] { qorel_set_max_depth(1); }},
      {"use_bundle_feature_flags", NONE, [] { qorel_use_bundle_feature_flags(); }},
      {"has_feature_flag", NONE, [] { qorel_has_feature_flag("Beta:On"); }},
      {"eval_global_flag", NONE, [] { qorel_eval_global_flag("G"); }},
      {"version_parse", NONE, [] { qorel_version_parse("1.2"); }},
      {"version_normalized", SHARED, [] { qorel_version_normalized(); }},
      {"version_compare", NONE, [] { qorel_version_compare("1.2", "1.3"); }},
      {"render", NONE, [] { qorel_render("t.json", "A"); }},
      {"render_section", NONE, [] { qorel_render_section("t.json", nullptr, "Top"); }},
      {"node_count", NONE, [] { qorel_node_count(); }},
      {"node_field", SHARED, [] { qorel_node_field(0, "kind"); }},
      {"node_field_is_null", SHARED, [] { qorel_node_field_is_null(0, "display"); }},
      {"node_value_count", NONE, [] { qorel_node_value_count(1); }},
      {"node_value_field", SHARED,
       [] {
         // The template has one item with one value. Node 0 is the section, so the value is read
         // from node 1 at index 0.
         qorel_add_template("v.json", R"({"Settings":[{"Key":"S","Items":[{"Key":"i",
             "Values":[{"Key":"v0"}]}]}]})");
         qorel_render("v.json", nullptr);
         qorel_node_value_field(1, 0, "key");
       }},
      {"result_json", SHARED, [] { qorel_result_json(); }},
      {"set_form_factor", NONE, [] { qorel_set_form_factor("desktop"); }},
      {"form_factor", TV, [] { qorel_form_factor(); }},
      {"set_tv_columns", NONE, [] { qorel_set_tv_columns(2); }},
      {"set_tv_rows", NONE, [] { qorel_set_tv_rows(3); }},
      {"set_tv_safe_inset", NONE, [] { qorel_set_tv_safe_inset(9); }},
      {"focus_build", NONE, [] { qorel_focus_build("t.json", "A"); }},
      {"focus_count", NONE, [] { qorel_focus_count(); }},
      {"focus_default", NONE, [] { qorel_focus_default(); }},
      {"focus_index", NONE, [] { qorel_focus_index(); }},
      {"focus_set", NONE, [] { qorel_focus_set(2); }},
      {"tv_columns", NONE, [] { qorel_tv_columns(); }},
      {"tv_rows", NONE, [] { qorel_tv_rows(); }},
      {"focus_field L", SHARED, [] { qorel_focus_field(1, "text"); }},
      {"focus_field T", TV, [] { qorel_focus_field(1, "row"); }},
      {"focus_child_page", TV, [] { qorel_focus_child_page(1); }},
      {"focus_find", NONE, [] { qorel_focus_find("A"); }},
      {"focus_parent", NONE, [] { qorel_focus_parent(1); }},
      {"focus_move", NONE, [] { qorel_focus_move(0, "down"); }},
      {"focus_unreachable_count", NONE, [] { qorel_focus_unreachable_count(); }},
      {"focus_unreachable", TV,
       [] {
         T.list.default_focus = -1;   // nothing is reached from no start
         qorel_focus_unreachable(1);  // not the mark, item 0
       }},
      {"nav_push", NONE, [] { qorel_nav_push("t.json", "", "A"); }},
      {"nav_depth", NONE, [] { qorel_nav_depth(); }},
      {"nav_clear", NONE, [] { qorel_nav_clear(); }},
      {"nav_field", TV,
       [] {
         // The page of this frame is the empty text. That still differs from the mark, so the
         // write can be seen.
         qorel_nav_push("t.json", "", "A");
         qorel_nav_field(0, "page");
       }},
      {"focus_root", TV, [] { qorel_focus_root(); }},
      {"focus_enter", TV, [] { qorel_focus_enter(1); }},
      {"focus_back", NONE, [] { qorel_focus_back(); }, true},
      {"nav_back", NONE, [] { qorel_nav_back(); }, true},
      {"focus_json", TV, [] { qorel_focus_json(); }},
      {"action_count", NONE, [] { qorel_action_count(); }},
      {"action_find", NONE, [] { qorel_action_find("confirm"); }},
      {"action_field", TV, [] { qorel_action_field(0, "name"); }},
      {"action_from_virtual_key", NONE, [] { qorel_action_from_virtual_key(13); }},
      {"action_from_android_keycode", NONE, [] { qorel_action_from_android_keycode(23); }},
      {"action_from_linux_keycode", NONE, [] { qorel_action_from_linux_keycode(28); }},
      {"action_from_cec", NONE, [] { qorel_action_from_cec(0); }},
      {"action_from_key", NONE, [] { qorel_action_from_key("keyboard", "Enter"); }},
      {"action_key_name", NONE, [] { qorel_action_key_name("keyboard", "confirm"); }},
      {"action_key_name cec", TV, [] { qorel_action_key_name("cec", "confirm"); }},
      {"focus_apply", NONE, [] { qorel_focus_apply("nav_down"); }},
      {"focus_apply confirm", TV, [] { qorel_focus_apply("confirm"); }},
      {"tv_layout_json", NONE, [] { qorel_tv_layout_json(); }},
      {"action_json", NONE, [] { qorel_action_json(); }},
      {"set_memory_limit", NONE, [] { qorel_set_memory_limit(0); }},
      {"memory_limit", NONE, [] { qorel_memory_limit(); }},
      {"memory_used", NONE, [] { qorel_memory_used(); }},
      {"memory_peak", NONE, [] { qorel_memory_peak(); }},
      {"memory_reset_peak", NONE, [] { qorel_memory_reset_peak(); }},
      {"set_explain", NONE, [] { qorel_set_explain(0); }},
      {"hidden_count", NONE, [] { qorel_hidden_count(); }},
      {"hidden_field", SHARED,
       [] {
         // The platform is set before the render, so the item h falls under its own iOS extension,
         // which disables it. Explain is already on from buffers_state, so h is recorded as hidden
         // item 0.
         qorel_set_platform("iOS");
         qorel_add_template("h.json", R"({"Settings":[{"Key":"S","Items":[{"Key":"i"},
             {"Key":"h","Extension":{"iOS":{"Enabled":"False"}}}]}]})");
         qorel_render("h.json", nullptr);
         qorel_hidden_field(0, "path");
       }},
      {"page_title", SHARED, [] { qorel_page_title(); }},
      {"schema_json", NONE, [] { qorel_schema_json("ffqo"); }},
      {"focus_open", TV, [] { qorel_focus_open("t.json", "A", "x"); }},
      {"set_focus_fallback", NONE, [] { qorel_set_focus_fallback(1); }},
      {"focus_rebuild", NONE, [] { qorel_focus_rebuild(); }},
      {"set_tv_direction", NONE, [] { qorel_set_tv_direction("rtl"); }},
      {"tv_direction", TV, [] { qorel_tv_direction(); }},
      {"focus_json_dir", TV, [] { qorel_focus_json_dir(); }},
      {"tv_layout_json_dir", NONE, [] { qorel_tv_layout_json_dir(); }},
      {"focus_speech", TV, [] { qorel_focus_speech(1, -1); }},
      {"page_announcement", TV, [] { qorel_page_announcement(); }},
      {"search", NONE, [] { qorel_search("t.json", "a"); }},
      {"search_field", NONE,
       [] {
         // The search has to come first so that there is a hit to read. Its fields are expected to
         // leave both marks intact, so a host can hold one together with a text from either
         // buffer.
         qorel_search("t.json", "a");
         qorel_search_field(0, "page");
       }},
  };
  for (const auto &c : calls) {
    SCOPED_TRACE(c.call);
    buffers_state();
    // Going back needs a frame to return to. The entry is made before the marks are placed because
    // entering writes the TV buffer itself.
    if (c.entered) ASSERT_EQ(qorel_focus_enter(1), 0);
    const char *tv = qorel_focus_field(0, "path");
    // The pointer stays on the TV buffer and the copy keeps what it held. Comparing the two after
    // the call reveals a write even when the call returns nothing the row looks at.
    const std::string tv_mark = tv;
    const char *shared = qorel_translate(kSharedMark);
    ASSERT_STREQ(shared, kSharedMark);
    c.run();
    // Both directions are checked for each buffer: a write that the row does not name fails, and
    // so does a named write that did not happen.
    EXPECT_EQ(tv_mark != tv, (c.writes & TV) != 0) << "TV buffer";
    EXPECT_EQ(strcmp(shared, kSharedMark) != 0, (c.writes & SHARED) != 0) << "shared buffer";
  }
  qorel_cleanup();
}

// ---- Failures of 1.2 name what failed -------------------------------------------

const char *const kExplained = R"({"Key":"root","Settings":[{"Key":"S","Items":[
  {"Key":"shown"},{"Key":"gone","Extension":{"UWP":{"Enabled":"False"}}}]}]})";

// Each core 1.2 call that answers NULL writes why, over whatever was there.
TEST_F(Contract, FailedOneTwoCallsSetTheLastError) {
  ASSERT_EQ(qorel_add_template("p.json", kExplained), 0);
  // In the rendered rows the page hides exactly one item, "gone", at index 0. Index 1 is therefore
  // the first one past the end, and the messages quote both the index asked for and the count of
  // 1.
  const struct {
    const char *call;
    bool render_first;  // with explain on
    const char *(*run)();
    const char *error;
  } cases[] = {
      {"page title before a render", false, [] { return qorel_page_title(); },
       "no page rendered since the store last changed"},
      {"hidden field past the list", true, [] { return qorel_hidden_field(1, "path"); },
       "no hidden item 1 (1 hidden)"},
      {"hidden field of a negative index", true, [] { return qorel_hidden_field(-1, "path"); },
       "no hidden item -1 (1 hidden)"},
      {"hidden field with a NULL name", true, [] { return qorel_hidden_field(0, nullptr); },
       "hidden field name is NULL"},
      {"hidden field of an unknown name", true, [] { return qorel_hidden_field(0, "kind"); },
       "unknown hidden field 'kind'"},
      {"schema of an unknown name", false, [] { return qorel_schema_json("templates"); },
       "unknown schema 'templates' (template|strings|ffqo)"},
      {"schema of NULL", false, [] { return qorel_schema_json(nullptr); },
       "unknown schema 'NULL' (template|strings|ffqo)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.call);
    // Explain is set before the render because hidden items are recorded while the page is
    // rendered.
    qorel_set_explain(c.render_first ? 1 : 0);
    if (c.render_first) ASSERT_EQ(qorel_render("p.json", nullptr), 0);
    ASSERT_EQ(qorel_set_platform(nullptr), -1);  // an older error to replace
    EXPECT_EQ(c.run(), nullptr);
    EXPECT_STREQ(qorel_last_error(), c.error);
    // Adding the template again counts as a change of the store, which drops the rendered page.
    // Each case therefore begins without one, as the page title case requires wherever it stands
    // in the table.
    ASSERT_EQ(qorel_add_template("p.json", kExplained), 0);  // no page shown again
  }
}

}  // namespace
