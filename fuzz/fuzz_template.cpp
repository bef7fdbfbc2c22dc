// Template parsing, rendering of the root and of every page reachable from
// it, node reads and the result JSON.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "qorel.h"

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

static void read_nodes(void) {
  int n = qorel_node_count();
  for (int i = 0; i < n; i++) {
    for (const char *f : FIELDS) qorel_node_field_is_null(i, f);
    int values = qorel_node_value_count(i);
    for (int j = 0; j < values && j < 8; j++) qorel_node_value_field(i, j, "text");
  }
  qorel_result_json();
  static const char *const WHY[] = {"path",   "at",    "section_text", "rule",
                                    "member", "value", "reason",       "text"};
  int hidden = qorel_hidden_count();
  for (int i = 0; i < hidden && i < 64; i++)
    for (const char *f : WHY) qorel_hidden_field(i, f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  static const char *const PLATFORMS[] = {"UWP", "iOS", "tvOS", "Droid", "SkiaMacOS"};
  qorel_set_platform(PLATFORMS[size % 5]);
  qorel_set_app_version("2.5.0");
  qorel_set_max_depth(size % 7 == 0 ? 1 : -1);
  qorel_set_clean_empty(size % 3 != 0);
  qorel_set_explain(size % 2 == 0);
  qorel_add_template("t.json", text.c_str());
  if (qorel_render("t.json", nullptr) == 0) {
    read_nodes();
    std::vector<std::string> pages;
    for (int i = 0; i < qorel_node_count() && pages.size() < 16; i++) {
      const char *has = qorel_node_field(i, "has_group");
      const char *path = qorel_node_field(i, "path");
      if (has && has[0] == '1' && path) pages.push_back(path);
    }
    for (const std::string &p : pages)
      if (qorel_render("t.json", p.c_str()) == 0) read_nodes();
    qorel_render_section("t.json", nullptr, "");
  }
  qorel_cleanup();
  return 0;
}
