/* The JSON writer of the library's views, over a DynBuf. Views that must
 * keep texts written by different writers in the past differ only in how
 * they escape, which is a JsonEscape. */
#ifndef QOREL_JSONW_H
#define QOREL_JSONW_H

#include "dynbuf.h"

namespace qorel {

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

/* The room json_put_str may need for n bytes: the worst case of escapes, the
 * quotes and a word of slack; 0 when that would wrap. */
static inline size_t json_str_room(size_t n) {
  return n > (SIZE_MAX - 16) / 6 ? 0 : n * 6 + 10;
}
/* s[0..n) up to its first zero byte as a quoted string straight into w,
 * which has json_str_room(n) bytes; the end. For writers that make room for
 * a run of pieces at once. */
char *json_put_str(char *w, const char *s, size_t n, const JsonEscape *e);
/* json_str when the buffer may have to grow: measured first, so that it
 * grows exactly as appending the string's pieces would. */
void json_str_measured(DynBuf *b, const char *s, size_t n, const JsonEscape *e);

/* s[0..n) up to its first zero byte as a quoted string; "" for NULL. In one
 * pass when the buffer has room for the worst case already. */
static inline void json_str(DynBuf *b, const char *s, size_t n, const JsonEscape *e) {
  size_t room = json_str_room(n);
  if (s && !b->failed && room && room < b->cap - b->len)
    dyn_commit(b, json_put_str(b->data + b->len, s, n, e));
  else
    json_str_measured(b, s, n, e);
}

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

}  // namespace qorel

#endif /* QOREL_JSONW_H */
