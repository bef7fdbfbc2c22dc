// Stateful session over the whole C interface, where every text the library
// returns is handed straight back as a text argument of the next call: a
// returned view must stay readable while the call that takes it replaces the
// buffer behind it, and act as a copy of it would (each input runs twice, with
// the texts and with copies, and every step must say the same). Each step is
// three bytes: the operation and two arguments. Also holds the memory budget
// to its bound.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "qorel.h"

static const char TEMPLATE[] = R"({
  "Key": "root", "DisplayName": "@title", "UseGrid": true,
  "Settings": [
    {"Key": "a", "DisplayName": "@sec", "Items": [
      {"Key": "one", "DisplayName": "@one", "Subtitle": "s", "Group": {"Key": "g", "DisplayName": "@g",
        "Settings": [{"Key": "sub", "Items": [
          {"Key": "x", "Type": "Choice", "Values": [{"Key": "v1", "DisplayName": "@v"}, {"Key": "v2"}],
           "Group": {"Settings": [{"Key": "deep", "Items": [{"Key": "z", "DisplayName": "\u00c9t\u00e9"}]}]}},
          {"Key": "y", "Extension": {"iOS": {"Enabled": "false"}}}]}]}},
      {"Key": "two", "Extension": {"UWP": {"MinVersion": "9.0"}}},
      {"Key": "three", "Extension": {"UWP": {"DefaultFocus": "true"}, "FeatureFlag": "F:On"}},
      {"Key": "four", "Extension": {"Platforms": "Droid"}}]},
    {"Key": "empty", "Items": [{"Key": "gone", "Extension": {"UWP": {"Enabled": "False"}}}]},
    {"Key": "b", "Items": [{"Key": "b1", "DisplayName": "\u0627\u0644"},
      {"Key": "b3", "Group": {"Settings": [{"Key": "s", "Items": [{"Key": "q"}]}]}}]}
  ]})";

// The tables are uneven on purpose of coverage: "ar" lacks sec, g and v, and "pt-BR" has only one,
// so a change of language leaves some names without a text of their own.
static const char STRINGS[] = R"({"en": {"title": "Settings", "one": "One", "sec": "Main",
  "g": "Group", "v": "Value"}, "ar": {"title": "\u0627\u0644\u0625", "one": "\u0648"},
  "pt-BR": {"one": "Um"}})";

static const char *const NODE_FIELDS[] = {"kind",    "path",           "key",       "text",
                                          "display", "section_text",   "group_key", "verdict",
                                          "handler", "ext.FeatureFlag"};
static const char *const HIDDEN_FIELDS[] = {"path",   "rule",    "member", "value",
                                            "reason", "verdict", "text"};
static const char *const HIT_FIELDS[] = {"template", "page", "item", "text", "section", "rank"};
static const char *const FOCUS_FIELDS[] = {"key", "text", "path", "page", "child_page", "handler"};
static const char *const NAV_FIELDS[] = {"template", "page", "focus"};
static const char *const SCHEMAS[] = {"template", "strings", "ffqo", "bogus"};
static const char *const KEYS[] = {"title", "one", "@one", "v", ""};

static uint64_t g_limit;  // the budget this input set, 0 none

