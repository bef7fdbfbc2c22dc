// qorel lint: parses the templates of a bundle and reports what the parser
// warns about or refuses.
#include <qorel.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>

#include "commands.h"
#include "text.h"

namespace qt {

namespace {

struct LintOptions {
  std::string bundle;
  std::vector<std::string> templates;
  bool json = false;
};

struct Finding {
  std::string name;
  std::string status;  // "parsed", "refused" or "missing"
  std::string error;
  std::vector<std::string> warnings;
};

// A progress line on stderr, only when stderr is a terminal.
class Progress {
 public:
  explicit Progress(size_t total) : on_(isatty(STDERR_FILENO) == 1 && total > 1), total_(total) {}
  ~Progress() { clear(); }
  void show(size_t done, const std::string &name) {
    if (on_) std::fprintf(stderr, "\r\x1b[Klint %zu/%zu %s", done, total_, name.c_str());
  }
  void clear() {
    if (on_) std::fprintf(stderr, "\r\x1b[K");
  }

 private:
  bool on_;
  size_t total_;
};

std::vector<std::string> all_templates() {
  std::vector<std::string> names;
  for (int i = 0;; ++i) {
    const char *name = qorel_template_name(i);
    if (name == nullptr) break;
    if (std::string(name) != "strings.json") names.emplace_back(name);
  }
  return names;
}

// The warnings of the last call, each without the name of its entry.
std::vector<std::string> current_warnings() {
  std::vector<std::string> out;
  for (int i = 0; i < qorel_warning_count(); ++i) {
    std::string w = str(qorel_warning(i));
    if (w.starts_with("template: ")) w.erase(0, 10);
    out.push_back(w);
  }
  return out;
}

Finding lint_one(const std::string &name) {
  Finding f{name, "parsed", "", {}};
  if (!qorel_has_template(name.c_str())) {
    f.status = "missing";
    f.error = "no entry of that name";
    return f;
  }
  int rc = qorel_parse_template(name.c_str());
  f.warnings = current_warnings();
  if (rc != 0) {
    f.status = "refused";
    f.error = str(qorel_last_error());
  }
  return f;
}

void print_text(const Finding &f) {
  for (const auto &w : f.warnings) std::cout << f.name << ": " << w << "\n";
  if (f.status != "parsed") std::cout << f.name << ": error: " << f.error << "\n";
}

std::string json_list(const std::vector<std::string> &items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + json_quote(items[i]);
  return out + "]";
}

void print_json(const LintOptions &o, const std::vector<std::string> &load_warnings,
                const std::vector<Finding> &findings, int refused, int warnings) {
  std::string out = "{\"bundle\":" + json_quote(o.bundle) +
                    ",\"load_warnings\":" + json_list(load_warnings) + ",\"templates\":[";
  for (size_t i = 0; i < findings.size(); ++i) {
    const Finding &f = findings[i];
    out += std::string(i ? "," : "") + "{\"name\":" + json_quote(f.name) +
           ",\"status\":" + json_quote(f.status);
    if (!f.error.empty()) out += ",\"error\":" + json_quote(f.error);
    out += ",\"warnings\":" + json_list(f.warnings) + "}";
  }
  out += "],\"checked\":" + std::to_string(findings.size()) +
         ",\"refused\":" + std::to_string(refused) + ",\"warnings\":" + std::to_string(warnings) +
         "}";
  std::cout << out << "\n";
}

int run_lint(const LintOptions &o) {
  if (!load_bundle(o.bundle, false)) return kProblem;
  std::vector<std::string> load_warnings = current_warnings();
  std::vector<std::string> names = o.templates.empty() ? all_templates() : o.templates;
  std::vector<Finding> findings;
  int refused = 0, warnings = static_cast<int>(load_warnings.size());
  if (!o.json)
    for (const auto &w : load_warnings) std::cout << o.bundle << ": " << w << "\n";
  Progress progress(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    progress.show(i + 1, names[i]);
    Finding f = lint_one(names[i]);
    refused += f.status == "parsed" ? 0 : 1;
    warnings += static_cast<int>(f.warnings.size());
    progress.clear();
    if (!o.json) print_text(f);
    findings.push_back(std::move(f));
  }
  progress.clear();
  if (o.json) {
    print_json(o, load_warnings, findings, refused, warnings);
  } else {
    int checked = static_cast<int>(findings.size());
    std::cout << "lint: " << checked << " checked, " << checked - refused << " parsed, " << refused
              << " refused, " << warnings << (warnings == 1 ? " warning" : " warnings") << "\n";
  }
  return refused > 0 ? kProblem : kOk;
}

}  // namespace

Command make_lint(CLI::App &parent) {
  auto o = std::make_shared<LintOptions>();
  CLI::App *app = parent.add_subcommand("lint", "Parse the templates of a bundle, report warnings");
  add_bundle_arg(*app, o->bundle);
  app->add_option("TEMPLATE", o->templates, "templates to check (default: all but strings.json)");
  app->add_flag("--json", o->json, "machine-readable output");
  return {app, [o] { return run_lint(*o); }};
}

}  // namespace qt
