// What lint checks: the JSON of every entry, the template format member by
// member, the legacy rules that cannot do what they seem to, pages, and
// translations. Visibility itself is asked of the library (renders per
// platform), never worked out here.
#ifndef QOREL_TOOL_LINT_H
#define QOREL_TOOL_LINT_H

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "input.h"
#include "json.h"

namespace qt {

enum class Severity { Error, Warning, Note };
const char *severity_name(Severity s);

struct Finding {
  std::string entry;
  bool has_pos = false;
  size_t pos = 0;
  int line = 0, column = 0;
  std::string path;  // member path, e.g. Settings[2].Items[5].Extension.tvOS.MinVersion
  std::string key;   // Key of the item (or setting, group) it is in
  Severity severity = Severity::Warning;
  std::string id;
  std::string message;
  std::string hint;
};

struct LintReport {
  std::vector<Finding> findings;
  int checked = 0;
  int refused = 0;
  int count(Severity s) const;
};

// Lints the templates `names` of the loaded bundle (all but strings.json when
// empty), and strings.json and ffqo.json when the bundle has them.
// `progress` hears of each template before it is checked.
LintReport lint_loaded(const std::vector<std::string> &names,
                       const std::function<void(size_t, const std::string &)> &progress = {});

// Lints `entry` of the folder `dir` as an editor holds it: the folder's files
// are the bundle, with `texts` (unsaved texts, by file name) in place of what
// is on disk. Loads that bundle into the library. A template is checked
// alone; strings.json with every template, which its checks need.
LintReport lint_in_folder(const std::string &dir, const Entries &texts, const std::string &entry);

// The loaded bundle's templates, strings.json left out.
std::vector<std::string> template_names();
// "file:line:column: severity: message [id]", then the place and the hint.
void print_finding(const Finding &f, std::ostream &out);

// A sub-page a page path can reach, in document order ("" is the root).
struct PageRef {
  std::string path;
  std::string member;  // member path of its Group ("" for the root)
  size_t pos = 0;      // where that member stands
  int items = 0;       // item objects in the template's page
};
std::vector<PageRef> reachable_pages(const JsonValue &root);

// Case-insensitive edit distance (adjacent swaps count one).
size_t edit_distance(std::string_view a, std::string_view b);
// The candidate nearest to `name` within a typo's reach, or "".
std::string nearest(std::string_view name, const std::vector<std::string> &candidates);

}  // namespace qt

#endif