// A text from the library, chosen by sel, with arg for index-like inputs.
static const char *source(uint8_t sel, uint8_t arg) {
  // The low three bits give an index from -1 to 6 and the higher bits choose a field, so both vary
  // independently: arg 27 gives index 27 % 8 - 1 = 2 and node field 27 / 8 % 10 = 3, "text".
  int i = arg % 8 - 1;
  switch (sel % 35) {
    case 0:
      return qorel_result_json();
    case 1:
      return qorel_focus_json();
    case 2:
      return qorel_tv_layout_json();
    case 3:
      return qorel_focus_json_dir();
    case 4:
      return qorel_tv_layout_json_dir();
    case 5:
      return qorel_action_json();
    case 6:
      return qorel_last_error();
    case 7:
      return qorel_warning(i);
    case 8:
      return qorel_node_field(i, NODE_FIELDS[arg / 8 % 10]);
    case 9:
      return qorel_node_value_field(i, arg / 8 % 3 - 1, "text");
    case 10:
      return qorel_hidden_field(i, HIDDEN_FIELDS[arg / 8 % 7]);
    case 11:
      return qorel_search_field(i, HIT_FIELDS[arg / 8 % 6]);
    case 12:
      return qorel_focus_speech(i, arg / 8 % 8 - 1);
    case 13:
      return qorel_page_announcement();
    case 14:
      return qorel_schema_json(SCHEMAS[arg % 4]);
    case 15:
      return qorel_action_field(arg % 41, arg & 0x80 ? "name" : "key");
    case 16:
      return qorel_nav_field(i, NAV_FIELDS[arg / 8 % 3]);
    case 17:
      return qorel_focus_field(i, FOCUS_FIELDS[arg / 8 % 6]);
    case 18:
      return qorel_focus_child_page(i);
    case 19:
      return qorel_focus_unreachable(i);
    case 20:
      return qorel_focus_root();
    case 21:
      return qorel_template_name(i);
    case 22:
      return qorel_entry_name(i);
    case 23:
      return qorel_entry_text(arg & 1 ? "t.json" : "strings.json");
    case 24:
      return qorel_translate(KEYS[arg % 5]);
    case 25:
      return qorel_language_name(i);
    case 26:
      return qorel_tv_direction();
    case 27:
      return qorel_version_normalized();
    case 28:
      return qorel_action_key_name(arg & 1 ? "web" : "cec", "select");
    case 29:
      return qorel_action_from_cec(arg);
    case 30:
      return qorel_action_from_virtual_key(arg);
    case 31:
      return qorel_action_from_linux_keycode(arg);
    case 32:
      return qorel_version();
    case 33:
      return qorel_page_title();
    default:
      return qorel_form_factor();
  }
}

static std::string said(int status) {
  return std::to_string(status);
}

// The quotes keep a null result apart from a text that reads NULL. Building a string here also
// takes the copy at once, before a later library call can replace the buffer behind text.
static std::string said(const char *text) {
  return text ? std::string("\"") + text + "\"" : "NULL";
}

// Hands text to a call that takes a text, chosen by sel; what it said.
static std::string sink(uint8_t sel, uint8_t arg, const char *t) {
  int i = arg % 8 - 1;
  // The result is turned into a string in the same statement as the call, because t and the
  // returned text may share a buffer and neither can be relied on after the next call.
  switch (sel % 40) {
    case 0:
      return said(qorel_add_template(t, TEMPLATE));
    case 1:
      return said(qorel_add_template("j.json", t));
    case 2:
      return said(qorel_render("t.json", t));
    case 3:
      return said(qorel_render(t, nullptr));
    case 4:
      return said(qorel_render_section("t.json", nullptr, t));
    case 5:
      return said(qorel_parse_template(t));
    case 6:
      return said(qorel_entry_text(t));
    case 7:
      return said(qorel_search(arg & 1 ? nullptr : "t.json", t));
    case 8:
      return said(qorel_search(t, "o"));
    case 9:
      return said(qorel_focus_open("t.json", t, arg & 1 ? nullptr : ""));
    case 10:
      return said(qorel_focus_open("t.json", arg & 1 ? "one" : "", t));
    case 11:
      return said(qorel_focus_build("t.json", t));
    case 12:
      return said(qorel_focus_find(t));
    case 13:
      return said(qorel_focus_apply(t));
    case 14:
      return said(qorel_action_find(t));
    case 15:
      // With an even arg the same pointer serves as family and key, so one call reads the view
      // twice. The navigation, flag and version cases below do likewise when arg is odd.
      return said(qorel_action_from_key(arg & 1 ? "web" : t, t));
    case 16:
      return said(qorel_nav_push("t.json", arg & 1 ? t : "one", t));
    case 17:
      return said(qorel_set_language(t));
    case 18:
      return said(qorel_translate(t));
    case 19:
      return said(qorel_set_platform(t));
    case 20:
      return said(qorel_set_device(t));
    case 21:
      return said(qorel_set_edition(t));
    case 22:
      return said(qorel_set_app_version(t));
    case 23:
      return said(qorel_set_form_factor(t));
    case 24:
      return said(qorel_set_tv_direction(t));
    case 25:
      return said(qorel_set_flag(t, arg & 1 ? t : "On"));
    case 26:
      return said(qorel_set_global_flag(t, arg & 1));
    case 27:
      return said(qorel_eval_global_flag(t));
    case 28:
      return said(qorel_has_feature_flag(t));
    case 29:
      return said(qorel_version_parse(t));
    case 30:
      return said(qorel_version_compare(t, arg & 1 ? t : "1.0"));
    case 31:
      return said(qorel_schema_json(t));
    case 32:
      return said(qorel_node_field(i, t));
    case 33:
      return said(qorel_node_value_field(i, 0, t));
    case 34:
      return said(qorel_hidden_field(i, t));
    case 35:
      return said(qorel_search_field(i, t));
    case 36:
      return said(qorel_focus_field(i, t));
    case 37:
      return said(qorel_nav_field(i, t));
    case 38:
      return said(qorel_action_field(arg % 41, t));
    default:
      // The length is measured before the call starts, so it still describes the text the call was
      // given if loading replaces the buffer that t points into.
      return said(qorel_load_bundle_bytes(t, strlen(t)));
  }
}

