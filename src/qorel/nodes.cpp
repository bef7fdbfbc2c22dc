/* Node access: every field of a render node and of its Values elements, read
 * by name and returned as text through the shared buffer. */
#include <stdio.h>
#include <string.h>

#include "qorel_int.h"

/* Longest Extension section name the "ext.<section>.<name>" form accepts. */
enum { EXT_SECTION_MAX = 31 };

static const char HANDLER_TYPE[] = "NativeHandler";

/* Where a plain object field is read. */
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

typedef struct ObjFieldDef {
  const char *name;
  int32_t source;     /* FieldSource */
  const char *member; /* scalar read there; NULL: its translatable text */
} ObjFieldDef;

static const ObjFieldDef OBJ_FIELDS[] = {
    {"key", FS_SELF, "Key"},
    {"type", FS_SELF, "Type"},
    {"display", FS_SELF, "DisplayName"},
    {"text", FS_SELF, NULL},
    {"default", FS_SELF, "DefaultValue"},
    {"subtitle", FS_SUBTITLE, NULL},
    {"placeholder", FS_PLACEHOLDER, NULL},
    {"icon", FS_EXT_CURRENT, "Icon"},
    {"fallback_icon_url", FS_EXT, "FallbackIconUrl"},
    {"feature_flag", FS_EXT, "FeatureFlag"},
    {"enabled", FS_EXT_IOS, "Enabled"},
    {"url", FS_AM, "Url"},
    {"group_key", FS_GROUP, "Key"},
    {"group_text", FS_GROUP, NULL},
    {"group_type", FS_GROUP, "Type"},
    {"group_use_grid", FS_GROUP, "UseGrid"},
};

static const char *ret_slice(StrSlice s) {
  return ret_ss(s.ptr, s.len);
}

static const char *ret_int(int32_t n) {
  char buf[16];
  snprintf(buf, sizeof buf, "%d", (int)n);
  return ret_s(buf);
}

static const char *current_plat_name(void) {
  int32_t p = G.ctx.platform;
  return p >= 0 && p < PLAT_COUNT ? PLAT_NAMES[p] : NULL;
}

static const ModelObject *field_source(const ModelObject *o, int32_t source) {
  const ModelObject *ext = obj_child(o, SLOT_EXTENSION);
  switch (source) {
    case FS_SELF:
      return o;
    case FS_EXT:
      return ext;
    case FS_EXT_CURRENT:
      return ext_plat(ext, current_plat_name());
    case FS_EXT_IOS:
      return ext_plat(ext, "iOS");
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

static int has_prefix(const char *name, const char *prefix, size_t len) {
  return strncmp(name, prefix, len) == 0;
}

const char *obj_field(const ModelObject *o, const char *name) {
  for (size_t i = 0; i < sizeof OBJ_FIELDS / sizeof OBJ_FIELDS[0]; i++) {
    const ObjFieldDef *f = &OBJ_FIELDS[i];
    if (strcmp(name, f->name) != 0) continue;
    const ModelObject *src = field_source(o, f->source);
    return ret_slice(f->member ? obj_get(src, f->member) : translatable_text(src));
  }
  if (strcmp(name, "handler") == 0) return ret_slice(handler_of(o));
  if (strcmp(name, "has_group") == 0) return ret_s(obj_child(o, SLOT_GROUP) ? "1" : "0");
  if (strcmp(name, "values_count") == 0) return ret_int(values_count_of(o));
  if (has_prefix(name, "ext.", 4)) return ext_field(o, name + 4);
  if (has_prefix(name, "am.", 3))
    return ret_slice(obj_get(obj_child(o, SLOT_ADVANCE_MENU), name + 3));
  if (has_prefix(name, "rs.", 3))
    return ret_slice(obj_get(obj_child(o, SLOT_RUNTIME_SETTINGS), name + 3));
  return NULL;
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
  if (strcmp(name, "kind") == 0) return ret_s(n->kind == 0 ? "section" : "item");
  if (strcmp(name, "depth") == 0) return ret_int(n->depth);
  if (strcmp(name, "parent") == 0) return ret_int(n->parent);
  if (strcmp(name, "path") == 0) return ret_s(n->path);
  if (strcmp(name, "verdict") == 0) return ret_slice(n->verdict);
  if (strcmp(name, "section") == 0) return ret_slice(obj_get(n->section, "Key"));
  if (strcmp(name, "section_text") == 0) return ret_slice(translatable_text(n->section));
  return obj_field(n->object, name);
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
