/* Name index: positions of zero-terminated names, for loaders that must
 * find earlier names among thousands without a quadratic scan. */
#include <string.h>

#include "model.h"

namespace qorel {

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
  size_t i = (size_t)fnv1a_z(name) & ix->mask;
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

}  // namespace qorel
