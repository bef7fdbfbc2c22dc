/* Node access: every field of a render node and of its Values elements, read
 * by name and returned as text through the shared buffer. */
#include <stdio.h>
#include <string.h>

#include "qorel_int.h"

/* Longest Extension section name the "ext.<section>.<name>" form accepts. */
enum { EXT_SECTION_MAX = 31 };

static const char HANDLER_TYPE[] = "NativeHandler";

/* Where an object field is read. */
typedef enum FieldSource {
  FS_SELF,
  FS_EXT,
  FS_EXT_CURRENT, /* the Extension section of the current platform */
  FS_EXT_IOS,
  FS_AM,
  FS_GROUP,
  FS_SUBTITLE,
  FS_PLACEHOLDER
} FieldSource;

/* How an object field is derived. */
typedef enum FieldRule {
  FR_SCALAR,      /* the member of the source (slice) */
  FR_TEXT,        /* the translatable text of the source (slice) */
  FR_HANDLER,     /* DefaultValue or the AdvanceMenu's code (slice) */
  FR_HAS_GROUP,   /* "1" or "0" (plain) */
  FR_VALUES_COUNT /* decimal (plain) */
} FieldRule;

/* A field name with its length, so that a lookup compares lengths first. */
typedef struct FieldName {
  const char *text;
  size_t len;
} FieldName;

#define FIELD_NAME(s) \
  { s, sizeof(s) - 1 }

typedef struct ObjFieldDef {
  FieldName name;
  int32_t rule;       /* FieldRule */
  int32_t source;     /* FieldSource */
  const char *member; /* scalar read by FR_SCALAR */
} ObjFieldDef;

static const ObjFieldDef OBJ_FIELDS[] = {
    {FIELD_NAME("key"), FR_SCALAR, FS_SELF, "Key"},
    {FIELD_NAME("type"), FR_SCALAR, FS_SELF, "Type"},
    {FIELD_NAME("display"), FR_SCALAR, FS_SELF, "DisplayName"},
    {FIELD_NAME("text"), FR_TEXT, FS_SELF, NULL},
    {FIELD_NAME("default"), FR_SCALAR, FS_SELF, "DefaultValue"},
    {FIELD_NAME("subtitle"), FR_TEXT, FS_SUBTITLE, NULL},
    {FIELD_NAME("placeholder"), FR_TEXT, FS_PLACEHOLDER, NULL},
    {FIELD_NAME("icon"), FR_SCALAR, FS_EXT_CURRENT, "Icon"},
    {FIELD_NAME("fallback_icon_url"), FR_SCALAR, FS_EXT, "FallbackIconUrl"},
    {FIELD_NAME("feature_flag"), FR_SCALAR, FS_EXT, "FeatureFlag"},
    {FIELD_NAME("enabled"), FR_SCALAR, FS_EXT_IOS, "Enabled"},
    {FIELD_NAME("url"), FR_SCALAR, FS_AM, "Url"},
    {FIELD_NAME("handler"), FR_HANDLER, FS_SELF, NULL},
    {FIELD_NAME("has_group"), FR_HAS_GROUP, FS_SELF, NULL},
    {FIELD_NAME("group_key"), FR_SCALAR, FS_GROUP, "Key"},
    {FIELD_NAME("group_text"), FR_TEXT, FS_GROUP, NULL},
    {FIELD_NAME("group_type"), FR_SCALAR, FS_GROUP, "Type"},
    {FIELD_NAME("group_use_grid"), FR_SCALAR, FS_GROUP, "UseGrid"},
    {FIELD_NAME("values_count"), FR_VALUES_COUNT, FS_SELF, NULL},
};

typedef enum NodeFieldId {
  NF_KIND,
  NF_DEPTH,
  NF_PARENT,
  NF_PATH,
  NF_VERDICT,
  NF_SECTION,
  NF_SECTION_TEXT,
  NF_NONE
} NodeFieldId;

