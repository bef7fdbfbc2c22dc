/* Schema tables that shape the template tree, and the readers of the tree. */
#include <string.h>

#include "model.h"

/* Rows in document order of the schema; a null name ends each table. */
static const SchemaField S_GROUP[] = {
    {"Key", M_SCALAR, 0, 0},
    {"DisplayName", M_SCALAR, 0, 0},
    {"Type", M_SCALAR, 0, 0},
    {"UseGrid", M_SCALAR, 0, 0},
    {"Settings", M_LIST, OBJ_SETTING, LIST_SETTINGS},
    {"Extension", M_OBJECT, OBJ_EXT, SLOT_EXTENSION},
    {"RuntimeSettings", M_DICT, OBJ_DICT, SLOT_RUNTIME_SETTINGS},
    {"RuntimeFlags", M_DICT, OBJ_DICT, SLOT_RUNTIME_FLAGS},
    {NULL, 0, 0, 0},
};

static const SchemaField S_SETTING[] = {
    {"DefaultValue", M_SCALAR, 0, 0},
    {"Key", M_SCALAR, 0, 0},
    {"DisplayName", M_SCALAR, 0, 0},
    {"Items", M_LIST, OBJ_ITEM, LIST_ITEMS},
    {"Extension", M_OBJECT, OBJ_EXT, SLOT_EXTENSION},
    {NULL, 0, 0, 0},
};

static const SchemaField S_ITEM[] = {
    {"Key", M_SCALAR, 0, 0},
    {"DisplayName", M_SCALAR, 0, 0},
    {"Type", M_SCALAR, 0, 0},
    {"DefaultValue", M_SCALAR, 0, 0},
    {"AdvanceMenu", M_OBJECT, OBJ_AM, SLOT_ADVANCE_MENU},
    {"Extension", M_OBJECT, OBJ_EXT, SLOT_EXTENSION},
    {"Group", M_OBJECT, OBJ_GROUP, SLOT_GROUP},
    {"Values", M_LIST, OBJ_ITEM, LIST_VALUES},
    {"PlaceHolder", M_OBJECT, OBJ_TRANS, SLOT_PLACEHOLDER},
    {"SubtitleText", M_OBJECT, OBJ_TRANS, SLOT_SUBTITLE},
    {"RuntimeSettings", M_DICT, OBJ_DICT, SLOT_RUNTIME_SETTINGS},
    {NULL, 0, 0, 0},
};

static const SchemaField S_EXT[] = {
    {"Common", M_OBJECT, OBJ_PLAT, SLOT_COMMON},
    {"iOS", M_OBJECT, OBJ_PLAT, SLOT_COMMON + 1},
    {"tvOS", M_OBJECT, OBJ_PLAT, SLOT_COMMON + 2},
    {"UWP", M_OBJECT, OBJ_PLAT, SLOT_COMMON + 3},
    {"Droid", M_OBJECT, OBJ_PLAT, SLOT_COMMON + 4},
    {"SkiaMacOS", M_OBJECT, OBJ_PLAT, SLOT_COMMON + 5},
    {NULL, 0, 0, 0},
};

static const SchemaField S_AM[] = {
    {"Extension", M_OBJECT, OBJ_EXT, SLOT_EXTENSION},
    {NULL, 0, 0, 0},
};

static const SchemaField S_TRANS[] = {
    {"Key", M_SCALAR, 0, 0},
    {"DisplayName", M_SCALAR, 0, 0},
    {NULL, 0, 0, 0},
};

static const SchemaField S_NONE[] = {
    {NULL, 0, 0, 0},
};

/* Indexed by ObjKind; OBJ_PLAT and OBJ_DICT have no rows. */
static const SchemaField *const SCHEMAS[] = {S_GROUP, S_SETTING, S_ITEM, S_EXT,
                                             S_NONE,  S_AM,      S_TRANS};

const SchemaField *schema_of(int32_t kind) {
  if (kind < 0 || kind >= (int32_t)(sizeof SCHEMAS / sizeof SCHEMAS[0])) return S_NONE;
  return SCHEMAS[kind];
}

int obj_kind_is_open(int32_t kind) {
  return kind == OBJ_EXT || kind == OBJ_PLAT || kind == OBJ_AM || kind == OBJ_DICT;
}

StrSlice obj_get(const ModelObject *o, const char *name) {
  if (!o || !name || !o->scalars) return ss_null();
  if (o->kind == OBJ_DICT) {
    /* runtime names are matched byte for byte */
    for (int32_t i = 0; i < o->scalar_count; i++)
      if (strcmp(o->scalars[i].name, name) == 0) return o->scalars[i].value;
    return ss_null();
  }
  size_t len = strlen(name);
  for (int32_t i = 0; i < o->scalar_count; i++) {
    const char *n = o->scalars[i].name;
    if (ascii_ieq_n(n, strlen(n), name, len)) return o->scalars[i].value;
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

ModelObject *ext_plat_n(const ModelObject *ext, const char *name, size_t len) {
  /* platform name to its child slot of an Extension object */
  static const struct {
    const char *name;
    int32_t slot;
  } m[] = {
      {"Common", SLOT_COMMON},  {"iOS", SLOT_COMMON + 1},   {"tvOS", SLOT_COMMON + 2},
      {"UWP", SLOT_COMMON + 3}, {"Droid", SLOT_COMMON + 4}, {"SkiaMacOS", SLOT_COMMON + 5},
  };
  if (!ext || !name) return NULL;
  for (size_t i = 0; i < sizeof m / sizeof m[0]; i++)
    if (ascii_ieq_n(name, len, m[i].name, strlen(m[i].name))) return ext->children[m[i].slot];
  return NULL;
}

ModelObject *ext_plat(const ModelObject *ext, const char *name) {
  if (!name) return NULL;
  return ext_plat_n(ext, name, strlen(name));
}
