/* Template parser: lenient JSON into the model tree, with the tolerance rules
 * of the earlier settings engine. Where that engine threw on a member, the
 * member is treated as null and a warning says so. */
#include <stdio.h>
#include <string.h>

#include "model.h"

namespace qorel {

/* Stop after the root, trailing commas, comments, NaN/Infinity, numbers as
 * source text, invalid UTF-8, BOM, single-quoted strings, unquoted keys. */
static const yyjson_read_flag READ_FLAGS =
    YYJSON_READ_STOP_WHEN_DONE | YYJSON_READ_ALLOW_TRAILING_COMMAS | YYJSON_READ_ALLOW_COMMENTS |
    YYJSON_READ_ALLOW_INF_AND_NAN | YYJSON_READ_NUMBER_AS_RAW | YYJSON_READ_ALLOW_INVALID_UNICODE |
    YYJSON_READ_ALLOW_BOM | YYJSON_READ_ALLOW_SINGLE_QUOTED_STR | YYJSON_READ_ALLOW_UNQUOTED_KEY;
static_assert(0x317e == (unsigned)(YYJSON_READ_STOP_WHEN_DONE | YYJSON_READ_ALLOW_TRAILING_COMMAS |
                                   YYJSON_READ_ALLOW_COMMENTS | YYJSON_READ_ALLOW_INF_AND_NAN |
                                   YYJSON_READ_NUMBER_AS_RAW | YYJSON_READ_ALLOW_INVALID_UNICODE |
                                   YYJSON_READ_ALLOW_BOM | YYJSON_READ_ALLOW_SINGLE_QUOTED_STR |
                                   YYJSON_READ_ALLOW_UNQUOTED_KEY),
              "template read flags");

/* First argument of every member-level warning. */
static const char TPL[] = "template";

/* ---- Name index ------------------------------------------------------------
 * Finding an existing scalar by name is a scan of the object's entries. An
 * object with thousands of members would make that quadratic, so objects from
 * INDEX_FROM entries on are also entered in a hash table that lives for one
 * parse. */

enum { INDEX_FROM = 16, INDEX_FIRST = 64, LIST_FIRST = 8, KIND_COUNT = OBJ_DICT + 1 };

typedef struct NameSlot {
  const ModelObject *obj; /* NULL: free slot */
  int32_t idx;
  uint32_t hash;
} NameSlot;

/* What the parse needs of each kind, looked up once per parse. */
typedef struct KindInfo {
  const SchemaField *rows;
  /* rows by name length: the first of each length, then the next of the same */
  int8_t first_of_len[SCHEMA_NAME_MAX + 1];
  int8_t next_of_len[SCHEMA_ROWS_MAX];
  const KindLayout *layout;
  size_t links_bytes; /* of the kind's links block */
  int32_t open;
  int32_t scalar_rows; /* rows that store scalars */
} KindInfo;

/* The parse state plus the index; ParseState comes first so the inner
 * operations can take the ParseState and still reach the index. */
typedef struct Parser {
  ParseState ps;
  NameSlot *slots;
  size_t cap; /* power of two, or 0 */
  size_t used;
  KindInfo kinds[KIND_COUNT];
} Parser;

static void kinds_init(Parser *p) {
  for (int32_t k = 0; k < KIND_COUNT; k++) {
    KindInfo *info = &p->kinds[k];
    info->rows = schema_of(k);
    info->layout = layout_of(k);
    info->links_bytes = (size_t)info->layout->children * sizeof(ModelObject *) +
                        (size_t)info->layout->lists * sizeof(ModelList);
    info->open = obj_kind_is_open(k);
    info->scalar_rows = 0;
    memset(info->first_of_len, -1, sizeof info->first_of_len);
    int8_t *last_of_len[SCHEMA_NAME_MAX + 1];
    for (int32_t n = 0; n <= SCHEMA_NAME_MAX; n++) last_of_len[n] = &info->first_of_len[n];
    for (int8_t i = 0; info->rows[i].name; i++) {
      const SchemaField *r = &info->rows[i];
      info->scalar_rows += r->kind == M_SCALAR;
      info->next_of_len[i] = -1;
      *last_of_len[r->len] = i;
      last_of_len[r->len] = &info->next_of_len[i];
    }
  }
}

/* The parser makes objects of these kinds only. */
static const KindInfo *kind_info(const Parser *p, const ModelObject *o) {
  return &p->kinds[o->kind >= 0 && o->kind < KIND_COUNT ? o->kind : OBJ_PLAT];
}

static Parser *parser_of(ParseState *ps) {
  return (Parser *)ps;
}

/* Runtime dictionaries compare names byte for byte, all other kinds fold case. */
static int folds(const ModelObject *o) {
  return o->kind != OBJ_DICT;
}

static uint32_t name_hash(const ModelObject *o, const char *s, size_t n) {
  uint64_t h = FNV_OFFSET ^ ((uint64_t)(uintptr_t)o * 0x9e3779b97f4a7c15ull);
  int f = folds(o);
  for (size_t i = 0; i < n; i++) {
    unsigned char c = (unsigned char)s[i];
    h = fnv1a_byte(h, f ? ascii_lower(c) : c);
  }
  return (uint32_t)(h ^ (h >> 32));
}

/* A NUL-terminated name against a key of klen bytes, in one pass that reads
 * the name no further than its terminator. A key with a NUL byte inside never
 * matches: the name ends there. */
static int zname_eq(const char *name, const char *key, size_t klen, int fold) {
  for (size_t i = 0; i < klen; i++) {
    unsigned char n = (unsigned char)name[i], k = (unsigned char)key[i];
    if (n == 0) return 0;
    if (n != k && (!fold || ascii_lower(n) != ascii_lower(k))) return 0;
  }
  return name[klen] == 0;
}

static int name_matches(const ModelObject *o, const char *stored, const char *key, size_t klen) {
  return zname_eq(stored, key, klen, folds(o));
}

static void index_put(NameSlot *slots, size_t cap, NameSlot s) {
  size_t mask = cap - 1;
  size_t i = s.hash & mask;
  while (slots[i].obj) i = (i + 1) & mask;
  slots[i] = s;
}

static int index_grow(Parser *p) {
  size_t cap = p->cap ? p->cap * 2 : (size_t)INDEX_FIRST;
  size_t bytes;
  if (!q_mul_ok(cap, sizeof(NameSlot), &bytes)) return 0;
  NameSlot *slots = (NameSlot *)q_calloc(cap, sizeof(NameSlot));
  if (!slots) return 0;
  for (size_t i = 0; i < p->cap; i++)
    if (p->slots[i].obj) index_put(slots, cap, p->slots[i]);
  q_free(p->slots);
  p->slots = slots;
  p->cap = cap;
  return 1;
}

/* Enters entry idx of o; 0 when memory ran out. */
static int index_add(Parser *p, const ModelObject *o, int32_t idx) {
  if ((p->used + 1) * 2 > p->cap && !index_grow(p)) return 0;
  const char *name = obj_scalar_name(o, idx);
  NameSlot s = {o, idx, name_hash(o, name, strlen(name))};
  index_put(p->slots, p->cap, s);
  p->used++;
  return 1;
}

static void index_free(Parser *p) {
  q_free(p->slots);
  p->slots = NULL;
  p->cap = p->used = 0;
}

/* The entry of o named like the key, or NULL. */
static ScalarEntry *find_scalar(Parser *p, ModelObject *o, const char *key, size_t klen) {
  if (o->scalar_count < INDEX_FROM) {
    for (int32_t i = 0; i < o->scalar_count; i++)
      if (name_matches(o, obj_scalar_name(o, i), key, klen)) return &o->scalars[i];
    return NULL;
  }
  if (!p->slots) return NULL; /* only after a failed index allocation */
  uint32_t h = name_hash(o, key, klen);
  size_t mask = p->cap - 1;
  for (size_t i = h & mask; p->slots[i].obj; i = (i + 1) & mask) {
    const NameSlot *s = &p->slots[i];
    if (s->obj == o && s->hash == h && name_matches(o, obj_scalar_name(o, s->idx), key, klen))
      return &o->scalars[s->idx];
  }
  return NULL;
}

/* ---- Building --------------------------------------------------------------- */

/* The arena's allocation steps, written in place for the common case of room
 * in the current block: a parse makes tens of thousands of small requests.
 * Areas come zero-filled, as from ar_alloc. */
static unsigned char *tree_take(Arena *a, size_t n) {
  ArenaBlock *b = a->head;
  if (!b || b->capacity - b->used < n) return NULL;
  unsigned char *q = (unsigned char *)(b + 1) + b->used;
  b->used += n;
  return q;
}

static void *tree_alloc(Parser *p, size_t size) {
  Arena *a = p->ps.arena;
  if (size == 0 || size > AR_BLOCK_SIZE) return ar_alloc(a, size);
  /* the tree's arrays hold pointers and sizes only: 8-byte steps are enough,
   * and an odd count of 24-byte entries wastes no 8 bytes */
  size_t n = (size + 7) & ~(size_t)7;
  unsigned char *q = tree_take(a, n);
  if (!q) return ar_alloc(a, size);
  memset(q, 0, n);
  return q;
}

/* An area that its user fills: not zeroed. */
static void *tree_area(Parser *p, size_t size) {
  size_t n = (size + 7) & ~(size_t)7;
  unsigned char *q = size <= AR_BLOCK_SIZE ? tree_take(p->ps.arena, n) : NULL;
  return q ? q : ar_alloc(p->ps.arena, size);
}

/* A 16-byte piece, for zero-filling objects with plain stores: the fill of a
 * fixed size that a memset call compiles to is several times slower here. */
typedef struct Piece16 {
  uint64_t a, b;
} Piece16;

enum { OBJ_AREA = (sizeof(ModelObject) + 15) & ~(size_t)15 };

static ModelObject *tree_obj_area(Parser *p) {
  unsigned char *q = tree_take(p->ps.arena, OBJ_AREA);
  if (!q) return (ModelObject *)ar_alloc(p->ps.arena, sizeof(ModelObject));
  Piece16 *piece = (Piece16 *)(void *)q;
  for (size_t i = 0; i < OBJ_AREA / 16; i++) {
    piece[i].a = 0;
    piece[i].b = 0;
  }
  return (ModelObject *)(void *)q;
}

ModelObject *new_obj(ParseState *ps, int32_t kind) {
  ModelObject *o = (ModelObject *)ar_alloc(ps->arena, sizeof(ModelObject));
  if (!o) {
    ps->oom = 1;
    return NULL;
  }
  o->kind = kind;
  return o;
}

/* new_obj inside a parse. */
static ModelObject *tree_obj(ParseState *ps, int32_t kind) {
  ModelObject *o = tree_obj_area(parser_of(ps));
  if (!o) {
    ps->oom = 1;
    return NULL;
  }
  o->kind = kind;
  return o;
}

/* Unaligned word loads, for the short names and texts of templates. */
static uint64_t load64(const char *p) {
  uint64_t v;
  memcpy(&v, p, sizeof v);
  return v;
}
static uint32_t load32(const char *p) {
  uint32_t v;
  memcpy(&v, p, sizeof v);
  return v;
}
/* ---- Scalar areas --------------------------------------------------------------
 * An object's entries and their texts share one area: a 4-byte header with
 * the text capacity, the entries, then the texts, NUL-terminated. The area
 * is sized for every scalar member of the JSON object being read, so it is
 * made once per object; a member repeated in a later JSON object (the same
 * child given twice) moves it to a larger one. */

enum { AREA_HEAD = sizeof(uint32_t), NUMBER_TEXT_MAX = 64 };

/* Entries and text bytes that a JSON object's scalar members can need. */
typedef struct Room {
  size_t entries, text;
} Room;

/* Text bytes a scalar value takes in an area, its terminator included. */
static size_t text_bytes(yyjson_val *v) {
  switch (yyjson_get_type(v)) {
    case YYJSON_TYPE_STR:
    case YYJSON_TYPE_RAW:
      return unsafe_yyjson_get_len(v) + 1;
    case YYJSON_TYPE_NUM:
      return NUMBER_TEXT_MAX;
    case YYJSON_TYPE_BOOL:
      return sizeof "false";
    default:
      return 0;
  }
}

/* An upper bound of what the members of from store in o: the scalars of an
 * open kind with their names; for a closed kind, the members whose names
 * have the length of a row (an object or array under a scalar row stores a
 * null), no more entries than it has scalar rows. */
static Room room_for(const Parser *p, const ModelObject *o, yyjson_val *from) {
  const KindInfo *info = kind_info(p, o);
  Room r = {0, 0};
  yyjson_obj_iter it = yyjson_obj_iter_with(from);
  yyjson_val *k;
  while ((k = yyjson_obj_iter_next(&it))) {
    yyjson_val *v = yyjson_obj_iter_get_val(k);
    size_t klen = unsafe_yyjson_get_len(k);
    if (info->open) {
      if (yyjson_is_ctn(v)) continue;
      r.text += klen + 1;
    } else if (klen > SCHEMA_NAME_MAX || info->first_of_len[klen] < 0) {
      continue; /* no row has a name of this length */
    }
    r.entries++;
    r.text += text_bytes(v);
  }
  if (!info->open && r.entries > (size_t)info->scalar_rows) r.entries = (size_t)info->scalar_rows;
  return r;
}

static uint32_t *area_head(const ModelObject *o) {
  return (uint32_t *)(void *)((unsigned char *)o->scalars - AREA_HEAD);
}

static size_t entries_bytes(int32_t cap) {
  return (size_t)cap * sizeof(ScalarEntry);
}

/* Room for one more entry (when entry is set) and text more bytes of text. */
static int area_fits(const ModelObject *o, int entry, size_t text) {
  if (!o->scalars) return 0;
  if (entry && o->scalar_count >= o->scalar_capacity) return 0;
  return text <= *area_head(o) - o->text_used;
}

/* Moves o's entries and texts to an area with room for every scalar member
 * of from as well; 0 after setting the out-of-memory flag. Offsets must stay
 * below SCALAR_ROW, so an area is at most that large. */
static int area_grow(Parser *p, ModelObject *o, yyjson_val *from, int entry, size_t text) {
  Room r = room_for(p, o, from);
  size_t cap = (size_t)o->scalar_count + (r.entries > (size_t)entry ? r.entries : (size_t)entry);
  if (cap < (size_t)o->scalar_capacity) cap = (size_t)o->scalar_capacity;
  size_t want = r.text > text ? r.text : text, room, bytes;
  if (cap >= SCALAR_ROW / sizeof(ScalarEntry) || !q_add_ok(o->text_used, want, &room) ||
      !q_add_ok(AREA_HEAD + cap * sizeof(ScalarEntry), room, &bytes) || bytes >= SCALAR_ROW) {
    p->ps.oom = 1;
    return 0;
  }
  unsigned char *area = (unsigned char *)tree_area(p, bytes);
  if (!area) {
    p->ps.oom = 1;
    return 0;
  }
  ScalarEntry *e = (ScalarEntry *)(void *)(area + AREA_HEAD);
  if (o->scalars) {
    uint32_t shift = (uint32_t)(entries_bytes((int32_t)cap) - entries_bytes(o->scalar_capacity));
    for (int32_t i = 0; i < o->scalar_count; i++) {
      e[i] = o->scalars[i];
      if (!(e[i].name & SCALAR_ROW)) e[i].name += shift;
      if (e[i].len != SCALAR_NULL) e[i].value += shift;
    }
    memcpy((unsigned char *)e + entries_bytes((int32_t)cap),
           (const unsigned char *)o->scalars + entries_bytes(o->scalar_capacity), o->text_used);
  }
  *(uint32_t *)(void *)area = (uint32_t)room;
  o->scalars = e;
  o->scalar_capacity = (int32_t)cap;
  return 1;
}

static inline int area_reserve(Parser *p, ModelObject *o, yyjson_val *from, int entry,
                               size_t text) {
  return area_fits(o, entry, text) || area_grow(p, o, from, entry, text);
}

/* n bytes from src to dst, for the short texts of templates: overlapping
 * word loads and stores within both ranges instead of a memcpy call. */
static void copy_short(char *dst, const char *src, size_t n) {
  if (n > 16) {
    memcpy(dst, src, n);
  } else if (n >= 8) {
    uint64_t a = load64(src), b = load64(src + n - 8);
    memcpy(dst, &a, 8);
    memcpy(dst + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a = load32(src), b = load32(src + n - 4);
    memcpy(dst, &a, 4);
    memcpy(dst + n - 4, &b, 4);
  } else if (n) {
    dst[0] = src[0];
    dst[n / 2] = src[n / 2];
    dst[n - 1] = src[n - 1];
  }
}

/* Copies n bytes and a terminator into o's area (reserved); their offset. */
static uint32_t area_put(ModelObject *o, const char *src, size_t n) {
  uint32_t at = (uint32_t)entries_bytes(o->scalar_capacity) + o->text_used;
  char *dst = (char *)o->scalars + at;
  copy_short(dst, src, n);
  dst[n] = 0;
  o->text_used += (uint32_t)n + 1;
  return at;
}

static size_t value_bytes(StrSlice value) {
  return value.ptr ? value.len + 1 : 0;
}

static void entry_set_value(ModelObject *o, ScalarEntry *e, StrSlice value) {
  if (!value.ptr) {
    e->value = 0;
    e->len = SCALAR_NULL;
    return;
  }
  e->value = area_put(o, value.ptr, value.len);
  e->len = (uint32_t)value.len;
}

/* Enters the new entry idx in the name index once the object is large. */
static void index_entry(Parser *p, ModelObject *o, int32_t idx) {
  if (o->scalar_count == INDEX_FROM) {
    for (int32_t i = 0; i < o->scalar_count; i++)
      if (!index_add(p, o, i)) p->ps.oom = 1;
  } else if (o->scalar_count > INDEX_FROM && !index_add(p, o, idx)) {
    p->ps.oom = 1;
  }
}

/* Stores a scalar under a schema row, read from the JSON object from. Only
 * the kinds with schema scalars (none of them open) store rows, and they
 * store nothing else; their rows differ after case folding, so an entry
 * matches the row's key exactly when it holds the row. */
static inline void set_row_scalar(ParseState *ps, ModelObject *o, const SchemaField *row,
                                  StrSlice value, yyjson_val *from) {
  Parser *p = parser_of(ps);
  uint32_t name = SCALAR_ROW | (uint32_t)(row - kind_info(p, o)->rows);
  for (int32_t i = 0; i < o->scalar_count; i++)
    if (o->scalars[i].name == name) {
      if (area_reserve(p, o, from, 0, value_bytes(value)))
        entry_set_value(o, &o->scalars[i], value); /* keeps its place */
      return;
    }
  if (!area_reserve(p, o, from, 1, value_bytes(value))) return;
  int32_t idx = o->scalar_count++;
  o->scalars[idx].name = name;
  entry_set_value(o, &o->scalars[idx], value);
  index_entry(p, o, idx);
}

/* Stores a scalar under the key (klen bytes), read from the JSON object from. */
static void set_scalar(ParseState *ps, ModelObject *o, const char *key, size_t klen, StrSlice value,
                       yyjson_val *from) {
  Parser *p = parser_of(ps);
  ScalarEntry *e = find_scalar(p, o, key, klen);
  if (e) {
    int32_t idx = (int32_t)(e - o->scalars);
    if (area_reserve(p, o, from, 0, value_bytes(value)))
      entry_set_value(o, &o->scalars[idx], value); /* keeps its place and first-written name */
    return;
  }
  if (!area_reserve(p, o, from, 1, klen + 1 + value_bytes(value))) return;
  int32_t idx = o->scalar_count++;
  o->scalars[idx].name = area_put(o, key, klen);
  entry_set_value(o, &o->scalars[idx], value);
  index_entry(p, o, idx);
}

/* Room for more elements in l, doubling from 8 as far as the whole JSON
 * array needs in one step, so a long list is not copied on every doubling.
 * 0 after setting the out-of-memory flag. */
static int list_reserve(ParseState *ps, ModelList *l, size_t more) {
  size_t need = (size_t)l->count + more;
  if (need <= (size_t)l->capacity) return 1;
  if (need > INT32_MAX / 2) {
    ps->oom = 1;
    return 0;
  }
  int32_t cap = l->capacity ? l->capacity : LIST_FIRST;
  while ((size_t)cap < need) cap *= 2;
  ModelObject **arr =
      (ModelObject **)tree_alloc(parser_of(ps), (size_t)cap * sizeof(ModelObject *));
  if (!arr) {
    ps->oom = 1;
    return 0;
  }
  if (l->count) memcpy(arr, l->items, (size_t)l->count * sizeof(ModelObject *));
  l->items = arr;
  l->capacity = cap;
  return 1;
}

static void list_push(ParseState *ps, ModelList *l, ModelObject *elem) {
  if (l->count == l->capacity && !list_reserve(ps, l, 1)) return;
  l->items[l->count++] = elem;
}

static void list_empty(ModelList *l) {
  l->items = NULL;
  l->count = 0;
  l->capacity = 0;
  l->present = 0;
}

/* Text of a number that the reader typed (the template reader gives numbers
 * as their source text instead), in buf. */
static StrSlice number_text(yyjson_val *v, char (&buf)[NUMBER_TEXT_MAX]) {
  int n;
  switch (yyjson_get_subtype(v)) {
    case YYJSON_SUBTYPE_SINT:
      n = snprintf(buf, sizeof buf, "%lld", (long long)unsafe_yyjson_get_sint(v));
      break;
    case YYJSON_SUBTYPE_UINT:
      n = snprintf(buf, sizeof buf, "%llu", (unsigned long long)unsafe_yyjson_get_uint(v));
      break;
    default:
      n = snprintf(buf, sizeof buf, "%.17g", unsafe_yyjson_get_real(v));
      break;
  }
  if (n < 0) n = 0;
  if ((size_t)n >= sizeof buf) n = (int)sizeof buf - 1;
  StrSlice out = {buf, (size_t)n};
  return out;
}

static const StrSlice S_JSON_TRUE = {"true", 4};
static const StrSlice S_JSON_FALSE = {"false", 5};

/* A string or raw number as the reader left it in its copy of the template:
 * decoded in place. The store copies it into the object's area. */
static StrSlice text_of(const char *ptr, size_t len) {
  StrSlice out = {ptr, len};
  return out;
}

/* 1 and the value's text for a scalar (null gives the null slice; a typed
 * number is written to buf); 0 for an object or array. */
static inline int scalar_of(yyjson_val *v, StrSlice *out, char (&buf)[NUMBER_TEXT_MAX]) {
  switch (yyjson_get_type(v)) {
    case YYJSON_TYPE_STR:
      *out = text_of(unsafe_yyjson_get_str(v), unsafe_yyjson_get_len(v));
      return 1;
    case YYJSON_TYPE_RAW:
      *out = text_of(unsafe_yyjson_get_raw(v), unsafe_yyjson_get_len(v));
      return 1;
    case YYJSON_TYPE_NUM:
      *out = number_text(v, buf);
      return 1;
    case YYJSON_TYPE_BOOL:
      *out = unsafe_yyjson_get_bool(v) ? S_JSON_TRUE : S_JSON_FALSE;
      return 1;
    case YYJSON_TYPE_NULL:
      *out = ss_null();
      return 1;
    default:
      *out = ss_null();
      return 0;
  }
}

static int null_or_empty(yyjson_val *v) {
  return yyjson_is_null(v) || (yyjson_is_str(v) && unsafe_yyjson_get_len(v) == 0);
}

static void populate(ParseState *ps, ModelObject *o, yyjson_val *obj, int depth);

static void populate_dict(ParseState *ps, ModelObject *d, yyjson_val *obj) {
  yyjson_obj_iter it = yyjson_obj_iter_with(obj);
  yyjson_val *k;
  while (!ps->oom && (k = yyjson_obj_iter_next(&it))) {
    const char *key = unsafe_yyjson_get_str(k);
    size_t klen = unsafe_yyjson_get_len(k);
    StrSlice s;
    char buf[NUMBER_TEXT_MAX];
    if (scalar_of(yyjson_obj_iter_get_val(k), &s, buf)) {
      set_scalar(ps, d, key, klen, s, obj);
    } else {
      int shown = klen < WARN_TEXT ? (int)klen : WARN_TEXT;
      warn_add(ps->warnings, WARN_RUNTIME_VALUE_NOT_SCALAR,
               "%s: RuntimeSettings/RuntimeFlags value '%.*s' is an object/array (legacy throws) "
               "— ignored",
               TPL, shown, key);
    }
  }
}

static void member_scalar(ParseState *ps, ModelObject *o, const SchemaField *row, yyjson_val *v,
                          yyjson_val *from) {
  StrSlice s;
  char buf[NUMBER_TEXT_MAX];
  if (!scalar_of(v, &s, buf))
    warn_add(ps->warnings, WARN_MEMBER_NOT_SCALAR,
             "%s: '%s' is an object/array (legacy throws) — treated as null", TPL, row->name);
  set_row_scalar(ps, o, row, s, from);
}

/* The links block of o, made zero-filled on its first object or list member;
 * NULL after setting the out-of-memory flag. */
static void *links_of(ParseState *ps, ModelObject *o) {
  if (o->children.links) return o->children.links;
  void *links = tree_alloc(parser_of(ps), kind_info(parser_of(ps), o)->links_bytes);
  if (!links) ps->oom = 1;
  o->children.links = links;
  return links;
}

/* Slots of o's links block; the schema rows name only slots of their kind. */
static const KindLayout *layout_in(ParseState *ps, const ModelObject *o) {
  return kind_info(parser_of(ps), o)->layout;
}
static ModelObject **child_at(const KindLayout *l, void *links, int slot) {
  return (ModelObject **)links + l->child[slot];
}
static ModelList *list_at(const KindLayout *l, void *links, int slot) {
  return (ModelList *)(void *)((ModelObject **)links + l->children) + l->list[slot];
}

static void member_object(ParseState *ps, ModelObject *o, const SchemaField *row, yyjson_val *v,
                          int depth) {
  if (null_or_empty(v) || !yyjson_is_obj(v)) {
    if (o->children.links) *child_at(layout_in(ps, o), o->children.links, row->slot) = NULL;
    if (!null_or_empty(v))
      warn_add(ps->warnings, WARN_MEMBER_NOT_OBJECT,
               "%s: '%s' is not an object (legacy throws) — treated as null", TPL, row->name);
    return;
  }
  void *links = links_of(ps, o);
  if (!links) return;
  ModelObject **slot = child_at(layout_in(ps, o), links, row->slot);
  if (!*slot) *slot = tree_obj(ps, row->child_kind);
  if (!*slot) return;
  if (row->kind == M_DICT)
    populate_dict(ps, *slot, v);
  else
    populate(ps, *slot, v, depth + 1);
}

static void list_element(ParseState *ps, ModelList *l, const SchemaField *row, yyjson_val *e,
                         int depth) {
  if (yyjson_is_obj(e)) {
    ModelObject *c = tree_obj(ps, row->child_kind);
    if (!c) return;
    list_push(ps, l, c);
    populate(ps, c, e, depth + 1);
    return;
  }
  if (!null_or_empty(e)) {
    char what[48] = "";
    if (yyjson_is_str(e)) {
      size_t n = unsafe_yyjson_get_len(e);
      snprintf(what, sizeof what, " \"%.*s\"", n < 32 ? (int)n : 32, unsafe_yyjson_get_str(e));
    }
    warn_add(ps->warnings, WARN_ELEMENT_NOT_OBJECT,
             "%s: '%s' element%s is not an object (legacy throws) — kept as null", TPL, row->name,
             what);
  }
  list_push(ps, l, NULL);
}

static void member_list(ParseState *ps, ModelObject *o, const SchemaField *row, yyjson_val *v,
                        int depth) {
  if (null_or_empty(v) || !yyjson_is_arr(v)) {
    if (o->children.links) list_empty(list_at(layout_in(ps, o), o->children.links, row->slot));
    if (!null_or_empty(v))
      warn_add(ps->warnings, WARN_MEMBER_NOT_ARRAY,
               "%s: '%s' is not an array (legacy throws) — treated as null", TPL, row->name);
    return;
  }
  void *links = links_of(ps, o);
  if (!links) return;
  ModelList *l = list_at(layout_in(ps, o), links, row->slot);
  if (!l->present) {
    list_empty(l);
    l->present = 1;
  }
  if (!list_reserve(ps, l, unsafe_yyjson_get_len(v))) return;
  yyjson_arr_iter it = yyjson_arr_iter_with(v);
  yyjson_val *e;
  while (!ps->oom && (e = yyjson_arr_iter_next(&it))) list_element(ps, l, row, e, depth);
}

/* n bytes at a and at b equal: a few word loads instead of a memcmp call. */
static int same_bytes(const char *a, const char *b, size_t n) {
  if (n >= 8) {
    if (load64(a) != load64(b) || load64(a + n - 8) != load64(b + n - 8)) return 0;
    return n <= 16 || memcmp(a + 8, b + 8, n - 16) == 0;
  }
  if (n >= 4) return load32(a) == load32(b) && load32(a + n - 4) == load32(b + n - 4);
  return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

/* The row of the schema that names the key, or NULL. Only rows of the key's
 * length can match. Keys are nearly always written as the schema writes them:
 * those rows are tried byte for byte first, and only then folded. */
static const SchemaField *find_row(const KindInfo *info, const char *key, size_t klen) {
  if (klen == 0 || klen > SCHEMA_NAME_MAX) return NULL;
  const SchemaField *rows = info->rows;
  for (int32_t i = info->first_of_len[klen]; i >= 0; i = info->next_of_len[i])
    if (same_bytes(rows[i].name, key, klen)) return &rows[i];
  for (int32_t i = info->first_of_len[klen]; i >= 0; i = info->next_of_len[i])
    if (ascii_ieq_n(rows[i].name, klen, key, klen)) return &rows[i];
  return NULL;
}

static void populate(ParseState *ps, ModelObject *o, yyjson_val *obj, int depth) {
  if (ps->oom) return;
  if (depth > MODEL_MAX_DEPTH) {
    warn_add(ps->warnings, WARN_TOO_DEEP,
             "%s: nesting deeper than %d levels truncated (legacy Newtonsoft MaxDepth is 64)", TPL,
             (int)MODEL_MAX_DEPTH);
    return;
  }
  if (!yyjson_is_obj(obj) || unsafe_yyjson_get_len(obj) == 0) return;
  const KindInfo *info = kind_info(parser_of(ps), o);
  int open = info->open;
  yyjson_obj_iter it = yyjson_obj_iter_with(obj);
  yyjson_val *k;
  while (!ps->oom && (k = yyjson_obj_iter_next(&it))) {
    const char *key = unsafe_yyjson_get_str(k);
    size_t klen = unsafe_yyjson_get_len(k);
    yyjson_val *v = yyjson_obj_iter_get_val(k);
    if (klen > 0 && key[0] == '$') {
      warn_add(ps->warnings, WARN_METADATA_IGNORED,
               "%s: Newtonsoft metadata property '%.*s' ignored", TPL, klen < 40 ? (int)klen : 40,
               key);
      continue;
    }
    const SchemaField *row = find_row(info, key, klen);
    if (!row) {
      StrSlice s;
      char buf[NUMBER_TEXT_MAX];
      if (open && scalar_of(v, &s, buf)) set_scalar(ps, o, key, klen, s, obj);
      continue;
    }
    switch (row->kind) {
      case M_SCALAR:
        member_scalar(ps, o, row, v, obj);
        break;
      case M_LIST:
        member_list(ps, o, row, v, depth);
        break;
      default:
        member_object(ps, o, row, v, depth);
        break;
    }
  }
}

/* ---- Entry point ------------------------------------------------------------ */

/* Tab, line feed, carriage return and space only; other control bytes are content. */
static int is_blank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

static int all_blank(const char *s, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (!is_blank((unsigned char)s[i])) return 0;
  return 1;
}

/* After the root value, NUL bytes also count as padding. */
static int only_padding(const char *s, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (s[i] != 0 && !is_blank((unsigned char)s[i])) return 0;
  return 1;
}

const char *const PARSE_REFUSALS[PARSE_REFUSAL_COUNT] = {"empty", "invalid JSON", "null",
                                                         "root is not an object", "out of memory"};

static ModelObject *refuse(const char **reason, ParseRefusal why) {
  if (reason) *reason = PARSE_REFUSALS[why];
  return NULL;
}

ModelObject *model_parse(Arena *arena, const char *text, size_t len, WarnList *w,
                         const char **reason) {
  if (reason) *reason = NULL;
  if (!text || len == 0 || all_blank(text, len)) return refuse(reason, PARSE_EMPTY);

  /* The reader works in place on a copy of the text, which lives as long as
   * its document: the tree keeps copies of the texts it needs next to their
   * objects, and the arena nothing else. */
  size_t padded;
  if (!q_add_ok(len, YYJSON_PADDING_SIZE, &padded)) return refuse(reason, PARSE_NO_MEMORY);
  char *copy = (char *)q_malloc(padded);
  if (!copy) return refuse(reason, PARSE_NO_MEMORY);
  memcpy(copy, text, len);
  memset(copy + len, 0, YYJSON_PADDING_SIZE);
  yyjson_read_err err;
  memset(&err, 0, sizeof err);
  yyjson_doc *doc = yyjson_read_opts(copy, len, READ_FLAGS | YYJSON_READ_INSITU, &Q_ALC, &err);
  if (!doc) {
    q_free(copy);
    if (err.code == YYJSON_READ_ERROR_MEMORY_ALLOCATION) return refuse(reason, PARSE_NO_MEMORY);
    warn_add(w, WARN_INVALID_JSON, "invalid JSON at byte %zu: %s", err.pos,
             err.msg ? err.msg : "?");
    return refuse(reason, PARSE_INVALID_JSON);
  }
  size_t end = yyjson_doc_get_read_size(doc);
  if (end < len && !only_padding(text + end, len - end))
    warn_add(w, WARN_TRAILING_DATA,
             "trailing data after the JSON value at byte %zu ignored (legacy throws)", end);

  yyjson_val *root = yyjson_doc_get_root(doc);
  if (!yyjson_is_obj(root)) {
    ParseRefusal why = yyjson_is_null(root) ? PARSE_NULL : PARSE_NOT_OBJECT;
    yyjson_doc_free(doc);
    q_free(copy);
    return refuse(reason, why);
  }
  Parser p;
  memset(&p, 0, sizeof p);
  p.ps.arena = arena;
  p.ps.warnings = w;
  kinds_init(&p);
  ModelObject *g = tree_obj(&p.ps, OBJ_GROUP);
  if (g) populate(&p.ps, g, root, 0);
  yyjson_doc_free(doc);
  q_free(copy);
  index_free(&p);
  if (p.ps.oom) return refuse(reason, PARSE_NO_MEMORY);
  return g;
}

}  // namespace qorel
