// A small, lenient JSON reader for what the tool inspects itself: the
// template source (to explain hidden items) and the strings table. It accepts
// what templates are written in: comments, trailing commas, single-quoted
// strings, unquoted keys, NaN/Infinity and a byte-order mark. Numbers keep
// their source text.
#ifndef QOREL_TOOL_JSON_READER_H
#define QOREL_TOOL_JSON_READER_H

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qt {

struct JsonMember;

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  std::string text;                 // string contents, number source text, "true"/"false"
  std::vector<JsonValue> items;     // Array
  std::vector<JsonMember> members;  // Object, in document order

  bool is_object() const { return kind == Kind::Object; }
  bool is_array() const { return kind == Kind::Array; }
  bool is_scalar_text() const {
    return kind == Kind::String || kind == Kind::Number || kind == Kind::Bool;
  }
  // Last member whose name equals `name` ignoring ASCII case, or nullptr.
  const JsonValue *get(std::string_view name) const;
  // Last member of exactly that name, or nullptr.
  const JsonValue *get_exact(std::string_view name) const;
  // The text of a scalar member (strings, numbers, booleans); nullopt when the
  // member is absent, null, an object or an array.
  std::optional<std::string> scalar(std::string_view name) const;
};

struct JsonMember {
  std::string name;
  JsonValue value;
};

// Parses the first JSON value of `text`; nullopt when it is not JSON.
std::optional<JsonValue> parse_json(std::string_view text);

bool iequal(std::string_view a, std::string_view b);

}  // namespace qt

#endif
