/* Flag lists: name/value pairs with unique names, kept in insertion order
 * (a removal moves the last flag into the gap). */
#include <string.h>

#include "rules.h"

namespace qorel {

enum { FLAGS_FIRST_CAP = 16 };

// The length is compared first, so name needs no terminating zero: flag_has_runtime passes just
// the piece of its text before the colon. Names are unique, so the first match is the only one.
int flags_find(const FlagList *l, const char *name, size_t len) {
  if (!l || !name) return -1;
  for (int32_t i = 0; i < l->count; i++) {
    const char *n = l->names[i];
    if (strlen(n) == len && memcmp(n, name, len) == 0) return i;
  }
  return -1;
}

/* Room for one more flag in both arrays; 0, or -1 when memory ran out. */
static int flags_grow(FlagList *l) {
  // Each array grows from its own copy of the old capacity, so the second call does not see the
  // size the names array has just reached.
  int32_t names_cap = l->capacity, values_cap = l->capacity;
  char **names = (char **)q_grow(l->names, l->count, &names_cap, FLAGS_FIRST_CAP, sizeof(char *));
  if (!names) return -1;
  l->names = names;
  /* The capacity moves only once both arrays have grown; a larger names
   * array alone is harmless. */
  char **values =
      (char **)q_grow(l->values, l->count, &values_cap, FLAGS_FIRST_CAP, sizeof(char *));
  if (!values) return -1;
  l->values = values;
  l->capacity = names_cap;
  return 0;
}

// Needs 0 <= i < count. With three flags and i = 0, the flag at 2 moves to 0 and count becomes 2,
// so indexes found earlier may no longer hold. When i is the last flag, the slot is copied onto
// itself and then cleared.
static void flags_remove_at(FlagList *l, int32_t i) {
  q_free(l->names[i]);
  q_free(l->values[i]);
  int32_t last = l->count - 1;
  l->names[i] = l->names[last];
  l->values[i] = l->values[last];
  l->names[last] = NULL;
  l->values[last] = NULL;
  l->count = last;
}

// The caller must have checked that the name is absent, or names stop being unique. Both texts are
// copied before the list is touched, so a failed copy leaves count and the stored flags as they
// were.
static int flags_append(FlagList *l, const char *name, const char *value) {
  if (flags_grow(l) != 0) return -1;
  char *n = q_strdup(name);
  char *v = q_strdup(value);
  if (!n || !v) {
    q_free(n);
    q_free(v);
    return -1;
  }
  l->names[l->count] = n;
  l->values[l->count] = v;
  l->count++;
  return 0;
}

static int flags_replace(FlagList *l, int32_t i, const char *value) {
  // Copying before freeing keeps the old value when memory runs out, and lets value point at the
  // very text being replaced.
  char *v = q_strdup(value);
  if (!v) return -1;
  q_free(l->values[i]);
  l->values[i] = v;
  return 0;
}

int flags_set(FlagList *l, const char *name, const char *value) {
  if (!l || !name) return -1;
  int32_t i = flags_find(l, name, strlen(name));
  if (!value) {
    if (i < 0) return 1;
    flags_remove_at(l, i);
    return 0;
  }
  return i < 0 ? flags_append(l, name, value) : flags_replace(l, i, value);
}

void flags_clear(FlagList *l) {
  if (!l) return;
  for (int32_t i = 0; i < l->count; i++) {
    q_free(l->names[i]);
    q_free(l->values[i]);
  }
  q_free(l->names);
  q_free(l->values);
  // Zeroing count and capacity along with the pointers lets the list be filled again, or cleared
  // twice, without reaching freed memory.
  memset(l, 0, sizeof(*l));
}

int flag_has_runtime(const char *text, size_t len, const FlagList *l) {
  if (!text || len == 0 || !l || l->count == 0) return 0;
  const char *colon = (const char *)memchr(text, ':', len);
  if (!colon || colon == text) return 0;
  size_t name_len = (size_t)(colon - text);
  const char *value = colon + 1;
  // For "beta:on" name_len is 4 and value_len is 7 - 4 - 1 = 2. "beta:" gives value_len 0, which
  // matches only a flag stored with an empty value.
  size_t value_len = len - name_len - 1;
  if (memchr(value, ':', value_len)) return 0;
  int32_t i = flags_find(l, text, name_len);
  if (i < 0) return 0;
  const char *v = l->values[i];
  return strlen(v) == value_len && memcmp(v, value, value_len) == 0;
}

}  // namespace qorel
