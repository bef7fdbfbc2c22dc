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

/* Adds name: a copy of text; absent and empty texts are left out. */
static void jadd(yyjson_mut_doc *doc, yyjson_mut_val *obj, const char *name, const char *text) {
  if (!text || !*text || !obj || !yyjson_mut_is_obj(obj)) return;
  yyjson_mut_obj_add_strncpy(doc, obj, name, text, strlen(text));
}

static void add_values(yyjson_mut_doc *doc, yyjson_mut_val *obj, int index, int count) {
  yyjson_mut_val *values = yyjson_mut_obj_add_arr(doc, obj, "values");
  if (!values) return;
  for (int j = 0; j < count; j++) {
    yyjson_mut_val *v = yyjson_mut_obj(doc);
    if (!v) continue;
    for (int m = 0; m < VALUE_MEMBER_COUNT; m++)
      jadd(doc, v, VALUE_MEMBERS[m], qorel_node_value_field(index, j, VALUE_MEMBERS[m]));
    yyjson_mut_arr_append(values, v);
  }
}

static void add_node(yyjson_mut_doc *doc, yyjson_mut_val *root, int index) {
  const RenderNode *n = &G.nodes[index];
  yyjson_mut_val *obj = yyjson_mut_obj(doc);
  if (!obj) return;
  jadd(doc, obj, "kind", n->kind == 0 ? "section" : "item");
  yyjson_mut_obj_add_int(doc, obj, "depth", n->depth);
  yyjson_mut_obj_add_int(doc, obj, "parent", n->parent);
  for (int m = 0; m < NODE_MEMBER_COUNT; m++)
    jadd(doc, obj, NODE_MEMBERS[m], qorel_node_field(index, NODE_MEMBERS[m]));
  if (n->kind == 1) {
    if (obj_child(n->object, SLOT_GROUP)) yyjson_mut_obj_add_true(doc, obj, "has_group");
    int count = qorel_node_value_count(index);
    if (count > 0) add_values(doc, obj, index, count);
  }
  yyjson_mut_arr_append(root, obj);
}

void result_json_free(void) {
  q_free(G.result_json);
  G.result_json = NULL;
}

extern "C" {

const char *qorel_result_json(void) {
  lazy_init();
  result_json_free();
  yyjson_mut_doc *doc = yyjson_mut_doc_new(&Q_ALC);
  if (!doc) return NULL;
  yyjson_mut_val *root = yyjson_mut_arr(doc);
  if (root) yyjson_mut_doc_set_root(doc, root);
  for (int i = 0; root && i < G.node_count; i++) add_node(doc, root, i);
  size_t len = 0;
  /* Without a root the writer fails: a document that could not even hold
   * the empty array gives NULL. */
  G.result_json = yyjson_mut_write_opts(doc, RESULT_WRITE_FLAGS, &Q_ALC, &len, NULL);
  yyjson_mut_doc_free(doc);
  return G.result_json;
}

} /* extern "C" */
