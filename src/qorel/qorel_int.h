/* Library core: state, store, parse cache, translation, render context,
 * rendering, node access and result JSON. Private to the library. */
#ifndef QOREL_INT_H
#define QOREL_INT_H

#include "../../include/qorel.h"
#include "../model/jsonw.h"
#include "core.h"

namespace qorel {

enum {
  ERR_SIZE = 1024,
  VERSION_TEXT_SIZE = 64,
  STORE_FIRST = 64,
  NODES_FIRST = 256,
  RET_MIN = 256,
  FLAGS_FIRST = 16,
  HIDDEN_FIRST = 64
};

/* An item the last render judged hidden, kept while explaining. */
typedef struct HiddenItem {
  const ModelObject *item;
  const ModelObject *section;
  int32_t depth;
  int32_t parent;  /* node index of the item whose sub-page holds it, or -1 */
  int32_t at;      /* node index it would have had */
  int32_t dropped; /* 1 when its section was left out as empty */
  int32_t setting; /* index of its section in the group's Settings */
  Verdict verdict;
  VerdictWhy why;
  char *path;   /* owned */
  char *reason; /* owned */
} HiddenItem;

typedef struct BundleEntry {
  char *name;
  char *text;
  uint64_t text_len;
  /* 1 when name / text is a slice of LibState.bundle_text, not a block of its own */
  uint8_t name_in_bundle;
  uint8_t text_in_bundle;
  int32_t parse_state; /* 0 not parsed, 1 parsed, -1 failed */
  Arena arena;
  ModelObject *root;
  WarnList warnings;
  const char *parse_error; /* static */
} BundleEntry;

/* Keys, texts and language names point into LibState.strings_text. */
typedef struct TextSlot {
  const char *key; /* NULL: empty slot */
  const char *text;
} TextSlot;

typedef struct LanguageTable {
  const char *name;
  TextSlot *slots;
  size_t capacity; /* 0 or a power of two >= 64 */
  size_t count;
} LanguageTable;

typedef struct LibState {
  int32_t initialized;
  BundleEntry *entries;
  int32_t entry_count;
  int32_t entry_capacity;
  LanguageTable *languages;
  int32_t language_count;
  char *strings_text; /* strings.json as read in place; the tables' texts */
  char *bundle_text;  /* the loaded bundle as read in place; its entries' names and texts */
  char *language;
  RenderContext ctx;
  RenderNode *nodes;
  int32_t node_count;
  int32_t node_capacity;
  const ModelObject *page_group;
  WarnList warnings;
  char last_error[ERR_SIZE];
  DynBuf ret; /* the shared buffer */
  char *result_json;
  char version_text[VERSION_TEXT_SIZE];
  char *schema_json; /* text of the last qorel_schema_json */
  int32_t explain;   /* renders keep the hidden items */
  HiddenItem *hidden;
  int32_t hidden_count;
  int32_t hidden_capacity;
  /* Positions of the entries by name, so that a lookup costs the same with
   * 100,000 entries as with ten; no slots: look by scanning. */
  NameIndex entry_index;
  /* Where qorel_template_name last found a name: tpl_seen names ending in
   * ".json" lie before entry tpl_pos, so a listing in order takes one step
   * per name (0 and 0 hold always). */
  int32_t tpl_seen;
  int32_t tpl_pos;
} LibState;

extern LibState G;
extern int32_t g_last_null;

/* ---- State (state.cpp) -------------------------------------------------- */
void lazy_init(void);
void set_err(const char *fmt, ...) Q_PRINTF(1, 2);
/* Copy of len bytes in the shared buffer (static empty text when it cannot grow). */
const char *ret_n(const char *ptr, size_t len);
/* Copy of a NUL-terminated text in the shared buffer; NULL gives NULL. */
const char *ret_s(const char *text);
/* 1 when a ret_ result is the stand-in for a buffer that could not grow. */
int ret_lost(const char *text);
/* ret_ss of a slice. */
const char *ret_slice(StrSlice s);
/* Decimal text of n in the shared buffer. */
const char *ret_i32(int32_t n);
/* Copy of a slice in the shared buffer, setting g_last_null; never NULL. */
const char *ret_ss(const char *ptr, size_t len);
/* Copies every warning of src to G.warnings unchanged. */
void warn_copy_to_g(const WarnList *src);

/* ---- Store (store.cpp) -------------------------------------------------- */
int load_json_bundle(const char *bytes, size_t len);
int entry_add(const char *name, size_t name_len, const char *text, size_t text_len);
void bundle_clear(void);
BundleEntry *entry_find(const char *name);
/* 1 when an entry name is a template's (it ends in ".json"). */
int is_template_name(const char *name);

/* ---- Parse cache (cache.cpp) -------------------------------------------- */
/* Entry with a parsed model, parsing on first use; *status 0, 1 or -1. */
BundleEntry *get_parsed(const char *name, int *status);

/* ---- Translation (strings.cpp) ------------------------------------------ */
void load_strings(void);
void langs_clear(void);
const char *tool_get(const char *language, const char *key);
const char *translate_key(const char *key);
StrSlice translatable_text(const ModelObject *o);
/* The same from an object's Key and DisplayName already read. */
StrSlice translated_text(StrSlice key, StrSlice name);

/* ---- Render (render.cpp, nodes.cpp, result_json.cpp) -------------------- */
/* Frees every node path and empties the node list (the array stays). */
void render_clear(void);
/* render_clear, and forgets the page group: for when the model goes away. */
void render_drop_model(void);
/* One object field of an item-shaped object (shared buffer), or NULL. */
const char *obj_field(const ModelObject *o, const char *name);
/* Frees the result JSON text. */
void result_json_free(void);
/* Notes a hidden item of this render (when explaining); 0 or -1 when memory ran out. */
int hidden_add(const ModelObject *item, const ModelObject *section, int32_t setting, int32_t depth,
               int32_t parent, int32_t dropped, char *path);
/* Frees every hidden item's texts and empties the list (the array stays). */
void hidden_clear(void);

}  // namespace qorel

#endif /* QOREL_INT_H */
