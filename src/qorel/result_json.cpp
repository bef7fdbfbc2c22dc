/* The last render as one compact JSON array, built from the node fields so
 * that it says exactly what field-by-field reading says. */
#include <string.h>

#include "qorel_int.h"

/* Flag 32: invalid UTF-8 in template texts is copied through unchanged. */
static const yyjson_write_flag RESULT_WRITE_FLAGS = YYJSON_WRITE_ALLOW_INVALID_UNICODE;

/* String members of a node object, in output order. */
static const char *const NODE_MEMBERS[] = {
    "key",
    "type",
    "display",
    "text",
    "subtitle",
    "placeholder",
    "default",
    "icon",
    "fallback_icon_url",
    "handler",
    "url",
    "feature_flag",
    "section",
    "path",
    "group_key",
    "group_type",
    "group_use_grid",
};

/* Members of a "values" element object, in output order. */
static const char *const VALUE_MEMBERS[] = {"key",     "type",    "display", "text",
                                            "default", "enabled", "icon"};

enum {
  NODE_MEMBER_COUNT = sizeof NODE_MEMBERS / sizeof NODE_MEMBERS[0],
  VALUE_MEMBER_COUNT = sizeof VALUE_MEMBERS / sizeof VALUE_MEMBERS[0]
};

/* A document being built; ok drops to 0 at the first member, object or field
 * that could not be had, since a result with parts left out would read as
 * whole (and a node left out would shift every later "parent" target). */
typedef struct JsonBuild {
  yyjson_mut_doc *doc;
  int ok;
} JsonBuild;

static yyjson_mut_val *jcheck(JsonBuild *b, yyjson_mut_val *made) {
  if (!made) b->ok = 0;
  return made;
}

/* A field read through the shared buffer: the static empty text in place of
 * the buffer means the buffer could not grow for it. */
static const char *jfield(JsonBuild *b, const char *text) {
  if (text && text != G.ret_buf) b->ok = 0;
  return text;
}

/* Adds name: a copy of text; absent and empty texts are left out. */
static void jadd(JsonBuild *b, yyjson_mut_val *obj, const char *name, const char *text) {
  if (!text || !*text || !obj || !yyjson_mut_is_obj(obj)) return;
  if (!yyjson_mut_obj_add_strncpy(b->doc, obj, name, text, strlen(text))) b->ok = 0;
}

static void add_values(JsonBuild *b, yyjson_mut_val *obj, int index, int count) {
  yyjson_mut_val *values = jcheck(b, yyjson_mut_obj_add_arr(b->doc, obj, "values"));
  for (int j = 0; b->ok && j < count; j++) {
    yyjson_mut_val *v = jcheck(b, yyjson_mut_obj(b->doc));
    for (int m = 0; b->ok && m < VALUE_MEMBER_COUNT; m++)
      jadd(b, v, VALUE_MEMBERS[m], jfield(b, qorel_node_value_field(index, j, VALUE_MEMBERS[m])));
    if (b->ok) yyjson_mut_arr_append(values, v);
  }
}

static void add_node(JsonBuild *b, yyjson_mut_val *root, int index) {
  const RenderNode *n = &G.nodes[index];
  yyjson_mut_val *obj = jcheck(b, yyjson_mut_obj(b->doc));
  if (!obj) return;
  jadd(b, obj, "kind", n->kind == 0 ? "section" : "item");
  if (!yyjson_mut_obj_add_int(b->doc, obj, "depth", n->depth)) b->ok = 0;
  if (!yyjson_mut_obj_add_int(b->doc, obj, "parent", n->parent)) b->ok = 0;
  for (int m = 0; b->ok && m < NODE_MEMBER_COUNT; m++)
    jadd(b, obj, NODE_MEMBERS[m], jfield(b, qorel_node_field(index, NODE_MEMBERS[m])));
  if (b->ok && n->kind == 1) {
    if (obj_child(n->object, SLOT_GROUP) && !yyjson_mut_obj_add_true(b->doc, obj, "has_group"))
      b->ok = 0;
    int count = qorel_node_value_count(index);
    if (b->ok && count > 0) add_values(b, obj, index, count);
  }
  if (b->ok) yyjson_mut_arr_append(root, obj);
}

void result_json_free(void) {
  q_free(G.result_json);
  G.result_json = NULL;
}

extern "C" {

const char *qorel_result_json(void) {
  lazy_init();
  result_json_free();
  JsonBuild b = {yyjson_mut_doc_new(&Q_ALC), 1};
  if (!b.doc) return NULL;
  yyjson_mut_val *root = jcheck(&b, yyjson_mut_arr(b.doc));
  if (root) yyjson_mut_doc_set_root(b.doc, root);
  for (int i = 0; b.ok && i < G.node_count; i++) add_node(&b, root, i);
  size_t len = 0;
  if (b.ok) G.result_json = yyjson_mut_write_opts(b.doc, RESULT_WRITE_FLAGS, &Q_ALC, &len, NULL);
  yyjson_mut_doc_free(b.doc);
  return G.result_json;
}

} /* extern "C" */
