/* Schema tables that shape the template tree, and the readers of the tree. */
#include <stddef.h>
#include <string.h>

#include "model.h"

namespace qorel {

/* Rows in document order of the schema; a null name ends each table. */
#define ROW(name, kind, child, slot) \
  { name, kind, child, slot, (int32_t)sizeof(name) - 1 }
static constexpr SchemaField S_GROUP[] = {
    ROW("Key", M_SCALAR, 0, 0),
    ROW("DisplayName", M_SCALAR, 0, 0),
    ROW("Type", M_SCALAR, 0, 0),
    ROW("UseGrid", M_SCALAR, 0, 0),
    ROW("Settings", M_LIST, OBJ_SETTING, LIST_SETTINGS),
    ROW("Extension", M_OBJECT, OBJ_EXT, SLOT_EXTENSION),
    ROW("RuntimeSettings", M_DICT, OBJ_DICT, SLOT_RUNTIME_SETTINGS),
    ROW("RuntimeFlags", M_DICT, OBJ_DICT, SLOT_RUNTIME_FLAGS),
    {NULL, 0, 0, 0, 0},
};

static constexpr SchemaField S_SETTING[] = {
    ROW("DefaultValue", M_SCALAR, 0, 0),
    ROW("Key", M_SCALAR, 0, 0),
    ROW("DisplayName", M_SCALAR, 0, 0),
    ROW("Items", M_LIST, OBJ_ITEM, LIST_ITEMS),
    ROW("Extension", M_OBJECT, OBJ_EXT, SLOT_EXTENSION),
    {NULL, 0, 0, 0, 0},
};

static constexpr SchemaField S_ITEM[] = {
    ROW("Key", M_SCALAR, 0, 0),
    ROW("DisplayName", M_SCALAR, 0, 0),
    ROW("Type", M_SCALAR, 0, 0),
    ROW("DefaultValue", M_SCALAR, 0, 0),
    ROW("AdvanceMenu", M_OBJECT, OBJ_AM, SLOT_ADVANCE_MENU),
    ROW("Extension", M_OBJECT, OBJ_EXT, SLOT_EXTENSION),
    ROW("Group", M_OBJECT, OBJ_GROUP, SLOT_GROUP),
    ROW("Values", M_LIST, OBJ_ITEM, LIST_VALUES),
    ROW("PlaceHolder", M_OBJECT, OBJ_TRANS, SLOT_PLACEHOLDER),
    ROW("SubtitleText", M_OBJECT, OBJ_TRANS, SLOT_SUBTITLE),
    ROW("RuntimeSettings", M_DICT, OBJ_DICT, SLOT_RUNTIME_SETTINGS),
    {NULL, 0, 0, 0, 0},
};

/* A platform's row of the Extension, from the platform table. */
#define PLAT_ROW(p) \
  { PLATFORMS[p].name, M_OBJECT, OBJ_PLAT, PLATFORMS[p].slot, PLATFORMS[p].len }
/* In slot order, which the parser and the schema both follow. */
static constexpr SchemaField S_EXT[] = {
    ROW("Common", M_OBJECT, OBJ_PLAT, SLOT_COMMON),
    PLAT_ROW(PLAT_IOS),
    PLAT_ROW(PLAT_TVOS),
    PLAT_ROW(PLAT_UWP),
    PLAT_ROW(PLAT_DROID),
    PLAT_ROW(PLAT_SKIAMACOS),
    {NULL, 0, 0, 0, 0},
};

static constexpr bool ext_rows_in_slot_order(void) {
  for (int i = 0; S_EXT[i].name; i++)
    if (S_EXT[i].slot != SLOT_COMMON + i) return false;
  return true;
}
static_assert(ext_rows_in_slot_order(), "each Extension row stands at its slot");

static constexpr SchemaField S_AM[] = {
    ROW("Extension", M_OBJECT, OBJ_EXT, SLOT_EXTENSION),
    {NULL, 0, 0, 0, 0},
};

static constexpr SchemaField S_TRANS[] = {
    ROW("Key", M_SCALAR, 0, 0),
    ROW("DisplayName", M_SCALAR, 0, 0),
    {NULL, 0, 0, 0, 0},
};

static constexpr SchemaField S_NONE[] = {
    {NULL, 0, 0, 0, 0},
};

static constexpr bool fits_limits(const SchemaField *rows) {
  int n = 0;
  for (; rows[n].name; n++)
    if (rows[n].len > SCHEMA_NAME_MAX) return false;
  return n <= SCHEMA_ROWS_MAX;
}
static_assert(fits_limits(S_GROUP) && fits_limits(S_SETTING) && fits_limits(S_ITEM) &&
                  fits_limits(S_EXT) && fits_limits(S_AM) && fits_limits(S_TRANS),
              "schema rows within SCHEMA_ROWS_MAX and SCHEMA_NAME_MAX");

/* Indexed by ObjKind; OBJ_PLAT and OBJ_DICT have no rows. */
static const SchemaField *const SCHEMAS[] = {S_GROUP, S_SETTING, S_ITEM, S_EXT,
                                             S_NONE,  S_AM,      S_TRANS};

const OpenMember OPEN_MEMBERS[] = {
    {OBJ_EXT, "FeatureFlag",
     "flag name (global flags) or name:value (runtime flags) that decides visibility"},
    {OBJ_EXT, "FallbackIconUrl", "icon address used when the platform gives no Icon"},
    {OBJ_PLAT, "Enabled",
     "\"True\" or \"False\", exactly; any other text acts as described in the reference"},
    {OBJ_PLAT, "MinVersion", "lowest application version that shows the item (2 to 4 numbers)"},
    {OBJ_PLAT, "MaxVersion", "highest application version that shows the item (2 to 4 numbers)"},
    {OBJ_PLAT, "Plat", "device the item is limited to (read on UWP only)"},
    {OBJ_PLAT, "PlatEdition", "edition the item is limited to (read on UWP only)"},
    {OBJ_PLAT, "Icon", "icon of the item on this platform"},
    {OBJ_PLAT, "Focusable", "any text but \"true\" (any case) keeps the TV focus off the item"},
    {OBJ_PLAT, "DefaultFocus", "\"true\" (any case) puts the first TV focus on the item"},
    {OBJ_PLAT, "SuggestColumnCount",
     "TV grid columns of a page (read from the page's iOS extension)"},
    {OBJ_PLAT, "FakeButton",
     "handed to the TV host as the focus item's fake_button (read from iOS on every platform)"},
    {OBJ_AM, "Url", "address the item opens"},
    {OBJ_AM, "NativeHandlerCode", "code handed to the host's native handler"},
    {0, NULL, NULL},
};

const SchemaField *schema_of(int32_t kind) {
  if (kind < 0 || kind >= (int32_t)(sizeof SCHEMAS / sizeof SCHEMAS[0])) return S_NONE;
  return SCHEMAS[kind];
}

int obj_kind_is_open(int32_t kind) {
  return kind == OBJ_EXT || kind == OBJ_PLAT || kind == OBJ_AM || kind == OBJ_DICT;
}

static const char *entry_name(const ModelObject *o, const ScalarEntry *e) {
  if (e->name & SCALAR_ROW) return schema_of(o->kind)[e->name & ~SCALAR_ROW].name;
  return (const char *)o->scalars + e->name;
}

static StrSlice entry_value(const ModelObject *o, const ScalarEntry *e) {
  if (e->len == SCALAR_NULL) return ss_null();
  StrSlice s = {(const char *)o->scalars + e->value, e->len};
  return s;
}

const char *obj_scalar_name(const ModelObject *o, int32_t i) {
  return entry_name(o, &o->scalars[i]);
}

StrSlice obj_scalar_value(const ModelObject *o, int32_t i) {
  return entry_value(o, &o->scalars[i]);
}

/* The scalar row of a closed kind that name names (the pointer of the row's
 * own text, which the library's literals share, or its spelling in any
 * case), or -1. Rows differ after case folding. */
static int32_t scalar_row(const SchemaField *rows, const char *name) {
  for (int32_t i = 0; rows[i].name; i++)
    if (rows[i].name == name) return rows[i].kind == M_SCALAR ? i : -1;
  for (int32_t i = 0; rows[i].name; i++)
    if (rows[i].kind == M_SCALAR && ascii_ieq(rows[i].name, name)) return i;
  return -1;
}

/* The parser keeps names unique per object (folded, or byte for byte in a
 * dictionary), so the first entry that matches is the only one. Closed kinds
 * store schema rows only, found by row; open kinds names of their own. */
StrSlice obj_get(const ModelObject *o, const char *name) {
  if (!o || !name || !o->scalars) return ss_null();
  const ScalarEntry *e = o->scalars, *end = e + o->scalar_count;
  const char *area = (const char *)o->scalars;
  if (o->kind == OBJ_DICT) {
    /* runtime names are matched byte for byte */
    for (; e < end; e++)
      if (strcmp(area + e->name, name) == 0) return entry_value(o, e);
    return ss_null();
  }
  if (!obj_kind_is_open(o->kind)) {
    int32_t row = scalar_row(schema_of(o->kind), name);
    if (row < 0) return ss_null();
    for (; e < end; e++)
      if (e->name == (SCALAR_ROW | (uint32_t)row)) return entry_value(o, e);
    return ss_null();
  }
  /* First bytes that differ other than in the case bit cannot fold equal:
   * most members that do not match are passed without a call. */
  const unsigned char first = (unsigned char)name[0];
  for (; e < end; e++) {
    const char *n = area + e->name;
    if ((((unsigned char)n[0] ^ first) & 0xDF) == 0 && ascii_ieq(n, name)) return entry_value(o, e);
  }
  return ss_null();
}

ModelObject *obj_child(const ModelObject *o, int slot) {
  if (!o || slot < 0 || slot >= SLOT_COUNT) return NULL;
  return o->children[slot];
}

const ModelList *obj_list(const ModelObject *o, int slot) {
  if (!o || slot < 0 || slot >= LIST_COUNT) return NULL;
  return &o->lists[slot];
}

/* ---- Layouts -----------------------------------------------------------------
 * Made from the schema rows, so that a kind stores exactly the slots its
 * members can fill, in row order. */

static constexpr KindLayout layout_from(const SchemaField *rows) {
  KindLayout l{};
  for (int i = 0; i < SLOT_COUNT; i++) l.child[i] = -1;
  for (int i = 0; i < LIST_COUNT; i++) l.list[i] = -1;
  for (const SchemaField *r = rows; r->name; r++) {
    if (r->kind == M_LIST)
      l.list[r->slot] = l.lists++;
    else if (r->kind != M_SCALAR)
      l.child[r->slot] = l.children++;
  }
  return l;
}

/* Indexed by ObjKind. */
static constexpr KindLayout LAYOUTS[] = {
    layout_from(S_GROUP), layout_from(S_SETTING), layout_from(S_ITEM),  layout_from(S_EXT),
    layout_from(S_NONE),  layout_from(S_AM),      layout_from(S_TRANS), layout_from(S_NONE),
};

const KindLayout *layout_of(int32_t kind) {
  if (kind < 0 || kind >= (int32_t)(sizeof LAYOUTS / sizeof LAYOUTS[0])) return &LAYOUTS[OBJ_PLAT];
  return &LAYOUTS[kind];
}

static const ModelObject *owner_of_children(const ChildSlots *c) {
  return (const ModelObject *)(const void *)((const char *)c - offsetof(ModelObject, children));
}
static const ModelObject *owner_of_lists(const ListSlots *l) {
  return (const ModelObject *)(const void *)((const char *)l - offsetof(ModelObject, lists));
}

ModelObject *ChildSlots::operator[](int slot) const {
  if (!links || slot < 0 || slot >= SLOT_COUNT) return NULL;
  int at = layout_of(owner_of_children(this)->kind)->child[slot];
  return at < 0 ? NULL : ((ModelObject *const *)links)[at];
}

static const ModelList NO_LIST = {NULL, 0, 0, 0};

const ModelList &ListSlots::operator[](int slot) const {
  if (!links || slot < 0 || slot >= LIST_COUNT) return NO_LIST;
  const KindLayout *l = layout_of(owner_of_lists(this)->kind);
  int at = l->list[slot];
  if (at < 0) return NO_LIST;
  return ((const ModelList *)(const void *)((ModelObject *const *)links + l->children))[at];
}

/* The Extension's rows name every platform object: Common and the table's. */
ModelObject *ext_plat_n(const ModelObject *ext, const char *name, size_t len) {
  if (!ext || !name) return NULL;
  for (const SchemaField *r = S_EXT; r->name; r++)
    if (len == (size_t)r->len && ascii_ieq_n(name, len, r->name, len))
      return obj_child(ext, r->slot);
  return NULL;
}

/* The library asks with the table's names, or its own copies of them, which
 * the linker merges with these: those are found without measuring or
 * comparing. */
ModelObject *ext_plat(const ModelObject *ext, const char *name) {
  if (!name) return NULL;
  for (const SchemaField *r = S_EXT; r->name; r++)
    if (name == r->name) return obj_child(ext, r->slot);
  return ext_plat_n(ext, name, strlen(name));
}

}  // namespace qorel
