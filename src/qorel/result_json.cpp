/* The last render as one compact JSON array, written in one pass per node
 * straight from the model with the node fields' own derivations (fields.def),
 * so that it says exactly what field-by-field reading says. The text is the
 * one a yyjson writer gives for the same document with
 * YYJSON_WRITE_ALLOW_INVALID_UNICODE: only the quote, the backslash and bytes
 * below 32 are escaped, everything else is copied as it is. */
#include <string.h>

#include "fields.h"
#include "qorel_int.h"

namespace qorel {

/* String members of a node object, in output order. */
static const uint8_t NODE_MEMBERS[] = {
    QF_KEY,
    QF_TYPE,
    QF_DISPLAY,
    QF_TEXT,
    QF_SUBTITLE,
    QF_PLACEHOLDER,
    QF_DEFAULT,
    QF_ICON,
    QF_FALLBACK_ICON_URL,
    QF_HANDLER,
    QF_URL,
    QF_FEATURE_FLAG,
    QF_SECTION,
    QF_PATH,
    QF_GROUP_KEY,
    QF_GROUP_TYPE,
    QF_GROUP_USE_GRID,
};

/* Members of a "values" element object, in output order. */
static const uint8_t VALUE_MEMBERS[] = {QF_KEY,     QF_TYPE,    QF_DISPLAY, QF_TEXT,
                                        QF_DEFAULT, QF_ENABLED, QF_ICON};

enum {
  NODE_MEMBER_COUNT = sizeof NODE_MEMBERS,
  VALUE_MEMBER_COUNT = sizeof VALUE_MEMBERS,
  OUT_FIRST = 4096,
  OUT_PER_NODE = 256, /* a first guess at the text of one node */
  INT_MAX_CHARS = 11
};

/* The text being written. A failed growth fails the whole text: a result
 * with parts left out would read as whole (and a node left out would shift
 * every later "parent" target). */
typedef struct Out {
  char *buf;
  size_t len, cap;
  int failed;
  StrSlice longest; /* of the fields read, for the shared buffer's size */
} Out;

static int out_grow(Out *o, size_t n) {
  size_t need;
  if (o->failed) return 0;
  if (!q_add_ok(o->len, n, &need) || !q_add_ok(need, 1, &need)) goto fail;
  if (need <= o->cap) return 1;
  {
    size_t cap = o->cap ? o->cap : (size_t)OUT_FIRST;
    while (cap < need)
      if (!q_mul_ok(cap, 2, &cap)) goto fail;
    char *p = (char *)q_realloc(o->buf, cap);
    if (!p) goto fail;
    o->buf = p;
    o->cap = cap;
    return 1;
  }
fail:
  o->failed = 1;
  return 0;
}

/* Room for n more bytes and a terminator. */
static inline int out_room(Out *o, size_t n) {
  if (n < o->cap - o->len) return 1; /* cap > len once there is a buffer */
  return out_grow(o, n);
}

/* Callers have made room. */
static void put(Out *o, const char *s, size_t n) {
  memcpy(o->buf + o->len, s, n);
  o->len += n;
}

static void put_int(Out *o, int32_t v) {
  char tmp[INT_MAX_CHARS + 1], *p = tmp + sizeof tmp;
  uint32_t u = v < 0 ? 0u - (uint32_t)v : (uint32_t)v;
  do {
    *--p = (char)('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) *--p = '-';
  put(o, p, (size_t)(tmp + sizeof tmp - p));
}

/* Per byte: 0 copied as it is, 'u' the \u00XX form, else the letter after
 * the backslash. */
/* clang-format off */
static const char ESC[256] = {
    'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'b', 't', 'n', 'u', 'f', 'r', 'u', 'u',
    'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u',
    0, 0, '"', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '\\', 0, 0, 0,
};
/* clang-format on */

static const char HEX_UPPER[] = "0123456789ABCDEF";

/* Bytes of an 8-byte word that need a look: below 32 (the zero byte too), the
 * quote and the backslash. Only the lowest flagged byte is exact; flags above
 * it may be false, so callers act on that one and look again. */
static uint64_t word_flags(uint64_t x) {
  const uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
  uint64_t q = x ^ (ones * '"'), b = x ^ (ones * '\\');
  return ((x - ones * 32) | (q - ones) | (b - ones)) & ~x & high;
}

/* The r < 8 bytes at p in the low bytes of a word, zeros above them. */
static uint64_t load_tail(const char *p, size_t r) {
  uint64_t x = 0;
  unsigned shift = 0;
  if (r & 4) {
    uint32_t a;
    memcpy(&a, p, 4);
    x = a;
    p += 4;
    shift = 32;
  }
  if (r & 2) {
    uint16_t a;
    memcpy(&a, p, 2);
    x |= (uint64_t)a << shift;
    p += 2;
    shift += 16;
  }
  if (r & 1) x |= (uint64_t)(unsigned char)*p << shift;
  return x;
}

/* Escapes s[0..n) into w up to its first zero byte, as field reads cut texts
 * there, a word at a time. w has room for 6 bytes per byte plus 16. */
static char *put_escaped(char *w, const char *s, size_t n) {
  size_t i = 0;
  while (i < n) {
    size_t r = n - i;
    uint64_t x;
    if (r >= 8)
      memcpy(&x, s + i, 8);
    else
      x = load_tail(s + i, r); /* the zeros above flag the end */
    uint64_t m = word_flags(x);
    memcpy(w, &x, 8);
    if (!m) {
      w += 8;
      i += 8;
      continue;
    }
    size_t k = (size_t)__builtin_ctzll(m) / 8;
    if (k >= r) return w + r;
    w += k;
    i += k;
    unsigned char c = (unsigned char)s[i++];
    if (c == 0) break;
    char e = ESC[c];
    if (e != 'u') {
      w[0] = '\\';
      w[1] = e;
      w += 2;
    } else {
      memcpy(w, "\\u00", 4);
      w[4] = HEX_UPPER[c >> 4];
      w[5] = HEX_UPPER[c & 15];
      w += 6;
    }
  }
  return w;
}

/* ,"name":"value" (no comma for the first member); texts end at their first
 * zero byte, and empty ones are left out, as field reads give them. */
static void put_member(Out *o, const FieldDef *f, StrSlice v, int *first) {
  if (!v.ptr) return;
  if (v.len > o->longest.len) o->longest = v;
  if (v.len == 0 || v.ptr[0] == 0) return;
  size_t room;
  if (!q_mul_ok(v.len, 6, &room) || !q_add_ok(room, (size_t)f->len + 16, &room) ||
      !out_room(o, room))
    return;
  char *w = o->buf + o->len;
  if (!*first) *w++ = ',';
  *first = 0;
  *w++ = '"';
  memcpy(w, f->name, f->len);
  w += f->len;
  memcpy(w, "\":\"", 3);
  w = put_escaped(w + 3, v.ptr, v.len);
  *w++ = '"';
  o->len = (size_t)(w - o->buf);
}

static StrSlice node_member(const RenderNode *n, FieldSources *s, const FieldDef *f) {
  if (f->rule == QR_PATH) return ss_z(n->path);
  return field_slice(s, f);
}

static void put_values(Out *o, const ModelList *values) {
  if (!out_room(o, 12)) return;
  put(o, ",\"values\":[", 11);
  for (int32_t j = 0; j < values->count; j++) {
    if (!out_room(o, 3)) return;
    if (j) o->buf[o->len++] = ',';
    o->buf[o->len++] = '{';
    const ModelObject *v = values->items[j];
    if (v) {
      FieldSources s;
      field_sources(&s, v, NULL);
      int first = 1;
      for (int m = 0; m < VALUE_MEMBER_COUNT; m++) {
        const FieldDef *f = &QFIELDS[VALUE_MEMBERS[m]];
        put_member(o, f, field_slice(&s, f), &first);
      }
    }
    if (!out_room(o, 1)) return;
    o->buf[o->len++] = '}';
  }
  if (out_room(o, 1)) o->buf[o->len++] = ']';
}

static void put_node(Out *o, const RenderNode *n) {
  static const char KIND_SECTION[] = "{\"kind\":\"section\",\"depth\":";
  static const char KIND_ITEM[] = "{\"kind\":\"item\",\"depth\":";
  if (!out_room(o, sizeof KIND_SECTION + 2 * INT_MAX_CHARS + 12)) return;
  if (n->kind == 0)
    put(o, KIND_SECTION, sizeof KIND_SECTION - 1);
  else
    put(o, KIND_ITEM, sizeof KIND_ITEM - 1);
  put_int(o, n->depth);
  put(o, ",\"parent\":", 10);
  put_int(o, n->parent);
  FieldSources s;
  field_sources(&s, n->object, n->section);
  int first = 0;
  for (int m = 0; m < NODE_MEMBER_COUNT; m++) {
    const FieldDef *f = &QFIELDS[NODE_MEMBERS[m]];
    put_member(o, f, node_member(n, &s, f), &first);
  }
  if (n->kind == 1) {
    if (field_source(&s, QC_GROUP) && out_room(o, 17)) put(o, ",\"has_group\":true", 17);
    const ModelList *values = obj_list(n->object, LIST_VALUES);
    if (values && values->count > 0) put_values(o, values);
  }
  if (out_room(o, 1)) o->buf[o->len++] = '}';
}

/* Field by field reading leaves the shared buffer as large as its longest
 * field needed, holding what its last read left, with the null flag of its
 * last slice: the last node's group_use_grid, or the icon of its last present
 * value, then the empty text for an absent value after it. 0, or -1 when the
 * buffer cannot hold those texts. */
static int replay_last_read(const RenderNode *n, StrSlice longest) {
  if (longest.len && ret_n(longest.ptr, longest.len) != G.ret_buf) return -1;
  const ModelList *values = n->kind == 1 ? obj_list(n->object, LIST_VALUES) : NULL;
  int32_t count = values ? values->count : 0;
  int32_t last = count - 1;
  while (last >= 0 && !values->items[last]) last--;
  FieldSources s;
  const FieldDef *f = &QFIELDS[last >= 0 ? QF_ICON : QF_GROUP_USE_GRID];
  field_sources(&s, last >= 0 ? values->items[last] : n->object, NULL);
  StrSlice v = field_slice(&s, f);
  const char *r = ret_ss(v.ptr, v.len);
  if (count > 0 && last < count - 1) r = ret_s("");
  return r == G.ret_buf ? 0 : -1;
}

void result_json_free(void) {
  q_free(G.result_json);
  G.result_json = NULL;
}

}  // namespace qorel

using namespace qorel;

extern "C" {

const char *qorel_result_json(void) {
  lazy_init();
  result_json_free();
  Out o = {NULL, 0, 0, 0, {NULL, 0}};
  size_t guess;
  if (!q_mul_ok((size_t)G.node_count, OUT_PER_NODE, &guess)) guess = 0;
  if (!out_room(&o, guess + 2)) return NULL;
  o.buf[o.len++] = '[';
  for (int32_t i = 0; i < G.node_count && !o.failed; i++) {
    if (i && out_room(&o, 1)) o.buf[o.len++] = ',';
    put_node(&o, &G.nodes[i]);
  }
  if (!o.failed && G.node_count > 0 && replay_last_read(&G.nodes[G.node_count - 1], o.longest) != 0)
    o.failed = 1;
  if (out_room(&o, 1)) {
    o.buf[o.len++] = ']';
    o.buf[o.len] = 0;
  }
  if (o.failed) {
    q_free(o.buf);
    return NULL;
  }
  G.result_json = o.buf;
  return G.result_json;
}

} /* extern "C" */
