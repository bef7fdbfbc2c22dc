// Mechanical fixes: the spans of a member's key and value in the text as the
// template reader accepts it (comments, single quotes, unquoted keys), and
// the edits that rewrite only those spans.
#include <qorel.h>

#include <algorithm>
#include <map>

#include "common.h"
#include "input.h"
#include "lint.h"
#include "text.h"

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

// The fix edits of the findings, by entry.
std::map<std::string, std::vector<const Finding *>> fixable(const LintReport &report) {
  std::map<std::string, std::vector<const Finding *>> out;
  for (const auto &f : report.findings)
    if (!f.fix.empty()) out[f.entry].push_back(&f);
  return out;
}

std::vector<FixEdit> edits_of(const std::vector<const Finding *> &findings) {
  std::vector<FixEdit> edits;
  for (const Finding *f : findings) edits.insert(edits.end(), f->fix.begin(), f->fix.end());
  return edits;
}

size_t hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<size_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<size_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<size_t>(c - 'A' + 10);
  return 16;
}

// The code point of the \uXXXX at `at`, or -1 when it is not one.
long u_escape(std::string_view raw, size_t at) {
  if (at + 6 > raw.size() || raw[at] != '\\' || raw[at + 1] != 'u') return -1;
  long cp = 0;
  for (size_t i = at + 2; i < at + 6; ++i) {
    size_t d = hex_digit(raw[i]);
    if (d == 16) return -1;
    cp = cp * 16 + static_cast<long>(d);
  }
  return cp;
}

size_t utf8_length(long cp) {
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// For each offset of the decoded text, where it begins in the raw contents
// of a JSON string (npos inside an escape); empty when an escape is not
// one this knows.
std::vector<size_t> decoded_offsets(std::string_view raw) {
  std::vector<size_t> at;
  for (size_t i = 0; i < raw.size();) {
    at.push_back(i);
    if (raw[i] != '\\') {
      ++i;
      continue;
    }
    if (i + 1 >= raw.size()) return {};
    size_t decoded = 1, width = 2;
    if (raw[i + 1] == 'u') {
      long cp = u_escape(raw, i);
      if (cp < 0) return {};
      width = 6;
      long low = cp >= 0xD800 && cp < 0xDC00 ? u_escape(raw, i + 6) : -1;
      if (low >= 0xDC00 && low < 0xE000) {
        cp = 0x10000;
        width = 12;
      } else if (cp >= 0xD800 && cp < 0xE000) {
        return {};  // a lone surrogate: how it decodes is the reader's choice
      }
      decoded = utf8_length(cp);
    } else if (std::string_view("\"\\/bfnrt").find(raw[i + 1]) == std::string_view::npos) {
      return {};
    }
    for (size_t k = 1; k < decoded; ++k) at.push_back(std::string_view::npos);
    i += width;
  }
  at.push_back(raw.size());
  return at;
}

// The escaped form of a text inside a JSON string.
std::string escaped(std::string_view text) {
  std::string q = json_quote(text);
  return q.substr(1, q.size() - 2);
}

// The entry's edits as edits of the bundle file, whose member `value` (a
// string at its opening quote) holds the entry's text.
bool bundle_edits(std::string_view bytes, size_t value, std::vector<FixEdit> &edits) {
  auto span = quoted_at(bytes, value);
  if (!span) return false;
  std::string_view raw = bytes.substr(span->begin + 1, span->end - span->begin - 2);
  std::vector<size_t> at = decoded_offsets(raw);
  for (auto &e : edits) {
    size_t end = e.offset + e.length;
    if (end >= at.size() || at[e.offset] == std::string_view::npos ||
        at[end] == std::string_view::npos)
      return false;
    e = {span->begin + 1 + at[e.offset], at[end] - at[e.offset], escaped(e.text)};
  }
  return true;
}

// The bundle member that holds the text the library loaded for `entry`.
std::optional<size_t> bundle_member(const JsonValue &root, const std::string &entry) {
  std::string loaded = str(qorel_entry_text(entry.c_str()));
  std::optional<size_t> found;
  for (const auto &m : root.members)
    if (m.name == entry && m.value.kind == JsonValue::Kind::String &&
        m.value.text.compare(0, loaded.size(), loaded) == 0)
      found = m.value.pos;
  return found;
}

bool fix_bundle(const std::string &path, const LintReport &report, std::vector<FixedFile> &done,
                std::string &error) {
  std::string bytes;
  if (!read_file(path, bytes)) return error = "cannot read " + path, false;
  JsonRead read = read_json(bytes, Dialect::Bundle);
  if (!read.root || !read.root->is_object())
    return error = path + " is not a plain JSON bundle (unpack a compressed one to fix it)", false;
  std::vector<FixEdit> all;
  std::vector<FixedFile> fixed;
  for (const auto &[entry, findings] : fixable(report)) {
    std::vector<FixEdit> edits = edits_of(findings);
    auto member = bundle_member(*read.root, entry);
    if (!member || !bundle_edits(bytes, *member, edits))
      return error = "cannot find the text of " + entry + " in " + path, false;
    all.insert(all.end(), edits.begin(), edits.end());
    fixed.push_back({entry_label(entry), edits.size(), findings.size()});
  }
  apply_edits(bytes, all);
  if (!write_output(path, bytes)) return error = "cannot write " + path, false;
  done.insert(done.end(), fixed.begin(), fixed.end());
  return true;
}

// A folder's files, or a single template and the tables beside it.
bool fix_files(const LintReport &report, std::vector<FixedFile> &done, std::string &error) {
  for (const auto &[entry, findings] : fixable(report)) {
    std::string file = entry_label(entry), text;
    if (!read_file(file, text)) return error = "cannot read " + file, false;
    std::string loaded = str(qorel_entry_text(entry.c_str()));
    if (text.compare(0, loaded.size(), loaded) != 0)
      return error = file + " changed while it was checked", false;
    size_t made = apply_edits(text, edits_of(findings));
    if (!write_output(file, text)) return error = "cannot write " + file, false;
    done.push_back({file, made, findings.size()});
  }
  return true;
}

}  // namespace

bool write_fixes(const std::string &path, const LintReport &report, std::vector<FixedFile> &done,
                 std::string &error) {
  Input in;
  if (!read_input(path, in, error)) return false;
  if (in.kind == InputKind::Bundle) return fix_bundle(path, report, done, error);
  return fix_files(report, done, error);
}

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
