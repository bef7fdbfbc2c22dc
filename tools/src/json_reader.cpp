/*
 * A hand-written recursive parser that builds the JsonValue tree, with lookups by member name. One
 * cursor moves through the text: value looks at the next character and passes control to object,
 * array, string or literal, and the first two call value again one level deeper. A failure comes
 * back as nullopt through every level, so no partial tree is returned. Positions are not recorded,
 * and text after the first value is not looked at.
 */
#include "json_reader.h"

#include <cstdint>

namespace qt {

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Duplicates stay in members in reading order, and going on after a match lets the last one win.
const JsonValue *JsonValue::get(std::string_view name) const {
  const JsonValue *found = nullptr;
  for (const auto &m : members)
    if (iequal(m.name, name)) found = &m.value;
  return found;
}

const JsonValue *JsonValue::get_exact(std::string_view name) const {
  const JsonValue *found = nullptr;
  for (const auto &m : members)
    if (m.name == name) found = &m.value;
  return found;
}

std::optional<std::string> JsonValue::scalar(std::string_view name) const {
  const JsonValue *v = get(name);
  if (v == nullptr || !v->is_scalar_text()) return std::nullopt;
  return v->text;
}

namespace {

// Holds only a view, so the text must outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  std::optional<JsonValue> value(int depth) {
    // Bounds the recursion: each container adds one level, and a value beyond 512 fails the whole
    // read.
    if (depth > 512) return std::nullopt;
    skip_space();
    if (pos_ >= s_.size()) return std::nullopt;
    char c = s_[pos_];
    if (c == '{') return object(depth);
    if (c == '[') return array(depth);
    if (c == '"' || c == '\'') {
      JsonValue v;
      v.kind = JsonValue::Kind::String;
      if (!string(v.text)) return std::nullopt;
      return v;
    }
    return literal();
  }

 private:
  std::string_view s_;
  size_t pos_ = 0;

  void skip_space() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '*') {
        size_t end = s_.find("*/", pos_ + 2);
        pos_ = end == std::string_view::npos ? s_.size() : end + 2;
      } else {
        return;
      }
    }
  }

  bool eat(char c) {
    skip_space();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  std::optional<JsonValue> object(int depth) {
    JsonValue v;
    v.kind = JsonValue::Kind::Object;
    ++pos_;
    while (true) {
      // Tested before each member, which admits both {} and a trailing comma, as in {"a":1,}. {,}
      // still fails, since a comma cannot start a key.
      if (eat('}')) return v;
      std::string key;
      skip_space();
      if (pos_ < s_.size() && (s_[pos_] == '"' || s_[pos_] == '\'')) {
        if (!string(key)) return std::nullopt;
      } else if (!bare_word(key)) {
        return std::nullopt;
      }
      if (!eat(':')) return std::nullopt;
      auto member = value(depth + 1);
      if (!member) return std::nullopt;
      v.members.push_back({std::move(key), std::move(*member)});
      if (eat(',')) continue;
      if (eat('}')) return v;
      return std::nullopt;
    }
  }

  std::optional<JsonValue> array(int depth) {
    JsonValue v;
    v.kind = JsonValue::Kind::Array;
    ++pos_;
    while (true) {
      // As in object, this accepts [] and [1,], the latter with one item.
      if (eat(']')) return v;
      auto item = value(depth + 1);
      if (!item) return std::nullopt;
      v.items.push_back(std::move(*item));
      if (eat(',')) continue;
      if (eat(']')) return v;
      return std::nullopt;
    }
  }

  // Signs and the dot belong to a word so that -1.5e+3 is taken whole; bytes from 0x80 up let
  // unquoted keys hold non-ASCII text.
  static bool word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '-' || c == '+' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
  }

  // Fails on an empty word, which is what lets literal look at word[0].
  bool bare_word(std::string &out) {
    size_t start = pos_;
    while (pos_ < s_.size() && word_char(s_[pos_])) ++pos_;
    out.assign(s_.substr(start, pos_ - start));
    return !out.empty();
  }

  std::optional<JsonValue> literal() {
    std::string word;
    if (!bare_word(word)) return std::nullopt;
    JsonValue v;
    if (word == "null") return v;
    if (word == "true" || word == "false") {
      v.kind = JsonValue::Kind::Bool;
      v.text = word;
      return v;
    }
    char c = word[0];
    // The first character is enough for a number, and the source text is kept without checking the
    // rest. -Infinity passes through its sign, while .5 is refused.
    bool numeric = (c >= '0' && c <= '9') || c == '-' || c == '+' || word == "NaN" ||
                   word == "Infinity" || word == "Inf";
    if (!numeric) return std::nullopt;
    v.kind = JsonValue::Kind::Number;
    v.text = word;
    return v;
  }

  // The lead byte holds the top bits and each following byte six more: 0x20AC becomes E2 82 AC.
  static void put_utf8(std::string &out, uint32_t cp) {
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

  // On failure the cursor may already have moved, so a caller that wants to go on must restore it,
  // as escape does for the second half of a pair.
  bool hex4(uint32_t &out) {
    if (pos_ + 4 > s_.size()) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      char c = s_[pos_++];
      out <<= 4;
      if (c >= '0' && c <= '9')
        out |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        out |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        out |= static_cast<uint32_t>(c - 'A' + 10);
      else
        return false;
    }
    return true;
  }

  // Starts just after the backslash. An unlisted escape yields its own character, which also
  // covers quotes, slash and backslash.
  bool escape(std::string &out) {
    if (pos_ >= s_.size()) return false;
    char c = s_[pos_++];
    switch (c) {
      case 'n':
        out += '\n';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'u':
        break;
      default:
        out += c;
        return true;
    }
    uint32_t cp = 0;
    if (!hex4(cp)) return false;
    // A high surrogate is joined with the low one after it: D83D DE00 gives 0x10000 + (0x3D << 10)
    // + 0x200 = 0x1F600.
    if (cp >= 0xD800 && cp < 0xDC00 && s_.substr(pos_, 2) == "\\u") {
      size_t save = pos_;
      pos_ += 2;
      uint32_t low = 0;
      if (hex4(low) && low >= 0xDC00 && low < 0xE000) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      } else {
        // What follows is not a low surrogate, so the cursor returns to its backslash and string
        // reads it as an escape of its own.
        pos_ = save;
      }
    }
    put_utf8(out, cp);
    return true;
  }

  // Expects the cursor on the opening quote. Only the same quote closes the string, so "it's"
  // needs no escape; running out of text first is a failure.
  bool string(std::string &out) {
    char quote = s_[pos_++];
    out.clear();
    while (pos_ < s_.size()) {
      char c = s_[pos_++];
      if (c == quote) return true;
      if (c == '\\') {
        if (!escape(out)) return false;
      } else {
        out += c;
      }
    }
    return false;
  }
};

}  // namespace

std::optional<JsonValue> parse_json(std::string_view text) {
  Reader reader(text);
  return reader.value(0);
}

}  // namespace qt
