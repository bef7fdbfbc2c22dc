// Baselines that several benchmark programs time beside the library.
#pragma once
#include <stdlib.h>
#include <string.h>

#include <string>

#include <zlib.h>

// The whole stream into a buffer of its final size, allocated each time:
// what inflating a bundle costs without the library around it.
inline char *inflate_alone(const std::string &z, size_t out_len) {
  char *out = (char *)malloc(out_len + 1);
  z_stream zs;
  memset(&zs, 0, sizeof zs);
  if (inflateInit(&zs) != Z_OK) abort();
  zs.next_in = (Bytef *)z.data();
  zs.avail_in = (uInt)z.size();
  zs.next_out = (Bytef *)out;
  zs.avail_out = (uInt)out_len;
  if (inflate(&zs, Z_FINISH) != Z_STREAM_END) abort();
  inflateEnd(&zs);
  out[out_len] = 0;
  return out;
}
