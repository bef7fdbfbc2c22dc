// Stateful TV session: each input byte is one operation on a rendered page
// (builds, moves, enter/back, actions, setting changes, store changes, JSON
// views, field reads). Checks the focus invariants after every step.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>

#include "qorel.h"

static const char TEMPLATE[] = R"({
  "Key": "root", "UseGrid": true,
  "Extension": {"iOS": {"SuggestColumnCount": "3"}},
  "Settings": [
    {"Key": "a", "Items": [
      {"Key": "one", "Group": {"Settings": [{"Key": "sub", "Items": [
        {"Key": "x", "Group": {"Settings": [{"Key": "deep", "Items": [{"Key": "z"}]}]}},
        {"Key": "y"}]}]}},
      {"Key": "two"}, {"Key": "three", "Extension": {"UWP": {"DefaultFocus": "true"}}},
      {"Key": "four"}, {"Key": "hidden", "Extension": {"UWP": {"Enabled": "False"}}}]},
    {"Key": "empty", "Items": []},
    {"Key": "b", "Items": [{"Key": "b1"}, {"Key": "b2", "Extension": {"UWP": {"Focusable": "false"}}},
      {"Key": "b3", "Group": {"Settings": [{"Key": "s", "Items": [{"Key": "q"}]}]}}]}
  ]})";

static const char *const DIRECTIONS[] = {"up",       "down",  "left", "right", "pageup",
                                         "pagedown", "first", "last", "UP",    "bogus"};
static const char *const FIELDS[] = {"index", "key",        "text",    "path", "row",     "col",
                                     "page",  "child_page", "handler", "icon", "focused", "nope"};

static void check_invariants(void) {
  int n = qorel_focus_count();
  int cur = qorel_focus_index();
  if (cur < -1 || cur >= (n > 0 ? n : 1)) __builtin_trap();
  if (n == 0 && cur != -1) __builtin_trap();
}

static void step(uint8_t op, uint8_t arg) {
  switch (op % 16) {
    case 0:
      qorel_focus_build("t.json", arg & 1 ? "one" : nullptr);
      break;
    case 1: {
      int to = qorel_focus_move(qorel_focus_index(), DIRECTIONS[arg % 10]);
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
  }
  check_invariants();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qorel_add_template("t.json", TEMPLATE);
  for (size_t i = 0; i + 1 < size; i += 2) step(data[i], data[i + 1]);
  qorel_nav_field(0, "template");
  qorel_focus_root();
  qorel_cleanup();
  return 0;
}
