// A bundle's lint configuration: rule severities, and findings silenced at
// one place. It lives beside the templates (a hidden file, so packing leaves
// it out) and is checked as strictly as they are: what it names that lint
// does not know, and what it silences that is no longer there, are findings.
#include <algorithm>
#include <filesystem>

#include "input.h"
#include "json.h"
#include "lint.h"

namespace qt {

// Loads a configuration, passes findings through it and finally reports on the configuration
// itself. ConfigReader turns the JSON into severities and ignore entries, and collects what it
// rejects in `problems`. apply_lint_config then drops or re-rates findings, marking the ignore
// entries that matched and recording which files were judged. finish_lint_config has to come last,
// since it needs those marks to tell which entries silenced nothing.
const char *const kLintConfigName = ".qorel-lint.json";

namespace {

namespace fs = std::filesystem;

struct SeverityName {
  const char *name;
  // Empty means the rule is turned off; rated() drops the finding instead of changing its
  // severity.
  std::optional<Severity> severity;
};
const SeverityName kSeverities[] = {
    {"off", std::nullopt},
    {"note", Severity::Note},
    {"warning", Severity::Warning},
    {"error", Severity::Error},
};
const char *const kTopMembers[] = {"rules", "ignore"};
const char *const kIgnoreMembers[] = {"file", "line", "rule"};

std::string config_path(const std::string &input) {
  if (input == "-") return kLintConfigName;
  std::error_code ec;
  // A bare file name has an empty parent path, so the result is the plain config name, looked up
  // in the current directory as for "-".
  fs::path dir = fs::is_directory(input, ec) ? fs::path(input) : fs::path(input).parent_path();
  return (dir / kLintConfigName).string();
}

std::string code(const std::string &s) {
  return "`" + s + "`";
}

// Reads one configuration text into `config`, reporting what it cannot use.
class ConfigReader {
 public:
  // `text_` refers to the text inside `config`, so the file must be loaded before the reader is
  // built. `lines_` is built from `text_` and has to stay declared after it.
  explicit ConfigReader(LintConfig &config) : config_(config), text_(config.text), lines_(text_) {}

  void read() {
    JsonRead read = read_json(text_, Dialect::Strings);
    if (!read.root) {
      add(read.error.pos, Severity::Error, "lint-config",
          "not valid JSON: " + read.error.message + "; the configuration is not used", "");
      // Returning here leaves the rules and ignores empty, so findings keep their own severities
      // and none is silenced.
      return;
    }
    if (!read.root->is_object()) {
      add(0, Severity::Error, "lint-config", "the configuration is not a JSON object",
          R"(write {"rules": {...}, "ignore": [...]})");
      return;
    }
    for (const auto &m : read.root->members) {
      if (m.name == "rules")
        rules(m);
      else if (m.name == "ignore")
        ignores(m);
      else
        unknown_member(m, kTopMembers, "the configuration");
    }
  }

 private:
  LintConfig &config_;
  const std::string &text_;
  LineMap lines_;

  void add(size_t pos, Severity s, const std::string &id, const std::string &message,
           const std::string &hint) {
    Finding f;
    f.entry = kLintConfigName;
    f.file = config_.path;
    f.has_pos = true;
    f.pos = pos;
    f.line = lines_.line(pos);
    f.column = lines_.column(pos);
    // The end is clamped to the text size, so a token length that runs past the end cannot give a
    // position outside the text.
    f.end_column = lines_.column(std::min(text_.size(), pos + token_length(text_, pos)));
    f.severity = s;
    f.id = id;
    f.message = message;
    f.hint = hint;
    config_.problems.push_back(std::move(f));
  }

  // N is deduced from the array, so the top-level and the `ignore` name lists can differ in
  // length.
  template <size_t N>
  void unknown_member(const JsonMember &m, const char *const (&names)[N], const char *where) {
    std::vector<std::string> list(std::begin(names), std::end(names));
    std::string near = nearest(m.name, list), all;
    for (const auto &n : list) all += (all.empty() ? "" : ", ") + n;
    add(m.pos, Severity::Warning, "lint-config",
        code(m.name) + " is not a member of " + where + "; it is ignored",
        near.empty() ? "members here: " + all : "did you mean " + code(near) + "?");
  }

