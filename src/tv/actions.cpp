/* The fixed catalogue of remote-control actions. A row's index is its
 * identity in the API, so rows are never reordered. */
#include <string.h>

#include "tv.h"

namespace qorel {

const ActionDef ACTS[ACTION_COUNT] = {
    {"nav_up", "", "up", "focus", "D-pad up"},
    {"nav_down", "", "down", "focus", "D-pad down"},
    {"nav_left", "", "left", "focus", "D-pad left"},
    {"nav_right", "", "right", "focus", "D-pad right"},
    {"page_up", "HotkeyAction_action_previous", "pageup", "focus", "previous screenful"},
    {"page_down", "HotkeyAction_next", "pagedown", "focus", "next screenful"},
    {"first", "", "first", "focus", "first focusable node"},
    {"last", "", "last", "focus", "last focusable node"},
    {"confirm", "", "confirm", "focus", "activate / enter the focused node"},
    {"back", "HotkeyAction_action_unlock_screen_exit_full_screen", "back", "focus",
     "leave the page (restore-on-back)"},
    {"menu", "HotkeyAction_action_toggle_open_context_menu", "", "focus", "open the context menu"},
    {"home", "", "home", "focus", "return to the root page"},
    {"search", "", "", "focus", "open search"},
    {"info", "", "", "focus", "media information"},
    {"play", "", "", "transport", "play"},
    {"pause", "", "", "transport", "pause"},
    {"play_pause", "HotkeyAction_action_toggle_play_status", "", "transport", "toggle play/pause"},
    {"stop", "HotkeyAction_action_stop", "", "transport", "stop"},
    {"fast_forward", "HotkeyAction_action_short_forward_jump", "", "transport", "seek forward"},
    {"rewind", "HotkeyAction_action_short_backwards_jump", "", "transport", "seek backward"},
    {"next", "HotkeyAction_next", "", "transport", "next item"},
    {"previous", "HotkeyAction_action_previous", "", "transport", "previous item"},
    {"volume_up", "HotkeyAction_action_volume_up", "", "system", "volume up"},
    {"volume_down", "HotkeyAction_action_volume_down", "", "system", "volume down"},
    {"mute", "", "", "system", "mute"},
    {"channel_up", "", "", "system", "channel up"},
    {"channel_down", "", "", "system", "channel down"},
    {"red", "", "", "colour", "F2 red"},
    {"green", "", "", "colour", "F3 green"},
    {"yellow", "", "", "colour", "F4 yellow"},
    {"blue", "", "", "colour", "F1 blue"},
    {"number_0", "", "", "digit", "digit 0"},
    {"number_1", "", "", "digit", "digit 1"},
    {"number_2", "", "", "digit", "digit 2"},
    {"number_3", "", "", "digit", "digit 3"},
    {"number_4", "", "", "digit", "digit 4"},
    {"number_5", "", "", "digit", "digit 5"},
    {"number_6", "", "", "digit", "digit 6"},
    {"number_7", "", "", "digit", "digit 7"},
    {"number_8", "", "", "digit", "digit 8"},
    {"number_9", "", "", "digit", "digit 9"},
};

int action_index(const char *name) {
  if (!name) return -1;
  for (int i = 0; i < ACTION_COUNT; i++)
    if (ascii_ieq(ACTS[i].name, name)) return i;
  return -1;
}

/* The column of a row by its exact field name, or NULL. */
static const char *action_column(const ActionDef *a, const char *field) {
  if (strcmp(field, "name") == 0) return a->name;
  if (strcmp(field, "legacy") == 0) return a->legacy;
  if (strcmp(field, "direction") == 0) return a->direction;
  if (strcmp(field, "family") == 0) return a->family;
  if (strcmp(field, "description") == 0) return a->description;
  return NULL;
}

}  // namespace qorel

using namespace qorel;

extern "C" {

int qorel_action_count(void) {
  return ACTION_COUNT;
}

int qorel_action_find(const char *name) {
  return action_index(name);
}

const char *qorel_action_field(int index, const char *field) {
  if (index < 0 || index >= ACTION_COUNT || !field) return NULL;
  const char *text = action_column(&ACTS[index], field);
  return text ? tret(text) : NULL;
}

} /* extern "C" */
