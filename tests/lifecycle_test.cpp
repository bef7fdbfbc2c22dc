// qorel_init and qorel_cleanup bring every piece of state back to what a
// fresh process sees, whichever calls the host made before: the core's, the
// TV module's and the opt-in features'.
#include <string>

#include "tv_fixture.h"

namespace {

std::string text(const char *s) {
  return s ? s : "(null)";
}

std::string nested() {
  return tv_nested_template();
}

// Every view a host can read, first before anything is loaded, then over a
// built page with a sub-page entered and left.
std::string views() {
  std::string out;
  auto line = [&out](const char *name, const std::string &value) {
    out += std::string(name) + "=" + value + "\n";
  };
  auto num = [](long long n) { return std::to_string(n); };
  line("form", text(qorel_form_factor()));
  line("rows", num(qorel_tv_rows()));
  line("columns", num(qorel_tv_columns()));
  line("direction", text(qorel_tv_direction()));
  line("language", text(qorel_language()));
  line("languages", num(qorel_language_count()));
  line("flags", num(qorel_flag_count()));
  line("global G", num(qorel_eval_global_flag("G")));
  line("entries", num(qorel_entry_count()));
  line("nodes", num(qorel_node_count()));
  line("hidden", num(qorel_hidden_count()));
  line("version", text(qorel_version_normalized()));
  line("nav depth", num(qorel_nav_depth()));
  line("focus count", num(qorel_focus_count()));
  line("focus index", num(qorel_focus_index()));
  line("unreachable", num(qorel_focus_unreachable_count()));
  line("search 0", text(qorel_search_field(0, "item")));
  line("announcement", text(qorel_page_announcement()));
  line("focus json", text(qorel_focus_json()));
  line("layout json", text(qorel_tv_layout_json()));
  line("focus json dir", text(qorel_focus_json_dir()));
  line("layout json dir", text(qorel_tv_layout_json_dir()));
  line("action json", text(qorel_action_json()));
  line("warnings", num(qorel_warning_count()));
  line("last error", text(qorel_last_error()));

  qorel_add_template("n.json", nested().c_str());
  line("build", num(qorel_focus_build("n.json", nullptr)));
  line("result json", text(qorel_result_json()));
  line("focus json", text(qorel_focus_json()));
  line("layout json", text(qorel_tv_layout_json()));
  line("focus json dir", text(qorel_focus_json_dir()));
  line("layout json dir", text(qorel_tv_layout_json_dir()));
  line("speech", text(qorel_focus_speech(1, -1)));
  line("enter", num(qorel_focus_enter(1)));
  line("root", text(qorel_focus_root()));
  line("focus json", text(qorel_focus_json()));
  qorel_focus_set(1);
  line("back", num(qorel_focus_back()));
  line("focus index", num(qorel_focus_index()));
  line("apply right", num(qorel_focus_apply("right")));
  line("focus index", num(qorel_focus_index()));
  line("hidden", num(qorel_hidden_count()));
  line("last error", text(qorel_last_error()));
  return out;
}

// The views of this process before any other call of the library, taken
// while it starts (no test has run yet): what a fresh process sees.
const std::string kFresh = views();

// The first line where the views differ, or "" when they agree.
std::string first_difference(const std::string &got, const std::string &want) {
  size_t start = 0;
  while (start < got.size() || start < want.size()) {
    size_t a = got.find('\n', start), b = want.find('\n', start);
    std::string la = got.substr(start, a - start), lb = want.substr(start, b - start);
    if (la != lb) return "got  " + la.substr(0, 300) + "\nwant " + lb.substr(0, 300);
    if (a == std::string::npos) break;
    start = a + 1;
  }
  return "";
}

}  // namespace