  // True when `id` names a rule; reports it otherwise.
  bool known_rule(const std::string &id, size_t pos) {
    if (find_rule(id) != nullptr) return true;
    std::string near = nearest(id, lint_rule_ids());
    add(pos, Severity::Warning, "unknown-rule",
        code(id) + " is not a lint rule; this entry does nothing",
        near.empty() ? "qorel lint --list-rules lists them" : "did you mean " + code(near) + "?");
    return false;
  }

  void rules(const JsonMember &m) {
    if (!m.value.is_object()) {
      add(m.pos, Severity::Error, "lint-config",
          "`rules` is not an object of rule ids and severities; it is ignored",
          R"(write e.g. "rules": {"unused-string": "off"})");
      return;
    }
    for (const auto &rule : m.value.members) {
      // A bad rule is skipped on its own; the other members still take effect.
      if (!known_rule(rule.name, rule.pos)) continue;
      const SeverityName *level = nullptr;
      // The match is exact and case-sensitive: "off" is found, while "Off" or a number leaves
      // `level` null and is reported below.
      for (const auto &s : kSeverities)
        if (rule.value.kind == JsonValue::Kind::String && rule.value.text == s.name) level = &s;
      if (level == nullptr) {
        add(rule.value.pos, Severity::Error, "lint-config",
            "the severity of " + code(rule.name) + " is not off, note, warning or error",
            "write one of \"off\", \"note\", \"warning\", \"error\"");
        continue;
      }
      config_.rules.emplace_back(rule.name, level->severity);
    }
  }

  void ignores(const JsonMember &m) {
    if (!m.value.is_array()) {
      add(m.pos, Severity::Error, "lint-config", "`ignore` is not an array; it is ignored",
          R"(write e.g. "ignore": [{"file": "settings.json", "line": 12, "rule": "wrong-type"}])");
      return;
    }
    for (const auto &entry : m.value.items) ignore(entry, m.pos);
  }

  void ignore(const JsonValue &entry, size_t array_pos) {
    // Reports about the whole entry point at its first member. An empty object has none, so the
    // position of the `ignore` member stands in.
    size_t pos = entry.is_object() && !entry.members.empty() ? entry.members[0].pos : array_pos;
    if (!entry.is_object()) {
      add(entry.kind == JsonValue::Kind::Null ? array_pos : entry.pos, Severity::Error,
          "lint-config", "an `ignore` entry is not an object; it is ignored",
          R"(write {"file": "settings.json", "line": 12, "rule": "wrong-type"})");
      return;
    }
    LintIgnore ig;
    ig.pos = pos;
    for (const auto &field : entry.members) {
      bool text = field.value.kind == JsonValue::Kind::String;
      if (field.name == "file" && text) {
        ig.file = field.value.text;
      } else if (field.name == "rule" && text) {
        // An unknown rule drops the whole entry, whereas an unknown member further down only warns
        // and the entry is kept.
        if (!known_rule(field.value.text, field.value.pos)) return;
        ig.rule = field.value.text;
      } else if (field.name == "line" && field.value.kind == JsonValue::Kind::Number) {
        ig.line = line_number(field.value.text);
        if (ig.line <= 0) {
          add(field.value.pos, Severity::Error, "lint-config",
              "`line` is not a line number; the entry is ignored", "write the line lint reports");
          return;
        }
      } else if (field.name == "file" || field.name == "rule" || field.name == "line") {
        add(field.pos, Severity::Error, "lint-config",
            code(field.name) + " has the wrong type; the entry is ignored",
            field.name == "line" ? "write a number" : "write a string");
        return;
      } else {
        unknown_member(field, kIgnoreMembers, "an `ignore` entry");
      }
    }
    // Only `file` and `rule` are required; an empty string counts as missing. An entry may leave
    // out `line`.
    if (ig.file.empty() || ig.rule.empty()) {
      add(pos, Severity::Error, "lint-config",
          "an `ignore` entry needs a `file` and a `rule`; it is ignored",
          "name the file as lint reports it within the bundle, e.g. \"settings.json\"");
      return;
    }
    config_.ignores.push_back(std::move(ig));
  }

