/* Text helpers every module shares: ASCII case folding and comparison, the
 * "true" test of template flags, and FNV-1a. Locale-free on purpose: names
 * in templates and key maps compare the same everywhere. */
#ifndef QOREL_ASCII_H
#define QOREL_ASCII_H

#include <stddef.h>
#include <stdint.h>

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

}  // namespace qorel

#endif /* QOREL_ASCII_H */
