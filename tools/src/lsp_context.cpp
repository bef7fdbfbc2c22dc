/*
 * Turns editor positions into byte offsets and back, and works out from half-typed JSON which
 * object, member and token the cursor stands in. place_at scans from the start of the text and
 * keeps a stack of frames, one per open brace or bracket, whose kinds open_child looks up in the
 * schema. When the scan reaches the cursor, place_of turns the top frame into the answer. Broken
 * input does not stop the scan: stray characters are stepped over and unmatched closers ignored.
 * No state outlives a call, so each lookup reads the text afresh.
 */
#include "lsp_context.h"

#include <vector>

namespace qt {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool is_structural(char c) {
  return c == '{' || c == '}' || c == '[' || c == ']' || c == ':' || c == ',';
}
// In UTF-8 the bytes after a lead byte have the form 10xxxxxx, which the mask tests.
bool is_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
// UTF-16 code units of the code point whose lead byte is `c`.
int utf16_units(char c) {
  // Lead bytes from F0 on start four-byte characters, which lie above U+FFFF and take a surrogate
  // pair in UTF-16.
  return static_cast<unsigned char>(c) >= 0xF0 ? 2 : 1;
}

// Past a string starting at its quote `at`: after the closing quote, or at
// the line end or text end when it is still open.
size_t string_end(std::string_view text, size_t at, bool &closed) {
  char quote = text[at];
  for (size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
      continue;
    }
    if (text[i] == quote) {
      closed = true;
      return i + 1;
    }
    if (text[i] == '\n') break;
  }
  // An open string ends with its line, so a quote just typed does not swallow the members on the
  // lines below it.
  closed = false;
  size_t nl = text.find('\n', at);
  return nl == std::string_view::npos ? text.size() : nl;
}

// Returns `at` itself when a blank, structural character, quote or slash stands there. Callers
// must then step on by themselves, or they would not advance.
size_t word_end(std::string_view text, size_t at) {
  size_t i = at;
  while (i < text.size() && !is_blank(text[i]) && !is_structural(text[i]) && text[i] != '"' &&
         text[i] != '\'' && text[i] != '/')
    ++i;
  return i;
}

// Past a comment starting at `at`, or `at` when none starts there.
size_t comment_end(std::string_view text, size_t at) {
  if (at + 1 >= text.size() || text[at] != '/') return at;
  if (text[at + 1] == '/') {
    size_t nl = text.find('\n', at);
    return nl == std::string_view::npos ? text.size() : nl;
  }
  if (text[at + 1] == '*') {
    size_t close = text.find("*/", at + 2);
    return close == std::string_view::npos ? text.size() : close + 2;
  }
  return at;
}

// Drops the backslash and keeps the next character as it is, so \" gives a quote, while \n gives
// the letter n. A backslash at the very end is kept.
std::string unquote(std::string_view token) {
  std::string out;
  for (size_t i = 0; i < token.size(); ++i) {
    if (token[i] == '\\' && i + 1 < token.size()) ++i;
    out += token[i];
  }
  return out;
}

// What a container expects next: an object goes round Key, Colon, Value, Comma, and a list goes
// between Value and Comma.
enum class Want { Key, Colon, Value, Comma };

struct Frame {
  bool object = true;
  // While this is false, kind holds only its default and must not be relied on.
  bool known = true;
  ObjKind kind = ObjKind::Group;  // an object's kind, or a list's element kind
  std::string name;               // the member that holds a list, or the last key of an object
  Want want = Want::Key;
};

// The kind of the container a member opens, when the format names it.
void open_child(std::vector<Frame> &frames, bool object) {
  Frame child;
  child.object = object;
  child.want = object ? Want::Key : Want::Value;
  // The root counts as known only when it is an object, and then has the default kind, Group.
  if (frames.empty()) {
    child.known = object;
    frames.push_back(child);
    return;
  }
  // This reference points into the vector, so the push has to wait until the last use of it.
  const Frame &up = frames.back();
  child.known = false;
  // Nothing below an unknown container can be known, so the child stays unknown.
  if (!up.known) {
  } else if (!up.object) {
    child.kind = up.kind;
    child.known = object;
  } else if (const SchemaMember *m = find_member(up.kind, up.name)) {
    child.kind = m->child;
    // The bracket has to fit the schema: a list opened by [ or a non-list opened by { is known,
    // and the two crossed cases are not.
    child.known = (m->type == MemberType::List) != object;
    if (!object) child.name = m->name;
  }
  frames.push_back(child);
}

