// qorel lsp: the language server, speaking JSON-RPC on standard input and
// output to an editor that starts it.
#include <cstdio>
#include <iostream>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "commands.h"
#include "lsp.h"

namespace qt {

Command make_lsp(CLI::App &parent) {
  CLI::App *app = parent.add_subcommand(
      "lsp", "Language server for template folders (LSP over standard input and output)");
  // Editor clients often pass it; standard input and output is the only way here.
  app->add_flag("--stdio")->description("speak over standard input and output (the default)");
  app->footer("Started by an editor; see the README's Editor section for the settings.");
  return {app, [] {
#ifdef _WIN32
            // Message lengths count bytes: no newline translation.
            _setmode(_fileno(stdin), _O_BINARY);
            _setmode(_fileno(stdout), _O_BINARY);
#endif
            std::ios::sync_with_stdio(false);
            return serve_lsp(std::cin, std::cout);
          }};
}

}  // namespace qt
