// JSON as the tool inspects it: a small tree read by yyjson with the same
// leniency as the library for each kind of entry, keeping where each member
// stands in the text. Numbers keep their source text.
//
// Positions come from yyjson's in-situ reading: a key's text points into the
// (copied, padded) input, so its offset is exact; a value's position is that
// of its own text (strings, numbers) or of its first member or element, and
// an empty container takes the position of the member that holds it.
#ifndef QOREL_TOOL_JSON_H
#define QOREL_TOOL_JSON_H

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
  size_t pos = 0;                   // byte offset in the text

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
  size_t pos = 0;  // offset of the key (its opening quote when quoted)
  JsonValue value;
};

// Which of the library's readers to follow: templates (comments, trailing
// commas, single quotes, unquoted keys, NaN/Infinity, BOM; stops after the
// value), the strings table (comments, trailing commas, BOM; nothing may
// follow), or a bundle (trailing commas and a BOM only).
enum class Dialect { Template, Strings, Bundle };

struct JsonError {
  std::string message;
  size_t pos = 0;
};

struct JsonRead {
  std::optional<JsonValue> root;  // nullopt when the text is not JSON
  JsonError error;                // set when root is nullopt
  size_t end = 0;                 // where the value ended (Template only)
};

JsonRead read_json(std::string_view text, Dialect dialect);
// The root value, or nullopt when the text is not JSON (template dialect).
std::optional<JsonValue> parse_json(std::string_view text);

bool iequal(std::string_view a, std::string_view b);

// Byte offsets to 1-based line and column (columns count code points).
class LineMap {
 public:
  explicit LineMap(std::string_view text);
  int line(size_t offset) const;
  int column(size_t offset) const;
  // "line:column"
  std::string at(size_t offset) const;

 private:
  std::string text_;
  std::vector<size_t> starts_;
};

// The library's messages name byte offsets ("at byte 220", "(byte 220: ...)");
// this adds the line and column of each in `text`: "at line 9, column 75
// (byte 220)".
std::string with_line_column(const std::string &message, std::string_view text);

}  // namespace qt

#endif
