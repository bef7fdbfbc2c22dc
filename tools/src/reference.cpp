// qorel --help-commands: the parser's definitions as one JSON object.
#include "reference.h"

#include <iostream>
#include <string>

#include "text.h"

namespace qt {

namespace {

// CLI11 stores names without their dashes, so the prefix puts them back: {"h"} with "-" gives
// ["-h"]. Output longer than the opening bracket means a name came before and a comma is due; no
// names give [].
std::string quoted_list(const std::vector<std::string> &names, const char *dashes) {
  std::string out = "[";
  for (const auto &n : names) out += (out.size() > 1 ? "," : "") + json_quote(dashes + n);
  return out + "]";
}

std::string option_json(const CLI::Option &o) {
  bool positional = !o.nonpositional();
  // takes_value is true only when at least one value is required, so a flag and an option whose
  // value may be omitted both report false.
  std::string out = "{\"name\":" + json_quote(o.get_name()) +
                    ",\"positional\":" + (positional ? "true" : "false") +
                    ",\"short\":" + quoted_list(o.get_snames(), "-") +
                    ",\"long\":" + quoted_list(o.get_lnames(), "--") +
                    ",\"description\":" + json_quote(o.get_description()) +
                    ",\"takes_value\":" + (o.get_expected_min() > 0 ? "true" : "false") +
                    ",\"type\":" + json_quote(o.get_type_name()) +
                    ",\"required\":" + (o.get_required() ? "true" : "false") +
                    ",\"many\":" + (o.get_items_expected_max() > 1 ? "true" : "false") +
                    ",\"default\":" + json_quote(o.get_default_str()) + "}";
  return out;
}

// An option in the group "" is hidden from --help, and so from the reference.
std::string options_json(const CLI::App &app) {
  std::string out = "[";
  for (const CLI::Option *o : app.get_options()) {
    if (o->get_group().empty()) continue;
    out += (out.size() > 1 ? "," : "") + option_json(*o);
  }
  return out + "]";
}

// Leaves off the object's closing brace, so that print_reference can append the subcommands array
// to the root and close each subcommand itself.
std::string app_json(const CLI::App &app) {
  return "{\"name\":" + json_quote(app.get_name()) +
         ",\"description\":" + json_quote(app.get_description()) +
         ",\"footer\":" + json_quote(app.get_footer()) + ",\"options\":" + options_json(app);
}

}  // namespace

int print_reference(const CLI::App &app) {
  std::string out = app_json(app) + ",\"subcommands\":[";
  bool first = true;
  // An empty filter makes CLI11 return all subcommands; the call without an argument would give
  // only those found while parsing.
  for (const CLI::App *sub : app.get_subcommands({})) {
    out += (first ? "" : ",") + app_json(*sub) + "}";
    first = false;
  }
  std::cout << out << "]}\n";
  return std::cout.good() ? 0 : 1;
}

}  // namespace qt
