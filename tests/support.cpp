/*
 * Supplies test input: paths under QOREL_SOURCE_DIR, whole files read in binary, with an
 * unopenable file giving an empty string, and zlib streams of given bytes.
 */
#include "support.h"

#include <fstream>
#include <sstream>

#include <zlib.h>

std::string source_path(const std::string &rel) {
  return std::string(QOREL_SOURCE_DIR) + "/" + rel;
}

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string zlib_compress(const std::string &bytes) {
  uLongf n = compressBound(bytes.size());
  std::string out(n, '\0');
  compress(reinterpret_cast<Bytef *>(out.data()), &n, reinterpret_cast<const Bytef *>(bytes.data()),
           bytes.size());
  // compress() has set n to the size actually written, at most the bound.
  out.resize(n);
  return out;
}
