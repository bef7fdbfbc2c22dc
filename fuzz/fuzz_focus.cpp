// Stateful TV session: each input byte is one operation on a rendered page
// (builds, moves, enter/back, actions, setting changes, store changes, JSON
// views, field reads). Checks the focus invariants after every step.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>

#include "qorel.h"

// Items one, x and b3 open further groups, which gives the page paths one, one/x and b3 that
// LINK_PAGES and the render step name. Some members are given for UWP and others for iOS, so the
// platform step can change what applies in the middle of a session, and item four names flag F,
// which another step toggles.
static const char TEMPLATE[] = R"({
  "Key": "root", "UseGrid": true,
  "Extension": {"iOS": {"SuggestColumnCount": "3"}},
  "Settings": [
    {"Key": "a", "Items": [
      {"Key": "one", "Group": {"Settings": [{"Key": "sub", "Items": [
        {"Key": "x", "Group": {"Settings": [{"Key": "deep", "Items": [{"Key": "z"}]}]}},
        {"Key": "y"}]}]}},
      {"Key": "two"}, {"Key": "three", "Extension": {"UWP": {"DefaultFocus": "true"}}},
      {"Key": "four", "Extension": {"FeatureFlag": "F:On"}}, {"Key": "hidden", "Extension": {"UWP": {"Enabled": "False"}}}]},
    {"Key": "empty", "Items": []},
    {"Key": "b", "Items": [{"Key": "b1"}, {"Key": "b2", "Extension": {"UWP": {"Focusable": "false"}}},
      {"Key": "b3", "Group": {"Settings": [{"Key": "s", "Items": [{"Key": "q"}]}]}}]}
  ]})";

static const char *const DIRECTIONS[] = {"up",       "down",  "left", "right", "pageup",
                                         "pagedown", "first", "last", "UP",    "bogus"};
static const char *const FIELDS[] = {"index", "key",        "text",    "path", "row",     "col",
                                     "page",  "child_page", "handler", "icon", "focused", "nope"};

static const char *const LINK_PAGES[] = {nullptr, "one", "one/x", "b3", "one//x", "two", ""};
static const char *const LINK_ITEMS[] = {nullptr, "z", "x", "q", "nope", "one", ""};
static const char *const MODES[] = {"ltr", "rtl", "auto", "bogus"};
// The fourth query is not valid UTF-8, because the byte 0xff occurs in no UTF-8 sequence, so the
// search also meets malformed text.
static const char *const QUERIES[] = {"o", "ONE", "\xc3\xa9", "\xff\xfe", "", "deep", "x"};
static const char *const HIT_FIELDS[] = {"template", "page", "item", "text", "section", "rank"};

// A deep link that succeeded focuses the item it named.
static void open_link(uint8_t arg) {
  // One byte picks all three parts of the link: arg 9 gives item 9 / 8 % 7 = 1, "z", and page 9 %
  // 7 = 2, "one/x", while the top bit swaps in a template name that is not stored here.
  const char *item = LINK_ITEMS[arg / 8 % 7];
  int rc = qorel_focus_open(arg & 0x80 ? "none.json" : "t.json", LINK_PAGES[arg % 7], item);
  // A link with a null or empty item names nothing to compare with, so its success is not checked
  // further.
  if (rc == 0 && item && *item) {
    const char *path = qorel_focus_field(qorel_focus_index(), "path");
    if (!path || std::string(path) != item) __builtin_trap();
  }
}

static void check_invariants(void) {
  int n = qorel_focus_count();
  int cur = qorel_focus_index();
  // With n items the index may run from -1 to n - 1. For n = 0 the bound becomes 1, which lets 0
  // through here; the next test then narrows an empty page to -1 alone.
  if (cur < -1 || cur >= (n > 0 ? n : 1)) __builtin_trap();
  if (n == 0 && cur != -1) __builtin_trap();
}

// Remainders map every byte value to some case, and several indexes are a remainder less 1 so that
// -1 is tried too: op 36 is case 12, and arg 10 then calls qorel_focus_set(-1).
static void step(uint8_t op, uint8_t arg) {
  switch (op % 24) {
    case 0:
      qorel_focus_build("t.json", arg & 1 ? "one" : nullptr);
      break;
    case 1: {
      int to = qorel_focus_move(qorel_focus_index(), DIRECTIONS[arg % 10]);
      // A negative result passes; only an index at or past the item count breaks the rule.
      if (to >= qorel_focus_count()) __builtin_trap();
      break;
    }
    case 2:
      qorel_focus_apply(qorel_action_field(arg % 41, "name"));
      break;
    case 3:
      qorel_focus_enter(arg % 8 - 1);
      break;
    case 4:
      qorel_focus_back();
      break;
    case 5:
      // With the top bit set the count lies close to the int maximum, to reach overflow in layout
      // arithmetic: arg 200 gives 2147483447. Otherwise it runs from -1 to 4.
      qorel_set_tv_columns(arg & 0x80 ? 2147483647 - arg : arg % 6 - 1);
      break;
    case 6:
      qorel_set_tv_rows(arg & 0x80 ? 2147483647 : arg % 4 - 1);
      break;
    case 7:
      qorel_set_form_factor(arg & 1 ? "tv" : "handheld");
      break;
    case 8:
      qorel_focus_json();
      qorel_tv_layout_json();
      break;
    case 9:
      qorel_focus_field(arg % 10 - 1, FIELDS[arg % 12]);
      break;
    case 10:
      qorel_add_template("t.json", TEMPLATE);
      break;
    case 11:
      qorel_set_platform(arg & 1 ? "iOS" : "UWP");
      break;
    case 12:
      qorel_focus_set(arg % 10 - 1);
      break;
    case 13:
      qorel_focus_unreachable_count();
      qorel_focus_unreachable(arg % 3);
      break;
    case 14:
      qorel_nav_push(arg & 1 ? "t.json" : nullptr, "one", "x");
      break;
    case 15:
      qorel_render("t.json", arg & 1 ? "one/x" : "b3");
      break;
    case 16:
      open_link(arg);
      break;
    case 17:
      qorel_focus_rebuild();
      break;
    case 18:
      qorel_set_focus_fallback(arg & 1);
      qorel_set_flag("F", arg & 2 ? "On" : "Off");
      break;
    case 19:
      qorel_set_tv_direction(MODES[arg % 4]);
      qorel_set_language(arg & 4 ? "ar" : "en");
      break;
    case 20:
      qorel_focus_json_dir();
      qorel_tv_layout_json_dir();
      qorel_tv_direction();
      break;
    case 21:
      qorel_focus_speech(arg % 10 - 1, arg / 16 % 10 - 1);
      qorel_page_announcement();
      break;
    case 22: {
      int n = qorel_search(arg & 1 ? "t.json" : nullptr, QUERIES[arg / 2 % 7]);
      // A search that reports n hits must be able to name the page of the last one, index n - 1.
      if (n > 0 && !qorel_search_field(n - 1, "page")) __builtin_trap();
      qorel_search_field(arg / 16 % 4 - 1, HIT_FIELDS[arg % 6]);
      break;
    }
    case 23:
      qorel_focus_apply(arg & 1 ? "nav_left" : "nav_right");
      break;
  }
  check_invariants();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qorel_add_template("t.json", TEMPLATE);
  // Steps take two bytes, so an odd last byte is left unused. Writing i + 1 < size instead of i <
  // size - 1 avoids unsigned wraparound when size is 0.
  for (size_t i = 0; i + 1 < size; i += 2) step(data[i], data[i + 1]);
  qorel_nav_field(0, "template");
  qorel_focus_root();
  qorel_cleanup();
  return 0;
}
