/*
 * Reads JSON with yyjson into a tree of JsonValue that owns its texts and remembers byte offsets,
 * and turns such offsets into lines and columns. read_json copies the input into a padded buffer,
 * lets yyjson parse it in place, and Converter then derives each offset from where a text points
 * in that buffer. LineMap works on the original text, so offsets from the tree, from a JsonError
 * or from a library message can all be looked up in it.
 */
#include "json.h"

#include "yyjson_read.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace qt {

namespace {

// The read flags of the library's template, strings and bundle readers.
const yyjson_read_flag kTemplateFlags =
    YYJSON_READ_STOP_WHEN_DONE | YYJSON_READ_ALLOW_TRAILING_COMMAS | YYJSON_READ_ALLOW_COMMENTS |
    YYJSON_READ_ALLOW_INF_AND_NAN | YYJSON_READ_NUMBER_AS_RAW | YYJSON_READ_ALLOW_INVALID_UNICODE |
    YYJSON_READ_ALLOW_BOM | YYJSON_READ_ALLOW_SINGLE_QUOTED_STR | YYJSON_READ_ALLOW_UNQUOTED_KEY;
const yyjson_read_flag kStringsFlags = YYJSON_READ_ALLOW_TRAILING_COMMAS |
                                       YYJSON_READ_ALLOW_COMMENTS | YYJSON_READ_NUMBER_AS_RAW |
                                       YYJSON_READ_ALLOW_INVALID_UNICODE | YYJSON_READ_ALLOW_BOM;
// Without the raw-number flag numbers arrive converted, so 1.5 becomes the text "1.500000" in this
// dialect instead of its source text.
const yyjson_read_flag kBundleFlags =
    YYJSON_READ_ALLOW_TRAILING_COMMAS | YYJSON_READ_ALLOW_INVALID_UNICODE | YYJSON_READ_ALLOW_BOM;

// Deeper than the library reads (256 levels of objects and lists, about 430
// of JSON nesting); keeps the conversion's recursion bounded.
const int kMaxDepth = 1024;

yyjson_read_flag flags_of(Dialect d) {
  switch (d) {
    case Dialect::Template:
      return kTemplateFlags;
    case Dialect::Strings:
      return kStringsFlags;
    case Dialect::Bundle:
      return kBundleFlags;
  }
  return kTemplateFlags;
}

// Borrows the parse buffer, which must outlive the conversion. The values it returns hold copies,
// so document and buffer may go afterwards.
struct Converter {
  const char *base;
  size_t size;

  // Offset of a text that points into the buffer; `fallback` otherwise.
  size_t offset_of(const char *p, size_t fallback) const {
    if (p < base || p > base + size) return fallback;
    return static_cast<size_t>(p - base);
  }

  size_t key_offset(yyjson_val *key) const {
    size_t at = offset_of(yyjson_get_str(key), 0);
    // In {"Key":1} the key's text starts at 2 and the result is 1, its quote; in {Key:1} the byte
    // before is the brace, so the result is the text's own offset.
    if (at > 0 && (base[at - 1] == '"' || base[at - 1] == '\'')) --at;
    return at;
  }

  JsonValue convert(yyjson_val *v, size_t fallback, int depth) const {
    JsonValue out;
    out.pos = fallback;
    // A value nested too deep comes back as null at its holder's position.
    if (depth > kMaxDepth) return out;
    switch (yyjson_get_type(v)) {
      case YYJSON_TYPE_BOOL:
        out.kind = JsonValue::Kind::Bool;
        out.text = yyjson_get_bool(v) ? "true" : "false";
        break;
      case YYJSON_TYPE_RAW:
      case YYJSON_TYPE_NUM:
        out.kind = JsonValue::Kind::Number;
        out.text = yyjson_is_raw(v) ? std::string(yyjson_get_raw(v), yyjson_get_len(v))
                                    : std::to_string(yyjson_get_num(v));
        if (yyjson_is_raw(v)) out.pos = offset_of(yyjson_get_raw(v), fallback);
        break;
      case YYJSON_TYPE_STR:
        out.kind = JsonValue::Kind::String;
        out.text.assign(yyjson_get_str(v), yyjson_get_len(v));
        // The extra 1 is taken off again below, so a string outside the buffer ends up exactly at
        // the fallback.
        out.pos = offset_of(yyjson_get_str(v), fallback + 1);
        if (out.pos > 0) --out.pos;  // the opening quote
        break;
      case YYJSON_TYPE_ARR: {
        out.kind = JsonValue::Kind::Array;
        yyjson_val *item;
        yyjson_arr_iter it = yyjson_arr_iter_with(v);
        while ((item = yyjson_arr_iter_next(&it)) != nullptr)
          out.items.push_back(convert(item, fallback, depth + 1));
        // In {"a": [1]} read as a template the list gets offset 7, that of the 1. Nulls and
        // booleans have no text in the buffer and keep the holder's position.
        if (!out.items.empty()) out.pos = out.items.front().pos;
        break;
      }
      case YYJSON_TYPE_OBJ: {
        out.kind = JsonValue::Kind::Object;
        yyjson_val *key;
        yyjson_obj_iter it = yyjson_obj_iter_with(v);
        while ((key = yyjson_obj_iter_next(&it)) != nullptr) {
          JsonMember m;
          m.name.assign(yyjson_get_str(key), yyjson_get_len(key));
          m.pos = key_offset(key);
          // The key's offset is the fallback, so a null, a boolean or an empty container is placed
          // at its member name.
          m.value = convert(yyjson_obj_iter_get_val(key), m.pos, depth + 1);
          out.members.push_back(std::move(m));
        }
        if (!out.members.empty()) out.pos = out.members.front().pos;
        break;
      }
      default:
        break;
    }
    return out;
  }
};

}  // namespace

