// What lint checks: the JSON of every entry, the template format member by
// member, the legacy rules that cannot do what they seem to, pages, and
// translations. Visibility itself is asked of the library (renders per
// platform), never worked out here.
#ifndef QOREL_TOOL_LINT_H
#define QOREL_TOOL_LINT_H

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <utility>
#include <vector>

#include "input.h"
#include "json.h"

namespace qt {

enum class Severity { Error, Warning, Note };
const char *severity_name(Severity s);

// One replacement in an entry's text: `length` bytes at byte `offset` become
// `text`. Offsets are of the text the library holds for the entry: a
// folder's file as it is, a bundle entry's JSON string once decoded.
struct FixEdit {
  size_t offset = 0;
  size_t length = 0;
  std::string text;
};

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
  std::vector<FixEdit> fix;  // edits that mend it mechanically; empty when none

  int end_column = 0;  // just past the token at `pos` (0: not known)
  std::string file;    // the file as the user names it, once settled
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
  std::string member;                // member path of its Group ("" for the root)
  size_t pos = 0;                    // where that member stands
  int items = 0;                     // item objects in the template's page
  const JsonValue *group = nullptr;  // the page's group in the tree it was found in
};
std::vector<PageRef> reachable_pages(const JsonValue &root);
// Calls `visit` with each item object of the group's own page, in document
// order, and its member path below `path` (Settings[s].Items[i]).
void for_each_page_item(const JsonValue &group, const std::string &path,
                        const std::function<void(const JsonValue &, const std::string &)> &visit);

// Case-insensitive edit distance (adjacent swaps count one).
size_t edit_distance(std::string_view a, std::string_view b);
// The candidate nearest to `name` within a typo's reach, or "".
std::string nearest(std::string_view name, const std::vector<std::string> &candidates);

// Sets the context lint judges a page in: the platform, nothing else set
// but the bundle's feature flags, sub-pages not expanded.
void lint_context(const char *platform);

// ---- checks of what devices show (lint_checks.cpp) ------------------------

// What lint read of the bundle, for the checks below.
struct CheckInput {
  std::vector<std::string> templates;       // checked templates the engine parses, ffqo.json aside
  std::map<std::string, size_t> used_keys;  // translation keys of the templates, first use
  bool all_keys_known = false;              // every template was checked and parses
};

// Findings on feature flags, TV grids, focus and sub-pages, version ranges,
// strings.json's structure and the JSON the engine tolerates; their line and
// column are left to the caller.
std::vector<Finding> device_checks(const CheckInput &in);

// A syntax error's place as an author looks for it: the opening quote of a
// string that runs past its line up to `pos`, else `pos` itself.
size_t syntax_error_place(std::string_view text, size_t pos);
// What to do about the reader's error at `place` (from syntax_error_place).
std::string syntax_hint(std::string_view text, size_t place, size_t pos,
                        const std::string &message);

// ---- fixes (lint_fix.cpp) ----------------------------------------------------

// Makes the edits in `text`, last first so that offsets stay valid. An edit
// that overlaps one before it or reaches past the end is skipped (two
// findings can mend the same span). Returns how many were made.
size_t apply_edits(std::string &text, std::vector<FixEdit> edits);
// The edit that renames the member whose key stands at `key_pos` to `name`,
// keeping its quotes; nullopt when no key stands there.
std::optional<FixEdit> rename_member(std::string_view text, size_t key_pos,
                                     const std::string &name);
// The edit that replaces the scalar value of the member whose key stands at
// `key_pos` by the JSON text `json`; nullopt when the value is no scalar.
std::optional<FixEdit> replace_value(std::string_view text, size_t key_pos,
                                     const std::string &json);
// What --fix did to one file.
struct FixedFile {
  std::string file;
  size_t edits = 0;     // edits made
  size_t findings = 0;  // findings they mend
};
// Makes the fix edits of the report's findings where the loaded input `path`
// came from (a folder's files, a template file, or the JSON strings inside
// a plain bundle file), rewriting only the edited spans. False, with
// `error` saying why, when a file could not be fixed; `done` lists the
// files written until then.
bool write_fixes(const std::string &path, const LintReport &report, std::vector<FixedFile> &done,
                 std::string &error);
// Whether `near` is the one candidate nearest to `name` (no other as near).
bool only_nearest(std::string_view name, const std::string &near,
                  const std::vector<std::string> &candidates);

// ---- output (lint_output.cpp) ----------------------------------------------

// One line per finding id, for --list-rules and SARIF's rule entries.
struct LintRule {
  const char *id;
  Severity severity;  // its findings' usual severity, before the configuration's
  const char *summary;
  const char *help;  // what to do about it
};
// The rule of `id`, or nullptr.
const LintRule *find_rule(std::string_view id);
std::vector<std::string> lint_rule_ids();
void print_rules(std::ostream &out);
// The byte length of the JSON token (text, word, number or mark) at `pos`.
size_t token_length(std::string_view text, size_t pos);

// Gives each finding of the loaded bundle its file label and end column, so
// that it still reads right once another bundle is loaded.
void settle_findings(LintReport &r, size_t from = 0);

enum class LintFormat { Text, Json, Github, Sarif };
// The findings of a run over `inputs` (text closes with the summary line).
// `errors_only` leaves out warnings and notes, not their counts.
void print_report(LintFormat format, const std::vector<std::string> &inputs, const LintReport &r,
                  bool errors_only, std::ostream &out);

// ---- configuration (lint_config.cpp) --------------------------------------------

// A bundle's .qorel-lint.json: severities by rule id, and findings silenced at
// one place ({"file", "line", "rule"}).
struct LintIgnore {
  std::string file, rule;
  int line = 0;  // 0: the finding has no line
  size_t pos = 0;
  bool used = false;
};
struct LintConfig {
  std::string path;  // "" when there is none
  std::string text;
  std::vector<std::pair<std::string, std::optional<Severity>>> rules;  // nullopt: off
  std::vector<LintIgnore> ignores;
  std::vector<Finding> problems;    // of the file itself
  std::vector<std::string> judged;  // entries whose silencers were judged
};
extern const char *const kLintConfigName;
// Reads `file`, or the configuration in the folder of `input` when `file` is
// empty; a missing file is no configuration.
LintConfig read_lint_config(const std::string &input, const std::string &file);
// Applies the configuration to the findings from `from` on (settled), the
// findings of one input with the entries `judged`, whose silencers are
// reported when they silence nothing.
void apply_lint_config(LintConfig &config, LintReport &r, size_t from,
                       const std::vector<std::string> &judged);
// Adds the findings about the configuration itself, once all its inputs
// were linted.
void finish_lint_config(LintConfig &config, LintReport &r);

}  // namespace qt

#endif
