// Text helpers of the tool: JSON and HTML escaping, display width and
// padding of UTF-8 texts.
#ifndef QOREL_TOOL_TEXT_H
#define QOREL_TOOL_TEXT_H

#include <string>
#include <string_view>

namespace qt {

// A JSON string literal for any bytes: quotes, backslashes and control bytes
// escaped, every other byte (UTF-8 or not) copied unchanged.
std::string json_quote(std::string_view text);
std::string html_escape(std::string_view text);
// Number of code points (continuation bytes are not counted).
size_t display_width(std::string_view text);
// Cuts to `width` code points (ending in "~" when cut), then pads with spaces.
std::string fit(std::string_view text, size_t width);

}  // namespace qt

#endif
