/* JSON strings: written a word at a time into room made for the worst case,
 * or measured first and written into exactly the room they take. */
#include "jsonw.h"

#include "model.h"

namespace qorel {

const JsonEscape JSON_ESC_RESULT = {{0, 0, 0, 0, 0, 0, 0, 0, 'b', 't', 'n', 0, 'f', 'r', 0, 0,
                                     0, 0, 0, 0, 0, 0, 0, 0, 0,   0,   0,   0, 0,   0,   0, 0},
                                    "0123456789ABCDEF"};

const JsonEscape JSON_ESC_TV = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 't', 'n', 0, 0, 'r', 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   0,   0, 0, 0,   0, 0},
                                "0123456789abcdef"};

enum { ESC_MAX = 6 };

/* Bytes of an 8-byte word that need a look: below 32 (the zero byte too), the
 * quote and the backslash. Only the lowest flagged byte is exact; flags above
 * it may be false, so callers act on that one and look again. */
static uint64_t word_flags(uint64_t x) {
  const uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
  uint64_t q = x ^ (ones * '"'), b = x ^ (ones * '\\');
  return ((x - ones * 32) | (q - ones) | (b - ones)) & ~x & high;
}

static int needs_escape(unsigned char c) {
  return c < 32 || c == '"' || c == '\\';
}

/* The r < 8 bytes at p in the low bytes of a word, zeros above them. */
static uint64_t load_tail(const char *p, size_t r) {
  uint64_t x = 0;
  unsigned shift = 0;
  if (r & 4) {
    uint32_t a;
    memcpy(&a, p, 4);
    x = a;
    p += 4;
    shift = 32;
  }
  if (r & 2) {
    uint16_t a;
    memcpy(&a, p, 2);
    x |= (uint64_t)a << shift;
    p += 2;
    shift += 16;
  }
  if (r & 1) x |= (uint64_t)(unsigned char)*p << shift;
  return x;
}

static size_t escape_len(unsigned char c, const JsonEscape *e) {
  return c >= 32 || e->letter[c] ? 2 : ESC_MAX;
}

/* The escape of c (one that needs it) at w; the end. */
static char *put_escape(char *w, unsigned char c, const JsonEscape *e) {
  char letter = c == '"' || c == '\\' ? (char)c : e->letter[c];
  if (letter) {
    w[0] = '\\';
    w[1] = letter;
    return w + 2;
  }
  memcpy(w, "\\u00", 4);
  w[4] = e->hex[c >> 4];
  w[5] = e->hex[c & 15];
  return w + ESC_MAX;
}

/* Escapes s[0..n) into w up to its first zero byte, a word at a time; w has
 * room for ESC_MAX bytes per byte plus a word. */
static char *put_words(char *w, const char *s, size_t n, const JsonEscape *e) {
  size_t i = 0;
  while (i < n) {
    size_t r = n - i;
    uint64_t x;
    if (r >= 8)
      memcpy(&x, s + i, 8);
    else
      x = load_tail(s + i, r); /* the zeros above flag the end */
    uint64_t m = word_flags(x);
    memcpy(w, &x, 8);
    if (!m) {
      w += 8;
      i += 8;
      continue;
    }
    size_t k = (size_t)__builtin_ctzll(m) / 8;
    if (k >= r) return w + r;
    w += k;
    i += k;
    unsigned char c = (unsigned char)s[i++];
    if (c == 0) break;
    w = put_escape(w, c, e);
  }
  return w;
}

/* Length of the run of bytes at the start of s[0..n) that go out as they are. */
static size_t plain_run(const char *s, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    memcpy(&x, s + i, 8);
    uint64_t m = word_flags(x);
    if (m) return i + (size_t)__builtin_ctzll(m) / 8;
  }
  while (i < n && !needs_escape((unsigned char)s[i])) i++;
  return i;
}

void json_str_measured(DynBuf *b, const char *s, size_t n, const JsonEscape *e) {
  if (!s) n = 0;
  size_t plain = plain_run(s, n), end = plain, out = plain + 2;
  for (; end < n && s[end]; end++) {
    unsigned char c = (unsigned char)s[end];
    if (!q_add_ok(out, needs_escape(c) ? escape_len(c, e) : 1, &out)) out = SIZE_MAX;
  }
  if (!dyn_room(b, out)) return;
  char *w = b->data + b->len;
  *w++ = '"';
  size_t run = 0; /* plain bytes go out in runs */
  for (size_t i = plain; i < end; i++) {
    unsigned char c = (unsigned char)s[i];
    if (!needs_escape(c)) continue;
    memcpy(w, s + run, i - run);
    w = put_escape(w + (i - run), c, e);
    run = i + 1;
  }
  if (end > run) memcpy(w, s + run, end - run);
  w += end - run;
  *w++ = '"';
  dyn_commit(b, w);
}

char *json_put_str(char *w, const char *s, size_t n, const JsonEscape *e) {
  *w++ = '"';
  if (s) w = put_words(w, s, n, e);
  *w++ = '"';
  return w;
}

}  // namespace qorel