  // Returns 0 for anything but one to nine digits, so "12" gives 12 while "-3", "12.5" and "1e3"
  // give 0. Nine digits reach at most 999999999, which fits a 32-bit int, so stoi cannot throw.
  static int line_number(const std::string &text) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return 0;
    return std::stoi(text);
  }
};

bool silenced(LintConfig &config, const Finding &f) {
  bool hit = false;
  for (auto &ig : config.ignores)
    if ((ig.file == f.entry || (f.file == kStdinName && ig.file == f.file)) && ig.rule == f.id &&
        ig.line == (f.has_pos ? f.line : 0)) {
      ig.used = true;
      hit = true;
    }
  return hit;
}

// Gives the finding the severity the configuration sets for its id; false
// when it turns the id off.
bool rated(const LintConfig &config, Finding &f) {
  // Should an id be listed twice, the later severity wins, but an "off" at any place drops the
  // finding.
  for (const auto &[id, severity] : config.rules)
    if (id == f.id) {
      if (!severity) return false;
      f.severity = *severity;
    }
  return true;
}

}  // namespace

LintConfig read_lint_config(const std::string &input, const std::string &file) {
  LintConfig config;
  std::string path = file.empty() ? config_path(input) : file;
  std::error_code ec;
  // A missing file is fine only at the default place; one named by the caller falls through and
  // becomes a finding.
  if (file.empty() && !fs::exists(path, ec)) return config;
  // Set before the reader runs, because its findings copy this path.
  config.path = path;
  if (!read_file(path, config.text)) {
    Finding f;
    f.entry = kLintConfigName;
    f.file = path;
    f.severity = Severity::Error;
    f.id = "lint-config";
    f.message = "cannot read the lint configuration";
    config.problems.push_back(std::move(f));
    return config;
  }
  ConfigReader(config).read();
  return config;
}

// Handles the findings from index `from` on and leaves earlier ones alone, so it can be called
// once per batch. `from` must not exceed the number of findings.
void apply_lint_config(LintConfig &config, LintReport &r, size_t from,
                       const std::vector<std::string> &judged) {
  auto kept_end =
      std::remove_if(r.findings.begin() + static_cast<ptrdiff_t>(from), r.findings.end(),
                     [&](Finding &f) { return silenced(config, f) || !rated(config, f); });
  r.findings.erase(kept_end, r.findings.end());
  // Recorded even when no finding matched; finish_lint_config needs it to tell a stale entry from
  // one whose file was not checked.
  config.judged.insert(config.judged.end(), judged.begin(), judged.end());
}

void finish_lint_config(LintConfig &config, LintReport &r) {
  std::vector<Finding> own = std::move(config.problems);
  config.problems.clear();
  LineMap lines(config.text);
  for (const auto &ig : config.ignores) {
    // An entry for a file outside this run is passed over, since nothing shows whether it would
    // still match.
    if (ig.used ||
        std::find(config.judged.begin(), config.judged.end(), ig.file) == config.judged.end())
      continue;
    Finding f;
    f.entry = kLintConfigName;
    f.file = config.path;
    f.severity = Severity::Warning;
    f.id = "unused-disable";
    f.message = "lint reports no " + code(ig.rule) + " in " + ig.file +
                (ig.line ? " at line " + std::to_string(ig.line) : " without a line") +
                "; this entry silences nothing";
    f.hint = "remove it, or give it the line lint reports now";
    f.has_pos = true;
    f.pos = ig.pos;
    f.line = lines.line(ig.pos);
    f.column = lines.column(ig.pos);
    f.end_column =
        lines.column(std::min(config.text.size(), ig.pos + token_length(config.text, ig.pos)));
    own.push_back(std::move(f));
  }
  // Puts the reader's problems and the unused entries together in file order; equal positions keep
  // the order they were added in.
  std::stable_sort(own.begin(), own.end(),
                   [](const Finding &a, const Finding &b) { return a.pos < b.pos; });
  // The configuration's own findings are re-rated but not passed to silenced(), so a rule set to
  // "off" can drop them while an `ignore` entry cannot.
  for (auto &f : own)
    if (rated(config, f)) r.findings.push_back(std::move(f));
}

}  // namespace qt