// Each row changes some state; qorel_init then qorel_cleanup must each leave
// exactly the views of a fresh process, whether the core was in use before
// the change or only the TV functions were.
TEST(Lifecycle, InitAndCleanupLeaveAFreshProcess) {
  const std::string &fresh = kFresh;
  ASSERT_NE(fresh.find("form=desktop"), std::string::npos) << fresh;
  const struct {
    const char *change;
    void (*run)();
  } rows[] = {
      {"form factor", [] { qorel_set_form_factor("tv"); }},
      {"tv rows", [] { qorel_set_tv_rows(3); }},
      {"tv columns", [] { qorel_set_tv_columns(4); }},
      {"safe inset", [] { qorel_set_tv_safe_inset(20); }},
      {"tv direction", [] { qorel_set_tv_direction("rtl"); }},
      {"focus fallback", [] { qorel_set_focus_fallback(1); }},
      {"focus build", [] { tv_add_and_build("n.json", nested()); }},
      {"focus set",
       [] {
         tv_add_and_build("n.json", nested());
         qorel_focus_set(2);
       }},
      {"nav push", [] { qorel_nav_push("n.json", "A", "A/x"); }},
      {"focus enter",
       [] {
         tv_add_and_build("n.json", nested());
         qorel_focus_enter(1);
       }},
      {"focus open",
       [] {
         qorel_add_template("n.json", nested().c_str());
         qorel_focus_open("n.json", "A", "x");
       }},
      {"search",
       [] {
         qorel_add_template("n.json", nested().c_str());
         qorel_search("n.json", "x");
       }},
      {"focus views",
       [] {
         tv_add_and_build("n.json", nested());
         qorel_focus_json_dir();
         qorel_tv_layout_json_dir();
         qorel_action_json();
       }},
      {"a TV failure", [] { qorel_focus_open(nullptr, "", ""); }},
      {"platform", [] { qorel_set_platform("iOS"); }},
      {"device", [] { qorel_set_device("Phone"); }},
      {"edition", [] { qorel_set_edition("Pro"); }},
      {"app version", [] { qorel_set_app_version("2.0"); }},
      {"version parse", [] { qorel_version_parse("3.4"); }},
      {"runtime flag", [] { qorel_set_flag("Beta", "On"); }},
      {"global flags",
       [] {
         qorel_set_global_flag("G", 1);
         qorel_set_global_flags_enabled(0);
       }},
      {"clean empty", [] { qorel_set_clean_empty(0); }},
      {"max depth", [] { qorel_set_max_depth(1); }},
      {"language", [] { qorel_set_language("de"); }},
      {"explain", [] { qorel_set_explain(1); }},
      {"render",
       [] {
         qorel_add_template("n.json", nested().c_str());
         qorel_render("n.json", "A");
         qorel_result_json();
       }},
      {"warnings", [] { qorel_add_template("bad.json", "{\"Settings\":[{\"Key\":1}]}"); }},
      {"a core failure", [] { qorel_set_platform(nullptr); }},
  };
  const struct {
    const char *how;
    void (*before)();
    void (*reset)();
  } resets[] = {
      {"TV only, then qorel_init", [] {}, [] { qorel_init(); }},
      {"core in use, then qorel_init", [] { qorel_entry_count(); }, [] { qorel_init(); }},
      {"TV only, then qorel_cleanup", [] {}, [] { qorel_cleanup(); }},
      {"core in use, then qorel_cleanup", [] { qorel_entry_count(); }, [] { qorel_cleanup(); }},
  };
  for (const auto &row : rows) {
    for (const auto &reset : resets) {
      SCOPED_TRACE(std::string(row.change) + ", " + reset.how);
      qorel_cleanup();
      reset.before();
      row.run();
      reset.reset();
      EXPECT_EQ(first_difference(views(), fresh), "");
    }
  }
  qorel_cleanup();
}

// The memory limit is a process setting: both lifecycle calls leave it.
TEST(Lifecycle, TheMemoryLimitOutlivesBoth) {
  qorel_set_memory_limit(1 << 30);
  qorel_init();
  EXPECT_EQ(qorel_memory_limit(), 1u << 30);
  qorel_cleanup();
  EXPECT_EQ(qorel_memory_limit(), 1u << 30);
  qorel_set_memory_limit(0);
}
