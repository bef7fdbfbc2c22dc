/*
 * Escapes text for JSON and HTML byte by byte, and measures, cuts and pads UTF-8 text by code
 * points. Measuring and cutting share one test for continuation bytes, so their counts agree.
 */
#include "text.h"

#include <cstdio>

namespace qt {

std::string json_quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Tests the unsigned copy because, where char is signed, UTF-8 bytes above 0x7F are
        // negative and would be escaped as control bytes.
        if (u < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", u);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

static bool continuation(char c) {
  // Continuation bytes have the bits 10xxxxxx: in 0xC3 0xA9 only the second matches, so the pair
  // counts as one.
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t display_width(std::string_view text) {
  size_t n = 0;
  for (char c : text)
    if (!continuation(c)) ++n;
  return n;
}

std::string fit(std::string_view text, size_t width) {
  if (display_width(text) <= width)
    return std::string(text) + std::string(width - display_width(text), ' ');
  std::string out;
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Stops before the code point that would fill the last column, leaving it for "~": "abcde" at
    // width 4 gives "abc~".
    if (!continuation(text[i]) && ++n == width) break;
    out += text[i];
  }
  return out + "~";
}

}  // namespace qt
