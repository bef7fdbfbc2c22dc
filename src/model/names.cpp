/* Name index: positions of zero-terminated names, for loaders that must
 * find earlier names among thousands without a quadratic scan. */
#include <string.h>

#include "model.h"

/* Eight bytes a step after one strlen (a strings load hashes every key), then
 * mixed so that the low bits, which pick the slot, depend on every byte. */
uint64_t hash_z(const char *s) {
  size_t n = strlen(s);
  uint64_t h = 0x9e3779b97f4a7c15ull ^ n, w;
  for (; n >= 8; s += 8, n -= 8) {
    memcpy(&w, s, 8);
    h = (h ^ w) * 0xbf58476d1ce4e5b9ull;
    h ^= h >> 31;
  }
  w = 0;
  memcpy(&w, s, n);
  h = (h ^ w) * 0x94d049bb133111ebull;
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ull;
  return h ^ (h >> 32);
}

int ni_init(NameIndex *ix, size_t expected) {
  size_t cap = 16;
  while (cap / 2 < expected)
    if (!q_mul_ok(cap, 2, &cap)) return -1;
  IndexSlot *slots = (IndexSlot *)q_calloc(cap, sizeof(IndexSlot));
  if (!slots) return -1;
  ix->slots = slots;
  ix->mask = cap - 1;
  ix->room = cap / 2;
  return 0;
}

/* The slot of that name, or the empty slot where it would go. */
static IndexSlot *ni_slot(const NameIndex *ix, const char *name) {
  size_t i = (size_t)hash_z(name) & ix->mask;
  while (ix->slots[i].name && strcmp(ix->slots[i].name, name) != 0) i = (i + 1) & ix->mask;
  return &ix->slots[i];
}

int32_t ni_find(const NameIndex *ix, const char *name) {
  const IndexSlot *s = ni_slot(ix, name);
  return s->name ? s->pos : -1;
}

int ni_add(NameIndex *ix, const char *name, int32_t pos) {
  if (ix->room == 0) return -1; /* sized for fewer names: keep probes short */
  IndexSlot *s = ni_slot(ix, name);
  if (!s->name) ix->room--;
  s->name = name;
  s->pos = pos;
  return 0;
}

void ni_free(NameIndex *ix) {
  q_free(ix->slots);
  ix->slots = NULL;
  ix->mask = ix->room = 0;
}
