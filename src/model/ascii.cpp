/* Text helpers shared by every module. */
#include "ascii.h"

namespace qorel {

int ascii_ieq_n(const char *a, size_t alen, const char *b, size_t blen) {
  if (alen != blen) return 0;
  for (size_t i = 0; i < alen; i++)
    if (ascii_lower((unsigned char)a[i]) != ascii_lower((unsigned char)b[i])) return 0;
  return 1;
}

int ascii_ieq(const char *a, const char *b) {
  if (!a || !b) return 0;
  for (;; a++, b++) {
    unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
    if (x != y && ascii_lower(x) != ascii_lower(y)) return 0;
    // Only a zero byte folds to zero, so y is zero here too and neither text is read past its end.
    if (x == 0) return 1;
  }
}

static int is_trim_byte(char c) {
  return c == 0 || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

int ascii_is_true(const char *text, size_t len) {
  if (!text) return 0;
  size_t a = 0, b = len;
  while (a < b && is_trim_byte(text[a])) a++;
  while (b > a && is_trim_byte(text[b - 1])) b--;
  // A text of only trimmable bytes leaves a equal to b, and the zero length fails the match.
  return ascii_ieq_n(text + a, b - a, "true", 4);
}

uint64_t fnv1a_z(const char *s) {
  uint64_t h = FNV_OFFSET;
  // The cast keeps bytes above 127 from being sign-extended, so the hash is the same whether char
  // is signed or not.
  for (; *s; s++) h = fnv1a_byte(h, (unsigned char)*s);
  return h;
}

}  // namespace qorel