static std::string json_string(const char *text) {
  std::string out = "\"";
  for (const char *p = text; *p; p++) {
    if (*p == '"' || *p == '\\') out += '\\';
    out += *p == '\n' ? ' ' : *p;
  }
  return out + "\"";
}

// The same template and strings as one bundle, which replaces the store.
static void load_bundle(void) {
  static const std::string bundle =
      "{\"t.json\":" + json_string(TEMPLATE) + ",\"strings.json\":" + json_string(STRINGS) + "}";
  qorel_load_bundle_bytes(bundle.data(), bundle.size());
}

static void load_session(void) {
  qorel_add_template("t.json", TEMPLATE);
  qorel_add_template("strings.json", STRINGS);
}

// Budgets from a few bytes over what is held to far more than ever needed.
static void set_budget(uint8_t arg) {
  static const uint64_t EXTRA[] = {0, 64, 1024, 8192, 65536, 1u << 20, 1ull << 40};
  // An arg of 7 modulo 8 removes the limit; otherwise the allowance is added to what is held now.
  // For example, arg 8 selects EXTRA[1], 64 bytes of headroom, and arg 14 selects EXTRA[0], none
  // at all.
  g_limit = arg % 8 == 7 ? 0 : qorel_memory_used() + EXTRA[arg % 7];
  qorel_set_memory_limit(g_limit);
  // Memory used before this budget was set may exceed it, and check_budget compares the peak with
  // g_limit, so without the reset an older peak could trap here.
  qorel_memory_reset_peak();
}

static void state_op(uint8_t op, uint8_t a, uint8_t b) {
  switch (op % 21) {
    case 0:
      load_session();
      break;
    case 1:
      // Bit 0 is tested first, so a = 3 renders "one", a = 2 renders "one/x" and a = 0 passes a
      // null page.
      qorel_render("t.json", a & 1 ? "one" : a & 2 ? "one/x" : nullptr);
      break;
    case 2:
      qorel_focus_build("t.json", a & 1 ? "one" : nullptr);
      break;
    case 3:
      qorel_focus_move(qorel_focus_index(), a & 1 ? "down" : "right");
      break;
    case 4:
      qorel_focus_enter(a % 8 - 1);
      break;
    case 5:
      qorel_focus_back();
      break;
    case 6:
      qorel_focus_rebuild();
      break;
    case 7:
      qorel_set_explain(a & 1);
      break;
    case 8:
      set_budget(a);
      break;
    case 9:
      qorel_set_language(a & 1 ? "ar" : a & 2 ? "pt-BR" : "en");
      break;
    case 10:
      qorel_set_tv_direction(a & 1 ? "auto" : "rtl");
      break;
    case 11:
      qorel_set_platform(a & 1 ? "iOS" : "UWP");
      break;
    case 12:
      qorel_set_focus_fallback(a & 1);
      break;
    case 13: {
      // Many templates, so the name index grows past its first size.
      char name[16];
      for (int k = 0; k <= b % 64; k++) {
        // The numbers wrap at 300, so later steps can replace templates as well as add them: a = 5
        // starts at 320 % 300 = 20, n20.json. The longest name, n299.json, fits the buffer with
        // its terminator.
        snprintf(name, sizeof name, "n%d.json", (a * 64 + k) % 300);
        qorel_add_template(name, k & 1 ? "{}" : TEMPLATE);
      }
      break;
    }
    case 14:
      qorel_search(nullptr, a & 1 ? "\xc3\x89T\xc3\x89" : "\xd9\x88");
      break;
    case 15:
      load_bundle();
      break;
    case 16:
      qorel_set_tv_columns(a % 6 - 1);
      qorel_set_tv_rows(b % 4 - 1);
      break;
    case 17:
      qorel_focus_set(a % 10 - 1);
      break;
    case 18:
      if (a & 1)
        qorel_nav_back();
      else
        qorel_nav_clear();
      break;
    case 19:
      qorel_set_clean_empty(a & 1);
      qorel_set_max_depth(b % 4 - 1);
      if (a & 2) qorel_use_bundle_feature_flags();
      if (a & 4) qorel_clear_flags();
      break;
    default:
      // Either call may come in the middle of a session. The template and strings are stored again
      // afterwards, so that later steps have something to work on.
      if (a == 0xff)
        qorel_init();
      else
        qorel_cleanup();
      load_session();
      break;
  }
}

