/*
 * Holds what the subcommands share: messages with their exit codes, output that is checked for
 * write errors, and the options that set up the library. ContextOptions declares its options in
 * add_to, the parser fills the fields, and apply hands them to the library, whose settings then
 * hold for the calls that follow. The input has to be loaded before apply, because apply consults
 * its ffqo.json and its languages. Error and warning texts go to standard error, which keeps
 * standard output for results.
 */
#include "common.h"

#include <qorel.h>

#include <cctype>
#include <fstream>
#include <iostream>

#include "json.h"

namespace qt {

// The list is built on first use, which lets kPlatforms below call it during static
// initialisation. The library's pointers are kept, not copied, and the first null name ends the
// list.
const std::vector<const char *> &device_platforms() {
  static const std::vector<const char *> names = [] {
    std::vector<const char *> out;
    for (int i = 0; const char *name = qorel_platform_name(i); ++i) out.push_back(name);
    return out;
  }();
  return names;
}

const std::vector<std::string> kPlatforms(device_platforms().begin(), device_platforms().end());

// Meant for use right after a library call has failed, as it prints the library's last error at
// that moment.
int fail(const std::string &what) {
  std::cerr << "qorel: " << what << ": " << str(qorel_last_error()) << "\n";
  return kProblem;
}

// The error is copied first because printing warnings makes further library calls, which could
// replace it. The warnings come out ahead of the error they may explain.
int fail_with_warnings(const std::string &what, const std::string &entry) {
  std::string error = str(qorel_last_error());
  print_warnings(entry);
  std::cerr << "qorel: " << what << ": " << error << "\n";
  return kProblem;
}

int usage_error(const std::string &message) {
  std::cerr << "qorel: " << message << "\n";
  return kUsage;
}

bool write_output(const std::string &path, const std::string &text) {
  if (path == "-") {
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushing here brings a write error, such as a full disk, into the result while the caller
    // can still report it.
    return static_cast<bool>(std::cout.flush());
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Buffered text may reach the file only on closing, so the state is tested afterwards. A file
  // that could not be opened ends up here as well, as its stream has already failed.
  out.close();
  return static_cast<bool>(out);
}

// Keeps the command's own code if the flush works; a failed flush turns even a success into
// kProblem.
int finish_output(int rc) {
  if (std::cout.flush()) return rc;
  std::cerr << "qorel: cannot write the output\n";
  return kProblem;
}

// Building a std::string from a null pointer is undefined, so null becomes an empty string here.
std::string str(const char *text) {
  return text == nullptr ? std::string() : std::string(text);
}

// Reads the entry again with the tool's own JSON reader to turn the error's position into a line
// and column. Gives an empty string when the entry is absent or parses, so callers can append the
// result without a test.
std::string syntax_error_at(const std::string &entry) {
  if (!qorel_has_template(entry.c_str())) return "";
  std::string text = str(qorel_entry_text(entry.c_str()));
  JsonRead read = read_json(text, entry == "strings.json" ? Dialect::Strings : Dialect::Template);
  if (read.root) return "";
  LineMap map(text);
  return " (line " + std::to_string(map.line(read.error.pos)) + ", column " +
         std::to_string(map.column(read.error.pos)) + ": " + read.error.message + ")";
}

std::string warning_for(int index, const std::string &entry) {
  std::string w = str(qorel_warning(index));
  const std::string id = str(qorel_warning_id(index));
  // Replaces the eight letters of "template" and keeps the colon: "template: bad" for
  // settings.json becomes "settings.json: bad".
  if (w.starts_with("template: ")) w.replace(0, 8, entry);
  // Syntax warnings name a byte of the entry's text; say where that is.
  if ((id == "invalid-json" || id == "trailing-data") && qorel_has_template(entry.c_str()))
    w = with_line_column(w, str(qorel_entry_text(entry.c_str())));
  if (id == "strings-invalid") w += syntax_error_at("strings.json");
  return w;
}

void print_warnings(const std::string &entry) {
  for (int i = 0; i < qorel_warning_count(); ++i)
    std::cerr << "qorel: warning: " << warning_for(i, entry) << "\n";
}

// Takes digits with at most one suffix letter in either case: "64M" is 64 * 1048576 = 67108864.
// Empty text, "K", "12KB" and numbers that do not fit 64 bits give no value.
std::optional<uint64_t> parse_byte_size(const std::string &text) {
  static const std::pair<char, uint64_t> kSuffixes[] = {
      {'K', 1ull << 10}, {'M', 1ull << 20}, {'G', 1ull << 30}};
  size_t digits = 0;
  uint64_t value = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    // Checked at each digit, because a wrapped number would look like a valid small size.
    // 18446744073709551616 fails on its last digit.
    if (__builtin_mul_overflow(value, 10, &value) ||
        __builtin_add_overflow(value, (uint64_t)(text[digits] - '0'), &value))
      return std::nullopt;
    ++digits;
  }
  if (digits == 0 || text.size() > digits + 1) return std::nullopt;
  if (text.size() == digits) return value;
  for (const auto &[suffix, unit] : kSuffixes)
    if (std::toupper((unsigned char)text[digits]) == suffix)
      return __builtin_mul_overflow(value, unit, &value) ? std::nullopt
                                                         : std::optional<uint64_t>(value);
  return std::nullopt;
}

void add_memory_limit(CLI::App &app) {
  // The callback dereferences the result without a test because the validator below runs first and
  // stops texts that do not parse. The limit is set during parsing, so it is in force before a
  // command loads its input.
  app.add_option_function<std::string>(
         "--memory-limit",
         [](const std::string &text) { qorel_set_memory_limit(*parse_byte_size(text)); },
         "most bytes the library may hold, with K, M or G for KiB, MiB or GiB; 0 for no limit")
      ->check(CLI::Validator(
          [](std::string &text) {
            return parse_byte_size(text) ? std::string() : "not a size: " + text;
          },
          "SIZE"));
}

void add_bundle_arg(CLI::App &app, std::string &bundle) {
  app.add_option("BUNDLE", bundle,
                 "bundle file (plain or zlib), folder of entry files, or one template file")
      ->required();
  add_memory_limit(app);
}

// The callbacks capture `this`, so the object must stay at its address until parsing is over. The
// repeatable options take one value per use; otherwise "--flag a settings.json" would swallow the
// template name.
void ContextOptions::add_to(CLI::App &app, bool with_platform) {
  if (with_platform)
    app.add_option("--platform", platform, "platform of the running application")
        ->check(CLI::IsMember(kPlatforms))
        ->capture_default_str();
  app.add_option("--device", device, "device name, compared with Plat");
  app.add_option("--edition", edition, "edition name, compared with PlatEdition");
  app.add_option("--app-version", app_version, "application version, e.g. 2.5.0");
  app.add_option("--runtime-flag", runtime_flags, "runtime flag NAME=VALUE (repeatable)")
      ->allow_extra_args(false);
  app.add_option("--flag", global_flags, "global feature flag NAME (repeatable)")
      ->allow_extra_args(false);
  app.add_flag_callback(
      "--no-bundle-flags", [this] { bundle_flags = false; },
      "do not take global flags from the bundle's ffqo.json");
  app.add_flag_callback(
      "--no-global-flags", [this] { global_flags_on = false; }, "switch the global flags off");
  app.add_option("--lang", lang, "language, e.g. de-AT")->capture_default_str();
  app.add_option("--max-depth", max_depth, "sub-page levels expanded inline, -1 for all")
      ->capture_default_str();
  app.add_option("--clean-empty", clean_empty, "leave out sections without visible items")
      ->capture_default_str();
}

static bool has_language(const std::string &name) {
  for (int i = 0; i < qorel_language_count(); ++i)
    if (str(qorel_language_name(i)) == name) return true;
  return false;
}

bool set_language(const std::string &lang) {
  int rc = qorel_set_language(lang.c_str());
  if (rc < 0) {
    usage_error(str(qorel_last_error()));
    return false;
  }
  // "de-AT" gives "de". Without a dash, find returns npos and substr keeps the whole name. A table
  // that has the base language draws no warning, as its texts can still serve.
  std::string base = lang.substr(0, lang.find('-'));
  if (rc == 1 && qorel_language_count() > 0 && !has_language(base)) {
    std::string known;
    for (int i = 0; i < qorel_language_count(); ++i)
      known += (i ? ", " : "") + str(qorel_language_name(i));
    std::cerr << "qorel: warning: strings.json has no language '" << lang << "' (it has " << known
              << "); texts fall back to en-US and en\n";
  }
  return true;
}

// Turns an option that was not given into null. The pointer belongs to `s` and is good only while
// `s` is unchanged.
static const char *or_null(const std::string &s) {
  return s.empty() ? nullptr : s.c_str();
}

int ContextOptions::apply() const {
  if (qorel_set_platform(platform.c_str()) != 0) return usage_error(str(qorel_last_error()));
  qorel_set_device(or_null(device));
  qorel_set_edition(or_null(edition));
  qorel_set_app_version(or_null(app_version));
  // Flags are cleared first because apply can run many times in one process, as preview does on
  // each reload, and old flags would otherwise remain.
  qorel_clear_flags();
  for (const auto &flag : runtime_flags) {
    // Splits at the first equals sign: "A=b=c" sets A to "b=c", and "A=" sets an empty value. "=x"
    // has no name and is refused.
    auto eq = flag.find('=');
    if (eq == std::string::npos || eq == 0)
      return usage_error("--runtime-flag wants NAME=VALUE, got '" + flag + "'");
    qorel_set_flag(flag.substr(0, eq).c_str(), flag.substr(eq + 1).c_str());
  }
  qorel_clear_global_flags();
  // The bundle's flags come before those of the command line, so a flag named there is switched on
  // last. An unreadable ffqo.json is only a warning and the run goes on.
  if (bundle_flags && qorel_has_template("ffqo.json") && qorel_use_bundle_feature_flags() < 0)
    std::cerr << "qorel: warning: " << str(qorel_last_error()) << syntax_error_at("ffqo.json")
              << "\n";
  for (const auto &name : global_flags) qorel_set_global_flag(name.c_str(), 1);
  qorel_set_global_flags_enabled(global_flags_on ? 1 : 0);
  if (!set_language(lang)) return kUsage;
  if (!app_version.empty() && qorel_version_parse(app_version.c_str()) != 0)
    std::cerr << "qorel: warning: --app-version '" << app_version
              << "' is not a version (two to four numbers joined by dots); MinVersion and "
                 "MaxVersion are ignored\n";
  qorel_set_max_depth(max_depth);
  qorel_set_clean_empty(clean_empty ? 1 : 0);
  return kOk;
}

// The language is always present, so the parts before it can end in a comma and those after it
// begin with one. Missing bundle flags are mentioned only while global flags are on, since "global
// flags off" already covers them.
std::string ContextOptions::describe(bool with_platform) const {
  std::string out = with_platform ? "platform " + platform + ", " : "";
  if (!device.empty()) out += "device " + device + ", ";
  if (!edition.empty()) out += "edition " + edition + ", ";
  if (!app_version.empty()) out += "version " + app_version + ", ";
  out += "language " + lang;
  for (const auto &f : runtime_flags) out += ", runtime " + f;
  for (const auto &f : global_flags) out += ", flag " + f;
  if (!global_flags_on)
    out += ", global flags off";
  else if (!bundle_flags)
    out += ", no bundle flags";
  return out;
}

}  // namespace qt
