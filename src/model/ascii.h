/* Text helpers every module shares: ASCII case folding and comparison, the
 * "true" test of template flags, FNV-1a and word reads of texts. Locale-free on purpose: names
 * in templates and key maps compare the same everywhere. */
#ifndef QOREL_ASCII_H
#define QOREL_ASCII_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace qorel {

static inline unsigned char ascii_lower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + ('a' - 'A')) : c;
}

/* Equal lengths and equal bytes after folding ASCII A-Z to lower case. */
int ascii_ieq_n(const char *a, size_t alen, const char *b, size_t blen);
/* Two NUL-terminated texts equal after folding; 0 when either is NULL. One
 * pass that stops at the first difference. */
int ascii_ieq(const char *a, const char *b);
/* 1 when the text, with white space and zero bytes trimmed at both ends, is
 * "true" in any case; 0 for NULL. */
int ascii_is_true(const char *text, size_t len);

static const uint64_t FNV_OFFSET = 14695981039346656037ull;
static const uint64_t FNV_PRIME = 1099511628211ull;

/* One byte into a 64-bit FNV-1a hash. */
static inline uint64_t fnv1a_byte(uint64_t h, unsigned char c) {
  return (h ^ c) * FNV_PRIME;
}
/* 64-bit FNV-1a of a text up to its zero byte. */
uint64_t fnv1a_z(const char *s);

/* Texts read eight bytes at a step: the word at p, first byte lowest, on
 * any byte order, and the r < 8 bytes at p with zeros above them. */
static inline uint64_t text_word(const char *p) {
  uint64_t x;
  memcpy(&x, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  x = __builtin_bswap64(x);
#endif
  return x;
}
static inline uint64_t text_word_short(const char *p, size_t r) {
  uint64_t x = 0;
  for (size_t i = 0; i < r; i++) x |= (uint64_t)(unsigned char)p[i] << (8 * i);
  return x;
}

}  // namespace qorel

#endif /* QOREL_ASCII_H */
