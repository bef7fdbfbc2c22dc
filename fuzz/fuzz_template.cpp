// Template parsing, rendering of the root and of every page reachable from
// it, node reads and the result JSON.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <yyjson.h>

#include "qorel.h"

// Renders a template made from the input and checks that the library's result JSON equals one
// rebuilt from single field reads. The input's length alone picks the platform, depth limit,
// empty-section cleaning and explain mode, so the same bytes replay the same settings. The root
// page is rendered first, then up to 16 node paths collected from it, and read_nodes checks each
// render that succeeds. Searches and a section render follow, and cleanup ends the run because the
// library's state is process-wide.
static const char *const FIELDS[] = {"kind",
                                     "depth",
                                     "parent",
                                     "path",
                                     "verdict",
                                     "section",
                                     "section_text",
                                     "key",
                                     "type",
                                     "display",
                                     "text",
                                     "default",
                                     "subtitle",
                                     "placeholder",
                                     "icon",
                                     "fallback_icon_url",
                                     "feature_flag",
                                     "enabled",
                                     "url",
                                     "handler",
                                     "has_group",
                                     "group_key",
                                     "group_text",
                                     "group_type",
                                     "group_use_grid",
                                     "values_count",
                                     "ext.FeatureFlag",
                                     "ext.ios.Enabled",
                                     "am.Url",
                                     "rs.Mode"};

// The order is part of the check: members are written in this sequence and compared as text, so
// swapping two names makes read_nodes abort on a node that holds both.
static const char *const JSON_MEMBERS[] = {
    "key",     "type", "display",           "text",       "subtitle",      "placeholder",
    "default", "icon", "fallback_icon_url", "handler",    "url",           "feature_flag",
    "section", "path", "group_key",         "group_type", "group_use_grid"};
static const char *const VALUE_MEMBERS[] = {"key",     "type",    "display", "text",
                                            "default", "enabled", "icon"};

// NULL and empty texts are left out, so an absent member and an empty one give the same JSON. The
// value is copied into doc because the next field read overwrites the library's buffer; the name
// is not copied and must outlive doc, as the literals used here do.
static void add_text(yyjson_mut_doc *doc, yyjson_mut_val *obj, const char *name, const char *text) {
  if (text && *text) yyjson_mut_obj_add_strncpy(doc, obj, name, text, strlen(text));
}

/* The result JSON as the field reads describe it, written by yyjson. */
static std::string result_from_fields(void) {
  yyjson_mut_doc *doc = yyjson_mut_doc_new(nullptr);
  yyjson_mut_val *root = yyjson_mut_arr(doc);
  yyjson_mut_doc_set_root(doc, root);
  for (int i = 0; i < qorel_node_count(); i++) {
    yyjson_mut_val *o = yyjson_mut_arr_add_obj(doc, root);
    // Kept as a bool because the reads below reuse the buffer that held the kind.
    bool item = strcmp(qorel_node_field(i, "kind"), "item") == 0;
    add_text(doc, o, "kind", item ? "item" : "section");
    yyjson_mut_obj_add_int(doc, o, "depth", atoi(qorel_node_field(i, "depth")));
    yyjson_mut_obj_add_int(doc, o, "parent", atoi(qorel_node_field(i, "parent")));
    for (const char *m : JSON_MEMBERS) add_text(doc, o, m, qorel_node_field(i, m));
    // Section nodes end here: has_group and values are written for items only.
    if (!item) continue;
    if (qorel_node_field(i, "has_group")[0] == '1') yyjson_mut_obj_add_true(doc, o, "has_group");
    int count = qorel_node_value_count(i);
    // An item without values gets no "values" member at all, not an empty array.
    if (count <= 0) continue;
    yyjson_mut_val *values = yyjson_mut_obj_add_arr(doc, o, "values");
    for (int j = 0; j < count; j++) {
      yyjson_mut_val *v = yyjson_mut_arr_add_obj(doc, values);
      for (const char *m : VALUE_MEMBERS) add_text(doc, v, m, qorel_node_value_field(i, j, m));
    }
  }
  size_t len = 0;
  // The library passes invalid UTF-8 through, and without this flag yyjson would refuse to write
  // such text.
  char *text =
      yyjson_mut_write_opts(doc, YYJSON_WRITE_ALLOW_INVALID_UNICODE, nullptr, &len, nullptr);
  std::string s(text, len);
  // No allocator was given to the writer, so the text comes from malloc and is released with free,
  // apart from doc.
  free(text);
  yyjson_mut_doc_free(doc);
  return s;
}

