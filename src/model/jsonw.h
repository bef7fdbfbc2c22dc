/* The JSON writer of the library's views, over a DynBuf. Views that must
 * keep texts written by different writers in the past differ only in how
 * they escape, which is a JsonEscape. */
#ifndef QOREL_JSONW_H
#define QOREL_JSONW_H

#include "dynbuf.h"

/* How a string escapes the bytes JSON does not take as they are: the quote
 * and the backslash always as \" and \\, a byte below 32 as a backslash and
 * its letter when it has one here, else as \u00 and two digits of hex. */
typedef struct JsonEscape {
  char letter[32];
  char hex[17];
} JsonEscape;

/* \b \t \n \f \r, upper-case hex: what yyjson's writer gives (result JSON). */
extern const JsonEscape JSON_ESC_RESULT;
/* \t \n \r, lower-case hex (the TV views). */
extern const JsonEscape JSON_ESC_TV;

/* s[0..n) up to its first zero byte as a quoted string; "" for NULL. */
void json_str(DynBuf *b, const char *s, size_t n, const JsonEscape *e);

static inline void json_int(DynBuf *b, int32_t v) {
  char tmp[12], *p = tmp + sizeof tmp;
  uint32_t u = v < 0 ? 0u - (uint32_t)v : (uint32_t)v;
  do {
    *--p = (char)('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) *--p = '-';
  dyn_append(b, p, (size_t)(tmp + sizeof tmp - p));
}

#endif /* QOREL_JSONW_H */
