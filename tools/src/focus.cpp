/*
 * Rebuilds the focus grid from the library's answers and draws it as text. read_focus takes the
 * grid's shape and sections from JSON, then asks for the cells one index at a time; a section's
 * first and count, and the view's current, are indexes into that one cell list. draw_focus works
 * from the finished view without going back to the library.
 */
#include "focus.h"

#include <qorel.h>

#include <algorithm>

#include "common.h"
#include "json.h"
#include "text.h"

namespace qt {

namespace {

std::string ffield(int i, const char *name) {
  return str(qorel_focus_field(i, name));
}

// An empty field reads as 0; anything else goes to std::stoi, which throws when the text does not
// start with a number.
int ifield(int i, const char *name) {
  std::string v = ffield(i, name);
  return v.empty() ? 0 : std::stoi(v);
}

// The text of each section of the page, in the order the focus list opens
// them: one per section node of the rendered page itself.
std::vector<std::string> section_texts() {
  std::vector<std::string> texts;
  for (int i = 0; i < qorel_node_count(); ++i)
    if (str(qorel_node_field(i, "kind")) == "section" && str(qorel_node_field(i, "depth")) == "0")
      texts.push_back(str(qorel_node_field(i, "text")));
  return texts;
}

// A group marker adds two columns to a label. The result lies between 8 and a cap of 16 with
// several columns or 40 with one, so a widest label of 20 gives 16 in a three-column section. A
// negative first skips the loop and leaves 8.
size_t cell_width(const FocusView &view, const FocusSectionView &s) {
  size_t widest = 8;
  for (int i = s.first; s.first >= 0 && i < s.first + s.count; ++i) {
    const FocusCell &c = view.cells[static_cast<size_t>(i)];
    widest = std::max(widest, display_width(c.text) + (c.has_group ? 2 : 0));
  }
  return std::min(widest, s.cols > 1 ? size_t{16} : size_t{40});
}

std::string draw_cell(const FocusView &view, int index, size_t width) {
  const FocusCell &c = view.cells[static_cast<size_t>(index)];
  bool focused = index == view.current;
  std::string label = c.text + (c.has_group ? " >" : "");
  // Both bracket styles take two characters on either side, so moving the focus does not shift the
  // neighbouring cells.
  return (focused ? "[[" : " [") + fit(label, width) + (focused ? "]]" : "] ");
}

void draw_section(const FocusView &view, const FocusSectionView &s, std::string &out) {
  out += (s.text.empty() ? s.key : s.text);
  if (!s.key.empty()) out += "  #" + s.key;
  out += "  (" + std::to_string(s.count) + (s.count == 1 ? " item" : " items");
  if (s.cols > 1) out += ", " + std::to_string(s.cols) + " columns";
  out += ")\n";
  if (s.count == 0) {
    out += "  (nothing to focus)\n";
    return;
  }
  size_t width = cell_width(view, s);
  // Rounds up so that a short last row counts: 7 items in 3 columns give (7 + 2) / 3 = 3 rows.
  int rows = (s.count + s.cols - 1) / s.cols;
  for (int r = 0; r < rows; ++r) {
    // With 10 rows to a page, r = 10 prints the heading of page 2 before the eleventh row; page 1
    // has no heading.
    if (r > 0 && r % view.rows == 0)
      out += "  -- page " + std::to_string(r / view.rows + 1) + " --\n";
    std::string line = " ";
    std::vector<std::string> cells;
    for (int c = 0; c < s.cols; ++c) {
      int index = s.first + r * s.cols + c;
      if (index >= s.first + s.count) break;
      cells.push_back(draw_cell(view, index, width));
    }
    if (view.rtl && !cells.empty()) {
      // Columns run from the right; a short row starts at the right edge.
      std::reverse(cells.begin(), cells.end());
      cells.insert(cells.begin(), s.cols - cells.size(), std::string(cells[0].size(), ' '));
    }
    for (const auto &cell : cells) line += cell;
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
}

int member_int(const JsonValue &obj, const char *name) {
  auto v = obj.scalar(name);
  return v ? std::stoi(*v) : 0;
}

}  // namespace

FocusView read_focus() {
  FocusView v;
  auto json = parse_json(str(qorel_focus_json_dir()));
  // Without a JSON object the view keeps its defaults and has no sections, so draw_focus returns
  // an empty string.
  if (!json || !json->is_object()) return v;
  v.rtl = json->scalar("dir").value_or("") == "rtl";
  v.columns = member_int(*json, "columns");
  v.rows = member_int(*json, "rows");
  v.current = member_int(*json, "current");
  v.def = member_int(*json, "default");
  std::vector<std::string> texts = section_texts();
  if (const JsonValue *sections = json->get("sections"); sections && sections->is_array()) {
    for (const auto &s : sections->items) {
      FocusSectionView sv;
      sv.key = s.scalar("key").value_or("");
      sv.cols = member_int(s, "cols");
      sv.count = member_int(s, "items");
      sv.first = member_int(s, "first");
      // Texts pair with sections by position, the number already pushed being this one's index, so
      // this must run before push_back. Sections beyond the texts keep an empty text and are drawn
      // by key.
      if (v.sections.size() < texts.size()) sv.text = texts[v.sections.size()];
      v.sections.push_back(sv);
    }
  }
  int count = qorel_focus_count();
  for (int i = 0; i < count; ++i) {
    FocusCell c;
    c.key = ffield(i, "key");
    c.text = ffield(i, "text");
    c.path = ffield(i, "path");
    c.row = ifield(i, "row");
    c.col = ifield(i, "col");
    c.section = ifield(i, "section_index");
    c.has_group = ffield(i, "has_group") == "1";
    v.cells.push_back(c);
  }
  return v;
}

std::string draw_focus(const FocusView &view) {
  std::string out;
  for (const auto &s : view.sections) draw_section(view, s, out);
  return out;
}

}  // namespace qt