static void read_nodes(void) {
  int n = qorel_node_count();
  for (int i = 0; i < n; i++) {
    for (const char *f : FIELDS) qorel_node_field_is_null(i, f);
    int values = qorel_node_value_count(i);
    for (int j = 0; j < values && j < 8; j++) qorel_node_value_field(i, j, "text");
  }
  std::string expected = result_from_fields();
  const char *json = qorel_result_json();
  if (!json || expected != json) abort(); /* the one text must say what the fields say */
  static const char *const WHY[] = {"path",   "at",    "section_text", "rule",
                                    "member", "value", "reason",       "text"};
  // Stays 0 for inputs of odd length, since explaining is on only for even ones.
  int hidden = qorel_hidden_count();
  for (int i = 0; i < hidden && i < 64; i++)
    for (const char *f : WHY) qorel_hidden_field(i, f);
}

/* Search with the template's own texts and with raw input bytes, so folding
 * meets whatever the template holds (non-ASCII, broken UTF-8). */
static void search_template(const std::string &text) {
  // The last 8 bytes, or the whole input when shorter: 20 bytes give substr(12).
  std::string tail = text.substr(text.size() > 8 ? text.size() - 8 : 0);
  qorel_search("t.json", tail.c_str());
  // Even nodes search t.json alone, odd ones pass NULL to search every template.
  for (int i = 0; i < qorel_node_count() && i < 4; i++)
    qorel_search(i & 1 ? nullptr : "t.json", qorel_node_field(i, "text"));
  // A failed search gives -1, so the loop below then reads nothing.
  int hits = qorel_search("t.json", "a");
  for (int i = 0; i < hits && i < 8; i++)
    for (const char *f : {"template", "page", "item", "text", "section", "rank"})
      qorel_search_field(i, f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  static const char *const PLATFORMS[] = {"UWP", "iOS", "tvOS", "Droid", "SkiaMacOS"};
  // For example, 7 bytes give tvOS (7 % 5 is 2), depth limit 1, cleaning on (7 % 3 is 1) and
  // explain off.
  qorel_set_platform(PLATFORMS[size % 5]);
  qorel_set_app_version("2.5.0");
  qorel_set_max_depth(size % 7 == 0 ? 1 : -1);
  qorel_set_clean_empty(size % 3 != 0);
  qorel_set_explain(size % 2 == 0);
  qorel_add_template("t.json", text.c_str());
  if (qorel_render("t.json", nullptr) == 0) {
    read_nodes();
    // Paths are gathered before any is rendered, because each render replaces the node list this
    // loop walks.
    std::vector<std::string> pages;
    for (int i = 0; i < qorel_node_count() && pages.size() < 16; i++) {
      const char *has = qorel_node_field(i, "has_group");
      const char *path = qorel_node_field(i, "path");
      if (has && has[0] == '1' && path) pages.push_back(path);
    }
    for (const std::string &p : pages)
      if (qorel_render("t.json", p.c_str()) == 0) read_nodes();
    // Uses the nodes of the last render above; if that one failed there are none, and only the
    // tail and "a" are searched.
    search_template(text);
    qorel_render_section("t.json", nullptr, "");
  }
  qorel_cleanup();
  return 0;
}
