// The subcommands of the tool, each registered on the main parser.
#ifndef QOREL_TOOL_COMMANDS_H
#define QOREL_TOOL_COMMANDS_H

#include "common.h"

namespace qt {

Command make_ls(CLI::App &parent);
Command make_lint(CLI::App &parent);
Command make_render(CLI::App &parent);
Command make_translate(CLI::App &parent);
Command make_tv(CLI::App &parent);
Command make_pack(CLI::App &parent);
Command make_unpack(CLI::App &parent);
Command make_preview(CLI::App &parent);
Command make_pages(CLI::App &parent);
Command make_matrix(CLI::App &parent);
Command make_diff(CLI::App &parent);
Command make_schema(CLI::App &parent);
Command make_search(CLI::App &parent);
Command make_lsp(CLI::App &parent);

}  // namespace qt

#endif
