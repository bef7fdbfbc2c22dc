/*
 * Maps between the decoded text of a bundle entry and the document that holds it as a JSON string,
 * and between file paths and URIs. bundle_entries parses the bundle and has decode_member build a
 * view per string member, with a table giving the source offset of every decoded byte. to_document
 * and from_document read that table in the two directions, and written encodes new text for the
 * way back. A view from file_entry has no such table, because the document is the entry itself.
 */
#include "lsp_entries.h"

#include <algorithm>

#include "json.h"
#include "text.h"

namespace qt {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hex digits at `at`, or -1.
long hex4(std::string_view text, size_t at) {
  // Fewer than four characters left is a failure too, so the digits are not read past the end.
  if (at + 4 > text.size()) return -1;
  long v = 0;
  for (size_t i = at; i < at + 4; ++i) {
    int d = hex_value(text[i]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// Picks the shortest form for the code point: U+20AC needs three bytes and becomes E2 82 AC.
void put_utf8(std::string &out, unsigned long cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char simple_escape(char c) {
  switch (c) {
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case 'r':
      return '\r';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    default:
      // An escape that is not listed also gives its own letter, so decoding goes on.
      return c;  // " \ /
  }
}

// Decodes the JSON string whose opening quote is at `quote`, noting where
// each decoded byte came from.
EntryView decode_member(std::string_view text, size_t quote) {
  EntryView e;
  e.begin = quote + 1;
  size_t i = quote + 1;
  while (i < text.size() && text[i] != '"') {
    size_t from = i, before = e.text.size();
    // A backslash as the last byte of the text has nothing to escape and is copied as it is.
    if (text[i] != '\\' || i + 1 >= text.size()) {
      e.text += text[i++];
    } else if (text[i + 1] != 'u') {
      e.text += simple_escape(text[i + 1]);
      i += 2;
    } else {
      long cp = hex4(text, i + 2);
      i += cp < 0 ? 2 : 6;
      if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i] == '\\' &&
          text[i + 1] == 'u') {
        long low = hex4(text, i + 2);
        if (low >= 0xDC00 && low < 0xE000) {
          // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          i += 6;
        }
      }
      put_utf8(e.text, static_cast<unsigned long>(cp < 0 ? 0xFFFD : cp));
    }
    e.at.insert(e.at.end(), e.text.size() - before, from);
  }
  // One more offset, that of the closing quote, lets the end of the text be mapped. With the
  // opening quote at 10, "a\nb" gives 11, 12, 14, 15.
  e.at.push_back(i);
  return e;
}

}  // namespace

std::string uri_path(const std::string &uri) {
  const std::string scheme = "file://";
  // Other schemes name no file, which the empty path tells the caller.
  if (uri.compare(0, scheme.size(), scheme) != 0) return "";
  std::string out;
  for (size_t i = scheme.size(); i < uri.size(); ++i) {
    // Both digits must lie inside the URI. A percent sign without two hex digits is copied
    // unchanged.
    int hi = i + 2 < uri.size() ? hex_value(uri[i + 1]) : -1;
    int lo = i + 2 < uri.size() ? hex_value(uri[i + 2]) : -1;
    if (uri[i] == '%' && hi >= 0 && lo >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += uri[i];
    }
  }
#ifdef _WIN32
  if (out.size() > 2 && out[0] == '/' && out[2] == ':') out.erase(0, 1);  // /C:/x
#endif
  return out;
}

std::string path_uri(const std::string &path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  if (!path.empty() && path[0] != '/') out += '/';  // C:/x
  for (char ch : path) {
    auto c = static_cast<unsigned char>(ch);
#ifdef _WIN32
    // This has to come before the test below, or a backslash would be written as %5C instead of
    // separating folders.
    if (c == '\\') c = '/';
#endif
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

size_t EntryView::to_document(size_t offset) const {
  if (!escaped()) return begin + offset;
  // Offsets beyond the text are held at the last item, the closing quote.
  return at[std::min(offset, at.size() - 1)];
}

std::optional<size_t> EntryView::from_document(size_t offset) const {
  if (!escaped()) {
    // The end itself is allowed, so a cursor behind the last byte still belongs to the entry.
    if (offset < begin || offset > begin + text.size()) return std::nullopt;
    return offset - begin;
  }
  if (offset < begin || offset > at.back()) return std::nullopt;
  // The first byte at or after the offset (inside an escape: the byte it makes).
  return static_cast<size_t>(std::lower_bound(at.begin(), at.end(), offset) - at.begin());
}

std::string EntryView::written(const std::string &replacement) const {
  if (!escaped()) return replacement;
  // json_quote adds the outer quotes, which the document already has, so they are cut off: a"b
  // becomes a\"b.
  std::string q = json_quote(replacement);
  return q.substr(1, q.size() - 2);
}

// A bundle is told by its shape: an object whose members are all strings, with at least one name
// ending in .json. An empty object fails the second test.
bool is_bundle_text(std::string_view text) {
  JsonRead read = read_json(text, Dialect::Bundle);
  if (!read.root || !read.root->is_object()) return false;
  bool named = false;
  for (const auto &m : read.root->members) {
    if (m.value.kind != JsonValue::Kind::String) return false;
    named = named || m.name.ends_with(".json");
  }
  return named;
}

std::vector<EntryView> bundle_entries(std::string_view text) {
  std::vector<EntryView> out;
  JsonRead read = read_json(text, Dialect::Bundle);
  if (!read.root || !read.root->is_object()) return out;
  for (const auto &m : read.root->members) {
    // decode_member takes for granted that a double quote stands at the given place, so this is
    // checked before the call.
    if (m.value.kind != JsonValue::Kind::String || m.value.pos >= text.size() ||
        text[m.value.pos] != '"')
      continue;
    EntryView e = decode_member(text, m.value.pos);
    e.name = m.name;
    // The place of the member's name is kept as well, apart from begin, which points into its
    // value.
    e.key_pos = m.pos;
    out.push_back(std::move(e));
  }
  return out;
}

// begin and the offset table keep their defaults, as nothing in a plain file has been decoded.
EntryView file_entry(const std::string &name, const std::string &text) {
  EntryView e;
  e.name = name;
  e.text = text;
  return e;
}

}  // namespace qt
