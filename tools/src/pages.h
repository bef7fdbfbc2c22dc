// Pages of a template as the tool walks them: the page paths that exist,
// why a path does not, and the items of a page lined up with a render.
#ifndef QOREL_TOOL_PAGES_H
#define QOREL_TOOL_PAGES_H

#include <string>
#include <vector>

#include "json.h"
#include "lint.h"

namespace qt {

// The template's source, read as the parser reads it; nullopt when it is
// not a JSON object.
std::optional<JsonValue> template_source(const std::string &tmpl);

// The source of a template the command was asked about: kOk with `root`
// set, or the exit code after saying that `bundle` has no such template or
// that it is not a JSON object (with the parser's warnings).
int open_template(const std::string &tmpl, const std::string &bundle,
                  std::optional<JsonValue> &root);

// "page 'a/x' does not exist: in 'a' no item with a sub-page has the Key
// 'x'; pages there: a/b, a/c" (or "" when the page exists).
std::string missing_page(const std::vector<PageRef> &pages, const std::string &page);

// Prints missing_page as a note on stderr when the page does not exist.
void note_missing_page(const std::string &tmpl, const std::string &page);

// fail_with_warnings for a render or focus build of the page; when the page
// was not found, the note says which segment failed.
int fail_render(const std::string &what, const std::string &tmpl, const std::string &page);

// An item of the template's page, and whether the last render showed it.
struct SourceItem {
  std::string path, key, type;
  int depth = 0;
  bool shown = false;
};

// The items of the page `page` down to `max_depth` levels (-1 for all), in
// document order, marked with what the last render (made with clean-empty
// off and that depth) showed.
std::vector<SourceItem> line_up(const JsonValue &root, const std::string &page, int max_depth);

// The group a page path leads to, as the renderer finds it, or nullptr.
const JsonValue *page_group(const JsonValue &root, const std::string &page);

}  // namespace qt

#endif
