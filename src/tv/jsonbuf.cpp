/* Growable text buffer of the TV JSON views. The views write their text in
 * one pass; a buffer that once failed to grow stays failed, so a view never
 * hands out a text with a piece missing. */
#include <string.h>

#include "../model/model.h"
#include "tv.h"

namespace qorel {

/* Makes room for n more bytes plus the terminator; 0 when the buffer is or
 * becomes failed. Sizes are checked so that nothing wraps on 32-bit size_t. */
int jb_reserve(JsonBuf *b, size_t n) {
  if (b->failed) return 0;
  size_t need;
  if (!q_add_ok(b->len, n, &need) || !q_add_ok(need, 1, &need)) {
    b->failed = 1;
    return 0;
  }
  if (b->cap >= need) return 1;
  size_t cap = b->cap ? b->cap : (size_t)JB_FIRST;
  while (cap < need) {
    if (!q_mul_ok(cap, 2, &cap)) {
      b->failed = 1;
      return 0;
    }
  }
  char *p = (char *)q_realloc(b->data, cap);
  if (!p) {
    b->failed = 1;
    return 0;
  }
  b->data = p;
  b->cap = cap;
  return 1;
}

static const char JB_HEX[] = "0123456789abcdef";

/* The escape of a byte that JSON does not take as it is (below 32, quote,
 * backslash) into out; its length. Other control bytes get the \u00XX form. */
static size_t jb_escape(unsigned char c, char *out) {
  const char *short_form = NULL;
  switch (c) {
    case '\t':
      short_form = "\\t";
      break;
    case '\n':
      short_form = "\\n";
      break;
    case '\r':
      short_form = "\\r";
      break;
    case '"':
      short_form = "\\\"";
      break;
    case '\\':
      short_form = "\\\\";
      break;
    default:
      break;
  }
  if (short_form) {
    memcpy(out, short_form, 2);
    return 2;
  }
  memcpy(out, "\\u00", 4);
  out[4] = JB_HEX[c >> 4];
  out[5] = JB_HEX[c & 15];
  return 6;
}

/* A text without bytes to escape, the usual case, goes out in one copy; the
 * buffer grows to the same size as appending it piece by piece would. */
static int jb_str_plain(JsonBuf *b, const char *text) {
  size_t n = text ? strlen(text) : 0;
  for (size_t i = 0; i < n; i++) {
    unsigned char c = (unsigned char)text[i];
    if (c < 32 || c == '"' || c == '\\') return 0;
  }
  size_t total;
  if (!q_add_ok(n, 2, &total) || !jb_reserve(b, total)) return 1;
  char *w = b->data + b->len;
  w[0] = '"';
  if (n) memcpy(w + 1, text, n);
  w[n + 1] = '"';
  b->len += total;
  b->data[b->len] = 0;
  return 1;
}

void jb_str(JsonBuf *b, const char *text) {
  if (jb_str_plain(b, text)) return;
  if (!jb_reserve(b, 2)) return;
  jb_raw(b, "\"", 1);
  if (text) {
    const char *run = text;
    const char *p = text;
    char esc[8];
    for (; *p; p++) {
      unsigned char c = (unsigned char)*p;
      if (c >= 32 && c != '"' && c != '\\') continue;
      size_t n = jb_escape(c, esc);
      /* Plain bytes go out in runs; the result is the same as byte by byte. */
      jb_raw(b, run, (size_t)(p - run));
      jb_raw(b, esc, n);
      run = p + 1;
    }
    jb_raw(b, run, (size_t)(p - run));
  }
  jb_raw(b, "\"", 1);
}

char *jb_take(JsonBuf *b) {
  char *text = b->data;
  if (b->failed) {
    q_free(text);
    text = NULL;
  }
  b->data = NULL;
  b->cap = 0;
  b->len = 0;
  b->failed = 0;
  return text;
}

}  // namespace qorel
