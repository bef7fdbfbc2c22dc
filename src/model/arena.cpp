/* Arena, string slices and warning lists. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "model.h"

namespace qorel {

/* ---- Arena ---------------------------------------------------------------- */

static unsigned char *block_data(ArenaBlock *b) {
  return (unsigned char *)(b + 1);
}

static int round16(size_t size, size_t *out) {
  if (size == 0) size = 16;
  // Adding 15 and then clearing the low four bits rounds up: 17 becomes 32, and 32 stays 32. A
  // size within 15 of the maximum would wrap, so it is refused.
  if (!q_add_ok(size, 15, out)) return 0;
  *out &= ~(size_t)15;
  return 1;
}

/* Serves n bytes (a multiple of 16) from the current block or a new one,
 * not yet zero-filled. */
static unsigned char *ar_take(Arena *a, size_t n) {
  ArenaBlock *b = a->head;
  // Only the newest block is tried. Once a new head is linked, space left in older blocks stays
  // unused until ar_free.
  if (!b || b->capacity - b->used < n) {
    // A request above AR_BLOCK_SIZE gets a block of exactly its own size, which is full at once,
    // so the next request opens another.
    size_t cap = n > (size_t)AR_BLOCK_SIZE ? n : (size_t)AR_BLOCK_SIZE;
    size_t total;
    if (!q_add_ok(sizeof(ArenaBlock), cap, &total)) return NULL;
    b = (ArenaBlock *)q_malloc(total);
    if (!b) return NULL;
    b->next = a->head;
    b->used = 0;
    b->capacity = cap;
    a->head = b;
  }
  unsigned char *p = block_data(b) + b->used;
  b->used += n;
  return p;
}

void *ar_alloc(Arena *a, size_t size) {
  size_t n;
  if (!round16(size, &n)) return NULL;
  unsigned char *p = ar_take(a, n);
  if (p) memset(p, 0, n);
  return p;
}

char *ar_strndup(Arena *a, const char *src, size_t len) {
  size_t n;
  /* smallest multiple of 16 strictly above len: room for the terminator */
  if (!q_add_ok(len & ~(size_t)15, 16, &n)) return NULL;
  // For example, a len of 15 takes 16 bytes and a len of 16 takes 32.
  char *p = (char *)ar_take(a, n);
  if (!p) return NULL;
  if (len) memcpy(p, src, len);
  memset(p + len, 0, n - len); /* the terminator and the rest of the area */
  return p;
}

char *ar_copy_padded(Arena *a, const char *src, size_t len, size_t pad) {
  size_t want, n;
  // With len 20 and pad 4, want is 24 and n is 32, so 12 zero bytes follow the text.
  if (!q_add_ok(len, pad, &want) || !round16(want, &n)) return NULL;
  char *p = (char *)ar_take(a, n);
  if (!p) return NULL;
  if (len) memcpy(p, src, len);
  memset(p + len, 0, n - len);
  return p;
}

void ar_free(Arena *a) {
  ArenaBlock *b = a->head;
  while (b) {
    ArenaBlock *next = b->next;
    q_free(b);
    b = next;
  }
  a->head = NULL;
}

size_t ar_bytes(const Arena *a) {
  size_t total = 0;
  for (const ArenaBlock *b = a->head; b; b = b->next) total += b->capacity;
  return total;
}

/* ---- Slices --------------------------------------------------------------- */

int ss_is_null(StrSlice s) {
  return s.ptr == NULL;
}

StrSlice ss_z(const char *z) {
  StrSlice s = {z, z ? strlen(z) : 0};
  return s;
}

int ss_eq(StrSlice a, StrSlice b) {
  // An absent slice equals only another absent one, so it differs from an empty text with a
  // non-null pointer.
  if (!a.ptr || !b.ptr) return a.ptr == b.ptr;
  return a.len == b.len && (a.len == 0 || memcmp(a.ptr, b.ptr, a.len) == 0);
}

int ss_eqz(StrSlice a, const char *z) {
  return ss_eq(a, ss_z(z));
}

/* ---- Warnings ------------------------------------------------------------- */

static const int32_t WARN_FIRST = 16;

const char *const WARN_IDS[WARN_ID_COUNT] = {
    "invalid-json",       "trailing-data",     "runtime-value-not-scalar",
    "member-not-scalar",  "member-not-object", "member-not-array",
    "element-not-object", "too-deep",          "metadata-ignored",
    "null-setting",       "null-item",         "hidden-page",
    "strings-invalid"};

void warn_add(WarnList *w, WarnId id, const char *fmt, ...) {
  if (!w || w->count >= WARN_MAX) return;
  Warning *items = (Warning *)q_grow(w->items, w->count, &w->capacity, WARN_FIRST, sizeof(Warning));
  if (!items) return;
  w->items = items;
  char buf[WARN_TEXT];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  size_t len = (size_t)n < sizeof buf ? (size_t)n : sizeof buf - 1;
  char *copy = q_strndup(buf, len);
  if (!copy) return;
  w->items[w->count].text = copy;
  w->items[w->count++].id = id;
}

void warn_clear(WarnList *w) {
  for (int32_t i = 0; i < w->count; i++) q_free(w->items[i].text);
  q_free(w->items);
  w->items = NULL;
  w->count = 0;
  w->capacity = 0;
}

}  // namespace qorel