/* Fields of the node itself, indexed by NodeFieldId. */
static const FieldName NODE_FIELDS[] = {
    FIELD_NAME("kind"),    FIELD_NAME("depth"),   FIELD_NAME("parent"),       FIELD_NAME("path"),
    FIELD_NAME("verdict"), FIELD_NAME("section"), FIELD_NAME("section_text"),
};

/* A field name is looked up for every field read: length and first byte
 * leave at most one candidate to compare in full. */
static int name_is(const char *name, size_t len, FieldName field) {
  return len == field.len && len && name[0] == field.text[0] && memcmp(name, field.text, len) == 0;
}

static const ObjFieldDef *obj_field_def(const char *name, size_t len) {
  for (size_t i = 0; i < sizeof OBJ_FIELDS / sizeof OBJ_FIELDS[0]; i++)
    if (name_is(name, len, OBJ_FIELDS[i].name)) return &OBJ_FIELDS[i];
  return NULL;
}

static int32_t node_field_id(const char *name, size_t len) {
  for (int32_t i = 0; i < NF_NONE; i++)
    if (name_is(name, len, NODE_FIELDS[i])) return i;
  return NF_NONE;
}

static const char *ret_slice(StrSlice s) {
  return ret_ss(s.ptr, s.len);
}

static const char *ret_int(int32_t n) {
  char buf[16];
  snprintf(buf, sizeof buf, "%d", (int)n);
  return ret_s(buf);
}

/* The Extension child slot of each platform, indexed by Platform: the slot
 * that ext_plat finds for the platform's name, without comparing names. */
static const int32_t PLAT_SLOT[PLAT_COUNT] = {SLOT_COMMON + 3, SLOT_COMMON + 1, SLOT_COMMON + 2,
                                              SLOT_COMMON + 4, SLOT_COMMON + 5};

static const ModelObject *current_plat_ext(const ModelObject *o) {
  int32_t p = G.ctx.platform;
  if (p < 0 || p >= PLAT_COUNT) return NULL;
  return obj_child(obj_child(o, SLOT_EXTENSION), PLAT_SLOT[p]);
}

static const ModelObject *field_source(const ModelObject *o, int32_t source) {
  switch (source) {
    case FS_SELF:
      return o;
    case FS_EXT:
      return obj_child(o, SLOT_EXTENSION);
    case FS_EXT_CURRENT:
      return current_plat_ext(o);
    case FS_EXT_IOS:
      return obj_child(obj_child(o, SLOT_EXTENSION), PLAT_SLOT[PLAT_IOS]);
    case FS_AM:
      return obj_child(o, SLOT_ADVANCE_MENU);
    case FS_GROUP:
      return obj_child(o, SLOT_GROUP);
    case FS_SUBTITLE:
      return obj_child(o, SLOT_SUBTITLE);
    case FS_PLACEHOLDER:
      return obj_child(o, SLOT_PLACEHOLDER);
    default:
      return NULL;
  }
}

/* Native handlers keep their code in DefaultValue; other items in the
 * AdvanceMenu. */
static StrSlice handler_of(const ModelObject *o) {
  StrSlice type = obj_get(o, "Type");
  size_t n = sizeof HANDLER_TYPE - 1;
  if (type.ptr && type.len >= n && memcmp(type.ptr, HANDLER_TYPE, n) == 0)
    return obj_get(o, "DefaultValue");
  return obj_get(obj_child(o, SLOT_ADVANCE_MENU), "NativeHandlerCode");
}

static int32_t values_count_of(const ModelObject *o) {
  const ModelList *values = obj_list(o, LIST_VALUES);
  return values ? values->count : 0;
}