// Folds only A to Z; bytes above ASCII must match exactly.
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

const JsonValue *JsonValue::get(std::string_view name) const {
  const JsonValue *found = nullptr;
  // There is no early exit, so with {"Key":"a","key":"b"} the result is b.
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
  // Only the last match is looked at: a null after a string of the same name gives nullopt.
  if (v == nullptr || !v->is_scalar_text()) return std::nullopt;
  return v->text;
}

JsonRead read_json(std::string_view text, Dialect dialect) {
  JsonRead out;
  // In-situ reading needs a writable copy with yyjson's padding after it.
  std::unique_ptr<char[]> buf(new char[text.size() + YYJSON_PADDING_SIZE]);
  std::memcpy(buf.get(), text.data(), text.size());
  std::memset(buf.get() + text.size(), 0, YYJSON_PADDING_SIZE);
  yyjson_read_err err;
  yyjson_doc *doc = yyjson_read_opts(buf.get(), text.size(), flags_of(dialect) | YYJSON_READ_INSITU,
                                     nullptr, &err);
  if (doc == nullptr) {
    out.error.message = err.msg != nullptr ? err.msg : "?";
    out.error.pos = err.pos;
    return out;
  }
  Converter c{buf.get(), text.size()};
  out.end = yyjson_doc_get_read_size(doc);
  out.root = c.convert(yyjson_doc_get_root(doc), 0, 0);
  yyjson_doc_free(doc);
  return out;
}

std::optional<JsonValue> parse_json(std::string_view text) {
  return read_json(text, Dialect::Template).root;
}

// Keeps its own copy of the text. The first start is 0 even for an empty text, so line() never
// falls below 1.
LineMap::LineMap(std::string_view text) : text_(text) {
  starts_.push_back(0);
  for (size_t i = 0; i < text_.size(); ++i)
    if (text_[i] == '\n') starts_.push_back(i + 1);
}

int LineMap::line(size_t offset) const {
  auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
  return static_cast<int>(it - starts_.begin());
}

int LineMap::column(size_t offset) const {
  size_t start = starts_[static_cast<size_t>(line(offset) - 1)];
  int col = 1;
  // UTF-8 continuation bytes (10xxxxxx) are not counted, so a two-byte letter takes one column. An
  // offset past the end stops at the end of the text.
  for (size_t i = start; i < offset && i < text_.size(); ++i)
    if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++col;
  return col;
}

std::string LineMap::at(size_t offset) const {
  return std::to_string(line(offset)) + ":" + std::to_string(column(offset));
}

std::string with_line_column(const std::string &message, std::string_view text) {
  static const std::string kWord = "byte ";
  std::string out;
  LineMap map(text);
  size_t from = 0;
  for (size_t at; (at = message.find(kWord, from)) != std::string::npos;) {
    size_t digits = at + kWord.size(), end = digits;
    while (end < message.size() && message[end] >= '0' && message[end] <= '9') ++end;
    // Without digits, or with more than 18, the word is copied unchanged; the limit keeps the
    // number within what stoull can return without throwing.
    if (end == digits || end - digits > 18) {
      out += message.substr(from, digits - from);
      from = digits;
      continue;
    }
    size_t offset = std::stoull(message.substr(digits, end - digits));
    bool parenthesised = at > 0 && message[at - 1] == '(';
    out += message.substr(from, at - from);
    out += "line " + std::to_string(map.line(offset)) + ", column " +
           std::to_string(map.column(offset));
    out += parenthesised ? ", " + message.substr(at, end - at)
                         : " (" + message.substr(at, end - at) + ")";
    from = end;
  }
  return out + message.substr(from);
}

}  // namespace qt
