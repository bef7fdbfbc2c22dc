// Key maps of every device family, checked against the platforms' published
// key codes, and the text lookups by family.
#include <string.h>
#if __has_include(<linux/input-event-codes.h>)
#include <linux/input-event-codes.h>
// Checks each key table row by row against expected rows written out in the tests, then checks the
// lookups that rest on those tables. For virtual keys and Android the expected rows hold key
// names, which code_of turns into numbers from a published list, so check_map compares against
// codes that did not come from the library. Linux codes come from the kernel header, CEC codes
// from an enum and Siri numbers from literals. The later tests go from key text to action and
// back, and cover how long the returned texts last. The define below marks that the kernel header
// was found; without it the Linux test is not built.
#define HAVE_LINUX_KEY_CODES 1
#endif

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "model/model.h"
#include "support.h"
#include "tv/tv.h"

namespace {

// Name and code of one key from a platform's public list, kept apart from the library's own name
// tables so that a wrong code there shows up as a difference.
struct Published {
  const char *name;
  int code;
};

// One expected row of a key map. Several codes may share an action, but check_map rejects a code
// that appears twice.
struct Expect {
  int code;
  const char *action;
};

// Gives a null pointer a printable form, so that results can be compared by content and a null
// shows up legibly in a failure. A real text "<null>" would pass for null, so no expected action
// or key name may be spelled that way.
std::string str(const char *s) {
  return s ? s : "<null>";
}

// Walks the table up to the entry whose action is null. That entry is the only end mark, so a
// table without it would be read past its end. The rows keep the table's own text pointers.
std::vector<Expect> map_rows(const KeyMapEntry *map) {
  std::vector<Expect> rows;
  for (const KeyMapEntry *e = map; e->action; e++) rows.push_back({e->code, e->action});
  return rows;
}

// Compares a map with the expected rows in order, then every code in a range
// (unknown ones included) through the exported lookup.
void check_map(const KeyMapEntry *map, const std::vector<Expect> &want,
               const char *(*lookup)(int)) {
  // Three passes in one: the rows in order, each row's action and code on its own, then the lookup
  // function over many codes.
  std::vector<Expect> got = map_rows(map);
  // The loop below indexes got by the positions of want, so the sizes must agree first. A failed
  // ASSERT leaves this function only; the calling test goes on after it.
  ASSERT_EQ(got.size(), want.size());
  // Expected action for each code, filled while the rows are compared and then used as the
  // reference for the sweep through the lookup.
  std::map<int, std::string> first;
  for (size_t i = 0; i < want.size(); i++) {
    SCOPED_TRACE(testing::Message() << "row " << i);
    EXPECT_EQ(got[i].code, want[i].code);
    EXPECT_STREQ(got[i].action, want[i].action);
    // Index 0 passes, so only a negative result counts as an unknown action.
    EXPECT_GE(qorel_action_find(got[i].action), 0) << "not a catalogue action";
    // emplace leaves an existing key alone and returns false, so a second row with the same code
    // fails here and the first row's action stays the expected one.
    EXPECT_TRUE(first.emplace(want[i].code, want[i].action).second) << "code twice";
  }
  // The sweep starts below zero and ends at 599, above the highest published code of each map
  // checked here, such as 218 for virtual keys and 186 for Android. Codes in the gaps must give
  // null: CEC 0x05, for example, has no row.
  for (int code = -3; code < 600; code++) {
    auto it = first.find(code);
    SCOPED_TRACE(testing::Message() << "code " << code);
    EXPECT_EQ(str(lookup(code)), it == first.end() ? "<null>" : it->second);
  }
  // Values at the edges of int and one with only a high bit set. A lookup that cut the code to 16
  // bits would turn 1 << 20 into 0, which is the CEC select key, and would wrongly return an
  // action.
  for (int code : {INT32_MIN, -1, 1 << 20, INT32_MAX}) EXPECT_EQ(lookup(code), nullptr);
}

// Code of a published name, failing the test when the table lacks it.
int code_of(const std::vector<Published> &table, const char *name) {
  // The comparison is exact, case included, and the first match wins.
  for (const Published &p : table)
    if (strcmp(p.name, name) == 0) return p.code;
  // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
  // and the test runs on. No published table here holds -1000, so the row built from it cannot
  // pass for a real key.
  ADD_FAILURE() << "no published code for " << name;
  return -1000;
}

// Walks the library's names and the published list side by side, so order counts as well as
// content. An extra name stops at the ASSERT, and a missing one shows in the count at the end.
void check_names(const KeyNameEntry *names, const std::vector<Published> &want) {
  size_t n = 0;
  for (const KeyNameEntry *e = names; e->name; e++, n++) {
    // Must come before want[n] is used in the trace and the comparisons, or a table longer than
    // the list would read past the vector.
    ASSERT_LT(n, want.size());
    SCOPED_TRACE(want[n].name);
    EXPECT_STREQ(e->name, want[n].name);
    EXPECT_EQ(e->code, want[n].code);
    // Equal neighbours are allowed because one code may have several names: select, center and
    // click are all Siri button 5. AndroidNamesCoverExactlyTheMappedCodes relies on this order, as
    // it compares the names without sorting them.
    if (n) EXPECT_LE(names[n - 1].code, e->code) << "names are kept in code order";
  }
  // n is now the number of names walked, so a table that ends early fails here even though each
  // name it has was right.
  EXPECT_EQ(n, want.size());
}

// ---- Windows virtual keys (Windows.System.VirtualKey) ----------------------

const std::vector<Published> kVirtualKey = {
    {"None", 0},
    {"Cancel", 3},
    {"Back", 8},
    {"Clear", 12},
    {"Enter", 13},
    {"Menu", 18},
    {"Pause", 19},
    {"Escape", 27},
    {"Space", 32},
    {"PageUp", 33},
    {"PageDown", 34},
    {"End", 35},
    {"Home", 36},
    {"Left", 37},
    {"Up", 38},
    {"Right", 39},
    {"Down", 40},
    {"Delete", 46},
    {"Help", 47},
    {"Number0", 48},
    {"Number1", 49},
    {"Number2", 50},
    {"Number3", 51},
    {"Number4", 52},
    {"Number5", 53},
    {"Number6", 54},
    {"Number7", 55},
    {"Number8", 56},
    {"Number9", 57},
    {"M", 77},
    {"S", 83},
    {"W", 87},
    {"Application", 93},
    {"Multiply", 106},
    {"Add", 107},
    {"Subtract", 109},
    {"Decimal", 110},
    {"Divide", 111},
    {"F1", 112},
    {"F2", 113},
    {"F3", 114},
    {"F4", 115},
    {"F5", 116},
    {"F6", 117},
    {"F7", 118},
    {"F8", 119},
    {"F9", 120},
    {"F10", 121},
    {"F11", 122},
    {"F12", 123},
    {"NavigationView", 136},
    {"NavigationMenu", 137},
    {"NavigationUp", 138},
    {"NavigationDown", 139},
    {"NavigationLeft", 140},
    {"NavigationRight", 141},
    {"NavigationAccept", 142},
    {"NavigationCancel", 143},
    {"GoBack", 166},
    {"GoForward", 167},
    {"Stop", 169},
    {"Search", 170},
    {"Favorites", 171},
    {"GoHome", 172},
    {"GamepadA", 195},
    {"GamepadB", 196},
    {"GamepadX", 197},
    {"GamepadY", 198},
    {"GamepadRightShoulder", 199},
    {"GamepadLeftShoulder", 200},
    {"GamepadLeftTrigger", 201},
    {"GamepadRightTrigger", 202},
    {"GamepadDPadUp", 203},
    {"GamepadDPadDown", 204},
    {"GamepadDPadLeft", 205},
    {"GamepadDPadRight", 206},
    {"GamepadMenu", 207},
    {"GamepadView", 208},
    {"GamepadLeftThumbstickButton", 209},
    {"GamepadRightThumbstickButton", 210},
    {"GamepadLeftThumbstickUp", 211},
    {"GamepadLeftThumbstickDown", 212},
    {"GamepadLeftThumbstickRight", 213},
    {"GamepadLeftThumbstickLeft", 214},
    {"GamepadRightThumbstickUp", 215},
    {"GamepadRightThumbstickDown", 216},
    {"GamepadRightThumbstickRight", 217},
    {"GamepadRightThumbstickLeft", 218},
};

// An expected map row that gives the key by name in place of its number. The tests resolve the
// name through code_of just before they compare.
struct NamedRow {
  const char *key;
  const char *action;
};

// Virtual-key rows by key name, in lookup order.
const NamedRow kVkRows[] = {
    {"Up", "nav_up"},
    {"GamepadDPadUp", "nav_up"},
    {"NavigationUp", "nav_up"},
    {"GamepadLeftThumbstickUp", "nav_up"},
    {"GamepadRightThumbstickUp", "nav_up"},
    {"Down", "nav_down"},
    {"GamepadDPadDown", "nav_down"},
    {"NavigationDown", "nav_down"},
    {"GamepadLeftThumbstickDown", "nav_down"},
    {"GamepadRightThumbstickDown", "nav_down"},
    {"Left", "nav_left"},
    {"GamepadDPadLeft", "nav_left"},
    {"NavigationLeft", "nav_left"},
    {"GamepadLeftThumbstickLeft", "nav_left"},
    {"GamepadRightThumbstickLeft", "nav_left"},
    {"Right", "nav_right"},
    {"GamepadDPadRight", "nav_right"},
    {"NavigationRight", "nav_right"},
    {"GamepadLeftThumbstickRight", "nav_right"},
    {"GamepadRightThumbstickRight", "nav_right"},
    {"PageUp", "page_up"},
    {"PageDown", "page_down"},
    {"Home", "first"},
    {"End", "last"},
    {"Enter", "confirm"},
    {"Space", "confirm"},
    {"GamepadA", "confirm"},
    {"NavigationAccept", "confirm"},
    {"Back", "back"},
    {"Escape", "back"},
    {"GamepadB", "back"},
    {"GoBack", "back"},
    {"NavigationCancel", "back"},
    {"Menu", "menu"},
    {"Application", "menu"},
    {"GamepadMenu", "menu"},
    {"NavigationView", "menu"},
    {"GamepadView", "menu"},
    {"NavigationMenu", "home"},
    {"GoHome", "home"},
    {"Search", "search"},
    {"Help", "info"},
    {"GamepadY", "play_pause"},
    {"Pause", "play_pause"},
    {"Stop", "stop"},
    {"S", "stop"},
    {"GamepadRightShoulder", "next"},
    {"GoForward", "next"},
    {"GamepadLeftTrigger", "fast_forward"},
    {"GamepadLeftShoulder", "previous"},
    {"Favorites", "previous"},
    {"GamepadRightTrigger", "rewind"},
};

// The list also holds keys that have no action, such as None, GamepadX and F1. Their names must
// still be known, because a text that matches a name is settled there and is not tried as a
// number.
TEST(KeyMaps, VirtualKeyNamesHaveTheirPublishedCodes) {
  check_names(VK_NAMES, kVirtualKey);
}

// Row order is part of what is checked, since the reverse lookup depends on it: Up is the first
// row for nav_up and NavigationMenu the first for home, and KeyNameOfAnAction expects just those
// names.
TEST(KeyMaps, VirtualKeyMap) {
  std::vector<Expect> want;
  // The first row, Up, becomes {38, "nav_up"}. A misspelled key name still compiles; it fails here
  // at run time through code_of.
  for (const NamedRow &r : kVkRows) want.push_back({code_of(kVirtualKey, r.key), r.action});
  check_map(VK_MAP, want, qorel_action_from_virtual_key);
}

// ---- Android (KeyEvent.KEYCODE_*) ------------------------------------------

const std::vector<Published> kAndroid = {
    {"HOME", 3},
    {"BACK", 4},
    // KEYCODE_0 .. KEYCODE_9; the library names them DIGIT_0 .. DIGIT_9.
    {"DIGIT_0", 7},
    {"DIGIT_1", 8},
    {"DIGIT_2", 9},
    {"DIGIT_3", 10},
    {"DIGIT_4", 11},
    {"DIGIT_5", 12},
    {"DIGIT_6", 13},
    {"DIGIT_7", 14},
    {"DIGIT_8", 15},
    {"DIGIT_9", 16},
    {"DPAD_UP", 19},
    {"DPAD_DOWN", 20},
    {"DPAD_LEFT", 21},
    {"DPAD_RIGHT", 22},
    {"DPAD_CENTER", 23},
    {"VOLUME_UP", 24},
    {"VOLUME_DOWN", 25},
    {"ENTER", 66},
    {"MENU", 82},
    {"SEARCH", 84},
    {"MEDIA_PLAY_PAUSE", 85},
    {"MEDIA_STOP", 86},
    {"MEDIA_NEXT", 87},
    {"MEDIA_PREVIOUS", 88},
    {"MEDIA_REWIND", 89},
    {"MEDIA_FAST_FORWARD", 90},
    {"PAGE_UP", 92},
    {"PAGE_DOWN", 93},
    {"ESCAPE", 111},
    {"MOVE_HOME", 122},
    {"MOVE_END", 123},
    {"MEDIA_PLAY", 126},
    {"MEDIA_PAUSE", 127},
    {"NUMPAD_ENTER", 160},
    {"VOLUME_MUTE", 164},
    {"INFO", 165},
    {"CHANNEL_UP", 166},
    {"CHANNEL_DOWN", 167},
    {"PROG_RED", 183},
    {"PROG_GREEN", 184},
    {"PROG_YELLOW", 185},
    {"PROG_BLUE", 186},
};

// Unlike the virtual-key rows, these use each name of the published list once, so no Android name
// is left without an action. DPAD_CENTER stands before ENTER and NUMPAD_ENTER, which makes it the
// name given back for confirm.
const NamedRow kAndroidRows[] = {
    {"DPAD_UP", "nav_up"},
    {"DPAD_DOWN", "nav_down"},
    {"DPAD_LEFT", "nav_left"},
    {"DPAD_RIGHT", "nav_right"},
    {"PAGE_UP", "page_up"},
    {"PAGE_DOWN", "page_down"},
    {"MOVE_HOME", "first"},
    {"MOVE_END", "last"},
    {"DPAD_CENTER", "confirm"},
    {"ENTER", "confirm"},
    {"NUMPAD_ENTER", "confirm"},
    {"BACK", "back"},
    {"ESCAPE", "back"},
    {"MENU", "menu"},
    {"HOME", "home"},
    {"SEARCH", "search"},
    {"INFO", "info"},
    {"MEDIA_PLAY", "play"},
    {"MEDIA_PAUSE", "pause"},
    {"MEDIA_PLAY_PAUSE", "play_pause"},
    {"MEDIA_STOP", "stop"},
    {"MEDIA_FAST_FORWARD", "fast_forward"},
    {"MEDIA_REWIND", "rewind"},
    {"MEDIA_NEXT", "next"},
    {"MEDIA_PREVIOUS", "previous"},
    {"VOLUME_UP", "volume_up"},
    {"VOLUME_DOWN", "volume_down"},
    {"VOLUME_MUTE", "mute"},
    {"CHANNEL_UP", "channel_up"},
    {"CHANNEL_DOWN", "channel_down"},
    {"PROG_RED", "red"},
    {"PROG_GREEN", "green"},
    {"PROG_YELLOW", "yellow"},
    {"PROG_BLUE", "blue"},
    {"DIGIT_0", "number_0"},
    {"DIGIT_1", "number_1"},
    {"DIGIT_2", "number_2"},
    {"DIGIT_3", "number_3"},
    {"DIGIT_4", "number_4"},
    {"DIGIT_5", "number_5"},
    {"DIGIT_6", "number_6"},
    {"DIGIT_7", "number_7"},
    {"DIGIT_8", "number_8"},
    {"DIGIT_9", "number_9"},
};

// The names leave out the KEYCODE_ prefix, and ActionFromKeyText expects a text that still has it
// to give null.
TEST(KeyMaps, AndroidNamesHaveTheirPublishedCodes) {
  check_names(ANDROID_NAMES, kAndroid);
}

// Same scheme as the virtual-key map: DPAD_UP resolves to 19, so the first expected row is {19,
// "nav_up"}.
TEST(KeyMaps, AndroidMap) {
  std::vector<Expect> want;
  for (const NamedRow &r : kAndroidRows) want.push_back({code_of(kAndroid, r.key), r.action});
  check_map(ANDROID_MAP, want, qorel_action_from_android_keycode);
}

// Pins the four colours to 183 through 186 and requires the next two codes to have no action. A
// map shifted by one place would fail at both ends: red on 184 would leave 183 null and put blue
// on 187.
TEST(KeyMaps, AndroidColourKeysFollowKeyEvent) {
  struct Case {
    int code;
    const char *action;
  } cases[] = {
      {183, "red"},   {184, "green"}, {185, "yellow"}, {186, "blue"}, {187, nullptr},  // APP_SWITCH
      {188, nullptr},                                                                  // BUTTON_1
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    // Each code is looked up as a number and then as decimal text, so the two routes must agree,
    // null results included.
    EXPECT_EQ(str(qorel_action_from_android_keycode(c.code)), str(c.action));
    EXPECT_EQ(str(qorel_action_from_key("androidtv", std::to_string(c.code).c_str())),
              str(c.action));
  }
  // The reverse lookup gives the spelling of the name table, in upper case. The lookup from text
  // ignores case, so prog_blue in the last line finds the same key.
  EXPECT_STREQ(qorel_action_key_name("androidtv", "red"), "PROG_RED");
  EXPECT_STREQ(qorel_action_key_name("androidtv", "blue"), "PROG_BLUE");
  EXPECT_STREQ(qorel_action_from_key("androidtv", "prog_blue"), "blue");
}

// ---- Linux input events ------------------------------------------------------

// The kernel's header is the reference; toolchains for other systems lack it.
#ifdef HAVE_LINUX_KEY_CODES
TEST(KeyMaps, LinuxMapUsesTheKernelKeyCodes) {
  // These macros are the only source of the numbers, so a wrong code in the library cannot be
  // copied into the test. Linux has no key texts: the text lookups expect null for the family
  // "linux", and only the lookup by number serves it.
  const std::vector<Expect> want = {
      {KEY_UP, "nav_up"},
      {KEY_DOWN, "nav_down"},
      {KEY_LEFT, "nav_left"},
      {KEY_RIGHT, "nav_right"},
      {KEY_PAGEUP, "page_up"},
      {KEY_PAGEDOWN, "page_down"},
      {KEY_HOME, "first"},
      {KEY_END, "last"},
      {KEY_ENTER, "confirm"},
      {KEY_SPACE, "confirm"},
      {KEY_OK, "confirm"},
      {KEY_BACK, "back"},
      {KEY_ESC, "back"},
      {KEY_CANCEL, "back"},
      {KEY_EXIT, "back"},
      {KEY_MENU, "menu"},
      {KEY_COMPOSE, "menu"},  // the PC keyboard's context-menu key
      {KEY_HOMEPAGE, "home"},
      {KEY_POWER2, "home"},  // kept: documented as a home key for hosts
      {KEY_SEARCH, "search"},
      {KEY_INFO, "info"},
      {KEY_PLAYPAUSE, "play_pause"},
      {KEY_STOPCD, "stop"},
      {KEY_NEXTSONG, "next"},
      {KEY_FASTFORWARD, "fast_forward"},
      {KEY_PREVIOUSSONG, "previous"},
      {KEY_REWIND, "rewind"},
      {KEY_VOLUMEUP, "volume_up"},
      {KEY_VOLUMEDOWN, "volume_down"},
      {KEY_MUTE, "mute"},
      {KEY_CHANNELUP, "channel_up"},
      {KEY_CHANNELDOWN, "channel_down"},
      {KEY_RED, "red"},
      {KEY_GREEN, "green"},
      {KEY_YELLOW, "yellow"},
      {KEY_BLUE, "blue"},
      {KEY_0, "number_0"},
      {KEY_1, "number_1"},
      {KEY_2, "number_2"},
      {KEY_3, "number_3"},
      {KEY_4, "number_4"},
      {KEY_5, "number_5"},
      {KEY_6, "number_6"},
      {KEY_7, "number_7"},
      {KEY_8, "number_8"},
      {KEY_9, "number_9"},
  };
  check_map(LINUX_MAP, want, qorel_action_from_linux_keycode);
}
#endif

// ---- HDMI-CEC user-control codes ---------------------------------------------

enum CecKey {
  // Zero is a real key in this family. A lookup therefore cannot use 0 to mean that no key was
  // given, and a text such as "0x" with no digits must be refused, not read as 0.
  CEC_SELECT = 0x00,
  CEC_UP = 0x01,
  CEC_DOWN = 0x02,
  CEC_LEFT = 0x03,
  CEC_RIGHT = 0x04,
  CEC_ROOT_MENU = 0x09,
  CEC_SETUP_MENU = 0x0a,
  CEC_CONTENTS_MENU = 0x0b,
  CEC_FAVORITE_MENU = 0x0c,
  CEC_EXIT = 0x0d,
  CEC_MEDIA_TOP_MENU = 0x10,
  CEC_MEDIA_CONTEXT_MENU = 0x11,
  // The ten digits follow one another, so digit 9 is 0x20 + 9 = 0x29. The expected rows add the
  // digit to this value.
  CEC_NUMBER_0 = 0x20,
  CEC_ENTER = 0x2b,
  CEC_CLEAR = 0x2c,
  CEC_CHANNEL_UP = 0x30,
  CEC_CHANNEL_DOWN = 0x31,
  CEC_PREVIOUS_CHANNEL = 0x32,
  CEC_DISPLAY_INFORMATION = 0x35,
  CEC_HELP = 0x36,
  CEC_PAGE_UP = 0x37,
  CEC_PAGE_DOWN = 0x38,
  CEC_POWER = 0x40,
  CEC_VOLUME_UP = 0x41,
  CEC_VOLUME_DOWN = 0x42,
  CEC_MUTE = 0x43,
  CEC_PLAY = 0x44,
  CEC_STOP = 0x45,
  CEC_PAUSE = 0x46,
  CEC_RECORD = 0x47,
  CEC_REWIND = 0x48,
  CEC_FAST_FORWARD = 0x49,
  CEC_FORWARD = 0x4b,
  CEC_BACKWARD = 0x4c,
  CEC_SUB_PICTURE = 0x51,
  CEC_ELECTRONIC_PROGRAM_GUIDE = 0x53,
  // The function codes are keys in their own right beside the plain ones. The map gives 0x60 the
  // same action as 0x44, and 0x65 the same as 0x43.
  CEC_PLAY_FUNCTION = 0x60,
  CEC_PAUSE_PLAY_FUNCTION = 0x61,
  CEC_STOP_FUNCTION = 0x64,
  CEC_MUTE_FUNCTION = 0x65,
  // Blue comes first here, while the Android codes run red, green, yellow, blue. The colours
  // therefore need a row each and cannot be carried over from the other family by an offset.
  CEC_F1_BLUE = 0x71,
  CEC_F2_RED = 0x72,
  CEC_F3_GREEN = 0x73,
  CEC_F4_YELLOW = 0x74,
};

TEST(KeyMaps, CecMapUsesTheUserControlCodes) {
  // The rows stand in code order, and that decides the reverse lookup: 0x09, 0x10 and 0x40 all
  // lead to home, and the first of them, 0x09, is the name expected for it. In the same way menu
  // gives 0x0a.
  const std::vector<Expect> want = {
      {CEC_SELECT, "confirm"},
      {CEC_UP, "nav_up"},
      {CEC_DOWN, "nav_down"},
      {CEC_LEFT, "nav_left"},
      {CEC_RIGHT, "nav_right"},
      {CEC_ROOT_MENU, "home"},
      {CEC_SETUP_MENU, "menu"},
      {CEC_CONTENTS_MENU, "menu"},
      {CEC_FAVORITE_MENU, "menu"},
      {CEC_EXIT, "back"},
      {CEC_MEDIA_TOP_MENU, "home"},
      {CEC_MEDIA_CONTEXT_MENU, "menu"},
      {CEC_NUMBER_0 + 0, "number_0"},
      {CEC_NUMBER_0 + 1, "number_1"},
      {CEC_NUMBER_0 + 2, "number_2"},
      {CEC_NUMBER_0 + 3, "number_3"},
      {CEC_NUMBER_0 + 4, "number_4"},
      {CEC_NUMBER_0 + 5, "number_5"},
      {CEC_NUMBER_0 + 6, "number_6"},
      {CEC_NUMBER_0 + 7, "number_7"},
      {CEC_NUMBER_0 + 8, "number_8"},
      {CEC_NUMBER_0 + 9, "number_9"},
      {CEC_ENTER, "confirm"},
      {CEC_CLEAR, "back"},
      {CEC_CHANNEL_UP, "channel_up"},
      {CEC_CHANNEL_DOWN, "channel_down"},
      {CEC_PREVIOUS_CHANNEL, "previous"},
      {CEC_DISPLAY_INFORMATION, "info"},
      {CEC_HELP, "info"},
      {CEC_PAGE_UP, "page_up"},
      {CEC_PAGE_DOWN, "page_down"},
      {CEC_POWER, "home"},  // kept: hosts rely on power leading home
      {CEC_VOLUME_UP, "volume_up"},
      {CEC_VOLUME_DOWN, "volume_down"},
      {CEC_MUTE, "mute"},
      {CEC_PLAY, "play"},
      {CEC_STOP, "stop"},
      {CEC_PAUSE, "pause"},
      {CEC_RECORD, "play_pause"},  // kept: hosts rely on 0x47 toggling playback
      {CEC_REWIND, "rewind"},
      {CEC_FAST_FORWARD, "fast_forward"},
      {CEC_FORWARD, "next"},
      {CEC_BACKWARD, "previous"},
      {CEC_SUB_PICTURE, "info"},
      {CEC_ELECTRONIC_PROGRAM_GUIDE, "info"},
      {CEC_PLAY_FUNCTION, "play"},
      {CEC_PAUSE_PLAY_FUNCTION, "play_pause"},
      {CEC_STOP_FUNCTION, "stop"},
      {CEC_MUTE_FUNCTION, "mute"},
      {CEC_F1_BLUE, "blue"},
      {CEC_F2_RED, "red"},
      {CEC_F3_GREEN, "green"},
      {CEC_F4_YELLOW, "yellow"},
  };
  check_map(CEC_MAP, want, qorel_action_from_cec);
}

// ---- Siri remote (the library's own button numbers) --------------------------

TEST(KeyMaps, SiriMapAndNames) {
  // Button 12 carries the action menu but has no name in the list below, while the name "menu"
  // belongs to button 6, whose action is back. Name and action must not be mixed up here.
  const std::vector<Expect> want = {
      {1, "nav_up"},  {2, "nav_down"},   {3, "nav_left"},   {4, "nav_right"},
      {5, "confirm"}, {6, "back"},       {7, "play_pause"}, {8, "home"},
      {9, "page_up"}, {10, "page_down"}, {11, "info"},      {12, "menu"},
  };
  // The rows are compared in place because check_map also needs a function from number to action,
  // and the Siri keys are looked up here by name alone.
  EXPECT_EQ(map_rows(SIRI_MAP).size(), want.size());
  std::vector<Expect> got = map_rows(SIRI_MAP);
  // The size check above does not stop the test, so the loop ends at the shorter of the two and a
  // table of the wrong length is reported without reading past it.
  for (size_t i = 0; i < want.size() && i < got.size(); i++) {
    EXPECT_EQ(got[i].code, want[i].code);
    EXPECT_STREQ(got[i].action, want[i].action);
  }
  // Several names may stand for one button, and their order matters within a button. The reverse
  // lookup is expected to give the first: select for 5, back for 6 and home for 8.
  const std::vector<Published> names = {
      {"up", 1},    {"down", 2},   {"left", 3},      {"right", 4},     {"select", 5}, {"center", 5},
      {"click", 5}, {"back", 6},   {"menu", 6},      {"playpause", 7}, {"play", 7},   {"home", 8},
      {"tv", 8},    {"pageup", 9}, {"pagedown", 10}, {"info", 11},
  };
  check_names(SIRI_NAMES, names);
}

TEST(KeyMaps, AndroidNamesCoverExactlyTheMappedCodes) {
  // Repeated codes are kept in both vectors, so equality also means that each code occurs equally
  // often in the map and among the names.
  std::vector<int> mapped, named;
  for (const KeyMapEntry *e = ANDROID_MAP; e->action; e++) mapped.push_back(e->code);
  for (const KeyNameEntry *e = ANDROID_NAMES; e->name; e++) named.push_back(e->code);
  // The map follows the order of actions, so its codes run 19, 20, 21, 22, 92 and need sorting.
  // The names are left as they are and must already be in code order.
  std::sort(mapped.begin(), mapped.end());
  EXPECT_EQ(mapped, named);
}

// ---- Key texts by family -----------------------------------------------------

TEST(KeyMaps, ActionFromKeyText) {
  // Together the cases fix the steps of the lookup. The family is matched first, ignoring case but
  // in full length. Then the text is tried as a key name, and after that, where the family takes
  // numbers, as a number. Leading white space is skipped and anything after the digits is ignored,
  // but a sign is refused. Hexadecimal needs the 0x prefix: 0x26 is 2 * 16 + 6 = 38, the Up key.
  struct Case {
    const char *family, *key, *action;
  } cases[] = {
      {"KEYBOARD", "up", "nav_up"},
      {"keyboard", "Up", "nav_up"},
      {"xbox", "GamepadA", "confirm"},
      {"keyboard", "GamepadA", "confirm"},
      {"XBox", "gamepaddpadup", "nav_up"},
      {"keyboard", "38", "nav_up"},
      {"keyboard", "0x26", "nav_up"},
      {"keyboard", "0X26", "nav_up"},
      {"keyboard", "\t38", "nav_up"},
      {"keyboard", "  38", "nav_up"},
      {"keyboard", "38 ", "nav_up"},
      {"keyboard", "38abc", "nav_up"},
      {"keyboard", "038", "nav_up"},  // a leading 0 stays decimal
      {"keyboard", "None", nullptr},  // a found name is final: 0 has no row
      {"keyboard", "Number0", nullptr},
      {"keyboard", "GamepadX", nullptr},
      {"keyboard", "-38", nullptr},
      {"keyboard", "+38", nullptr},
      {"keyboard", "", nullptr},
      {"keyboard", "-", nullptr},
      {"keyboard", "0x", nullptr},
      {"keyboard", "Up ", nullptr},          // not a name, not a number
      {"keyboard", "4294967334", nullptr},   // 2^32 + 38 must not wrap to 38
      {"keyboard", "0x100000026", nullptr},  // the same in hexadecimal
      {"keyboard", "2147483685", nullptr},   // INT32_MAX + 38
      {"keyboard", "195", "confirm"},
      {"androidtv", "DPAD_CENTER", "confirm"},
      {"androidtv", "dpad_center", "confirm"},
      {"ANDROIDTV", "23", "confirm"},
      {"androidtv", "KEYCODE_DPAD_CENTER", nullptr},
      {"androidtv", "DPAD\x7fUP", nullptr},  // "| 0x20" would fold this onto "_"
      {"androidtv", "digit_7", "number_7"},
      {"androidtv", "7", "number_0"},  // numbers are key codes
      {"cec", "0", "confirm"},
      {"cec", "0x2B", "confirm"},
      {"cec", "0x2b", "confirm"},
      {"cec", "43", "confirm"},
      {"CEC", "0x44", "play"},
      {"cec", "0x", nullptr},
      {"cec", "select", nullptr},  // no CEC key names
      {"cec", "5", nullptr},
      {"cec", "-1", nullptr},
      {"siri", "SELECT", "confirm"},
      {"siri", "CLICK", "confirm"},
      {"siri", "Center", "confirm"},
      {"siri", "menu", "back"},
      {"siri", "tv", "home"},
      {"siri", "1", nullptr},  // numbers are not Siri keys
      {"siri", "", nullptr},
      {"linux", "103", nullptr},
      {"linux", "KEY_UP", nullptr},
      {"", "up", nullptr},
      {"keyboard ", "up", nullptr},
      {"keyboar", "up", nullptr},
      {"androidtv\x7f", "23", nullptr},
      {nullptr, "up", nullptr},
      {"keyboard", nullptr, nullptr},
  };
  for (const Case &c : cases) {
    // All cases share one assertion, so the trace tells which one failed. The two cases with a
    // null argument show it as <null>.
    SCOPED_TRACE(testing::Message() << str(c.family) << " / " << str(c.key));
    EXPECT_EQ(str(qorel_action_from_key(c.family, c.key)), str(c.action));
  }
}

TEST(KeyMaps, ActionsFromKeysAreConstantTexts) {
  // Not copies in a buffer: they outlive other lookups and a cleanup.
  const char *a = qorel_action_from_virtual_key(38);
  // This goes through the family and the name table, while the line before it starts from the bare
  // code. Both must end at a text that lasts.
  const char *b = qorel_action_from_key("xbox", "GamepadDPadUp");
  const char *c = qorel_action_key_name("keyboard", "nav_up");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  qorel_action_field(40, "description");
  // A CEC name is written into a shared buffer, and the cleanup then discards that buffer. If a, b
  // or c pointed into it, they would have changed or dangled by the time they are read below.
  qorel_action_key_name("cec", "number_9");
  qorel_cleanup();
  EXPECT_STREQ(a, "nav_up");
  EXPECT_STREQ(b, "nav_up");
  EXPECT_STREQ(c, "Up");
}

// Adds nothing to QorelTest. Its tests are the ones that use the shared CEC buffer or force an
// allocation to fail.
class KeyNames : public QorelTest {};

TEST_F(KeyNames, KeyNameOfAnAction) {
  // The expected name is that of the first map row with the action, in the table's own spelling.
  // For CEC the code itself is written as 0x and two lower-case digits, so 0x09 keeps its zero.
  // Null covers an unknown family, an unknown action, an action without a row, such as play on the
  // keyboard, and a button without a name.
  struct Case {
    const char *family, *action, *key;
  } cases[] = {
      {"keyboard", "home", "NavigationMenu"},
      {"xbox", "nav_up", "Up"},
      {"xbox", "confirm", "Enter"},
      {"keyboard", "back", "Back"},
      {"xbox", "play_pause", "GamepadY"},
      {"xbox", "next", "GamepadRightShoulder"},
      {"keyboard", "fast_forward", "GamepadLeftTrigger"},
      {"KEYBOARD", "NAV_DOWN", "Down"},
      {"keyboard", "play", nullptr},
      {"keyboard", "number_1", nullptr},
      {"androidtv", "confirm", "DPAD_CENTER"},
      {"androidtv", "number_0", "DIGIT_0"},
      {"androidtv", "yellow", "PROG_YELLOW"},
      {"siri", "confirm", "select"},
      {"siri", "back", "back"},
      {"siri", "home", "home"},
      {"siri", "menu", nullptr},  // button 12 has no name
      {"siri", "play", nullptr},
      {"cec", "confirm", "0x00"},
      {"cec", "volume_up", "0x41"},
      {"cec", "home", "0x09"},
      {"cec", "blue", "0x71"},
      {"cec", "menu", "0x0a"},  // lower-case hexadecimal
      {"CEC", "BACK", "0x0d"},
      {"cec", "number_9", "0x29"},
      {"cec", "search", nullptr},
      {"linux", "confirm", nullptr},
      {"", "confirm", nullptr},
      {"keyboard", "", nullptr},
      {"keyboard", "nav_up ", nullptr},
      {nullptr, "confirm", nullptr},
      {"keyboard", nullptr, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << str(c.family) << " / " << str(c.action));
    // str copies the result at once. For CEC this matters, because the next call writes over the
    // same buffer.
    EXPECT_EQ(str(qorel_action_key_name(c.family, c.action)), str(c.key));
  }
}

TEST_F(KeyNames, CecNamesGoThroughTheTvBuffer) {
  const char *first = qorel_action_key_name("cec", "confirm");
  const char *second = qorel_action_key_name("cec", "play");
  ASSERT_NE(first, nullptr);
  // Both pointers are the same address, so first no longer reads 0x00 but the text of the second
  // call. A caller that wants to keep a CEC name has to copy it before asking for another.
  EXPECT_EQ(first, second);
  EXPECT_STREQ(second, "0x44");
  // Other families hand out constant texts.
  EXPECT_EQ(qorel_action_key_name("keyboard", "nav_up"), qorel_action_key_name("xbox", "nav_up"));
}

TEST_F(KeyNames, CecNameIsNullWhenTheBufferCannotGrow) {
  // The buffer has to be gone before the failure is set up. With one left over from an earlier
  // test, the short text could fit without any allocation and the failure would not be reached.
  qorel_cleanup();  // no buffer yet
  q_alloc_fail_at(1, 1);
  // Null is also the answer for an action without a key, so the result alone does not tell a
  // caller that memory ran out.
  EXPECT_EQ(qorel_action_key_name("cec", "confirm"), nullptr);
  // Families with constant names need no memory.
  EXPECT_STREQ(qorel_action_key_name("siri", "confirm"), "select");
  // Lifts the forced failure. The check after it shows that the failed call left nothing behind
  // that blocks a later one: the buffer is obtained anew and the name comes out complete.
  q_alloc_fail_at(0, 0);
  EXPECT_STREQ(qorel_action_key_name("cec", "confirm"), "0x00");
}

TEST(KeyMaps, NameCodeStopsAtTheSentinel) {
  // None has the code 0, so 0 is a successful result and -1 is the mark for a name not found.
  // Callers must test for a negative value, not for zero.
  EXPECT_EQ(name_code(VK_NAMES, "none"), 0);
  // This is the last name of the published list, so the walk has to get through the whole table,
  // right up to the entry that ends it.
  EXPECT_EQ(name_code(VK_NAMES, "GamepadRightThumbstickLeft"), 218);
  EXPECT_EQ(name_code(SIRI_NAMES, "CENTER"), 5);
  EXPECT_EQ(name_code(SIRI_NAMES, "nothing"), -1);
  // Null and empty names must both come back as not found. Neither may be taken as a match for the
  // closing entry, whose name is null.
  EXPECT_EQ(name_code(ANDROID_NAMES, nullptr), -1);
  EXPECT_EQ(name_code(ANDROID_NAMES, ""), -1);
}

}  // namespace
