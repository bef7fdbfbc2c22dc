// A zlib stream writer (RFC 1950 around RFC 1951), so that `qorel pack
// --zlib` needs nothing beyond the standard library: one DEFLATE block with
// the fixed Huffman codes and LZ77 matches found through hash chains. The
// output is deterministic, so a packed bundle can be checked for freshness.
#ifndef QOREL_TOOL_DEFLATE_H
#define QOREL_TOOL_DEFLATE_H

#include <string>
#include <string_view>

namespace qt {

std::string zlib_compress(std::string_view data);

}  // namespace qt

#endif
