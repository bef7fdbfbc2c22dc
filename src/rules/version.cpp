/* Version texts: two to four dot-separated non-negative 32-bit integers.
 * Missing components are -1 so that 1.2 sorts before 1.2.0. */
#include <string.h>

#include "rules.h"

namespace qorel {

enum { VER_MAX_PARTS = 4 };
static const int64_t VER_LIMIT = 2147483647;

static int is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

static int is_digit(char c) {
  return c >= '0' && c <= '9';
}

/* Reads one component at *pos: optional white space, one optional sign,
 * digits, white space and then NUL padding. A dot cannot occur inside a
 * component, so it is read in one pass and *pos is left at the dot that ends
 * it or at the end of the text. 1 and *out when valid. */
static int ver_component(const char *s, size_t n, size_t *pos, int32_t *out) {
  size_t i = *pos;
  while (i < n && is_space(s[i])) i++;
  int neg = 0;
  if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i == n || !is_digit(s[i])) return 0;
  int64_t v = 0;
  while (i < n && is_digit(s[i])) {
    v = v * 10 + (s[i++] - '0');
    if (v > VER_LIMIT + 1) return 0;
  }
  while (i < n && is_space(s[i])) i++;
  while (i < n && s[i] == 0) i++;
  if (i < n && s[i] != '.') return 0;
  if (neg) v = -v;
  if (v < 0 || v > VER_LIMIT) return 0;
  *out = (int32_t)v;
  *pos = i;
  return 1;
}

int ver_parse(const char *text, size_t len, Version *out) {
  if (!text) return 0;
  int32_t part[VER_MAX_PARTS] = {-1, -1, -1, -1};
  int32_t count = 0;
  size_t pos = 0;
  for (;;) {
    if (count == VER_MAX_PARTS) return 0;
    if (!ver_component(text, len, &pos, &part[count])) return 0;
    count++;
    if (pos == len) break;
    pos++; /* the dot */
  }
  if (count < 2) return 0;
  if (out) {
    out->major = part[0];
    out->minor = part[1];
    out->build = part[2];
    out->revision = part[3];
    out->count = count;
  }
  return 1;
}

static int cmp_i32(int32_t a, int32_t b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

int ver_cmp(const Version *a, const Version *b) {
  int c = cmp_i32(a->major, b->major);
  if (!c) c = cmp_i32(a->minor, b->minor);
  if (!c) c = cmp_i32(a->build, b->build);
  if (!c) c = cmp_i32(a->revision, b->revision);
  return c;
}

}  // namespace qorel
