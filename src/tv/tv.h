/* TV navigation: settings, focus list, movement, navigation stack, actions,
 * key maps and the JSON views. Private to the library; reaches the core only
 * through core.h. */
#ifndef QOREL_TV_H
#define QOREL_TV_H

#include "../../include/qorel.h"
#include "../model/jsonw.h"
#include "../qorel/core.h"

#include <string.h>

namespace qorel {

enum {
  TV_ITEMS_FIRST = 128,
  TV_SECTIONS_FIRST = 16,
  TV_FRAMES_FIRST = 16,
  TV_DEFAULT_ROWS = 10,
  TV_DEFAULT_INSET = 5,
  TV_MAX_INSET = 25
};

/* What an action does to the focus. The first eight are the moves of
 * qorel_focus_move; the texts (MOVE_NAMES) appear only at the public edge:
 * its direction argument, the actions' "direction" field and JSON. */
typedef enum TvMove {
  MOVE_NONE,
  MOVE_UP,
  MOVE_DOWN,
  MOVE_LEFT,
  MOVE_RIGHT,
  MOVE_PAGEUP,
  MOVE_PAGEDOWN,
  MOVE_FIRST,
  MOVE_LAST,
  MOVE_CONFIRM,
  MOVE_BACK,
  MOVE_HOME,
  MOVE_COUNT
} TvMove;

/* Texts of the moves, "" for MOVE_NONE. */
extern const char *const MOVE_NAMES[MOVE_COUNT];

typedef struct FocusItem {
  int32_t node;
  int32_t section;
  int32_t row;
  int32_t col;
  char *path; /* owned */
} FocusItem;

typedef struct FocusSection {
  char *key; /* owned */
  int32_t cols;
  int32_t first;
  int32_t count;
} FocusSection;

typedef struct NavFrame {
  char *templ; /* owned; "template" */
  char *page;
  char *focus_path;
  int32_t focus_index;
  char *order; /* owned or NULL: the left page's item paths, for the neighbour fallback */
  int32_t order_count;
} NavFrame;

enum { TV_DIR_LTR = 0, TV_DIR_RTL = 1, TV_DIR_AUTO = 2 };

typedef struct SearchHit {
  size_t fields; /* offset in T.search.text: template, page, item, text, section, NUL-ended */
  int32_t rank;  /* 0 exact, 1 word prefix, 2 substring */
} SearchHit;

/* What the host set: the grid's shape and the fallback of going back. */
typedef struct TvSettings {
  int32_t form_factor; /* 0 handheld, 1 desktop, 2 tv */
  int32_t columns;
  int32_t rows;
  int32_t safe_inset;
  int32_t keep_neighbour; /* going back falls back to the nearest neighbour (1.2) */
} TvSettings;

/* The focus list of the shown page and the views written from it, discarded
 * together (tv_invalidate); the page's names outlive a discarded list. */
typedef struct FocusList {
  int32_t built;
  FocusItem *items;
  int32_t item_count;
  int32_t item_capacity;
  FocusSection *sections;
  int32_t section_count;
  int32_t section_capacity;
  int32_t current;
  int32_t default_focus;
  int32_t *unreachable;
  int32_t unreachable_count;
  char *focus_json_text;
  char *layout_json_text;
  char *action_json_text;
  char *template_name;
  char *page_path;
  uint64_t generation; /* render_generation() the list belongs to */
} FocusList;

/* The pages entered, the innermost last, and the focus the last step back
 * restored (nav_clear). */
typedef struct NavStack {
  NavFrame *frames;
  int32_t depth;
  int32_t capacity;
  char *popped_path;
  int32_t popped_index;
} NavStack;

/* The results of the last search (1.2; search_clear). */
typedef struct SearchResults {
  SearchHit *hits;
  int32_t count;
  int32_t capacity;
  DynBuf text; /* the texts of every hit, one after the other */
} SearchResults;

/* Right to left (1.2; dir_clear): the mode and the two direction-aware views. */
typedef struct TvDirection {
  int32_t mode; /* TV_DIR_* */
  char *focus_json_text;
  char *layout_json_text;
} TvDirection;

/* Every piece of TV state, by what it is about. */
typedef struct TvState {
  int32_t initialized;
  TvSettings settings;
  FocusList list;
  NavStack nav;
  SearchResults search;
  TvDirection dir;
  DynBuf ret_text; /* the TV buffer */
} TvState;

extern TvState T;

/* Form-factor names indexed by form_factor. */
extern const char *const FORM_NAMES[3];

/* ---- State and helpers (tv_state.cpp) ------------------------------------ */
/* Brings T to its defaults when it is not initialised, and discards the
 * focus list when the core rendered since it was built (tv_sync). */
void tv_init(void);
/* Discards the focus list when the render output it indexes was replaced. */
void tv_sync(void);
/* Discards the focus list (its render is gone); keeps settings and stack. */
void tv_invalidate(void);
/* Empties the navigation stack (keeping its array) and forgets the last
 * restored focus. */
void nav_clear(void);
/* Frees all TV state; the next TV call starts from the defaults. */
void tv_cleanup(void);
/* Copy into T.ret_text, or NULL. */
const char *tret(const char *text);
const char *tret_i(int n);
/* Integer from the start of a text (decimal or 0x hex), -1 on failure. */
int parse_int(const char *text);
/* Effective rows (the setting, 10 when not positive). */
int tv_rows_eff(void);

/* ---- Internal entry points ------------------------------------------------
 * A public call is tv_init, its own argument checks, then one of these; the
 * TV code calls these directly, so that nothing is checked or synced twice. */
/* qorel_focus_build of a non-NULL template name (focus.cpp). */
int focus_build(const char *template_name, const char *page);
/* qorel_focus_find of a non-NULL path (focus.cpp). */
int focus_find(const char *path);
/* qorel_tv_columns (focus.cpp). */
int tv_columns(void);
/* qorel_focus_enter, qorel_focus_back (nav.cpp). */
int focus_enter(int index);
int focus_back(void);
/* qorel_focus_move of a move (move.cpp): -1 for none of the eight moves. */
int focus_move(int index, TvMove move);
/* qorel_focus_json, qorel_tv_layout_json (views.cpp). */
const char *focus_json(void);
const char *layout_json(void);

/* ---- Focus list (focus.cpp) ---------------------------------------------- */
int push_section(const char *key, int cols);
const char *child_page_of(int index);

/* ---- Movement (move.cpp) ------------------------------------------------- */
int move_ud(int index, int step);
int compute_unreachable(void);

/* ---- JSON text ------------------------------------------------------------ */
/* A text as a JSON string, escaped as the TV views always have been; "" for NULL. */
static inline void tv_json_str(DynBuf *b, const char *text) {
  json_str(b, text, text ? strlen(text) : 0, &JSON_ESC_TV);
}

/* ---- Actions and key maps (actions.cpp, keymaps.cpp) --------------------- */
typedef struct ActionDef {
  const char *name;
  const char *legacy;
  TvMove move;
  const char *family;
  const char *description;
} ActionDef;

enum { ACTION_COUNT = 41 };
extern const ActionDef ACTS[ACTION_COUNT];

typedef struct KeyMapEntry {
  int32_t code;
  const char *action;
} KeyMapEntry;

typedef struct KeyNameEntry {
  int32_t code;
  const char *name;
} KeyNameEntry;

extern const KeyMapEntry VK_MAP[], ANDROID_MAP[], LINUX_MAP[], CEC_MAP[], SIRI_MAP[];
extern const KeyNameEntry VK_NAMES[], ANDROID_NAMES[], SIRI_NAMES[];

/* Row index of the action named (ascii_ieq), or -1. */
int action_index(const char *name);
int name_code(const KeyNameEntry *table, const char *name);
/* Name of key family i (the families qorel_action_from_key takes), NULL past the last. */
const char *key_family_name(int i);

/* ---- 1.2 features (deeplink, rebuild, rtl, speech, search) --------------- */
/* Free and empty the search results and the direction's views (extra_state.cpp). */
void search_clear(void);
void dir_clear(void);
/* Frees the texts of a frame (nav.cpp). */
void free_frame(NavFrame *f);
/* 1 when the item is left out of the focus list (focus.cpp). */
int item_excluded(const ModelObject *o, const char *plat);
/* 1 when the item would be a focus item of its page: visible, not excluded. */
int item_focusable(const ModelObject *item);
/* The item a page-path segment names in a group, by the render's rule: the
 * first item with that key and a sub-page. */
const ModelObject *sub_page_item(const ModelObject *group, const char *seg, size_t len);
/* The item a link's last key names on a page: the first visible, focusable
 * item with that key, the one the focus list finds by that path. */
const ModelObject *link_item(const ModelObject *group, const char *key, size_t len);
/* The item paths of the built list in order, NUL-separated; NULL when empty
 * or out of memory. */
char *capture_order(int32_t *count);
/* Index in the built list of the nearest surviving item of a previous order
 * around the item that had path: itself, else the next, else the previous,
 * else the default focus. */
int nearest_surviving(const char *order, int32_t count, const char *path);
/* 1 when left and right are mirrored now. */
int tv_rtl(void);

}  // namespace qorel

#endif /* QOREL_TV_H */
