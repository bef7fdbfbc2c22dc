// The TV focus grid as the tool reads it from the library, and its drawing
// as text.
#ifndef QOREL_TOOL_FOCUS_H
#define QOREL_TOOL_FOCUS_H

#include <string>
#include <vector>

namespace qt {

struct FocusCell {
  std::string key, text, path;
  int row = 0, col = 0, section = 0;
  bool has_group = false;
};

struct FocusSectionView {
  std::string key, text;
  int cols = 1, first = -1, count = 0;
};

struct FocusView {
  int columns = 1, rows = 10, current = -1, def = -1;
  bool rtl = false;  // columns drawn from the right
  std::vector<FocusSectionView> sections;
  std::vector<FocusCell> cells;
};

// Reads the focus list built last (qorel_focus_build, enter or back).
FocusView read_focus();

// Sections, one text row per grid row, the focused cell in double brackets.
std::string draw_focus(const FocusView &view);

}  // namespace qt

#endif
