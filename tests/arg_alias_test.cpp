// Every text the library returns may come back as an argument. Each pair
// (returned text, text-taking call) runs twice from the same state: once with
// the returned pointer itself, once with a copy of it. Both runs must say the
// same, and under AddressSanitizer the first must not read freed memory.
#include <functional>
#include <string>
#include <vector>

#include "support.h"
#include "tv_fixture.h"

namespace {

typedef std::function<const char *()> Producer;
typedef std::function<std::string(const char *)> Consumer;

std::string said(int status) {
  return std::to_string(status);
}

std::string said(const char *text) {
  return text ? "\"" + std::string(text) + "\"" : "NULL";
}

// What the state looks like after the call, read through calls that cannot
// fail, so that a wrong copy of an argument shows even when the status does not.
std::string digest() {
  std::string d = qorel_last_error();
  d += "|" + said(qorel_focus_root()) + "|" + said(qorel_focus_count());
  d += "|" + said(qorel_focus_index()) + "|" + said(qorel_node_count());
  d += "|" + said(qorel_entry_count()) + "|" + said(qorel_language());
  d += "|" + said(qorel_nav_depth()) + "|" + said(qorel_flag_count());
  d += "|" + said(qorel_form_factor());
  return d;
}

int confirm_action() {
  for (int i = 0; i < qorel_action_count(); i++)
    if (std::string(tv_str(qorel_action_field(i, "direction"))) == "confirm") return i;
  return -1;
}

// A built focus list on the nested page, focused on the item with a sub-page.
void set_up_state() {
  qorel_init();
  ASSERT_EQ(tv_add_and_build("t.json", tv_nested_template()), 0);
  ASSERT_EQ(qorel_focus_set(1), 0);
}

std::string run(const Producer &produce, const Consumer &consume, bool copy) {
  set_up_state();
  const char *text = produce();
  EXPECT_NE(text, nullptr);
  if (!text) return "";
  std::string kept = text;
  // The text also names a template, so that calls taking a name get past
  // the lookup with it.
  EXPECT_EQ(qorel_add_template(kept.c_str(), tv_nested_template().c_str()), 0);
  std::string out = consume(copy ? kept.c_str() : text);
  out += "#" + digest();
  qorel_cleanup();
  return out;
}

struct Named {
  const char *name;
  Producer produce;
};

struct Taker {
  const char *name;
  Consumer consume;
};

const std::vector<Named> &producers() {
  static const std::vector<Named> list = {
      {"result json", [] { return qorel_result_json(); }},
      {"focus json", [] { return qorel_focus_json(); }},
      {"layout json", [] { return qorel_tv_layout_json(); }},
      {"action json", [] { return qorel_action_json(); }},
      {"shared buffer", [] { return qorel_entry_name(0); }},
      {"TV buffer", [] { return qorel_focus_root(); }},
      {"action name", [] { return qorel_action_field(confirm_action(), "name"); }},
      {"schema json", [] { return qorel_schema_json("ffqo"); }},
      {"focus json by direction", [] { return qorel_focus_json_dir(); }},
      {"layout json by direction", [] { return qorel_tv_layout_json_dir(); }},
      {"speech", [] { return qorel_focus_speech(1, 0); }},
      {"announcement", [] { return qorel_page_announcement(); }},
      {"direction", [] { return qorel_tv_direction(); }},
      {"sub-page title",
       [] {
         qorel_focus_enter(1);
         return qorel_page_title();
       }},
      {"sub-page item path",
       [] {
         qorel_focus_enter(1);
         return qorel_focus_field(0, "path");
       }},
      {"sub-sub-page path",
       [] {
         qorel_focus_enter(1);
         return qorel_focus_child_page(1);
       }},
      {"search hit",
       [] {
         qorel_search(nullptr, "x");
         return qorel_search_field(0, "page");
       }},
  };
  return list;
}

#define TAKE(expr) [](const char *t) { return said(expr); }

const std::vector<Taker> &takers() {
  static const std::vector<Taker> list = {
      {"load_bundle_file", TAKE(qorel_load_bundle_file(t))},
      {"add_template name", TAKE(qorel_add_template(t, "{}"))},
      {"add_template json", TAKE(qorel_add_template("n.json", t))},
      {"entry_text", TAKE(qorel_entry_text(t))},
      {"has_template", TAKE(qorel_has_template(t))},
      {"parse_template", TAKE(qorel_parse_template(t))},
      {"set_language", TAKE(qorel_set_language(t))},
      {"translate", TAKE(qorel_translate(t))},
      {"set_platform", TAKE(qorel_set_platform(t))},
      {"set_device", TAKE(qorel_set_device(t))},
      {"set_edition", TAKE(qorel_set_edition(t))},
      {"set_app_version", TAKE(qorel_set_app_version(t))},
      {"set_flag name", TAKE(qorel_set_flag(t, "v"))},
      {"set_flag value", TAKE(qorel_set_flag("f", t))},
      {"set_global_flag", TAKE(qorel_set_global_flag(t, 1))},
      {"has_feature_flag", TAKE(qorel_has_feature_flag(t))},
      {"eval_global_flag", TAKE(qorel_eval_global_flag(t))},
      {"version_parse", TAKE(qorel_version_parse(t))},
      {"version_compare a", TAKE(qorel_version_compare(t, "1.0"))},
      {"version_compare b", TAKE(qorel_version_compare("1.0", t))},
      {"render template", TAKE(qorel_render(t, nullptr))},
      {"render page", TAKE(qorel_render("t.json", t))},
      {"render_section template", TAKE(qorel_render_section(t, nullptr, "Top"))},
      {"render_section page", TAKE(qorel_render_section("t.json", t, "Top"))},
      {"render_section section", TAKE(qorel_render_section("t.json", nullptr, t))},
      {"node_field", TAKE(qorel_node_field(1, t))},
      {"node_field_is_null", TAKE(qorel_node_field_is_null(1, t))},
      {"node_value_field", TAKE(qorel_node_value_field(1, 0, t))},
      {"set_form_factor", TAKE(qorel_set_form_factor(t))},
      {"focus_build template", TAKE(qorel_focus_build(t, nullptr))},
      {"focus_build page", TAKE(qorel_focus_build("t.json", t))},
      {"focus_field", TAKE(qorel_focus_field(1, t))},
      {"focus_find", TAKE(qorel_focus_find(t))},
      {"focus_move", TAKE(qorel_focus_move(1, t))},
      {"nav_push template", TAKE(qorel_nav_push(t, "", ""))},
      {"nav_push page", TAKE(qorel_nav_push("", t, ""))},
      {"nav_push focus", TAKE(qorel_nav_push("", "", t))},
      {"nav_field", TAKE(qorel_nav_field(0, t))},
      {"action_find", TAKE(qorel_action_find(t))},
      {"action_field", TAKE(qorel_action_field(0, t))},
      {"action_from_key family", TAKE(qorel_action_from_key(t, "Up"))},
      {"action_from_key key", TAKE(qorel_action_from_key("keyboard", t))},
      {"action_key_name family", TAKE(qorel_action_key_name(t, "up"))},
      {"action_key_name action", TAKE(qorel_action_key_name("cec", t))},
      {"focus_apply", TAKE(qorel_focus_apply(t))},
      {"schema_json", TAKE(qorel_schema_json(t))},
      {"hidden_field", TAKE(qorel_hidden_field(0, t))},
      {"focus_open template", TAKE(qorel_focus_open(t, nullptr, nullptr))},
      {"focus_open page", TAKE(qorel_focus_open("t.json", t, nullptr))},
      {"focus_open item", TAKE(qorel_focus_open("t.json", nullptr, t))},
      {"focus_open sub-page item", TAKE(qorel_focus_open("t.json", "A", t))},
      {"set_tv_direction", TAKE(qorel_set_tv_direction(t))},
      {"search template", TAKE(qorel_search(t, "x"))},
      {"search query", TAKE(qorel_search("t.json", t))},
      {"search_field", TAKE(qorel_search_field(0, t))},
  };
  return list;
}

TEST(ArgAlias, EveryReturnedTextWorksAsEveryTextArgument) {
  for (const Named &p : producers()) {
    for (const Taker &c : takers()) {
      SCOPED_TRACE(std::string(p.name) + " -> " + c.name);
      std::string copied = run(p.produce, c.consume, true);
      std::string aliased = run(p.produce, c.consume, false);
      EXPECT_EQ(aliased, copied);
    }
  }
}

// A template named by the last error that does not parse: each call below
// writes the error while it still needs the name it was given.
TEST(ArgAlias, TheLastErrorNamesABrokenTemplate) {
  static const std::vector<Taker> list = {
      {"parse_template", TAKE(qorel_parse_template(t))},
      {"render", TAKE(qorel_render(t, nullptr))},
      {"focus_build", TAKE(qorel_focus_build(t, nullptr))},
      {"focus_open", TAKE(qorel_focus_open(t, nullptr, nullptr))},
      {"search", TAKE(qorel_search(t, "x"))},
  };
  for (const Taker &c : list) {
    SCOPED_TRACE(c.name);
    std::string out[2];
    for (int copy = 0; copy < 2; copy++) {
      qorel_init();
      qorel_render("nope.json", nullptr);
      std::string kept = qorel_last_error();
      ASSERT_EQ(qorel_add_template(kept.c_str(), "{\"Settings\": [1,"), 0);
      out[copy] = c.consume(copy ? kept.c_str() : qorel_last_error());
      out[copy] += "#" + said(qorel_warning_count()) + "#" + digest();
      qorel_cleanup();
    }
    EXPECT_EQ(out[0], out[1]);
  }
}

// The names that reach a render as the template itself: the pairs above
// would pass if every such call failed before reading its argument.
TEST(ArgAlias, ANameFromTheSharedBufferBuildsItsPage) {
  set_up_state();
  EXPECT_EQ(qorel_focus_build(qorel_entry_name(0), nullptr), 0);
  EXPECT_EQ(tv_str(qorel_focus_root()), "t.json");
  EXPECT_EQ(qorel_render(qorel_focus_root(), "A"), 0);
  EXPECT_EQ(qorel_node_count(), 6);
  qorel_cleanup();
}

// ---- Two returned texts passed at once --------------------------------------

// A returned text with the place it lives in and the places reading it
// writes: two texts can be held together when reading the second leaves the
// first's place alone.
struct Source {
  const char *name;
  Producer produce;
  const char *lives;
  std::vector<std::string> writes;
};

const std::vector<Source> &sources() {
  static const std::vector<Source> list = {
      {"shared buffer", [] { return qorel_entry_name(0); }, "shared", {"shared"}},
      {"TV buffer", [] { return qorel_focus_root(); }, "tv", {"tv"}},
      {"result json", [] { return qorel_result_json(); }, "result", {"result", "shared"}},
      {"focus json", [] { return qorel_focus_json(); }, "focus", {"focus", "tv"}},
      {"layout json", [] { return qorel_tv_layout_json(); }, "layout", {"layout"}},
      {"action json", [] { return qorel_action_json(); }, "action", {"action"}},
      {"static", [] { return qorel_action_from_key("keyboard", "Up"); }, "static", {}},
      {"last error", [] { return qorel_last_error(); }, "error", {}},
      {"schema json", [] { return qorel_schema_json("ffqo"); }, "schema", {"schema"}},
      {"focus json by direction",
       [] { return qorel_focus_json_dir(); },
       "focus dir",
       {"focus dir", "focus", "tv"}},
      {"layout json by direction",
       [] { return qorel_tv_layout_json_dir(); },
       "layout dir",
       {"layout dir", "layout"}},
      {"search page", [] { return qorel_search_field(0, "page"); }, "search", {}},
      {"search item", [] { return qorel_search_field(0, "item"); }, "search", {}},
      {"search template", [] { return qorel_search_field(0, "template"); }, "search", {}},
  };
  return list;
}

typedef std::function<std::string(const char *, const char *)> PairConsumer;

struct PairTaker {
  const char *name;
  PairConsumer consume;
};

#define TAKE2(expr) [](const char *a, const char *b) { return said(expr); }

// Every call that takes two or more texts, with a pair in two of its places.
const std::vector<PairTaker> &pair_takers() {
  static const std::vector<PairTaker> list = {
      {"add_template", TAKE2(qorel_add_template(a, b))},
      {"set_flag", TAKE2(qorel_set_flag(a, b))},
      {"version_compare", TAKE2(qorel_version_compare(a, b))},
      {"render", TAKE2(qorel_render(a, b))},
      {"render_section template, page", TAKE2(qorel_render_section(a, b, "Top"))},
      {"render_section page, section", TAKE2(qorel_render_section("t.json", a, b))},
      {"render_section template, section", TAKE2(qorel_render_section(a, nullptr, b))},
      {"focus_build", TAKE2(qorel_focus_build(a, b))},
      {"nav_push template, page", TAKE2(qorel_nav_push(a, b, ""))},
      {"nav_push page, focus", TAKE2(qorel_nav_push("", a, b))},
      {"action_from_key", TAKE2(qorel_action_from_key(a, b))},
      {"action_key_name", TAKE2(qorel_action_key_name(a, b))},
      {"focus_open template, page", TAKE2(qorel_focus_open(a, b, nullptr))},
      {"focus_open page, item", TAKE2(qorel_focus_open("t.json", a, b))},
      {"focus_open template, item", TAKE2(qorel_focus_open(a, "A", b))},
      {"search", TAKE2(qorel_search(a, b))},
  };
  return list;
}

void set_up_pair_state() {
  set_up_state();
  qorel_render("nope.json", nullptr);  // a last error to pass
  ASSERT_EQ(qorel_search(nullptr, "x"), 1);
}

std::string run_pair(const Source &first, const Source &second, const PairTaker &c, bool copy) {
  set_up_pair_state();
  const char *a = first.produce();
  const char *b = &first == &second ? a : second.produce();
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  if (!a || !b) return "";
  std::string ka = a, kb = b;
  for (const std::string &name : {ka, kb})
    EXPECT_EQ(qorel_add_template(name.c_str(), tv_nested_template().c_str()), 0);
  std::string out = copy ? c.consume(ka.c_str(), kb.c_str()) : c.consume(a, b);
  out += "#" + digest();
  qorel_cleanup();
  return out;
}

bool held_together(const Source &first, const Source &second) {
  if (&first == &second) return true;  // one text in both places
  for (const std::string &w : second.writes)
    if (w == first.lives) return false;
  return true;
}

// Two texts from different places (or one text twice) passed at once give
// the answers of copies, and under AddressSanitizer no call reads either
// after freeing it. Two texts of one place are one text: the second read
// rewrote the first, so no pair of them is tried.
TEST(ArgAlias, EveryPairOfHeldTextsWorksAsEveryPairOfArguments) {
  for (const Source &first : sources()) {
    for (const Source &second : sources()) {
      if (!held_together(first, second)) continue;
      for (const PairTaker &c : pair_takers()) {
        SCOPED_TRACE(std::string(first.name) + ", " + second.name + " -> " + c.name);
        std::string copied = run_pair(first, second, c, true);
        std::string aliased = run_pair(first, second, c, false);
        EXPECT_EQ(aliased, copied);
      }
    }
  }
}

}  // namespace
