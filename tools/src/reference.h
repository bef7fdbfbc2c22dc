// The tool's own command table as JSON, from which the build makes the man
// page and the bash completion, so that neither can drift from the parser.
#ifndef QOREL_TOOL_REFERENCE_H
#define QOREL_TOOL_REFERENCE_H

#include <CLI/CLI.hpp>

namespace qt {

// What `qorel --help-commands` (alone, and not in --help) answers with.
inline constexpr const char *kReferenceFlag = "--help-commands";

// Prints every subcommand with its arguments and options (names,
// descriptions, value types, choices, defaults); 0, or 1 when the output
// failed.
int print_reference(const CLI::App &app);

}  // namespace qt

#endif
