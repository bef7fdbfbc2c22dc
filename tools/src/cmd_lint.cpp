// qorel lint: checks the entries of a bundle, a folder or one template and
// reports each finding with its place, the item it is in, and what to do.
#include <qorel.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>

#include "commands.h"
#include "input.h"
#include "lint.h"
#include "text.h"

namespace qt {

namespace {

struct LintOptions {
  std::string bundle;
  std::vector<std::string> templates;
  bool json = false;
  bool strict = false;
  bool fix = false;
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

std::string finding_json(const Finding &f) {
  std::string out =
      "{\"entry\":" + json_quote(f.entry) + ",\"file\":" + json_quote(entry_label(f.entry));
  if (f.has_pos)
    out += ",\"line\":" + std::to_string(f.line) + ",\"column\":" + std::to_string(f.column);
  out += ",\"path\":" + json_quote(f.path);
  if (!f.key.empty()) out += ",\"key\":" + json_quote(f.key);
  out += ",\"severity\":" + json_quote(severity_name(f.severity)) + ",\"id\":" + json_quote(f.id) +
         ",\"message\":" + json_quote(f.message);
  if (!f.hint.empty()) out += ",\"hint\":" + json_quote(f.hint);
  return out + "}";
}

void print_json(const LintOptions &o, const LintReport &r) {
  std::string out = "{\"bundle\":" + json_quote(o.bundle) + ",\"findings\":[";
  for (size_t i = 0; i < r.findings.size(); ++i)
    out += (i ? "," : "") + finding_json(r.findings[i]);
  out += "],\"checked\":" + std::to_string(r.checked) +
         ",\"refused\":" + std::to_string(r.refused) +
         ",\"errors\":" + std::to_string(r.count(Severity::Error)) +
         ",\"warnings\":" + std::to_string(r.count(Severity::Warning)) +
         ",\"notes\":" + std::to_string(r.count(Severity::Note)) + "}";
  std::cout << out << "\n";
}

std::string plural(int n, const char *noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

LintReport lint_input(const LintOptions &o) {
  std::vector<std::string> names = o.templates.empty() ? template_names() : o.templates;
  Progress progress(names.size());
  return lint_loaded(names, [&](size_t i, const std::string &n) { progress.show(i, n); });
}

// Makes the fixes, says where, and lints what they left; `failed` tells
// that some could not be made. False when the fixed input no longer loads.
bool fix_and_lint_again(const LintOptions &o, LintReport &r, bool &failed) {
  std::vector<FixedFile> done;
  std::string error;
  failed = !write_fixes(o.bundle, r, done, error);
  for (const auto &f : done)
    std::cerr << "lint: fixed " << plural(static_cast<int>(f.findings), "finding") << " in "
              << f.file << "\n";
  if (failed) std::cerr << "qorel: lint --fix: " << error << "\n";
  if (done.empty()) return true;
  if (!load_bundle(o.bundle, false)) return false;
  r = lint_input(o);
  return true;
}

int run_lint(const LintOptions &o) {
  if (!load_bundle(o.bundle, false)) return kProblem;
  LintReport r = lint_input(o);
  bool fix_failed = false;
  if (o.fix && !fix_and_lint_again(o, r, fix_failed)) return kProblem;
  if (o.json) {
    print_json(o, r);
  } else {
    for (const auto &f : r.findings) print_finding(f, std::cout);
    std::cout << "lint: " << r.checked << " checked, " << r.checked - r.refused << " parsed, "
              << r.refused << " refused, " << plural(r.count(Severity::Error), "error") << ", "
              << plural(r.count(Severity::Warning), "warning") << ", "
              << plural(r.count(Severity::Note), "note") << "\n";
  }
  if (fix_failed || r.count(Severity::Error) > 0) return kProblem;
  return o.strict && r.count(Severity::Warning) > 0 ? kProblem : kOk;
}

}  // namespace

Command make_lint(CLI::App &parent) {
  auto o = std::make_shared<LintOptions>();
  CLI::App *app = parent.add_subcommand(
      "lint", "Check the templates, strings and flags of a bundle, folder or template file");
  add_bundle_arg(*app, o->bundle);
  app->add_option("TEMPLATE", o->templates, "templates to check (default: all but strings.json)");
  app->add_flag("--json", o->json, "findings as JSON");
  app->add_flag("--strict", o->strict, "exit 1 on warnings too (errors always do)");
  app->add_flag("--fix", o->fix,
                "rewrite what has a mechanical fix in place (Enabled texts, misspelled members, "
                "short MaxVersions), then report what is left");
  app->footer("Exit 0 when nothing is wrong, 1 on errors (and on warnings with --strict).");
  return {app, [o] { return run_lint(*o); }};
}

}  // namespace qt
