// What the language server knows of a place in a template text: LSP
// positions (lines and UTF-16 code units) against byte offsets, and what the
// cursor stands on, read by a forgiving scan that copes with the half-typed
// JSON of an editor.
#ifndef QOREL_TOOL_LSP_CONTEXT_H
#define QOREL_TOOL_LSP_CONTEXT_H

#include <string>
#include <string_view>

#include "schema.h"

namespace qt {

struct LspPosition {
  int line = 0;       // 0-based
  int character = 0;  // UTF-16 code units into the line
};
LspPosition position_of(std::string_view text, size_t offset);
// The byte offset of a position; past the end of a line gives its end.
size_t offset_of(std::string_view text, const LspPosition &pos);
// Where the JSON token at `offset` ends: a string with its closing quote, or
// a run of other characters up to a blank or a structural character.
size_t token_end(std::string_view text, size_t offset);

enum class Role { None, MemberName, MemberValue };

struct CursorPlace {
  Role role = Role::None;
  bool known = false;             // `kind` is a kind of the format (not inside an unknown member)
  ObjKind kind = ObjKind::Group;  // the object the cursor is in
  std::string member;             // for a value: the member it belongs to
  // The token under the cursor ([begin, end) with its quotes), or the empty
  // range at the cursor when it stands between tokens.
  size_t begin = 0, end = 0;
  bool quoted = false;  // the token is a string (closed or still open)
  bool closed = false;  // its closing quote is there
  std::string text;     // its contents
};
CursorPlace place_at(std::string_view text, size_t offset);

}  // namespace qt

#endif
