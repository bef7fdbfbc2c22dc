// Inputs a broken or hostile sender could ship, made on the fly (none is
// kept as a file): bundles and templates that are huge, deep, wide or
// repetitive, each sized by a scale so that the benchmarks can grow them.
// Shared by the hostile corpus test and bench/hostile_bench.
#pragma once
#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

#include <zlib.h>

namespace hostile {

// The largest inflated bundle the library accepts.
const size_t kInflateCap = 134217728;
// The parser's nesting limit: objects deeper than this stay empty.
const int kDepthLimit = 256;

const char kEscaped[] =
    "\"\\\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15"
    "\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f";

inline std::string json_str(const std::string &s) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  out.reserve(s.size() + 2);
  size_t from = 0;
  for (;;) {
    // the next byte that needs an escape (strcspn also stops at a zero byte)
    size_t at = from + strcspn(s.c_str() + from, kEscaped);
    out.append(s, from, at - from);
    if (at == s.size()) break;
    unsigned char c = (unsigned char)s[at];
    if (c >= 32) {
      out += '\\';
      out += (char)c;
    } else {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
    from = at + 1;
  }
  return out + "\"";
}

// count copies of piece, built by doubling.
inline std::string repeated(const std::string &piece, size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  std::string chunk = piece;
  for (size_t n = count; n; n >>= 1) {
    if (n & 1) out += chunk;
    if (n > 1) chunk += chunk;
  }
  return out;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

inline std::string bundle_of(const Entries &entries) {
  std::string out = "{";
  for (size_t i = 0; i < entries.size(); i++)
    out += (i ? "," : "") + json_str(entries[i].first) + ":" + json_str(entries[i].second);
  return out + "}";
}

// A zlib stream of the bytes (fastest level: the inputs are repetitive).
inline std::string zlib_of(const std::string &bytes) {
  uLongf n = compressBound(bytes.size());
  std::string out(n, '\0');
  compress2(reinterpret_cast<Bytef *>(&out[0]), &n, reinterpret_cast<const Bytef *>(bytes.data()),
            bytes.size(), Z_BEST_SPEED);
  out.resize(n);
  return out;
}

// A plain bundle of exactly size bytes: one entry whose text is spaces.
inline std::string bundle_of_size(size_t size) {
  const std::string head = "{\"pad.json\":\"", tail = "\"}";
  return head + std::string(size - head.size() - tail.size(), ' ') + tail;
}

// A template whose root Settings list holds count copies of element.
inline std::string settings_of(const std::string &element, size_t count) {
  if (count == 0) return "{\"Settings\":[]}";
  return "{\"Settings\":[" + repeated(element + ",", count - 1) + element + "]}";
}

// About bytes of empty objects ("{}," is three bytes).
inline std::string empty_objects(size_t bytes) {
  return settings_of("{}", bytes / 3);
}

// About bytes of objects of one member each.
inline std::string one_member_objects(size_t bytes) {
  return settings_of("{\"Key\":\"k\"}", bytes / 12);
}

// One object (the root's Extension, an open kind) of count members.
inline std::string wide_object(size_t count) {
  std::string out = "{\"Extension\":{";
  for (size_t i = 0; i < count; i++)
    out += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":\"" + std::to_string(i & 255) + "\"";
  return out + "}}";
}

// Sub-pages nested levels deep through items keyed "p": each level adds a
// Setting, an item and a Group, so the deepest object sits at depth 3 x levels
// + extra, where extra 1 ends in a Setting and 2 in an item inside it.
inline std::string nested_pages(int levels, int extra) {
  std::string open, close;
  for (int i = 0; i < levels; i++) {
    open += "{\"Settings\":[{\"Key\":\"s\",\"Items\":[{\"Key\":\"p\",\"Group\":";
    close += "}]}]}";
  }
  std::string last = extra == 2 ? "{\"Settings\":[{\"Key\":\"s\",\"Items\":[{\"Key\":\"leaf\"}]}]}"
                     : extra == 1 ? "{\"Settings\":[{\"Key\":\"s\"}]}"
                                  : "{}";
  return open + last + close;
}

// The page path that walks levels sub-pages down ("p/p/...").
inline std::string page_path(int levels) {
  std::string out;
  for (int i = 0; i < levels; i++) out += i ? "/p" : "p";
  return out;
}

// A strings table of count keys in one language.
inline std::string strings_table(size_t count) {
  std::string out = "{\"en\":{";
  for (size_t i = 0; i < count; i++)
    out += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":\"text " + std::to_string(i) + "\"";
  return out + "}}";
}

// A page of one item whose Key and DisplayName are bytes long.
inline std::string long_texts_page(size_t bytes) {
  return "{\"Settings\":[{\"Key\":\"s\",\"Items\":[{\"Key\":" + json_str(std::string(bytes, 'k')) +
         ",\"DisplayName\":" + json_str(std::string(bytes, 'd')) + "}]}]}";
}

// A page of a few items, about 4 KiB, that every entry of a bundle repeats.
inline std::string small_page() {
  std::string items;
  for (int i = 0; i < 40; i++)
    items += (i ? "," : "") + std::string("{\"Key\":\"item") + std::to_string(i) +
             "\",\"DisplayName\":\"Item number " + std::to_string(i) +
             "\",\"Type\":\"Toggle\",\"DefaultValue\":true}";
  return "{\"Settings\":[{\"Key\":\"s\",\"Items\":[" + items + "]}]}";
}

// count entries named page<i>.json, all with the same text.
inline Entries identical_entries(size_t count, const std::string &text) {
  Entries out;
  for (size_t i = 0; i < count; i++) out.emplace_back("page" + std::to_string(i) + ".json", text);
  return out;
}

}  // namespace hostile