/* "ext.<name>" or "ext.<section>.<name>"; NULL for a section name too long to be one. */
static const char *ext_field(const ModelObject *o, const char *rest) {
  const ModelObject *ext = obj_child(o, SLOT_EXTENSION);
  const char *dot = strchr(rest, '.');
  if (!dot) return ret_slice(obj_get(ext, rest));
  size_t len = (size_t)(dot - rest);
  if (len > EXT_SECTION_MAX) return NULL;
  return ret_slice(obj_get(ext_plat_n(ext, rest, len), dot + 1));
}

static int has_prefix(const char *name, size_t len, const char *prefix, size_t plen) {
  return len >= plen && memcmp(name, prefix, plen) == 0;
}

static const char *derive(const ModelObject *o, const ObjFieldDef *f) {
  switch (f->rule) {
    case FR_SCALAR:
      return ret_slice(obj_get(field_source(o, f->source), f->member));
    case FR_TEXT:
      return ret_slice(translatable_text(field_source(o, f->source)));
    case FR_HANDLER:
      return ret_slice(handler_of(o));
    case FR_HAS_GROUP:
      return ret_s(obj_child(o, SLOT_GROUP) ? "1" : "0");
    default:
      return ret_int(values_count_of(o));
  }
}

static const char *obj_field_n(const ModelObject *o, const char *name, size_t len) {
  const ObjFieldDef *f = obj_field_def(name, len);
  if (f) return derive(o, f);
  if (has_prefix(name, len, "ext.", 4)) return ext_field(o, name + 4);
  if (has_prefix(name, len, "am.", 3))
    return ret_slice(obj_get(obj_child(o, SLOT_ADVANCE_MENU), name + 3));
  if (has_prefix(name, len, "rs.", 3))
    return ret_slice(obj_get(obj_child(o, SLOT_RUNTIME_SETTINGS), name + 3));
  return NULL;
}

const char *obj_field(const ModelObject *o, const char *name) {
  return obj_field_n(o, name, strlen(name));
}

static const char *node_field(const RenderNode *n, int32_t id) {
  switch (id) {
    case NF_KIND:
      return ret_s(n->kind == 0 ? "section" : "item");
    case NF_DEPTH:
      return ret_int(n->depth);
    case NF_PARENT:
      return ret_int(n->parent);
    case NF_PATH:
      return ret_s(n->path);
    case NF_VERDICT:
      return ret_slice(n->verdict);
    case NF_SECTION:
      return ret_slice(obj_get(n->section, "Key"));
    default:
      return ret_slice(translatable_text(n->section));
  }
}

static const RenderNode *node_at(int index) {
  return index >= 0 && index < G.node_count ? &G.nodes[index] : NULL;
}

extern "C" {

int qorel_node_count(void) {
  lazy_init();
  return G.node_count;
}

const char *qorel_node_field(int index, const char *name) {
  lazy_init();
  const RenderNode *n = node_at(index);
  if (!n || !name) return NULL;
  size_t len = strlen(name);
  int32_t id = node_field_id(name, len);
  if (id != NF_NONE) return node_field(n, id);
  return obj_field_n(n->object, name, len);
}

int qorel_node_field_is_null(int index, const char *name) {
  /* Plain fields leave the flag alone, so it must not carry over from an
   * earlier read. */
  g_last_null = 0;
  if (!qorel_node_field(index, name)) return -1;
  return g_last_null;
}

int qorel_node_value_count(int index) {
  lazy_init();
  const RenderNode *n = node_at(index);
  if (!n) return -1;
  return n->kind == 1 ? values_count_of(n->object) : 0;
}

const char *qorel_node_value_field(int index, int value_index, const char *name) {
  lazy_init();
  const RenderNode *n = node_at(index);
  if (!n || !name || n->kind != 1 || value_index < 0) return NULL;
  const ModelList *values = obj_list(n->object, LIST_VALUES);
  if (!values || value_index >= values->count) return NULL;
  const ModelObject *value = values->items[value_index];
  if (!value) return ret_s("");
  return obj_field(value, name);
}

} /* extern "C" */
