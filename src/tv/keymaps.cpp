/* Key codes of the device families to catalogue actions, and back to key
 * names for on-screen hints. Row order is behaviour: a code takes its first
 * row, an action its first row, a code its first name. */
#include <stdio.h>

#include "tv.h"

namespace qorel {

/* Windows virtual keys, shared by keyboards and game pads. */
// clang-format off
const KeyMapEntry VK_MAP[] = {
    {38, "nav_up"}, {203, "nav_up"}, {138, "nav_up"}, {211, "nav_up"}, {215, "nav_up"},
    {40, "nav_down"}, {204, "nav_down"}, {139, "nav_down"}, {212, "nav_down"}, {216, "nav_down"},
    {37, "nav_left"}, {205, "nav_left"}, {140, "nav_left"}, {214, "nav_left"}, {218, "nav_left"},
    {39, "nav_right"}, {206, "nav_right"}, {141, "nav_right"}, {213, "nav_right"},
    {217, "nav_right"},
    {33, "page_up"},
    {34, "page_down"},
    {36, "first"},
    {35, "last"},
    {13, "confirm"}, {32, "confirm"}, {195, "confirm"}, {142, "confirm"},
    {8, "back"}, {27, "back"}, {196, "back"}, {166, "back"}, {143, "back"},
    {18, "menu"}, {93, "menu"}, {207, "menu"}, {136, "menu"}, {208, "menu"},
    {137, "home"}, {172, "home"},
    {170, "search"},
    {47, "info"},
    {198, "play_pause"}, {19, "play_pause"},
    {169, "stop"}, {83, "stop"},
    {199, "next"}, {167, "next"},
    {201, "fast_forward"},
    {200, "previous"}, {171, "previous"},
    {202, "rewind"},
    {0, NULL},
};

/* Android key codes. The colour keys are KEYCODE_PROG_RED..PROG_BLUE
 * (183..186); 187 and 188 are APP_SWITCH and BUTTON_1. */
const KeyMapEntry ANDROID_MAP[] = {
    {19, "nav_up"},
    {20, "nav_down"},
    {21, "nav_left"},
    {22, "nav_right"},
    {92, "page_up"},
    {93, "page_down"},
    {122, "first"},
    {123, "last"},
    {23, "confirm"}, {66, "confirm"}, {160, "confirm"},
    {4, "back"}, {111, "back"},
    {82, "menu"},
    {3, "home"},
    {84, "search"},
    {165, "info"},
    {126, "play"},
    {127, "pause"},
    {85, "play_pause"},
    {86, "stop"},
    {90, "fast_forward"},
    {89, "rewind"},
    {87, "next"},
    {88, "previous"},
    {24, "volume_up"},
    {25, "volume_down"},
    {164, "mute"},
    {166, "channel_up"},
    {167, "channel_down"},
    {183, "red"},
    {184, "green"},
    {185, "yellow"},
    {186, "blue"},
    {7, "number_0"}, {8, "number_1"}, {9, "number_2"}, {10, "number_3"}, {11, "number_4"},
    {12, "number_5"}, {13, "number_6"}, {14, "number_7"}, {15, "number_8"}, {16, "number_9"},
    {0, NULL},
};

/* Linux input-event key codes (KEY_*). */
const KeyMapEntry LINUX_MAP[] = {
    {103, "nav_up"},
    {108, "nav_down"},
    {105, "nav_left"},
    {106, "nav_right"},
    {104, "page_up"},
    {109, "page_down"},
    {102, "first"},
    {107, "last"},
    {28, "confirm"}, {57, "confirm"}, {352, "confirm"},
    {158, "back"}, {1, "back"}, {223, "back"}, {174, "back"},
    {139, "menu"}, {127, "menu"},
    {172, "home"}, {356, "home"},
    {217, "search"},
    {358, "info"},
    {164, "play_pause"},
    {166, "stop"},
    {163, "next"},
    {208, "fast_forward"},
    {165, "previous"},
    {168, "rewind"},
    {115, "volume_up"},
    {114, "volume_down"},
    {113, "mute"},
    {402, "channel_up"},
    {403, "channel_down"},
    {398, "red"},
    {399, "green"},
    {400, "yellow"},
    {401, "blue"},
    {11, "number_0"},
    {2, "number_1"}, {3, "number_2"}, {4, "number_3"}, {5, "number_4"}, {6, "number_5"},
    {7, "number_6"}, {8, "number_7"}, {9, "number_8"}, {10, "number_9"},
    {0, NULL},
};

/* HDMI-CEC user-control codes, ascending; 0 (Select) is a real key here. */
const KeyMapEntry CEC_MAP[] = {
    {0x00, "confirm"}, {0x01, "nav_up"}, {0x02, "nav_down"}, {0x03, "nav_left"},
    {0x04, "nav_right"}, {0x09, "home"}, {0x0a, "menu"}, {0x0b, "menu"},
    {0x0c, "menu"}, {0x0d, "back"}, {0x10, "home"}, {0x11, "menu"},
    {0x20, "number_0"}, {0x21, "number_1"}, {0x22, "number_2"}, {0x23, "number_3"},
    {0x24, "number_4"}, {0x25, "number_5"}, {0x26, "number_6"}, {0x27, "number_7"},
    {0x28, "number_8"}, {0x29, "number_9"}, {0x2b, "confirm"}, {0x2c, "back"},
    {0x30, "channel_up"}, {0x31, "channel_down"}, {0x32, "previous"}, {0x35, "info"},
    {0x36, "info"}, {0x37, "page_up"}, {0x38, "page_down"}, {0x40, "home"},
    {0x41, "volume_up"}, {0x42, "volume_down"}, {0x43, "mute"}, {0x44, "play"},
    {0x45, "stop"}, {0x46, "pause"}, {0x47, "play_pause"}, {0x48, "rewind"},
    {0x49, "fast_forward"}, {0x4b, "next"}, {0x4c, "previous"}, {0x51, "info"},
    {0x53, "info"}, {0x60, "play"}, {0x61, "play_pause"}, {0x64, "stop"},
    {0x65, "mute"}, {0x71, "blue"}, {0x72, "red"}, {0x73, "green"},
    {0x74, "yellow"},
    {0, NULL},
};

/* The library's own Siri button numbers. */
const KeyMapEntry SIRI_MAP[] = {
    {1, "nav_up"}, {2, "nav_down"}, {3, "nav_left"}, {4, "nav_right"}, {5, "confirm"},
    {6, "back"}, {7, "play_pause"}, {8, "home"}, {9, "page_up"}, {10, "page_down"},
    {11, "info"}, {12, "menu"},
    {0, NULL},
};
// clang-format on

const KeyNameEntry VK_NAMES[] = {
    {0, "None"},
    {3, "Cancel"},
    {8, "Back"},
    {12, "Clear"},
    {13, "Enter"},
    {18, "Menu"},
    {19, "Pause"},
    {27, "Escape"},
    {32, "Space"},
    {33, "PageUp"},
    {34, "PageDown"},
    {35, "End"},
    {36, "Home"},
    {37, "Left"},
    {38, "Up"},
    {39, "Right"},
    {40, "Down"},
    {46, "Delete"},
    {47, "Help"},
    {48, "Number0"},
    {49, "Number1"},
    {50, "Number2"},
    {51, "Number3"},
    {52, "Number4"},
    {53, "Number5"},
    {54, "Number6"},
    {55, "Number7"},
    {56, "Number8"},
    {57, "Number9"},
    {77, "M"},
    {83, "S"},
    {87, "W"},
    {93, "Application"},
    {106, "Multiply"},
    {107, "Add"},
    {109, "Subtract"},
    {110, "Decimal"},
    {111, "Divide"},
    {112, "F1"},
    {113, "F2"},
    {114, "F3"},
    {115, "F4"},
    {116, "F5"},
    {117, "F6"},
    {118, "F7"},
    {119, "F8"},
    {120, "F9"},
    {121, "F10"},
    {122, "F11"},
    {123, "F12"},
    {136, "NavigationView"},
    {137, "NavigationMenu"},
    {138, "NavigationUp"},
    {139, "NavigationDown"},
    {140, "NavigationLeft"},
    {141, "NavigationRight"},
    {142, "NavigationAccept"},
    {143, "NavigationCancel"},
    {166, "GoBack"},
    {167, "GoForward"},
    {169, "Stop"},
    {170, "Search"},
    {171, "Favorites"},
    {172, "GoHome"},
    {195, "GamepadA"},
    {196, "GamepadB"},
    {197, "GamepadX"},
    {198, "GamepadY"},
    {199, "GamepadRightShoulder"},
    {200, "GamepadLeftShoulder"},
    {201, "GamepadLeftTrigger"},
    {202, "GamepadRightTrigger"},
    {203, "GamepadDPadUp"},
    {204, "GamepadDPadDown"},
    {205, "GamepadDPadLeft"},
    {206, "GamepadDPadRight"},
    {207, "GamepadMenu"},
    {208, "GamepadView"},
    {209, "GamepadLeftThumbstickButton"},
    {210, "GamepadRightThumbstickButton"},
    {211, "GamepadLeftThumbstickUp"},
    {212, "GamepadLeftThumbstickDown"},
    {213, "GamepadLeftThumbstickRight"},
    {214, "GamepadLeftThumbstickLeft"},
    {215, "GamepadRightThumbstickUp"},
    {216, "GamepadRightThumbstickDown"},
    {217, "GamepadRightThumbstickRight"},
    {218, "GamepadRightThumbstickLeft"},
    {0, NULL},
};

/* Short forms of the KEYCODE_ names. The digits keep a word (DIGIT_0 for
 * KEYCODE_0) so that a key name is never also read as a number. */
const KeyNameEntry ANDROID_NAMES[] = {
    {3, "HOME"},
    {4, "BACK"},
    {7, "DIGIT_0"},
    {8, "DIGIT_1"},
    {9, "DIGIT_2"},
    {10, "DIGIT_3"},
    {11, "DIGIT_4"},
    {12, "DIGIT_5"},
    {13, "DIGIT_6"},
    {14, "DIGIT_7"},
    {15, "DIGIT_8"},
    {16, "DIGIT_9"},
    {19, "DPAD_UP"},
    {20, "DPAD_DOWN"},
    {21, "DPAD_LEFT"},
    {22, "DPAD_RIGHT"},
    {23, "DPAD_CENTER"},
    {24, "VOLUME_UP"},
    {25, "VOLUME_DOWN"},
    {66, "ENTER"},
    {82, "MENU"},
    {84, "SEARCH"},
    {85, "MEDIA_PLAY_PAUSE"},
    {86, "MEDIA_STOP"},
    {87, "MEDIA_NEXT"},
    {88, "MEDIA_PREVIOUS"},
    {89, "MEDIA_REWIND"},
    {90, "MEDIA_FAST_FORWARD"},
    {92, "PAGE_UP"},
    {93, "PAGE_DOWN"},
    {111, "ESCAPE"},
    {122, "MOVE_HOME"},
    {123, "MOVE_END"},
    {126, "MEDIA_PLAY"},
    {127, "MEDIA_PAUSE"},
    {160, "NUMPAD_ENTER"},
    {164, "VOLUME_MUTE"},
    {165, "INFO"},
    {166, "CHANNEL_UP"},
    {167, "CHANNEL_DOWN"},
    {183, "PROG_RED"},
    {184, "PROG_GREEN"},
    {185, "PROG_YELLOW"},
    {186, "PROG_BLUE"},
    {0, NULL},
};

/* Several names per button; "menu" is the Siri remote's back button, and no
 * name reaches button 12. */
// clang-format off
const KeyNameEntry SIRI_NAMES[] = {
    {1, "up"}, {2, "down"}, {3, "left"}, {4, "right"},
    {5, "select"}, {5, "center"}, {5, "click"},
    {6, "back"}, {6, "menu"},
    {7, "playpause"}, {7, "play"},
    {8, "home"}, {8, "tv"},
    {9, "pageup"}, {10, "pagedown"}, {11, "info"},
    {0, NULL},
};
// clang-format on

int name_code(const KeyNameEntry *table, const char *name) {
  // A NULL name answers like an unknown one. Codes start at 0, so callers have to test for a
  // negative result and not for zero.
  if (!name) return -1;
  // The end of the table is the row without a name, not the row with code 0: VK_NAMES begins with
  // code 0, "None", and a test on the code would stop there at once.
  for (const KeyNameEntry *e = table; e->name; e++)
    if (ascii_ieq(e->name, name)) return e->code;
  return -1;
}

/* The first name row with the code, or NULL. */
static const char *code_name(const KeyNameEntry *table, int code) {
  // Where a code has several names, row order decides the hint: Siri button 5 gives "select", not
  // "center" or "click", and button 6 gives "back", not "menu". Moving rows in a name table
  // therefore changes what is shown on screen.
  for (const KeyNameEntry *e = table; e->name; e++)
    if (e->code == code) return e->name;
  // A code may be mapped to an action and still have no name, as Siri button 12, so callers must
  // expect NULL.
  return NULL;
}

/* The action of the first row with the code, or NULL. */
static const char *map_action(const KeyMapEntry *map, int code) {
  // The loop ends at the row without an action. CEC code 0 is a real key, and ending on the code
  // would lose it and with it "confirm", the first row of CEC_MAP. The result points into the
  // constant tables, so it stays valid and must not be freed.
  for (const KeyMapEntry *e = map; e->action; e++)
    if (e->code == code) return e->action;
  return NULL;
}

/* The first row with the action (ascii_ieq), or NULL. */
static const KeyMapEntry *map_row(const KeyMapEntry *map, const char *action) {
  // The first row is the preferred key for hints: "confirm" in ANDROID_MAP finds 23 and never 66
  // or 160. A new key for an existing action belongs below the old ones unless the hint is meant
  // to change.
  for (const KeyMapEntry *e = map; e->action; e++)
    if (ascii_ieq(e->action, action)) return e;
  return NULL;
}

/* How a family reads key texts: names, numbers or both. */
enum { KEYS_NAMES = 1, KEYS_NUMBERS = 2 };

// Ties a family name to its two tables and to the kinds of key text it accepts. A family without a
// name table must not have KEYS_NAMES set, since key_code would then hand NULL to name_code, which
// reads the table without a check.
typedef struct KeyFamily {
  const char *name;
  const KeyMapEntry *map;
  const KeyNameEntry *names; /* NULL: no key names */
  // Bits of KEYS_NAMES and KEYS_NUMBERS; with both set, names are tried first.
  int keys;
} KeyFamily;

/* In the order the action JSON lists them. */
static const KeyFamily FAMILIES[] = {
    {"keyboard", VK_MAP, VK_NAMES, KEYS_NAMES | KEYS_NUMBERS},
    {"xbox", VK_MAP, VK_NAMES, KEYS_NAMES | KEYS_NUMBERS},
    {"siri", SIRI_MAP, SIRI_NAMES, KEYS_NAMES},
    {"androidtv", ANDROID_MAP, ANDROID_NAMES, KEYS_NAMES | KEYS_NUMBERS},
    {"cec", CEC_MAP, NULL, KEYS_NUMBERS},
};

// Taken from the array itself, so a new family row is picked up by the loop in find_family and the
// range check in key_family_name without a second edit.
enum { FAMILY_COUNT = sizeof FAMILIES / sizeof FAMILIES[0] };

// Valid indexes run from 0 to 4 with the five rows above; any other index gives NULL, so a caller
// can count up until it gets NULL.
const char *key_family_name(int i) {
  return i >= 0 && i < FAMILY_COUNT ? FAMILIES[i].name : NULL;
}

// Letter case does not matter, so "Xbox" finds the "xbox" row. Linux codes have no row here and
// are reached through their own function only.
static const KeyFamily *find_family(const char *name) {
  for (int i = 0; i < FAMILY_COUNT; i++)
    if (ascii_ieq(FAMILIES[i].name, name)) return &FAMILIES[i];
  return NULL;
}

/* The code of a key text within a family, or -1. A name that is found is
 * final, even when its code has no action. */
static int key_code(const KeyFamily *f, const char *key) {
  // Names come first so that a text is read as a number only when no name fits. For the keyboard
  // "Enter" gives 13 by name, and "13" matches no name and gives the same code as a number.
  if (f->keys & KEYS_NAMES) {
    int code = name_code(f->names, key);
    // The test includes 0, the code of "None". That code has no row in VK_MAP, so the caller ends
    // with no action instead of trying the text as a number.
    if (code >= 0) return code;
  }
  // A Siri text that is not a known name ends here as -1, so "5" does not press button 5 although
  // "select" does. CEC has no names and comes straight to the number.
  return (f->keys & KEYS_NUMBERS) ? parse_int(key) : -1;
}

}  // namespace qorel

