// qorel schema: the JSON Schema of a template, strings.json or ffqo.json, as
// the library describes the formats it reads.
#include <qorel.h>

#include <iostream>
#include <memory>

#include "commands.h"

namespace qt {

Command make_schema(CLI::App &parent) {
  auto which = std::make_shared<std::string>("template");
  CLI::App *app = parent.add_subcommand(
      "schema", "Print the JSON Schema (draft 2020-12) of a template, strings.json or ffqo.json");
  app->add_option("which", *which, "template, strings or ffqo (default template)")
      ->check(CLI::IsMember({"template", "strings", "ffqo"}));
  return {app, [which] {
            const char *text = qorel_schema_json(which->c_str());
            if (text == nullptr) return fail("schema " + *which);
            std::cout << text << "\n";
            return static_cast<int>(kOk);
          }};
}

}  // namespace qt
