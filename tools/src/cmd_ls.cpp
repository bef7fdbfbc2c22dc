// qorel ls: the entries of a bundle with their sizes, and its languages.
#include <qorel.h>

#include <cstring>
#include <iomanip>
#include <iostream>
#include <memory>

#include "commands.h"

namespace qt {

namespace {

struct LsOptions {
  std::string bundle;
};

// Both fixed names also end in .json, so they must be tested before the suffix; otherwise
// strings.json would be listed as a template.
std::string kind_of(const std::string &name) {
  if (name == "strings.json") return "strings";
  if (name == "ffqo.json") return "feature flags";
  if (name.size() >= 5 && name.ends_with(".json")) return "template";
  return "other";
}

// Entry texts come back as C strings: the size counts up to a zero byte.
size_t entry_size(const std::string &name) {
  const char *text = qorel_entry_text(name.c_str());
  // A null text counts as 0 bytes, so in the listing it looks the same as an empty entry.
  return text == nullptr ? 0 : std::strlen(text);
}

int run_ls(const LsOptions &o) {
  if (!load_bundle(o.bundle)) return kProblem;
  int count = qorel_entry_count();
  std::cout << o.bundle << ": " << count << (count == 1 ? " entry" : " entries") << ", "
            << qorel_template_count() << " named *.json, " << qorel_language_count()
            << " languages\n";
  std::cout << std::setw(8) << "bytes"
            << "  entry\n";
  for (int i = 0; i < count; ++i) {
    std::string name = str(qorel_entry_name(i));
    // std::left stays in force until changed, while setw holds for one field. Hence std::right
    // after the name, or the next row's size would be left-aligned. A name over 20 characters is
    // not cut; it pushes the kind to the right.
    std::cout << std::setw(8) << entry_size(name) << "  " << std::left << std::setw(20) << name
              << std::right << " " << kind_of(name) << "\n";
  }
  std::cout << "languages:";
  for (int i = 0; i < qorel_language_count(); ++i) std::cout << " " << str(qorel_language_name(i));
  std::cout << "\n";
  return kOk;
}

}  // namespace

Command make_ls(CLI::App &parent) {
  auto o = std::make_shared<LsOptions>();
  CLI::App *app = parent.add_subcommand("ls", "List the entries and languages of a bundle");
  add_bundle_arg(*app, o->bundle);
  // The lambda shares ownership of the options, since parsing fills them and the command runs only
  // after make_ls() has returned.
  return {app, [o] { return run_ls(*o); }};
}

}  // namespace qt
