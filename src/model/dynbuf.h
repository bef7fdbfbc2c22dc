/* Growable text: the one buffer behind every text the library builds (the
 * JSON views, the returned-text buffers, search's texts). Appends keep a
 * terminator after the text. The first growth that fails marks the buffer
 * failed, and a failed buffer takes no more appends until it is reset or
 * handed over, so a text is never handed out with a piece missing. */
#ifndef QOREL_DYNBUF_H
#define QOREL_DYNBUF_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace qorel {

/* How a buffer grows to need bytes (its text and the terminator): doubling
 * from first, or else to need + slack and at least first. */
typedef struct DynGrowth {
  int doubles;
  size_t first;
  size_t slack;
} DynGrowth;

typedef struct DynBuf {
  char *data;
  size_t len;
  size_t cap;
  const DynGrowth *growth; /* NULL: doubling from DYN_FIRST */
  int failed;
} DynBuf;

enum { DYN_FIRST = 256 };

#define DYN_INIT \
  { NULL, 0, 0, NULL, 0 }

void dyn_init(DynBuf *b, const DynGrowth *growth);
/* Makes room for n more bytes plus the terminator; 0 when the buffer is or
 * becomes failed. Sizes are checked so that nothing wraps on 32-bit size_t. */
int dyn_reserve(DynBuf *b, size_t n);
/* Replaces the text by n bytes that may lie in the buffer itself (a text
 * read back); the text, or NULL with the old text kept when it cannot grow.
 * A failure does not stick. */
const char *dyn_set(DynBuf *b, const char *bytes, size_t n);
/* Hands the text over (NULL when it never got storage or failed) and leaves
 * b empty, with its growth. */
char *dyn_take(DynBuf *b);
/* Frees the storage; b is empty, with its growth. */
void dyn_free(DynBuf *b);

/* The appends are inline, so that fixed texts are measured by the compiler
 * and an append that fits costs a copy. */
static inline int dyn_room(DynBuf *b, size_t n) {
  if (!b->failed && n < b->cap - b->len) return 1; /* cap - len is 0 without storage */
  return dyn_reserve(b, n);
}

/* Cuts the text to its first n bytes. */
static inline void dyn_truncate(DynBuf *b, size_t n) {
  if (n >= b->len) return;
  b->len = n;
  b->data[n] = 0;
}

/* Empties the text and clears a failure; the storage stays. */
static inline void dyn_reset(DynBuf *b) {
  b->failed = 0;
  dyn_truncate(b, 0);
}

/* Ends the text at end, a point in the room made by dyn_room. */
static inline void dyn_commit(DynBuf *b, char *end) {
  b->len = (size_t)(end - b->data);
  *end = 0;
}

static inline void dyn_append(DynBuf *b, const char *bytes, size_t n) {
  if (!dyn_room(b, n)) return;
  if (n) memcpy(b->data + b->len, bytes, n);
  b->len += n;
  b->data[b->len] = 0;
}

/* dyn_append of a NUL-terminated text; nothing for NULL. */
static inline void dyn_append_z(DynBuf *b, const char *z) {
  if (z) dyn_append(b, z, strlen(z));
}

static inline void dyn_append_char(DynBuf *b, char c) {
  if (!dyn_room(b, 1)) return;
  b->data[b->len++] = c;
  b->data[b->len] = 0;
}

}  // namespace qorel

#endif /* QOREL_DYNBUF_H */
