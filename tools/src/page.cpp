/*
 * Copies what the library holds after a render into PageNode values, so that callers work on plain
 * structs instead of indexed library calls. read_nodes takes the shown nodes, and add_hidden then
 * weaves hidden items and dropped section headers into that same vector. Both read the library's
 * state of the last render, so they have to run before another render replaces it.
 */
#include "page.h"

#include <qorel.h>

#include <optional>

#include "common.h"

namespace qt {

namespace {

std::string field(int i, const char *name) {
  return str(qorel_node_field(i, name));
}

using FieldOf = std::string (*)(int, const char *);

// The fields a shown node and a hidden item share, read through `get`.
PageNode read_common(int i, FieldOf get) {
  PageNode n;
  // std::stoi throws on text that is not a number, so the library must have a depth and a parent
  // for the index asked about.
  n.depth = std::stoi(get(i, "depth"));
  n.parent = std::stoi(get(i, "parent"));
  n.key = get(i, "key");
  n.type = get(i, "type");
  n.text = get(i, "text");
  n.def = get(i, "default");
  n.path = get(i, "path");
  n.section_key = get(i, "section");
  n.has_group = get(i, "has_group") == "1";
  return n;
}

PageNode read_node(int i) {
  PageNode n = read_common(i, field);
  n.section = field(i, "kind") == "section";
  n.subtitle = field(i, "subtitle");
  n.placeholder = field(i, "placeholder");
  n.icon = field(i, "icon");
  n.url = field(i, "url");
  n.handler = field(i, "handler");
  n.feature_flag = field(i, "feature_flag");
  n.group_key = field(i, "group_key");
  int count = qorel_node_value_count(i);
  for (int v = 0; v < count; ++v) {
    PageValue value;
    value.key = str(qorel_node_value_field(i, v, "key"));
    value.text = str(qorel_node_value_field(i, v, "text"));
    value.def = str(qorel_node_value_field(i, v, "default"));
    n.values.push_back(value);
  }
  return n;
}

std::string hidden_field(int i, const char *name) {
  return str(qorel_hidden_field(i, name));
}

// A hidden item as the library explains it.
PageNode read_hidden(int i) {
  // The shared fields and the reason are all that is filled in; subtitle, icon, values and the
  // like keep their empty defaults.
  PageNode n = read_common(i, hidden_field);
  n.hidden = true;
  n.why = hidden_field(i, "reason");
  return n;
}

// The header of a section that the render left out as empty.
PageNode dropped_section(int i) {
  // `i` is the index of a hidden item, not of a section: the header is rebuilt from what that item
  // records about the section around it.
  PageNode n;
  n.section = true;
  n.dropped = true;
  n.depth = std::stoi(hidden_field(i, "depth"));
  n.parent = std::stoi(hidden_field(i, "parent"));
  n.key = hidden_field(i, "section");
  n.text = hidden_field(i, "section_text");
  return n;
}

}  // namespace

std::vector<PageNode> read_nodes() {
  std::vector<PageNode> nodes;
  int count = qorel_node_count();
  for (int i = 0; i < count; ++i) nodes.push_back(read_node(i));
  return nodes;
}

std::string default_text(const PageNode &node) {
  // With the values a/Low and b/High and the default b, the result is High. A value without text
  // shows its key, a default that names no value comes back unchanged, and an empty default never
  // matches, even against an empty key.
  for (const auto &v : node.values)
    if (!node.def.empty() && v.key == node.def) return v.text.empty() ? v.key : v.text;
  return node.def;
}

std::string page_title(const std::string &tmpl, const std::string &page) {
  std::string title = str(qorel_page_title());
  return title.empty() ? (page.empty() ? tmpl : page) : title;
}

void add_hidden(std::vector<PageNode> &nodes) {
  // The shown nodes are set aside and `nodes` is refilled in merged order. Positions shift, but
  // each parent stays as the library gave it.
  std::vector<PageNode> shown = std::move(nodes);
  nodes.clear();
  int count = qorel_hidden_count();
  std::string open_section;  // parent and place of the dropped section being listed
  int h = 0;
  // A hidden item's "at" is the number of shown nodes before it. With two shown nodes and hidden
  // items at 0, 2 and 2, the order is hidden, shown, shown, hidden, hidden; the `<=` is what
  // places those after the last node. `h` only moves forward, so the hidden items must come in
  // ascending "at".
  for (size_t at = 0; at <= shown.size(); ++at) {
    for (; h < count && std::stoul(hidden_field(h, "at")) == at; ++h) {
      if (hidden_field(h, "dropped") == "1") {
        // Parent and section index together tell apart sections that share a key. Neighbouring
        // items of one dropped section get a single header this way.
        std::string place = hidden_field(h, "parent") + "/" + hidden_field(h, "section_index");
        if (place != open_section) nodes.push_back(dropped_section(h));
        open_section = place;
      }
      nodes.push_back(read_hidden(h));
    }
    if (at < shown.size()) {
      open_section.clear();
      nodes.push_back(std::move(shown[at]));
    }
  }
}

}  // namespace qt
