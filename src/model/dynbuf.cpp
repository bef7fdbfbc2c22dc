/* Growable text; see dynbuf.h. */
#include "dynbuf.h"

#include "model.h"

namespace qorel {

static const DynGrowth DOUBLING = {1, DYN_FIRST, 0};

void dyn_init(DynBuf *b, const DynGrowth *growth) {
  b->data = NULL;
  b->len = b->cap = 0;
  b->growth = growth;
  b->failed = 0;
}

/* The capacity that holds need bytes, or 0 when it would wrap. */
static size_t grown_cap(const DynBuf *b, size_t need) {
  const DynGrowth *g = b->growth ? b->growth : &DOUBLING;
  size_t cap;
  if (!g->doubles) {
    if (!q_add_ok(need, g->slack, &cap)) return 0;
    return cap < g->first ? g->first : cap;
  }
  cap = b->cap ? b->cap : g->first;
  while (cap < need)
    if (!q_mul_ok(cap, 2, &cap)) return 0;
  return cap;
}

int dyn_reserve(DynBuf *b, size_t n) {
  if (b->failed) return 0;
  size_t need, cap;
  if (!q_add_ok(b->len, n, &need) || !q_add_ok(need, 1, &need)) goto fail;
  if (need <= b->cap) return 1;
  cap = grown_cap(b, need);
  if (cap) {
    char *p = (char *)q_realloc(b->data, cap);
    if (p) {
      b->data = p;
      b->cap = cap;
      return 1;
    }
  }
fail:
  b->failed = 1;
  return 0;
}

const char *dyn_set(DynBuf *b, const char *bytes, size_t n) {
  b->len = 0;
  b->failed = 0;
  /* A text inside the buffer fits it, so the buffer does not move under it. */
  if (!dyn_room(b, n)) return NULL;
  if (n) memmove(b->data, bytes, n);
  dyn_commit(b, b->data + n);
  return b->data;
}

char *dyn_take(DynBuf *b) {
  char *text = b->failed ? NULL : b->data;
  if (!text) q_free(b->data);
  dyn_init(b, b->growth);
  return text;
}

void dyn_free(DynBuf *b) {
  q_free(b->data);
  dyn_init(b, b->growth);
}

}  // namespace qorel
