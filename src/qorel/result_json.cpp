/* The last render as one compact JSON array, written in one pass per node
 * straight from the model with the node fields' own derivations (fields.def),
 * so that it says exactly what field-by-field reading says. The text is the
 * one a yyjson writer gives for the same document with
 * YYJSON_WRITE_ALLOW_INVALID_UNICODE: only the quote, the backslash and bytes
 * below 32 are escaped, everything else is copied as it is. */
#include <string.h>

#include "fields.h"
#include "qorel_int.h"

namespace qorel {

/* String members of a node object, in output order. */
static const uint8_t NODE_MEMBERS[] = {
    QF_KEY,
    QF_TYPE,
    QF_DISPLAY,
    QF_TEXT,
    QF_SUBTITLE,
    QF_PLACEHOLDER,
    QF_DEFAULT,
    QF_ICON,
    QF_FALLBACK_ICON_URL,
    QF_HANDLER,
    QF_URL,
    QF_FEATURE_FLAG,
    QF_SECTION,
    QF_PATH,
    QF_GROUP_KEY,
    QF_GROUP_TYPE,
    QF_GROUP_USE_GRID,
};

/* Members of a "values" element object, in output order. */
static const uint8_t VALUE_MEMBERS[] = {QF_KEY,     QF_TYPE,    QF_DISPLAY, QF_TEXT,
                                        QF_DEFAULT, QF_ENABLED, QF_ICON};

enum {
  NODE_MEMBER_COUNT = sizeof NODE_MEMBERS,
  VALUE_MEMBER_COUNT = sizeof VALUE_MEMBERS,
  OUT_PER_NODE = 256, /* a first guess at the text of one node */
  INT_MAX_CHARS = 11
};

static const DynGrowth OUT_GROWTH = {1, 4096, 0};

/* The text being written. A failed growth fails the whole text: a result
 * with parts left out would read as whole (and a node left out would shift
 * every later "parent" target). */
typedef struct Out {
  DynBuf text;
  StrSlice longest; /* of the fields read, for the shared buffer's size */
} Out;

/* ,"name":"value" (no comma for the first member); texts end at their first
 * zero byte, and empty ones are left out, as field reads give them. Room is
 * made for the worst case of the value's escapes at once. */
static void put_member(Out *o, const FieldDef *f, StrSlice v, int *first) {
  if (!v.ptr) return;
  if (v.len > o->longest.len) o->longest = v;
  if (v.len == 0 || v.ptr[0] == 0) return;
  size_t room = json_str_room(v.len); /* and the comma, the name, its quotes, the colon */
  if (!room || !q_add_ok(room, (size_t)f->len + 6, &room) || !dyn_room(&o->text, room)) return;
  char *w = o->text.data + o->text.len;
  if (!*first) *w++ = ',';
  *first = 0;
  *w++ = '"';
  memcpy(w, f->name, f->len);
  w += f->len;
  memcpy(w, "\":", 2);
  dyn_commit(&o->text, json_put_str(w + 2, v.ptr, v.len, &JSON_ESC_RESULT));
}

static StrSlice node_member(const RenderNode *n, FieldSources *s, const FieldDef *f) {
  if (f->rule == QR_PATH) return ss_z(n->path);
  return field_slice(s, f);
}

static void put_values(Out *o, const ModelList *values) {
  DynBuf *b = &o->text;
  dyn_append(b, ",\"values\":[", 11);
  for (int32_t j = 0; j < values->count; j++) {
    if (j) dyn_append_char(b, ',');
    dyn_append_char(b, '{');
    const ModelObject *v = values->items[j];
    if (v) {
      FieldSources s;
      field_sources(&s, v, NULL);
      int first = 1;
      for (int m = 0; m < VALUE_MEMBER_COUNT; m++) {
        const FieldDef *f = &QFIELDS[VALUE_MEMBERS[m]];
        put_member(o, f, field_slice(&s, f), &first);
      }
    }
    dyn_append_char(b, '}');
  }
  dyn_append_char(b, ']');
}

static void put_node(Out *o, const RenderNode *n) {
  static const char KIND_SECTION[] = "{\"kind\":\"section\",\"depth\":";
  static const char KIND_ITEM[] = "{\"kind\":\"item\",\"depth\":";
  DynBuf *b = &o->text;
  if (!dyn_room(b, sizeof KIND_SECTION + 2 * INT_MAX_CHARS + 12)) return;
  if (n->kind == NODE_SECTION)
    dyn_append(b, KIND_SECTION, sizeof KIND_SECTION - 1);
  else
    dyn_append(b, KIND_ITEM, sizeof KIND_ITEM - 1);
  json_int(b, n->depth);
  dyn_append(b, ",\"parent\":", 10);
  json_int(b, n->parent);
  FieldSources s;
  field_sources(&s, n->object, n->section);
  int first = 0;
  for (int m = 0; m < NODE_MEMBER_COUNT; m++) {
    const FieldDef *f = &QFIELDS[NODE_MEMBERS[m]];
    put_member(o, f, node_member(n, &s, f), &first);
  }
  if (n->kind == NODE_ITEM) {
    if (field_source(&s, QC_GROUP)) dyn_append(b, ",\"has_group\":true", 17);
    const ModelList *values = obj_list(n->object, LIST_VALUES);
    if (values && values->count > 0) put_values(o, values);
  }
  dyn_append_char(b, '}');
}

/* Field by field reading leaves the shared buffer as large as its longest
 * field needed, holding what its last read left, with the null flag of its
 * last slice: the last node's group_use_grid, or the icon of its last present
 * value, then the empty text for an absent value after it. 0, or -1 when the
 * buffer cannot hold those texts. */
static int replay_last_read(const RenderNode *n, StrSlice longest) {
  if (longest.len && ret_n(longest.ptr, longest.len) != G.ret.data) return -1;
  const ModelList *values = n->kind == NODE_ITEM ? obj_list(n->object, LIST_VALUES) : NULL;
  int32_t count = values ? values->count : 0;
  int32_t last = count - 1;
  while (last >= 0 && !values->items[last]) last--;
  FieldSources s;
  const FieldDef *f = &QFIELDS[last >= 0 ? QF_ICON : QF_GROUP_USE_GRID];
  field_sources(&s, last >= 0 ? values->items[last] : n->object, NULL);
  StrSlice v = field_slice(&s, f);
  const char *r = ret_ss(v.ptr, v.len);
  if (count > 0 && last < count - 1) r = ret_s("");
  return r == G.ret.data ? 0 : -1;
}

void result_json_free(void) {
  q_free(G.result_json);
  G.result_json = NULL;
}

}  // namespace qorel

using namespace qorel;

extern "C" {

const char *qorel_result_json(void) {
  lazy_init();
  result_json_free();
  Out o = {DYN_INIT, {NULL, 0}};
  dyn_init(&o.text, &OUT_GROWTH);
  size_t guess;
  if (!q_mul_ok((size_t)G.node_count, OUT_PER_NODE, &guess)) guess = 0;
  if (!dyn_room(&o.text, guess + 2)) return NULL;
  dyn_append_char(&o.text, '[');
  for (int32_t i = 0; i < G.node_count && !o.text.failed; i++) {
    if (i) dyn_append_char(&o.text, ',');
    put_node(&o, &G.nodes[i]);
  }
  if (!o.text.failed && G.node_count > 0 &&
      replay_last_read(&G.nodes[G.node_count - 1], o.longest) != 0)
    o.text.failed = 1;
  dyn_append_char(&o.text, ']');
  G.result_json = dyn_take(&o.text);
  return G.result_json;
}

} /* extern "C" */
