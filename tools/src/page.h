// A rendered page as the tool holds it: the library's render nodes copied out
// field by field, and, on request, the items the render left out with the
// reason the library gives.
#ifndef QOREL_TOOL_PAGE_H
#define QOREL_TOOL_PAGE_H

#include <string>
#include <vector>

namespace qt {

struct PageValue {
  std::string key, text, def;
};

struct PageNode {
  bool section = false;
  int depth = 0;
  int parent = -1;
  std::string key, type, text, subtitle, placeholder, def, icon, url, handler, feature_flag;
  std::string path, section_key, group_key;
  bool has_group = false;
  std::vector<PageValue> values;
  // Filled only by add_hidden: items left out, sections dropped as empty.
  bool hidden = false;
  bool dropped = false;
  std::string why;
};

// Copies the nodes of the last render.
std::vector<PageNode> read_nodes();

// The text that a value list shows for the default value (the value's own
// text when the default names one of the values).
std::string default_text(const PageNode &node);

// The library's title of the page the last render showed, or the page path
// (the template's name for the root) when its group has no text.
std::string page_title(const std::string &tmpl, const std::string &page);

// Merges into `nodes` (the nodes of the last render, made while the library
// was explaining) the items that render hid, each with the reason the
// library gives, and the sections it left out as empty.
void add_hidden(std::vector<PageNode> &nodes);

}  // namespace qt

#endif
