// Paths the rest of the suite left unexercised and where a fault would go
// unnoticed: the first-letter dispatch of direction names, the two separate
// derivations of item fields (render nodes and focus items), items whose
// sub-page has no key, the compression test on one- and two-byte inputs,
// translation without a current language, and the heap byte counters the
// benchmarks rely on.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if defined(__linux__)
#include <malloc.h>
#endif

#include "support.h"
#include "tv_fixture.h"
#include "model/model.h"
#include "tv/tv.h"

namespace {

std::string str(const char *s) {
  return s ? s : "<NULL>";
}

int load(const std::string &bytes) {
  return qorel_load_bundle_bytes(bytes.data(), bytes.size());
}

// ---- Direction names ------------------------------------------------------------

// Direction names are told apart by their first letter before the whole name
// is compared: a name that shares only the first letter (or a prefix) with a
// direction is no direction.
TEST_F(QorelTest, DirectionNamesSharingAFirstLetterOrPrefix) {
  qorel_set_tv_columns(4);
  ASSERT_EQ(0, tv_add_and_build("grid", tv_grid_template()));
  // From a5, at row 1 and column 1 of the first section (items 0-6).
  struct Case {
    const char *dir;
    int want;
  } cases[] = {
      {"Up", 1},       {"DOWN", 8},       {"left", 4},   {"Right", 6},    {"pageUp", 0},
      {"PAGEDOWN", 6}, {"First", 0},      {"lAST", 14},  {"d", -1},       {"dow", -1},
      {"downs", -1},   {"dawn", -1},      {"l", -1},     {"le", -1},      {"lefts", -1},
      {"la", -1},      {"lasts", -1},     {"lest", -1},  {"r", -1},       {"righ", -1},
      {"rights", -1},  {"f", -1},         {"firs", -1},  {"firsts", -1},  {"fist", -1},
      {"p", -1},       {"page", -1},      {"pageu", -1}, {"pageups", -1}, {"paged", -1},
      {"pagedow", -1}, {"pagedowns", -1}, {"u", -1},     {"ups", -1},     {"\x04own", -1},
      {"Down\t", -1},
  };
  for (const Case &c : cases) EXPECT_EQ(c.want, qorel_focus_move(5, c.dir)) << c.dir;
}

// ---- Focus fields and node fields ---------------------------------------------------

// Items whose fields take every branch of the two derivations.
std::string varied_page() {
  return tv_page({tv_setting(
      "Top",
      {tv_item("native", R"("Type":"NativeHandlerButton","DefaultValue":"code7",)"
                         R"("AdvanceMenu":{"NativeHandlerCode":"am7"})"),
       tv_item("listnative", R"("Type":"ListNativeHandler","DefaultValue":"dv2",)"
                             R"("AdvanceMenu":{"NativeHandlerCode":"am2"})"),
       tv_item("short", R"("Type":"NativeHandle","DefaultValue":"dv3",)"
                        R"("AdvanceMenu":{"NativeHandlerCode":"am3"})"),
       tv_item("exact", R"("Type":"NativeHandler","DefaultValue":"dv4")"),
       tv_item("trans", R"("DisplayName":"Shown","SubtitleText":{"Key":"sub.k","DisplayName":"S"},)"
                        R"("PlaceHolder":{"Key":"ph.k"})"),
       tv_item("icons", R"("Extension":{"UWP":{"Icon":"u.png"},)"
                        R"("iOS":{"Icon":"i.png","FakeButton":"fb","Enabled":"True"},)"
                        R"("tvOS":{"Icon":"t.png"},"Droid":{"Icon":"d.png"},)"
                        R"("SkiaMacOS":{"Icon":"s.png"}},"AdvanceMenu":{"Url":"help://x"})"),
       R"({"DisplayName":"keyless"})", tv_item("grp", R"("Group":{"Settings":[]})"),
       tv_item("empty", R"("DisplayName":"","Type":"")")})});
}

// The focus list derives the item fields on its own; they must say what the
// render node of the same item says, on every platform.
TEST_F(QorelTest, FocusFieldsAgreeWithNodeFields) {
  ASSERT_EQ(0, qorel_add_template(
                   "strings.json",
                   R"({"en":{"trans":"Translated","sub.k":"Sub text","ph.k":"Placeholder"}})"));
  static const char *const pairs[][2] = {
      {"key", "key"},
      {"type", "type"},
      {"display", "display"},
      {"text", "text"},
      {"subtitle", "subtitle"},
      {"placeholder", "placeholder"},
      {"handler", "handler"},
      {"enabled", "enabled"},
      {"url", "url"},
      {"icon", "icon"},
      {"path", "path"},
      {"has_group", "has_group"},
      {"fake_button", "ext.iOS.FakeButton"},
  };
  for (const char *plat : {"UWP", "iOS", "tvOS", "Droid", "SkiaMacOS"}) {
    SCOPED_TRACE(plat);
    ASSERT_EQ(0, qorel_set_platform(plat));
    ASSERT_EQ(0, tv_add_and_build("varied", varied_page()));
    ASSERT_EQ(9, qorel_focus_count());
    for (int i = 0; i < qorel_focus_count(); i++) {
      int node = std::stoi(str(qorel_focus_field(i, "index")));
      for (const auto &p : pairs) {
        std::string focus = str(qorel_focus_field(i, p[0]));
        std::string from_node = str(qorel_node_field(node, p[1]));
        EXPECT_EQ(focus, from_node) << "item " << i << ", field " << p[0];
      }
    }
  }
  // The branches that matter, spelled out once.
  ASSERT_EQ(0, qorel_set_platform("tvOS"));
  ASSERT_EQ(0, tv_add_and_build("varied", varied_page()));
  const char *const handlers[] = {"code7", "am2", "am3", "dv4"};
  for (int i = 0; i < 4; i++) EXPECT_STREQ(handlers[i], qorel_focus_field(i, "handler")) << i;
  EXPECT_STREQ("Translated", qorel_focus_field(4, "text"));
  EXPECT_STREQ("Sub text", qorel_focus_field(4, "subtitle"));
  EXPECT_STREQ("t.png", qorel_focus_field(5, "icon"));
  EXPECT_STREQ("fb", qorel_focus_field(5, "fake_button"));
}

// ---- Sub-pages without a key ---------------------------------------------------------

// An item whose sub-page has no key names no page of its own: its page path
// would be the current page again (a trailing "/" changes nothing), so
// entering it would stack the same page without end.
TEST_F(QorelTest, SubPagesWithoutAKeyCannotBeEntered) {
  const std::string sub = R"("Group":{"Settings":[{"Key":"In","Items":[{"Key":"x"}]}]})";
  const std::string page_a = tv_page({tv_setting(
      "SA", {"{\"DisplayName\":\"no key\"," + sub + "}", tv_item("", sub), tv_item("real", sub)})});
  const std::string root = tv_page(
      {tv_setting("S", {"{" + sub + "}", tv_item("", sub), tv_item("A", "\"Group\":" + page_a)})});
  ASSERT_EQ(0, qorel_add_template("nested", root.c_str()));
  struct Case {
    const char *page;
    int index;
    const char *child;  // the empty text: nothing to enter
  } cases[] = {
      {nullptr, 0, ""}, {nullptr, 1, ""}, {nullptr, 2, "A"},
      {"A", 0, ""},     {"A", 1, ""},     {"A", 2, "A/real"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << str(c.page) << " " << c.index);
    qorel_nav_clear();
    ASSERT_EQ(0, qorel_focus_build("nested", c.page));
    ASSERT_EQ(0, qorel_focus_set(c.index));
    const std::string before = str(qorel_focus_json());
    EXPECT_STREQ(c.child, qorel_focus_child_page(c.index));
    EXPECT_STREQ(c.child, qorel_focus_field(c.index, "child_page"));
    EXPECT_STREQ("1", qorel_focus_field(c.index, "has_group"));
    if (*c.child) {
      EXPECT_EQ(0, qorel_focus_apply("confirm"));
      EXPECT_EQ(1, qorel_nav_depth());
      continue;
    }
    EXPECT_EQ(1, qorel_focus_enter(c.index));
    EXPECT_EQ(2, qorel_focus_apply("confirm"));  // the host activates it itself
    EXPECT_EQ(0, qorel_nav_depth());
    EXPECT_EQ(before, str(qorel_focus_json()));
  }
}

// ---- The compression test on tiny inputs -----------------------------------------------

// A zlib header needs two bytes; shorter input is read as JSON, and the test
// never looks past the end (the bytes are copied to a buffer of exactly their
// size, so a sanitizer sees any read beyond it).
TEST_F(QorelTest, OneAndTwoByteBundles) {
  struct Case {
    std::string bytes;
    const char *error_start;
  } cases[] = {
      {"8", "bundle root is not a JSON object"},  // low four bits 8: the first half of a header
      {"x", "bundle is not valid JSON (byte "},   // 0x78, the usual first header byte
      {"{", "bundle is not valid JSON (byte "},
      {"8 ", "bundle root is not a JSON object"},  // 0x3820 is no multiple of 31
      {"x\x01", "zlib inflate failed (corrupt or truncated stream)"},  // 0x7801 is
      {"x\x9c", "zlib inflate failed (corrupt or truncated stream)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bytes);
    ASSERT_EQ(0, qorel_add_template("keep.json", "{}"));
    std::unique_ptr<char[]> exact(new char[c.bytes.size()]);
    memcpy(exact.get(), c.bytes.data(), c.bytes.size());
    EXPECT_EQ(1, qorel_load_bundle_bytes(exact.get(), c.bytes.size()));
    EXPECT_EQ(0, std::string(qorel_last_error()).rfind(c.error_start, 0)) << qorel_last_error();
    EXPECT_EQ(1, qorel_entry_count());  // the store is kept
    EXPECT_EQ(1, qorel_has_template("keep.json"));
  }
}

// ---- Translation without a current language -----------------------------------------------

// When initialisation could not copy the default language, texts still come
// through the rest of the fallback chain, and setting a language mends it.
TEST(NoLanguage, TranslationFallsBackAndSetLanguageMendsIt) {
  qorel_cleanup();
  q_alloc_fail_at(1, 0);  // the copy of "en"
  qorel_init();
  q_alloc_fail_at(0, 0);
  EXPECT_EQ(nullptr, qorel_language());
  const std::string strings = R"j({"en-US":{"a":"A (en-US)"},"en":{"a":"A (en)","b":"B (en)"}})j";
  const std::string page = R"({"Settings":[{"Key":"S","Items":[{"Key":"b"},{"Key":"c"}]}]})";
  ASSERT_EQ(0, qorel_add_template("strings.json", strings.c_str()));
  ASSERT_EQ(0, qorel_add_template("p.json", page.c_str()));
  EXPECT_STREQ("A (en-US)", qorel_translate("a"));
  EXPECT_STREQ("B (en)", qorel_translate("b"));
  EXPECT_STREQ("c", qorel_translate("c"));
  ASSERT_EQ(0, qorel_render("p.json", nullptr));
  EXPECT_STREQ("B (en)", qorel_node_field(1, "text"));
  EXPECT_STREQ("c", qorel_node_field(2, "text"));
  EXPECT_EQ(0, qorel_set_language("en"));
  EXPECT_STREQ("en", qorel_language());
  EXPECT_STREQ("A (en)", qorel_translate("a"));
  qorel_cleanup();
}

// ---- Heap byte counters -----------------------------------------------------------------

#if defined(__linux__)
// Sizes are the heap's usable sizes; a growing realloc adds only the growth to
// the total, a shrinking one only lowers the live count.
TEST(ByteCounters, CountUsableSizesThroughReallocAndFree) {
  q_alloc_track(1);
  char *p = (char *)q_malloc(100);
  ASSERT_NE(nullptr, p);
  const size_t small = malloc_usable_size(p);
  EXPECT_EQ(small, q_alloc_bytes_total());
  EXPECT_EQ(small, q_alloc_bytes_live());
  p = (char *)q_realloc(p, 5000);
  ASSERT_NE(nullptr, p);
  const size_t big = malloc_usable_size(p);
  EXPECT_EQ(big, q_alloc_bytes_total());
  EXPECT_EQ(big, q_alloc_bytes_live());
  EXPECT_EQ(big, q_alloc_bytes_peak());
  p = (char *)q_realloc(p, 10);
  ASSERT_NE(nullptr, p);
  const size_t shrunk = malloc_usable_size(p);
  EXPECT_EQ(big, q_alloc_bytes_total());
  EXPECT_EQ(shrunk, q_alloc_bytes_live());
  char *q = q_strdup("counted");
  const size_t dup = malloc_usable_size(q);
  EXPECT_EQ(big + dup, q_alloc_bytes_total());
  q_free(p);
  q_free(q);
  EXPECT_EQ(0u, q_alloc_bytes_live());
  EXPECT_EQ(big, q_alloc_bytes_peak());
  q_alloc_peak_reset();
  EXPECT_EQ(0u, q_alloc_bytes_peak());
  q_alloc_track(0);
  q_free(q_malloc(64));  // not counted
  EXPECT_EQ(big + dup, q_alloc_bytes_total());
}
#endif

// A whole host session, counted from a state that holds nothing: cleanup
// returns every byte, whichever allocator path (the library's, the JSON
// reader's and writer's, zlib's) took it.
TEST(ByteCounters, CleanupReturnsEveryByteOfASession) {
  qorel_cleanup();
  q_alloc_track(1);
  const std::string page = tv_page({tv_setting(
      "S", {tv_item("a", R"("Values":[{"Key":"v"}])"),
            tv_item("b", R"("Group":{"Settings":[{"Key":"T","Items":[{"Key":"c"}]}]})")})});
  std::string bundle = "{\"p.json\":\"";
  for (char ch : page) bundle += ch == '"' ? std::string("\\\"") : std::string(1, ch);
  bundle += "\",\"strings.json\":\"{\\\"en\\\":{\\\"a\\\":\\\"A\\\"}}\"}";
  ASSERT_EQ(0, load(zlib_compress(bundle))) << qorel_last_error();
  ASSERT_EQ(0, qorel_render("p.json", nullptr));
  ASSERT_NE(nullptr, qorel_result_json());
  ASSERT_STREQ("A", qorel_node_field(1, "text"));
  ASSERT_EQ(0, qorel_set_form_factor("tv"));
  ASSERT_EQ(0, qorel_focus_build("p.json", nullptr));
  ASSERT_EQ(0, qorel_focus_apply("nav_down"));
  ASSERT_EQ(0, qorel_focus_apply("confirm"));
  ASSERT_NE(nullptr, qorel_focus_json());
  ASSERT_NE(nullptr, qorel_tv_layout_json());
  ASSERT_NE(nullptr, qorel_action_json());
  ASSERT_EQ(0, qorel_set_flag("Beta", "On"));
  ASSERT_EQ(0, qorel_set_global_flag("G", 1));
  ASSERT_EQ(0, qorel_set_device("Xbox"));
  const size_t live = q_alloc_bytes_live();
  EXPECT_GT(live, 0u);
  EXPECT_GE(q_alloc_bytes_peak(), live);
  EXPECT_GE(q_alloc_bytes_total(), q_alloc_bytes_peak());
  qorel_cleanup();
  EXPECT_EQ(0u, q_alloc_bytes_live());
  q_alloc_track(0);
}

}  // namespace