CursorPlace place_of(const std::vector<Frame> &frames, size_t begin, size_t end) {
  CursorPlace p;
  p.begin = begin;
  p.end = end;
  // The role stays None outside any container, inside a list, and where a colon or comma is due.
  if (frames.empty()) return p;
  const Frame &f = frames.back();
  p.known = f.known;
  p.kind = f.kind;
  if (f.object && f.want == Want::Key) p.role = Role::MemberName;
  if (f.object && f.want == Want::Value) {
    p.role = Role::MemberValue;
    p.member = f.name;
  }
  return p;
}

void after_value(std::vector<Frame> &frames) {
  if (!frames.empty()) frames.back().want = Want::Comma;
}

}  // namespace

LspPosition position_of(std::string_view text, size_t offset) {
  LspPosition p;
  size_t start = 0;
  for (size_t i = 0; i < offset && i < text.size(); ++i)
    if (text[i] == '\n') {
      ++p.line;
      start = i + 1;
    }
  // For a one-byte letter, a four-byte emoji and then the cursor at offset 5, the character is 1 +
  // 2 = 3.
  for (size_t i = start; i < offset && i < text.size(); ++i)
    if (!is_continuation(text[i])) p.character += utf16_units(text[i]);
  return p;
}

size_t offset_of(std::string_view text, const LspPosition &pos) {
  size_t i = 0;
  for (int line = 0; line < pos.line; ++line) {
    size_t nl = text.find('\n', i);
    // A line beyond the last one gives the end of the text.
    if (nl == std::string_view::npos) return text.size();
    i = nl + 1;
  }
  for (int units = 0; i < text.size() && text[i] != '\n' && units < pos.character;) {
    // Whole characters are stepped over, so a position between the two halves of a surrogate pair
    // lands behind the character.
    units += utf16_units(text[i]);
    ++i;
    while (i < text.size() && is_continuation(text[i])) ++i;
  }
  return i;
}

size_t token_end(std::string_view text, size_t offset) {
  if (offset >= text.size()) return text.size();
  if (text[offset] == '"' || text[offset] == '\'') {
    bool closed = false;
    return string_end(text, offset, closed);
  }
  size_t end = word_end(text, offset);
  // A structural character or blank counts as a token of one byte.
  return end == offset ? offset + 1 : end;
}

// In {"Type": with the cursor at the end, the brace opens a frame, the string becomes its name,
// and the colon sets Want::Value, so the result is a MemberValue of Type.
CursorPlace place_at(std::string_view text, size_t offset) {
  std::vector<Frame> frames;
  size_t i = 0;
  while (i < text.size()) {
    if (is_blank(text[i])) {
      ++i;
      continue;
    }
    if (size_t c = comment_end(text, i); c != i) {
      if (offset > i && offset < c) return CursorPlace{};
      i = c;
      continue;
    }
    // A token that starts right at the cursor is still read, so the cursor counts as on it. A
    // structural character there ends the scan instead: between { and } the place is inside the
    // object.
    if (i >= offset && !(i == offset && !is_structural(text[i]))) break;
    char ch = text[i];
    if (ch == '{' || ch == '[') {
      open_child(frames, ch == '{');
      ++i;
      continue;
    }
    if (ch == '}' || ch == ']') {
      if (!frames.empty()) frames.pop_back();
      // The closed container was itself a value of the one around it, which now awaits a comma.
      after_value(frames);
      ++i;
      continue;
    }
    if (ch == ':' || ch == ',') {
      if (!frames.empty()) {
        Frame &f = frames.back();
        f.want = ch == ',' ? (f.object ? Want::Key : Want::Value) : Want::Value;
      }
      ++i;
      continue;
    }
    bool quoted = ch == '"' || ch == '\'', closed = false;
    size_t end = quoted ? string_end(text, i, closed) : word_end(text, i);
    if (end == i) end = i + 1;  // a stray character
    // The end of a token that may still grow belongs to it: behind tru the cursor is on the word,
    // but behind a closing quote it has left the string.
    bool open = !quoted || !closed;
    if (offset >= i && (offset < end || (offset == end && open))) {
      CursorPlace p = place_of(frames, i, end);
      p.quoted = quoted;
      p.closed = closed;
      std::string_view inner = text.substr(i, end - i);
      if (quoted) inner = inner.substr(1, inner.size() - (closed ? 2 : 1));
      p.text = quoted ? unquote(inner) : std::string(inner);
      return p;
    }
    if (!frames.empty()) {
      Frame &f = frames.back();
      if (f.object && f.want == Want::Key) {
        // The name is kept because the value after the colon, or the container it opens, is looked
        // up by it.
        f.name = quoted ? unquote(text.substr(i + 1, end - i - (closed ? 2 : 1)))
                        : std::string(text.substr(i, end - i));
        f.want = Want::Colon;
      } else {
        f.want = Want::Comma;
      }
    }
    i = end;
  }
  // The cursor stands between tokens, so the range is empty and the role comes from what the
  // container expects.
  return place_of(frames, offset, offset);
}

}  // namespace qt
