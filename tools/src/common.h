// What the subcommands share: exit codes, error reporting with the library's
// last-error text, bundle loading and the render context options.
#ifndef QOREL_TOOL_COMMON_H
#define QOREL_TOOL_COMMON_H

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qt {

enum Exit { kOk = 0, kProblem = 1, kUsage = 2 };

// The platforms a device runs, in the engine's order (qorel_platform_name):
// the library's static texts, and copies of them.
const std::vector<const char *> &device_platforms();
extern const std::vector<std::string> kPlatforms;

// A subcommand: its parser and what runs when it was chosen.
struct Command {
  CLI::App *app = nullptr;
  std::function<int()> run;
};

// Prints "qorel: <what>: <last error>" to stderr and returns kProblem.
int fail(const std::string &what);
// Like fail, after the warnings of the failed call (a syntax error's place).
int fail_with_warnings(const std::string &what, const std::string &entry);
// Prints "qorel: <message>" to stderr and returns kUsage.
int usage_error(const std::string &message);
// Copies a library text (NULL gives the empty text).
std::string str(const char *text);

// Writes text to the file at path, or to standard output for "-"; false when
// any byte could not be written (a full disk shows only at the flush).
bool write_output(const std::string &path, const std::string &text);
// Flushes standard output; kProblem after saying so when a write to it failed.
int finish_output(int rc);

// " (line L, column C: message)" when the entry is not JSON as the library
// reads it, else "".
std::string syntax_error_at(const std::string &entry);
// Warning `index` of the library's list; a parser warning's leading
// "template: " names `entry` instead.
std::string warning_for(int index, const std::string &entry);
// Prints the warnings of the last render of `entry` to stderr.
void print_warnings(const std::string &entry);

// Loads a bundle file, a folder of entry files or one template file (see
// input.h); prints the error and returns false on failure. The
// load's own warnings (an unreadable strings table) go to stderr unless the
// caller reports them itself.
bool load_bundle(const std::string &path, bool print_load_warnings = true);

// Sets the language; warns when neither it nor its base language (de for
// de-CH) is in the strings table. False (after printing why) when refused.
bool set_language(const std::string &lang);

// The platform, device, edition, version, flags and options of a render.
struct ContextOptions {
  std::string platform = "UWP";
  std::string device;
  std::string edition;
  std::string app_version;
  std::vector<std::string> runtime_flags;  // NAME=VALUE
  std::vector<std::string> global_flags;
  bool bundle_flags = true;
  bool global_flags_on = true;
  std::string lang = "en";
  int max_depth = -1;
  bool clean_empty = true;

  // Without `with_platform` the command goes over the platforms itself.
  void add_to(CLI::App &app, bool with_platform = true);
  // Sets the library's context; returns kOk, or kUsage after printing why.
  int apply() const;
  // "platform UWP, language en, ..." for headers.
  std::string describe(bool with_platform = true) const;
};

// "64M" as bytes: a count with an optional K, M or G (binary units); none
// when it is not one or does not fit 64 bits.
std::optional<uint64_t> parse_byte_size(const std::string &text);
// --memory-limit SIZE: the library's memory budget for the command's loads.
void add_memory_limit(CLI::App &app);
// The BUNDLE argument, and --memory-limit for its load.
void add_bundle_arg(CLI::App &app, std::string &bundle);

}  // namespace qt

#endif