static void check_budget(void) {
  // A block may round past the limit by at most 4 KiB.
  if (g_limit && qorel_memory_peak() > g_limit + 4096) __builtin_trap();
  // This also requires qorel_memory_reset_peak to restart the peak from what is still held, since
  // a peak reset to 0 would fail right after a budget step.
  if (qorel_memory_peak() < qorel_memory_used()) __builtin_trap();
  // The step that calls qorel_init or qorel_cleanup leaves g_limit as it is, so the library's
  // limit has to survive both calls.
  if (qorel_memory_limit() != g_limit) __builtin_trap();
}

// The state after a step, read through calls that change nothing.
static std::string digest(void) {
  // Parts are joined with a bar so that neighbouring values cannot run together. A step whose own
  // result matches in both runs still shows a difference if it left other state behind.
  std::string d = qorel_last_error();
  d += "|" + said(qorel_focus_root()) + "|" + said(qorel_focus_count());
  d += "|" + said(qorel_focus_index()) + "|" + said(qorel_node_count());
  d += "|" + said(qorel_entry_count()) + "|" + said(qorel_language());
  d += "|" + said(qorel_nav_depth()) + "|" + said(qorel_flag_count());
  d += "|" + said(qorel_form_factor()) + "|" + said(qorel_hidden_count());
  return d;
}

// Runs the steps from a fresh library, handing each returned text over as
// it is or, with copy, as a copy; the digest of every step.
static std::vector<std::string> run(const uint8_t *data, size_t size, bool copy) {
  std::vector<std::string> said_by_step;
  // g_limit outlives a run, so it is cleared together with the library's limit; otherwise the
  // second run would start with the first one's budget and check_budget would trap.
  g_limit = 0;
  qorel_set_memory_limit(0);
  qorel_init();
  load_session();
  for (size_t i = 0; i + 2 < size; i += 3) {
    uint8_t op = data[i], a = data[i + 1], b = data[i + 2];
    std::string out;
    // The top bit separates text steps from state steps. Bytes 0x80, 1, 1 pick source 128 % 35 =
    // 23, the entry text of t.json, and sink 1, which stores that text under j.json.
    if (op & 0x80) {
      const char *t = source(op, a);
      std::string kept = t ? t : "";
      // A null from source skips the sink and leaves out empty. No library call may come between
      // source and sink, or t might no longer hold the text that kept recorded.
      if (t) out = sink(b, a, copy ? kept.c_str() : t);
    } else {
      state_op(op, a, b);
    }
    check_budget();
    said_by_step.push_back(out + "#" + digest());
  }
  // The limit is lifted before cleanup, so a tight budget from this input does not carry over into
  // the next run.
  qorel_set_memory_limit(0);
  qorel_cleanup();
  if (qorel_memory_used() != 0) __builtin_trap();  // cleanup frees every block
  return said_by_step;
}

// A text handed back must act as its copy would.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<std::string> aliased = run(data, size, false);
  std::vector<std::string> copied = run(data, size, true);
  // The number of steps depends on size alone, so both vectors have size / 3 entries and one index
  // fits both. The first difference is reported with its byte range: step 2 covers bytes 6 to 8.
  for (size_t i = 0; i < aliased.size(); i++) {
    if (aliased[i] == copied[i]) continue;
    fprintf(stderr, "step %zu (bytes %zu..%zu):\n aliased %s\n copied  %s\n", i, 3 * i, 3 * i + 2,
            aliased[i].c_str(), copied[i].c_str());
    __builtin_trap();
  }
  return 0;
}
