/* Translation: per-language hash tables from the bundle's "strings.json",
 * the current language and the fallback chain. */
#include <string.h>

#include "qorel/qorel_int.h"

namespace qorel {

static const char STRINGS_ENTRY[] = "strings.json";
static const yyjson_read_flag STRINGS_READ_FLAGS =
    YYJSON_READ_ALLOW_TRAILING_COMMAS | YYJSON_READ_ALLOW_COMMENTS | YYJSON_READ_NUMBER_AS_RAW |
    YYJSON_READ_ALLOW_INVALID_UNICODE | YYJSON_READ_ALLOW_BOM;
static const size_t TABLE_FIRST = 64;
enum { LANG_PREFIX_MAX = 63 };

/* The slot holding key (of hash h), or the empty slot where it belongs.
 * Loading keeps every table at most half full, so an empty slot is always
 * reached; the bound only guards the loop. */
static TextSlot *slot_probe_h(TextSlot *slots, size_t cap, const char *key, uint64_t h) {
  size_t mask = cap - 1;
  size_t i = (size_t)h & mask;
  for (size_t n = 0; n < cap; n++, i = (i + 1) & mask) {
    TextSlot *s = &slots[i];
    /* the first byte spares a call for most keys that only share the slot */
    if (!s->key || (s->key[0] == key[0] && strcmp(s->key, key) == 0)) return s;
  }
  return NULL;
}

/* The tables' hash of a key of n bytes, eight at a step: a load hashes every
 * key of the file, and keys are tens of bytes. */
static uint64_t key_hash(const char *s, size_t n) {
  const uint64_t mul = 0x9E3779B97F4A7C15ull;
  uint64_t h = (uint64_t)n * mul;
  for (; n >= 8; s += 8, n -= 8) {
    h = (h ^ text_word(s)) * mul;
    h ^= h >> 29;
  }
  h = (h ^ text_word_short(s, n)) * mul;
  return h ^ (h >> 32);
}

/* Every table places a key by its hash up to the zero byte. */
static uint64_t key_hash_z(const char *key) {
  return key_hash(key, strlen(key));
}

static TextSlot *slot_probe(TextSlot *slots, size_t cap, const char *key) {
  return slot_probe_h(slots, cap, key, key_hash_z(key));
}

static LanguageTable *lang_find(const char *name) {
  for (int32_t i = 0; i < G.language_count; i++)
    if (strcmp(G.languages[i].name, name) == 0) return &G.languages[i];
  return NULL;
}

/* The tables of the fallback chain (the language, its primary subtag,
 * "en-US", "en"), found by name once per language and load instead of once
 * per key. Reset wherever the language or the tables change. */
enum { CHAIN_MAX = 4 };
static struct {
  int valid;
  const char *language; /* G.language it was found for */
  const LanguageTable *languages;
  int32_t language_count;
  int32_t count;
  const LanguageTable *tables[CHAIN_MAX];
} CHAIN;

static void chain_reset(void) {
  CHAIN.valid = 0;
}

/* Appends a table once: a table asked for again gives the same answer. */
static void chain_add(const char *name) {
  const LanguageTable *t = lang_find(name);
  if (!t || t->capacity == 0) return;
  for (int32_t i = 0; i < CHAIN.count; i++)
    if (CHAIN.tables[i] == t) return;
  CHAIN.tables[CHAIN.count++] = t;
}

static void chain_build(void) {
  CHAIN.count = 0;
  if (G.language) {
    chain_add(G.language);
    const char *dash = strchr(G.language, '-');
    if (dash) {
      char prefix[LANG_PREFIX_MAX + 1];
      size_t n = (size_t)(dash - G.language);
      if (n > LANG_PREFIX_MAX) n = LANG_PREFIX_MAX;
      memcpy(prefix, G.language, n);
      prefix[n] = 0;
      chain_add(prefix);
    }
  }
  chain_add("en-US");
  chain_add("en");
  CHAIN.language = G.language;
  CHAIN.languages = G.languages;
  CHAIN.language_count = G.language_count;
  CHAIN.valid = 1;
}

static inline void chain_ready(void) {
  if (!CHAIN.valid || CHAIN.language != G.language || CHAIN.languages != G.languages ||
      CHAIN.language_count != G.language_count)
    chain_build();
}

/* Every key and text lives in the one copy of the file, so a table is freed
 * with its slot array alone. */
void langs_clear(void) {
  chain_reset();
  for (int32_t i = 0; i < G.language_count; i++) q_free(G.languages[i].slots);
  q_free(G.languages);
  q_free(G.strings_text);
  G.languages = NULL;
  G.language_count = 0;
  G.strings_text = NULL;
}

/* Room for more keys at most half full: the table is sized once from its
 * JSON object, and again only when a language comes twice. QOREL_OK, or
 * QOREL_FAILED when the larger array cannot be had (the table stays as it
 * was). */
static int table_reserve(LanguageTable *t, size_t more) {
  size_t need;
  if (!q_add_ok(t->count, more, &need) || !q_mul_ok(need, 2, &need)) return QOREL_FAILED;
  if (t->capacity >= need) return QOREL_OK;
  size_t cap = t->capacity ? t->capacity : TABLE_FIRST;
  while (cap < need)
    if (!q_mul_ok(cap, 2, &cap)) return QOREL_FAILED;
  TextSlot *slots = (TextSlot *)q_calloc(cap, sizeof(TextSlot));
  if (!slots) return QOREL_FAILED;
  for (size_t i = 0; i < t->capacity; i++)
    if (t->slots[i].key) *slot_probe(slots, cap, t->slots[i].key) = t->slots[i];
  q_free(t->slots);
  t->slots = slots;
  t->capacity = cap;
  return QOREL_OK;
}

/* Stores one key's text; a later text of the same key replaces the earlier. */
static void table_put(LanguageTable *t, const char *key, uint64_t h, const char *text) {
  TextSlot *s = slot_probe_h(t->slots, t->capacity, key, h);
  if (!s) return;
  if (!s->key) {
    s->key = key;
    t->count++;
  }
  s->text = text;
}

/* The language of that name, appended when new; NULL when there is no room.
 * Names compare as zero-terminated texts, as lookups do: a second table
 * under the same text could never be reached. The index keeps a file of many
 * languages from loading in quadratic time. */
static LanguageTable *lang_get(NameIndex *ix, const char *name, size_t room) {
  int32_t pos = ni_find(ix, name);
  if (pos >= 0) return &G.languages[pos];
  if ((size_t)G.language_count >= room) return NULL;
  LanguageTable *t = &G.languages[G.language_count];
  memset(t, 0, sizeof(*t));
  t->name = name;
  ni_add(ix, name, G.language_count++);
  return t;
}

/* A string or raw number as the reader left it in the copy: decoded in
 * place and ended with a zero byte. */
static const char *value_text(yyjson_val *v) {
  if (yyjson_is_str(v)) return unsafe_yyjson_get_str(v);
  if (yyjson_is_raw(v)) return unsafe_yyjson_get_raw(v);
  return NULL;
}

/* Keys hashed ahead of the one stored, their slots fetched meanwhile: a
 * large table misses the caches on nearly every key. */
enum { FILL_AHEAD = 8 };

typedef struct FillQueue {
  yyjson_obj_iter ahead;
  uint64_t hash[FILL_AHEAD];
  size_t queued, taken;
} FillQueue;

static void queue_next(FillQueue *q, const LanguageTable *t) {
  yyjson_val *k = yyjson_obj_iter_next(&q->ahead);
  if (!k) return;
  uint64_t h = key_hash_z(unsafe_yyjson_get_str(k));
  __builtin_prefetch(&t->slots[(size_t)h & (t->capacity - 1)]);
  q->hash[q->queued++ % FILL_AHEAD] = h;
}

/* A table that cannot be sized keeps none of this object's members, so every
 * occupied slot is counted and holds a text. */
static void lang_fill(LanguageTable *t, yyjson_val *obj) {
  if (unsafe_yyjson_get_len(obj) == 0 || table_reserve(t, unsafe_yyjson_get_len(obj)) != QOREL_OK)
    return;
  FillQueue q;
  q.ahead = yyjson_obj_iter_with(obj);
  q.queued = q.taken = 0;
  for (int i = 0; i < FILL_AHEAD; i++) queue_next(&q, t);
  yyjson_obj_iter it = yyjson_obj_iter_with(obj);
  yyjson_val *k;
  while ((k = yyjson_obj_iter_next(&it))) {
    uint64_t h = q.hash[q.taken++ % FILL_AHEAD];
    queue_next(&q, t);
    const char *text = value_text(yyjson_obj_iter_get_val(k));
    if (text) table_put(t, unsafe_yyjson_get_str(k), h, text);
  }
}

static void langs_load(yyjson_val *root) {
  size_t members = yyjson_obj_size(root);
  if (members > INT32_MAX) members = INT32_MAX;
  if (members == 0) members = 1;
  NameIndex ix;
  if (ni_init(&ix, members) != 0) return;
  G.languages = (LanguageTable *)q_calloc(members, sizeof(LanguageTable));
  size_t i, n;
  yyjson_val *k, *v;
  yyjson_obj_foreach(root, i, n, k, v) {
    if (!G.languages) break;
    if (!yyjson_is_obj(v)) continue;
    LanguageTable *t = lang_get(&ix, yyjson_get_str(k), members);
    if (!t) break;
    lang_fill(t, v);
  }
  ni_free(&ix);
}

/* The reader works in place on one copy of the entry's text, so the tables'
 * keys and texts are slices of it and nothing is copied per member. */
void load_strings(void) {
  langs_clear();
  BundleEntry *e = entry_find(STRINGS_ENTRY);
  if (!e) return;
  size_t len = (size_t)e->text_len, size;
  if (!q_add_ok(len, YYJSON_PADDING_SIZE, &size)) return;
  char *copy = (char *)q_malloc(size);
  if (!copy) return;
  memcpy(copy, e->text, len);
  memset(copy + len, 0, YYJSON_PADDING_SIZE);
  yyjson_read_err err;
  yyjson_doc *doc =
      yyjson_read_opts(copy, len, STRINGS_READ_FLAGS | YYJSON_READ_INSITU, &Q_ALC, &err);
  if (!doc) {
    q_free(copy);
    /* Running out of memory says nothing about the text: not reported. */
    if (err.code != YYJSON_READ_ERROR_MEMORY_ALLOCATION)
      warn_add(&G.warnings, WARN_STRINGS_INVALID,
               "strings.json is not valid JSON — translation disabled");
    return;
  }
  G.strings_text = copy;
  yyjson_val *root = yyjson_doc_get_root(doc);
  if (yyjson_is_obj(root)) langs_load(root);
  yyjson_doc_free(doc);
}

const char *tool_get(const char *language, const char *key) {
  if (!language || !key) return key;
  LanguageTable *t = lang_find(language);
  if (!t || t->capacity == 0) return key;
  TextSlot *s = slot_probe(t->slots, t->capacity, key);
  if (!s || !s->key || !s->text || !s->text[0]) return key;
  return s->text;
}

/* The first text of key along the fallback chain that differs from the key;
 * the key itself when there is none. One hash serves every table. */
static const char *chain_text(const char *key, uint64_t hash) {
  for (int32_t i = 0; i < CHAIN.count; i++) {
    const LanguageTable *t = CHAIN.tables[i];
    const TextSlot *s = slot_probe_h(t->slots, t->capacity, key, hash);
    if (!s || !s->key || !s->text) continue;
    const char *x = s->text;
    if (x[0] && (x[0] != key[0] || strcmp(x, key) != 0)) return x;
  }
  return key;
}

const char *translate_key(const char *key) {
  if (!key) return key;
  chain_ready();
  return CHAIN.count ? chain_text(key, key_hash_z(key)) : key;
}

StrSlice translatable_text(const ModelObject *o) {
  if (!o) return ss_null();
  return translated_text(obj_get(o, "Key"), obj_get(o, "DisplayName"));
}

/* A key holding a zero byte is never looked up. */
StrSlice translated_text(StrSlice key, StrSlice name) {
  if (key.ptr && key.len) {
    chain_ready();
    const char *t = key.ptr;
    if (CHAIN.count && !memchr(key.ptr, 0, key.len))
      t = key.ptr[key.len] == 0 ? chain_text(key.ptr, key_hash(key.ptr, key.len))
                                : translate_key(key.ptr);
    if (t != key.ptr) return ss_z(t);
  }
  return name.ptr ? name : key;
}

}  // namespace qorel

using namespace qorel;

extern "C" {

int qorel_set_language(const char *language) {
  lazy_init();
  if (!language || !language[0]) {
    set_err("language is empty");
    return QOREL_FAILED;
  }
  char *copy = q_strdup(language);
  if (!copy) {
    set_err("out of memory");
    return QOREL_FAILED;
  }
  q_free(G.language);
  G.language = copy;
  chain_reset();
  return lang_find(copy) ? QOREL_OK : QOREL_NOT_FOUND;
}

const char *qorel_language(void) {
  lazy_init();
  return G.language ? ret_s(G.language) : NULL;
}

int qorel_language_count(void) {
  lazy_init();
  return G.language_count;
}

const char *qorel_language_name(int index) {
  lazy_init();
  if (index < 0 || index >= G.language_count) return NULL;
  return ret_s(G.languages[index].name);
}

const char *qorel_translate(const char *key) {
  lazy_init();
  if (!key || !key[0]) return ret_s("");
  return ret_s(translate_key(key));
}

} /* extern "C" */