using namespace qorel;

extern "C" {

const char *qorel_action_from_virtual_key(int code) {
  // Needs no tv_init, as it reads constant tables only and touches nothing in T; the same holds
  // for the three functions after it. The code must come from the matching family: 13 is "confirm"
  // here, "number_6" on Android and "back" on CEC.
  return map_action(VK_MAP, code);
}

const char *qorel_action_from_android_keycode(int code) {
  return map_action(ANDROID_MAP, code);
}

const char *qorel_action_from_linux_keycode(int code) {
  // Linux numbers its digit keys from 1 to 0, so code 2 is "number_1" and code 11 is "number_0",
  // unlike Android, where 7 is "number_0".
  return map_action(LINUX_MAP, code);
}

const char *qorel_action_from_cec(int code) {
  return map_action(CEC_MAP, code);
}

const char *qorel_action_from_key(const char *family, const char *key) {
  // Checked here because the comparisons further down get both texts as they are.
  if (!family || !key) return NULL;
  const KeyFamily *f = find_family(family);
  if (!f) return NULL;
  int code = key_code(f, key);
  // NULL covers an unknown key text as well as a known key without an action: "Delete" on the
  // keyboard is found as 46, but VK_MAP has no row for it.
  return code < 0 ? NULL : map_action(f->map, code);
}

const char *qorel_action_key_name(const char *family, const char *action) {
  if (!family || !action) return NULL;
  const KeyFamily *f = find_family(family);
  if (!f) return NULL;
  // Goes the opposite way to qorel_action_from_key: action to first key row, then code to first
  // name. On Android "confirm" gives 23 and then "DPAD_CENTER", a name that qorel_action_from_key
  // turns back into "confirm".
  const KeyMapEntry *row = map_row(f->map, action);
  // Not every family has a key for every action; "red" on the keyboard ends here.
  if (!row) return NULL;
  // This may still be NULL. On Siri the action "menu" maps to button 12, which has no name,
  // although the key name "menu" exists and stands for button 6.
  if (f->names) return code_name(f->names, row->code);
  char text[16];
  // A family without names shows the code in hex, at least two digits wide: "confirm" on CEC is
  // code 0 and gives "0x00", "home" is 9 and gives "0x09". Even a full 32-bit value needs only 11
  // bytes with the terminator, so 16 are enough.
  snprintf(text, sizeof text, "0x%02x", (unsigned)row->code);
  // The text array ends with this call, so the result has to go out through tret; the names
  // returned above are constants and need no such step.
  return tret(text);
}

} /* extern "C" */
