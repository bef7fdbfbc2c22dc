/* The fixed catalogue of remote-control actions. A row's index is its
 * identity in the API, so rows are never reordered. */
#include <string.h>

#include "tv.h"

namespace qorel {

// Indexed by the move field of a row, so the order must follow the MOVE_ values. The empty first
// entry serves actions that move nothing.
const char *const MOVE_NAMES[MOVE_COUNT] = {"",      "up",      "down",     "left",
                                            "right", "pageup",  "pagedown", "first",
                                            "last",  "confirm", "back",     "home"};

// The columns are name, legacy name, move, family and description. Legacy names are no key: many
// are empty, and "HotkeyAction_next" stands in both page_down and next. A new action goes at the
// end, with ACTION_COUNT raised to match; a count larger than the number of rows would leave rows
// with null texts, which action_index would hand to its comparison.
const ActionDef ACTS[ACTION_COUNT] = {
    {"nav_up", "", MOVE_UP, "focus", "D-pad up"},
    {"nav_down", "", MOVE_DOWN, "focus", "D-pad down"},
    {"nav_left", "", MOVE_LEFT, "focus", "D-pad left"},
    {"nav_right", "", MOVE_RIGHT, "focus", "D-pad right"},
    {"page_up", "HotkeyAction_action_previous", MOVE_PAGEUP, "focus", "previous screenful"},
    {"page_down", "HotkeyAction_next", MOVE_PAGEDOWN, "focus", "next screenful"},
    {"first", "", MOVE_FIRST, "focus", "first focusable node"},
    {"last", "", MOVE_LAST, "focus", "last focusable node"},
    {"confirm", "", MOVE_CONFIRM, "focus", "activate / enter the focused node"},
    {"back", "HotkeyAction_action_unlock_screen_exit_full_screen", MOVE_BACK, "focus",
     "leave the page (restore-on-back)"},
    {"menu", "HotkeyAction_action_toggle_open_context_menu", MOVE_NONE, "focus",
     "open the context menu"},
    {"home", "", MOVE_HOME, "focus", "return to the root page"},
    {"search", "", MOVE_NONE, "focus", "open search"},
    {"info", "", MOVE_NONE, "focus", "media information"},
    {"play", "", MOVE_NONE, "transport", "play"},
    {"pause", "", MOVE_NONE, "transport", "pause"},
    {"play_pause", "HotkeyAction_action_toggle_play_status", MOVE_NONE, "transport",
     "toggle play/pause"},
    {"stop", "HotkeyAction_action_stop", MOVE_NONE, "transport", "stop"},
    {"fast_forward", "HotkeyAction_action_short_forward_jump", MOVE_NONE, "transport",
     "seek forward"},
    {"rewind", "HotkeyAction_action_short_backwards_jump", MOVE_NONE, "transport", "seek backward"},
    {"next", "HotkeyAction_next", MOVE_NONE, "transport", "next item"},
    {"previous", "HotkeyAction_action_previous", MOVE_NONE, "transport", "previous item"},
    {"volume_up", "HotkeyAction_action_volume_up", MOVE_NONE, "system", "volume up"},
    {"volume_down", "HotkeyAction_action_volume_down", MOVE_NONE, "system", "volume down"},
    {"mute", "", MOVE_NONE, "system", "mute"},
    {"channel_up", "", MOVE_NONE, "system", "channel up"},
    {"channel_down", "", MOVE_NONE, "system", "channel down"},
    {"red", "", MOVE_NONE, "colour", "F2 red"},
    {"green", "", MOVE_NONE, "colour", "F3 green"},
    {"yellow", "", MOVE_NONE, "colour", "F4 yellow"},
    {"blue", "", MOVE_NONE, "colour", "F1 blue"},
    {"number_0", "", MOVE_NONE, "digit", "digit 0"},
    {"number_1", "", MOVE_NONE, "digit", "digit 1"},
    {"number_2", "", MOVE_NONE, "digit", "digit 2"},
    {"number_3", "", MOVE_NONE, "digit", "digit 3"},
    {"number_4", "", MOVE_NONE, "digit", "digit 4"},
    {"number_5", "", MOVE_NONE, "digit", "digit 5"},
    {"number_6", "", MOVE_NONE, "digit", "digit 6"},
    {"number_7", "", MOVE_NONE, "digit", "digit 7"},
    {"number_8", "", MOVE_NONE, "digit", "digit 8"},
    {"number_9", "", MOVE_NONE, "digit", "digit 9"},
};

// Searches the name column only, so a legacy name is not found. The result is the row number that
// qorel_action_field takes: "play" gives 14, and a null or unknown name gives -1.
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
  // The one column not stored as text: the move is turned into its word, so page_up answers
  // "pageup".
  if (strcmp(field, "direction") == 0) return MOVE_NAMES[a->move];
  if (strcmp(field, "family") == 0) return a->family;
  if (strcmp(field, "description") == 0) return a->description;
  return NULL;
}

}  // namespace qorel

using namespace qorel;

extern "C" {

// Valid indexes run from 0 to this count less one, so a caller can list the catalogue by passing
// each of them to qorel_action_field.
int qorel_action_count(void) {
  return ACTION_COUNT;
}

// A result of -1 may be passed straight on to qorel_action_field, which answers NULL for it.
int qorel_action_find(const char *name) {
  return action_index(name);
}

// NULL stands for a bad index or an unknown field name, not for an empty column. The legacy column
// of row 0 is an empty text, so it passes the null test and goes to tret like other texts.
const char *qorel_action_field(int index, const char *field) {
  // The range check has to come before ACTS is indexed, and the null check before action_column,
  // which hands field to strcmp.
  if (index < 0 || index >= ACTION_COUNT || !field) return NULL;
  const char *text = action_column(&ACTS[index], field);
  return text ? tret(text) : NULL;
}

} /* extern "C" */
