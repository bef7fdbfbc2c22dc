// The action catalogue: rows, lookup by name and field access.
#include <string.h>

#include <string>

#include "model/model.h"
#include "support.h"
#include "tv/tv.h"

namespace {

// Compares the action catalogue, as read through the public calls, with a second copy written out
// here. A row's position in kRows is the index expected from lookup by name and used for field
// access, so inserting or moving an action shifts the numbers in the other tests as well. Further
// tests cover refused names and indexes, the buffer shared by returned fields, calls made before
// initialisation, and a failed allocation.
struct Row {
  // direction is the public text of a move; ACTS holds a TvMove in its place, with the text in
  // MOVE_NAMES.
  const char *name, *legacy, *direction, *family, *description;
};

// The catalogue as hosts see it; the index of a row is its identity.
const Row kRows[] = {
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

std::string field(int index, const char *name) {
  const char *v = qorel_action_field(index, name);
  // Keeps a NULL result apart from an empty text, which is a valid field value.
  return v ? v : "<null>";
}

class ActionsTest : public QorelTest {};

TEST_F(ActionsTest, EveryRowReadsBackByIndexAndName) {
  // Has to stop the test on a mismatch: the loop runs to the library's count and would read past
  // kRows if that were larger.
  ASSERT_EQ(qorel_action_count(), (int)(sizeof kRows / sizeof kRows[0]));
  for (int i = 0; i < qorel_action_count(); i++) {
    SCOPED_TRACE(kRows[i].name);
    // A name used in two rows would fail here, since the lookup can give only one index for it.
    EXPECT_EQ(qorel_action_find(kRows[i].name), i);
    EXPECT_EQ(field(i, "name"), kRows[i].name);
    // Legacy texts are not unique: rows 4 and 21 share one, and so do rows 5 and 20. Only the name
    // identifies an action.
    EXPECT_EQ(field(i, "legacy"), kRows[i].legacy);
    EXPECT_EQ(field(i, "direction"), kRows[i].direction);
    EXPECT_EQ(field(i, "family"), kRows[i].family);
    EXPECT_EQ(field(i, "description"), kRows[i].description);
    // Fields are never null pointers, even when empty.
    EXPECT_NE(ACTS[i].legacy, nullptr);
    // Must hold before the next line uses the move as an index into MOVE_NAMES.
    ASSERT_LT(ACTS[i].move, MOVE_COUNT);
    EXPECT_NE(MOVE_NAMES[ACTS[i].move], nullptr);
  }
}

// Setting bit 0x20 on both sides would turn "_" (0x5f) into 0x7f and 0x10 into "0" (0x30), so
// those bytes would match by mistake. The literal with 0x7f before "0" is split because the hex
// escape would otherwise take in the digit.
TEST_F(ActionsTest, FindFoldsOnlyAsciiCapitals) {
  struct Case {
    const char *name;
    int index;
  } cases[] = {
      {"nav_up", 0},
      {"NAV_UP", 0},
      {"Nav_Up", 0},
      {"number_9", 40},
      {"NUMBER_9", 40},
      {"nav_up ", -1},
      {" nav_up", -1},
      {"", -1},
      {"nav", -1},
      {"nav_upx", -1},
      {nullptr, -1},
      // Bytes that a "| 0x20" shortcut would fold onto "_" and "0".
      {"nav\x7fup", -1},
      {"number\x7f"
       "0",
       -1},
      {"number_\x10", -1},
      // Latin-1 capitals are not letters here.
      {"nav_\xd5p", -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name ? c.name : "<null>");
    EXPECT_EQ(qorel_action_find(c.name), c.index);
  }
}

// Index 41 is one past the last row and -1 one before the first. Field names must match exactly,
// case included, unlike action names. Row 9 has a legacy text, so the NULL for "Legacy" comes from
// the spelling and not from an empty field.
TEST_F(ActionsTest, FieldRejectsBadIndexAndFieldNames) {
  struct Case {
    int index;
    const char *field;
  } cases[] = {
      {41, "name"}, {-1, "name"}, {1 << 30, "name"}, {0, "Name"},  {0, "NAME"},   {0, nullptr},
      {0, ""},      {0, "names"}, {0, "nam"},        {0, " name"}, {9, "Legacy"}, {0, "direction "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " " << (c.field ? c.field : "<null>"));
    EXPECT_EQ(qorel_action_field(c.index, c.field), nullptr);
  }
}

TEST_F(ActionsTest, EmptyFieldsAreEmptyTextsNotNull) {
  // Equality with "" also shows that the pointer was not NULL, which field would have turned into
  // "<null>".
  EXPECT_EQ(field(3, "legacy"), "");
  EXPECT_EQ(field(10, "direction"), "");
  EXPECT_EQ(field(9, "legacy"), "HotkeyAction_action_unlock_screen_exit_full_screen");
}

TEST_F(ActionsTest, FieldsShareTheTvBuffer) {
  const char *first = qorel_action_field(0, "name");
  const char *second = qorel_action_field(1, "name");
  ASSERT_NE(first, nullptr);
  // The buffer is given spare room: the 6 bytes of "nav_up" take 134, so the longer "nav_down"
  // fits without a move and the address stays the same.
  EXPECT_EQ(first, second);
  // The earlier pointer now reads the later text, so a caller that needs both has to copy the
  // first.
  EXPECT_STREQ(first, "nav_down");
  // The copy is the buffer's, not the catalogue's constant text.
  EXPECT_NE(second, ACTS[1].name);
}

// Runs without the fixture, so it sets up and clears the library state itself: once before any
// initialisation, once after qorel_init.
TEST(ActionsNoInit, CountAndFindWorkInAnyState) {
  qorel_cleanup();
  EXPECT_EQ(qorel_action_count(), 41);
  EXPECT_EQ(qorel_action_find("confirm"), 8);
  qorel_init();
  EXPECT_EQ(qorel_action_count(), 41);
  qorel_cleanup();
}

TEST_F(ActionsTest, FieldGivesNullWhenTheBufferCannotGrow) {
  qorel_cleanup();  // no buffer yet: the copy has to allocate
  q_alloc_fail_at(1, 1);
  EXPECT_EQ(qorel_action_field(9, "legacy"), nullptr);
  // Shows that the NULL came from a refused allocation and not from a bad index or field name.
  EXPECT_GE(q_alloc_failures(), 1);
  // The fault has to be off before the same field is read again, since that copy still needs its
  // first buffer.
  q_alloc_fail_at(0, 0);
  EXPECT_EQ(field(9, "legacy"), "HotkeyAction_action_unlock_screen_exit_full_screen");
}

}  // namespace
