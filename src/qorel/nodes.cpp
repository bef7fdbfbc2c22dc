/* Node access: every field of a render node and of its Values elements, read
 * by name and returned as text through the shared buffer. The fields are the
 * rows of fields.def, shared with the result JSON and the TV focus fields. */
#include <string.h>

#include "fields.h"
#include "qorel_int.h"

namespace qorel {

/* Longest Extension section name the "ext.<section>.<name>" form accepts. */
enum { EXT_SECTION_MAX = 31 };

static const char HANDLER_TYPE[] = "NativeHandler";

const FieldDef QFIELDS[QF_COUNT] = {
#define QF(id, name, scope, source, rule, member, ret) \
  {name, sizeof(name) - 1, scope, source, rule, member, ret},
#include "fields.def"
#undef QF
};

int field_in_node(const FieldDef *f) {
  return f->scope != QS_TV;
}

int field_in_value(const FieldDef *f) {
  return f->scope == QS_OBJ || f->scope == QS_OBJ_TV;
}

int field_in_focus(const FieldDef *f) {
  return f->scope == QS_OBJ_TV || f->scope == QS_TV;
}

void field_sources(FieldSources *s, const ModelObject *o, const ModelObject *section) {
  s->obj[QC_SELF] = o;
  s->obj[QC_SECTION] = section;
  s->have = 1u << QC_SELF | 1u << QC_SECTION;
}

static const ModelObject *find_source(FieldSources *s, int source) {
  const ModelObject *o = s->obj[QC_SELF];
  int32_t p = G.ctx.platform;
  switch (source) {
    case QC_EXT:
      return obj_child(o, SLOT_EXTENSION);
    case QC_EXT_CURRENT:
      return p >= 0 && p < PLAT_COUNT ? obj_child(field_source(s, QC_EXT), PLATFORMS[p].slot)
                                      : NULL;
    case QC_EXT_IOS:
      return obj_child(field_source(s, QC_EXT), PLATFORMS[PLAT_IOS].slot);
    case QC_AM:
      return obj_child(o, SLOT_ADVANCE_MENU);
    case QC_GROUP:
      return obj_child(o, SLOT_GROUP);
    case QC_SUBTITLE:
      return obj_child(o, SLOT_SUBTITLE);
    case QC_PLACEHOLDER:
      return obj_child(o, SLOT_PLACEHOLDER);
    default:
      return NULL;
  }
}

const ModelObject *field_source(FieldSources *s, int source) {
  if (source < 0 || source >= QC_COUNT) return NULL;
  uint32_t bit = 1u << source;
  if (!(s->have & bit)) {
    s->obj[source] = find_source(s, source);
    s->have |= bit;
  }
  return s->obj[source];
}

/* The object's own members that several fields read, by their order in own. */
static const char *const OWN_NAMES[4] = {"Key", "DisplayName", "Type", "DefaultValue"};
enum { OWN_KEY, OWN_DISPLAY, OWN_TYPE, OWN_DEFAULT };

static StrSlice own_member(FieldSources *s, int i) {
  uint32_t bit = 1u << (QC_COUNT + i);
  if (!(s->have & bit)) {
    s->own[i] = obj_get(s->obj[QC_SELF], OWN_NAMES[i]);
    s->have |= bit;
  }
  return s->own[i];
}

/* Native handlers keep their code in DefaultValue; other items in the
 * AdvanceMenu. */
static StrSlice handler_of(FieldSources *s) {
  StrSlice type = own_member(s, OWN_TYPE);
  size_t n = sizeof HANDLER_TYPE - 1;
  if (type.ptr && type.len >= n && memcmp(type.ptr, HANDLER_TYPE, n) == 0)
    return own_member(s, OWN_DEFAULT);
  return obj_get(field_source(s, QC_AM), "NativeHandlerCode");
}

/* Index in own of a field that reads one of the object's own members, or -1. */
static int own_index(const FieldDef *f) {
  switch (f - QFIELDS) {
    case QF_KEY:
      return OWN_KEY;
    case QF_DISPLAY:
      return OWN_DISPLAY;
    case QF_TYPE:
      return OWN_TYPE;
    case QF_DEFAULT:
      return OWN_DEFAULT;
    default:
      return -1;
  }
}

StrSlice field_slice(FieldSources *s, const FieldDef *f) {
  switch (f->rule) {
    case QR_SCALAR: {
      int own = own_index(f);
      return own >= 0 ? own_member(s, own) : obj_get(field_source(s, f->source), f->member);
    }
    case QR_TEXT:
      if (f->source == QC_SELF)
        return translated_text(own_member(s, OWN_KEY), own_member(s, OWN_DISPLAY));
      return translatable_text(field_source(s, f->source));
    case QR_HANDLER:
      return handler_of(s);
    default:
      return ss_null();
  }
}

static int32_t values_count_of(const ModelObject *o) {
  const ModelList *values = obj_list(o, LIST_VALUES);
  return values ? values->count : 0;
}

const FieldDef *field_named(const char *name, size_t len, int (*in)(const FieldDef *)) {
  for (int i = 0; i < QF_COUNT; i++) {
    const FieldDef *f = &QFIELDS[i];
    if (f->len == len && memcmp(f->name, name, len) == 0 && in(f)) return f;
  }
  return NULL;
}

/* A field of a node (n) or of a value element (n NULL, o the element). */
static const char *derive(const RenderNode *n, const ModelObject *o, const FieldDef *f) {
  switch (f->rule) {
    case QR_KIND:
      return ret_s(n->kind == NODE_SECTION ? "section" : "item");
    case QR_DEPTH:
      return ret_i32(n->depth);
    case QR_PARENT:
      return ret_i32(n->parent);
    case QR_PATH:
      return ret_s(n->path);
    case QR_VERDICT:
      return ret_slice(n->verdict);
    case QR_HAS_GROUP:
      return ret_s(obj_child(o, SLOT_GROUP) ? "1" : "0");
    case QR_VALUES_COUNT:
      return ret_i32(values_count_of(o));
    default: {
      FieldSources s;
      field_sources(&s, o, n ? n->section : NULL);
      return ret_slice(field_slice(&s, f));
    }
  }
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

/* The prefixed forms, which name members rather than fields. */
static const char *prefixed_field(const ModelObject *o, const char *name, size_t len) {
  if (has_prefix(name, len, "ext.", 4)) return ext_field(o, name + 4);
  if (has_prefix(name, len, "am.", 3))
    return ret_slice(obj_get(obj_child(o, SLOT_ADVANCE_MENU), name + 3));
  if (has_prefix(name, len, "rs.", 3))
    return ret_slice(obj_get(obj_child(o, SLOT_RUNTIME_SETTINGS), name + 3));
  return NULL;
}

const char *obj_field(const ModelObject *o, const char *name) {
  size_t len = strlen(name);
  const FieldDef *f = field_named(name, len, field_in_value);
  return f ? derive(NULL, o, f) : prefixed_field(o, name, len);
}

static const RenderNode *node_at(int index) {
  return index >= 0 && index < G.node_count ? &G.nodes[index] : NULL;
}

}  // namespace qorel

using namespace qorel;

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
  const FieldDef *f = field_named(name, len, field_in_node);
  return f ? derive(n, n->object, f) : prefixed_field(n->object, name, len);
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
  return n->kind == NODE_ITEM ? values_count_of(n->object) : 0;
}

const char *qorel_node_value_field(int index, int value_index, const char *name) {
  lazy_init();
  const RenderNode *n = node_at(index);
  if (!n || !name || n->kind != NODE_ITEM || value_index < 0) return NULL;
  const ModelList *values = obj_list(n->object, LIST_VALUES);
  if (!values || value_index >= values->count) return NULL;
  const ModelObject *value = values->items[value_index];
  if (!value) return ret_s("");
  return obj_field(value, name);
}

} /* extern "C" */
