// qorel lint: checks the entries of a bundle, a folder or one template and
// reports each finding with its place, the item it is in, and what to do.
#include <qorel.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

#include "commands.h"
#include "input.h"
#include "lint.h"
#include "text.h"

namespace qt {

namespace {

struct LintOptions {
  // PATH [ENTRY...], repeated: each path a bundle, folder, template or "-".
  std::vector<std::string> args;
  std::string format = "text";
  bool json = false;
  bool strict = false;
  bool fix = false;
  bool quiet = false;
  int max_warnings = -1;
  std::string config;
  bool list_rules = false;
};

const std::map<std::string, LintFormat> kFormats = {
    {"text", LintFormat::Text},
    {"json", LintFormat::Json},
    {"github", LintFormat::Github},
    {"sarif", LintFormat::Sarif},
};

// A progress line on stderr, only when stderr is a terminal.
class Progress {
 public:
  // With a single template there is nothing to count through, so the line stays off even on a
  // terminal.
  explicit Progress(size_t total) : on_(isatty(STDERR_FILENO) == 1 && total > 1), total_(total) {}
  // Wipes the line on every way out of the scope, an exception caught further up included.
  ~Progress() { clear(); }
  void show(size_t done, const std::string &name) {
    // Goes back to the first column and erases to the end of the line before writing, so a shorter
    // name leaves no rest of a longer one. Without a line break, the next call overwrites the same
    // line.
    if (on_) std::fprintf(stderr, "\r\x1b[Klint %zu/%zu %s", done, total_, name.c_str());
  }
  void clear() {
    if (on_) std::fprintf(stderr, "\r\x1b[K");
  }

 private:
  bool on_;
  size_t total_;
};

// After PATH, an argument names an entry of it when the loaded bundle has
// such an entry, or when it holds no "/" and no such file or folder exists
// (lint then reports the entry missing); otherwise it is the next path.
bool names_entry(const std::string &arg, bool loaded) {
  if (arg == "-") return false;
  if (loaded && qorel_has_template(arg.c_str())) return true;
  std::error_code ec;
  return arg.find('/') == std::string::npos && !std::filesystem::exists(arg, ec);
}

// The entries whose silencers can be judged unused: translations depend on
// every template, so strings.json only when all were checked.
std::vector<std::string> judged_entries(const std::vector<std::string> &names, bool named) {
  std::vector<std::string> judged = names;
  if (!named && !loaded_single_template()) judged.emplace_back("strings.json");
  return judged;
}

// Lints the loaded input, under its configuration.
LintReport lint_input(LintConfig &config, const std::vector<std::string> &named) {
  std::vector<std::string> names = named.empty() ? template_names() : named;
  LintReport one;
  {
    Progress progress(names.size());
    one = lint_loaded(names, [&](size_t i, const std::string &n) { progress.show(i, n); });
  }
  settle_findings(one, 0);
  apply_lint_config(config, one, 0, judged_entries(names, !named.empty()));
  return one;
}

// Makes the fixes of one input and says where; true when a file changed,
// `failed` set when a file could not be fixed.
bool fix_input(const std::string &path, const LintReport &one, bool &failed) {
  std::vector<FixedFile> done;
  std::string error;
  if (!write_fixes(path, one, done, error)) {
    std::cerr << "qorel: lint --fix: " << error << "\n";
    failed = true;
  }
  for (const auto &f : done)
    std::cerr << "lint: fixed " << f.findings << (f.findings == 1 ? " finding" : " findings")
              << " in " << f.file << "\n";
  return !done.empty();
}

void add_report(LintReport &r, LintReport &one) {
  r.checked += one.checked;
  r.refused += one.refused;
  for (auto &f : one.findings) r.findings.push_back(std::move(f));
}

int run_lint(const LintOptions &o) {
  if (o.list_rules) {
    print_rules(std::cout);
    return finish_output(kOk);
  }
  if (o.args.empty()) return usage_error("lint: PATH is required");
  LintReport r;
  std::vector<std::string> inputs;
  // Inputs of one folder (or all, with --config) share one configuration.
  std::vector<LintConfig> configs;
  bool failed = false;
  for (size_t i = 0; i < o.args.size();) {
    const std::string &path = o.args[i++];
    inputs.push_back(path);
    bool loaded = load_bundle(path, false);
    std::vector<std::string> named;
    while (i < o.args.size() && names_entry(o.args[i], loaded)) named.push_back(o.args[i++]);
    if (!loaded) {
      failed = true;
      continue;
    }
    LintConfig config = read_lint_config(path, o.config);
    auto same = std::find_if(configs.begin(), configs.end(),
                             [&](const LintConfig &c) { return c.path == config.path; });
    if (same == configs.end()) same = configs.insert(configs.end(), std::move(config));
    LintReport one = lint_input(*same, named);
    // What the fixes left is reported, read again from the rewritten files.
    if (o.fix && fix_input(path, one, failed)) {
      if (!load_bundle(path, false)) {
        failed = true;
        continue;
      }
      one = lint_input(*same, named);
    }
    add_report(r, one);
  }
  for (auto &config : configs) finish_lint_config(config, r);
  print_report(o.json ? LintFormat::Json : kFormats.at(o.format), inputs, r, o.quiet, std::cout);
  int max_warnings = o.strict ? 0 : o.max_warnings;
  bool too_many = max_warnings >= 0 && r.count(Severity::Warning) > max_warnings;
  return finish_output(failed || r.count(Severity::Error) > 0 || too_many ? kProblem : kOk);
}

}  // namespace

Command make_lint(CLI::App &parent) {
  auto o = std::make_shared<LintOptions>();
  CLI::App *app = parent.add_subcommand(
      "lint", "Check the templates, strings and flags of a bundle, folder or template file");
  app->add_option("PATH", o->args,
                  "bundle file, folder of entry files, template file or - (standard input), "
                  "each followed by the entries to check (default: all but strings.json)");
  add_memory_limit(*app);
  std::vector<std::string> formats;
  for (const auto &[name, format] : kFormats) formats.push_back(name);
  CLI::Option *format =
      app->add_option("--format", o->format, "text, json, github (workflow annotations) or sarif")
          ->check(CLI::IsMember(formats))
          ->capture_default_str();
  app->add_flag("--json", o->json, "same as --format json")->excludes(format);
  app->add_flag("--strict", o->strict, "exit 1 on warnings too (errors always do)");
  app->add_option("--max-warnings", o->max_warnings, "exit 1 when there are more warnings")
      ->check(CLI::NonNegativeNumber);
  app->add_flag("--fix", o->fix,
                "rewrite what has a mechanical fix in place (Enabled texts, misspelled members, "
                "short MaxVersions), then report what is left");
  app->add_flag("--quiet", o->quiet, "print errors only (the counts still include all)");
  app->add_option("--config", o->config,
                  std::string("configuration file for every PATH (default: the ") +
                      kLintConfigName + " in the folder of each)");
  app->add_flag("--list-rules", o->list_rules, "list the finding ids and exit");
  app->footer(
      "Exit 0 when nothing is wrong, 1 on errors, on a PATH that does not load, and on warnings "
      "with --strict or past --max-warnings.");
  return {app, [o] { return run_lint(*o); }};
}

}  // namespace qt
