// qorel lsp: a language server for template authors over a byte stream
// (standard input and output): lint findings as diagnostics while they type,
// completion of members, translation keys and flag names, hover with the
// member reference and a key's translations, and go to definition of keys
// and flags.
#ifndef QOREL_TOOL_LSP_H
#define QOREL_TOOL_LSP_H

#include <istream>
#include <ostream>

namespace qt {

// Serves until the client's exit notification or the end of `in`; 0 after a
// shutdown request, else 1.
int serve_lsp(std::istream &in, std::ostream &out);

}  // namespace qt

#endif
