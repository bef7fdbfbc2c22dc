// Mechanical fixes: the spans of a member's key and value in the text as the
// template reader accepts it (comments, single quotes, unquoted keys), and
// the edits that rewrite only those spans.
#include <algorithm>

#include "lint.h"

namespace qt {

namespace {

struct Span {
  size_t begin = 0, end = 0;
};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The offset of the first byte at or after `at` that is neither white space
// nor part of a comment.
size_t skip_blank(std::string_view text, size_t at) {
  while (at < text.size()) {
    if (is_space(text[at])) {
      ++at;
    } else if (text.substr(at, 2) == "//") {
      at = text.find('\n', at);
      if (at == std::string_view::npos) return text.size();
    } else if (text.substr(at, 2) == "/*") {
      at = text.find("*/", at + 2);
      if (at == std::string_view::npos) return text.size();
      at += 2;
    } else {
      break;
    }
  }
  return at;
}

// A quoted string from its opening quote to just past its closing one.
std::optional<Span> quoted_at(std::string_view text, size_t at) {
  char quote = text[at];
  for (size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\')
      ++i;
    else if (text[i] == quote)
      return Span{at, i + 1};
  }
  return std::nullopt;
}

// A string, or a bare word (an unquoted key, a number, true, false, null).
std::optional<Span> token_at(std::string_view text, size_t at) {
  if (at >= text.size()) return std::nullopt;
  if (text[at] == '"' || text[at] == '\'') return quoted_at(text, at);
  size_t end = at;
  while (end < text.size() && !is_space(text[end]) &&
         std::string_view(",:{}[]/\"'").find(text[end]) == std::string_view::npos)
    ++end;
  if (end == at) return std::nullopt;
  return Span{at, end};
}

// The value of the member whose key stands at `key_pos`.
std::optional<Span> value_of(std::string_view text, size_t key_pos) {
  auto key = token_at(text, key_pos);
  if (!key) return std::nullopt;
  size_t colon = skip_blank(text, key->end);
  if (colon >= text.size() || text[colon] != ':') return std::nullopt;
  return token_at(text, skip_blank(text, colon + 1));
}

}  // namespace

size_t apply_edits(std::string &text, std::vector<FixEdit> edits) {
  std::stable_sort(edits.begin(), edits.end(),
                   [](const FixEdit &a, const FixEdit &b) { return a.offset < b.offset; });
  std::vector<const FixEdit *> kept;
  size_t reach = 0;
  for (const auto &e : edits) {
    if (e.offset > text.size() || e.length > text.size() - e.offset) continue;
    if (!kept.empty() && e.offset < reach) continue;
    kept.push_back(&e);
    reach = e.offset + e.length;
  }
  for (auto it = kept.rbegin(); it != kept.rend(); ++it)
    text.replace((*it)->offset, (*it)->length, (*it)->text);
  return kept.size();
}

std::optional<FixEdit> rename_member(std::string_view text, size_t key_pos,
                                     const std::string &name) {
  auto key = token_at(text, key_pos);
  if (!key) return std::nullopt;
  bool quoted = text[key->begin] == '"' || text[key->begin] == '\'';
  if (!quoted) return FixEdit{key->begin, key->end - key->begin, name};
  return FixEdit{key->begin + 1, key->end - key->begin - 2, name};
}

std::optional<FixEdit> replace_value(std::string_view text, size_t key_pos,
                                     const std::string &json) {
  auto value = value_of(text, key_pos);
  if (!value) return std::nullopt;
  return FixEdit{value->begin, value->end - value->begin, json};
}

bool only_nearest(std::string_view name, const std::string &near,
                  const std::vector<std::string> &candidates) {
  if (near.empty()) return false;
  size_t d = edit_distance(name, near);
  for (const auto &c : candidates)
    if (c != near && c != name && edit_distance(name, c) <= d) return false;
  return true;
}

}  // namespace qt
