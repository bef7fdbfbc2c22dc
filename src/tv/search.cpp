/* Search: the focusable items of every page reachable from a template's
 * root, matched against their displayed text, key and keywords after both
 * sides are folded (case and accents removed), ranked exact, word prefix,
 * substring, and stable within a rank. It walks the parsed model and never
 * renders, so the shown page and every returned text stay as they were. */
#include <stdint.h>
#include <string.h>

#include "fold_table.h"
#include "tv.h"

namespace qorel {

enum { RANK_EXACT = 0, RANK_PREFIX = 1, RANK_SUBSTRING = 2, RANK_COUNT = 3, HITS_FIRST = 64 };

/* Strings-table key suffix of an item's extra search words. */
static const char KEYWORDS_SUFFIX[] = ".keywords";

/* The fields of a hit, kept one after the other in T.search.text. */
static const char *const HIT_FIELDS[] = {"template", "page", "item", "text", "section", "rank"};
enum { HIT_FIELD_COUNT = 6 };
static const char *const RANK_TEXTS[RANK_COUNT] = {"0", "1", "2"};

static const FoldEntry *fold_entry(uint32_t cp) {
  size_t lo = 0, hi = FOLD_COUNT;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (FOLD_TABLE[mid].from < cp)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < FOLD_COUNT && FOLD_TABLE[lo].from == cp ? &FOLD_TABLE[lo] : NULL;
}

/* Next code point of a UTF-8 text; a malformed sequence gives U+FFFD and
 * moves one byte. */
static uint32_t next_cp(const unsigned char *p, size_t n, size_t *used) {
  unsigned char c = p[0];
  *used = 1;
  if (c < 0x80) return c;
  size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  if (len == 0 || len > n || c > 0xF4) return 0xFFFD;
  uint32_t cp = c & (0x7F >> len);
  for (size_t i = 1; i < len; i++) {
    if ((p[i] & 0xC0) != 0x80) return 0xFFFD;
    cp = cp << 6 | (p[i] & 0x3F);
  }
  static const uint32_t MIN[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < MIN[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  *used = len;
  return cp;
}

static size_t put_cp(char *u, uint32_t cp) {
  if (cp < 0x80) {
    u[0] = (char)cp;
    return 1;
  }
  if (cp < 0x800) {
    u[0] = (char)(0xC0 | cp >> 6), u[1] = (char)(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    u[0] = (char)(0xE0 | cp >> 12), u[1] = (char)(0x80 | (cp >> 6 & 0x3F));
    u[2] = (char)(0x80 | (cp & 0x3F));
    return 3;
  }
  u[0] = (char)(0xF0 | cp >> 18), u[1] = (char)(0x80 | (cp >> 12 & 0x3F));
  u[2] = (char)(0x80 | (cp >> 6 & 0x3F)), u[3] = (char)(0x80 | (cp & 0x3F));
  return 4;
}

/* Replaces b's text by the fold of the text; 0, or -1 when out of memory.
 * The room is made once per text, for the most it can take. */
static int fold_into(DynBuf *b, const char *text, size_t n) {
  dyn_reset(b);
  if (n > SIZE_MAX / FOLD_MAX_GROWTH || !dyn_room(b, n * FOLD_MAX_GROWTH)) return -1;
  const unsigned char *p = (const unsigned char *)text;
  char *out = b->data;
  for (size_t i = 0, used; i < n; i += used) {
    if (p[i] < 0x80) {
      used = 1;
      *out++ = (char)ascii_lower(p[i]);
      continue;
    }
    uint32_t cp = next_cp(p + i, n - i, &used);
    const FoldEntry *e = fold_entry(cp);
    if (!e) {
      out += put_cp(out, cp);
      continue;
    }
    for (uint16_t k = 0; k < e->len; k++) out += put_cp(out, FOLD_SEQ[e->start + k]);
  }
  dyn_commit(b, out);
  return 0;
}

static int is_word_break(char c) {
  unsigned char u = (unsigned char)c;
  return u < 0x80 && !((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'));
}

/* Best rank of the folded needle in the folded text, or -1. */
static int rank_in(const DynBuf *hay, const DynBuf *needle) {
  size_t h = hay->len, n = needle->len;
  if (n == 0 || h < n) return -1;
  if (h == n && memcmp(hay->data, needle->data, n) == 0) return RANK_EXACT;
  /* Texts are short: a byte loop beats a library call per candidate. */
  int best = -1;
  const char *d = hay->data, *q = needle->data;
  for (size_t i = 0; i + n <= h; i++) {
    if (d[i] != q[0] || (n > 1 && memcmp(d + i + 1, q + 1, n - 1) != 0)) continue;
    if (i == 0 || is_word_break(d[i - 1])) return RANK_PREFIX;
    best = RANK_SUBSTRING;
  }
  return best;
}

/* Where the hits of one section lie: their first two fields, the template
 * and the page path each with its NUL, are a piece of Walk.pages made at
 * the section's first hit, copied whole into each hit. */
typedef struct HitPlace {
  size_t head;
  size_t head_len;
  StrSlice sect;
} HitPlace;

/* A hit while the walk runs: its texts are read from the model and the
 * strings tables, which do not change under a search, and copied once the
 * hits are counted. */
typedef struct Found {
  StrSlice key;
  StrSlice text;
  int32_t place;
  int32_t rank;
} Found;

typedef struct Walk {
  const char *templ;
  size_t templ_len;
  DynBuf page;  /* page path of the group being walked */
  DynBuf query; /* folded */
  DynBuf fold;
  DynBuf words_key;
  DynBuf pages;   /* the heads of the places, one after the other */
  uint64_t *seen; /* key hashes of the items with sub-pages, per group on the way */
  int32_t seen_count;
  int32_t seen_capacity;
  Found *found;
  int32_t found_count;
  int32_t found_capacity;
  int32_t rank_count[RANK_COUNT];
  HitPlace *places;
  int32_t place_count;
  int32_t place_capacity;
  int failed;
} Walk;

/* The roles in which an earlier item of the group may have taken a key: as
 * the item of a page (the first focusable one of the key) and as the way to
 * a sub-page (the first of the key with one). A key's hash carries the role
 * in its two low bits. */
enum { TAKEN_AS_TARGET = 1, TAKEN_AS_PAGE = 2 };

/* One bit per fingerprint of the keys a group took, so that most keys, met
 * once, skip the scan of the fingerprints. */
enum { TAKEN_FILTER_WORDS = 16 };
typedef struct TakenFilter {
  uint64_t bits[TAKEN_FILTER_WORDS];
} TakenFilter;

static unsigned filter_bit(uint64_t h) {
  return (unsigned)((h * 0x9E3779B97F4A7C15ull) >> 54); /* 10 bits: 1024 */
}

/* Whether the key's hash was taken in the role since from; the filter,
 * which holds hash and role together, spares the exact scan for most. */
static int taken_as(const Walk *w, int32_t from, const TakenFilter *f, uint64_t h, int role) {
  uint64_t want = h | (uint64_t)role;
  unsigned bit = filter_bit(want);
  if (!(f->bits[bit / 64] >> (bit % 64) & 1)) return 0;
  for (int32_t i = from; i < w->seen_count; i++)
    if (w->seen[i] == want) return 1;
  return 0;
}

/* A fingerprint of a key, cheaper than a hash of every byte: its length and
 * its first and last eight bytes. Equal keys have equal ones, and two keys
 * that share one only cost the exact scan. The low bits carry a role. */
static uint64_t key_print(StrSlice key) {
  uint64_t head = 0, tail = 0;
  size_t n = key.len < 8 ? key.len : 8;
  memcpy(&head, key.ptr, n);
  memcpy(&tail, key.ptr + key.len - n, n);
  /* Multiplies and shifts, so that every byte reaches the kept bits: keys
   * of eight bytes that differed only in their last one used to share one. */
  uint64_t h = (head ^ ((uint64_t)key.len << 56)) * 0x9E3779B97F4A7C15ull;
  h = (h ^ (h >> 32) ^ tail) * 0xBF58476D1CE4E5B9ull;
  return (h ^ (h >> 29)) << 2;
}

static void take(Walk *w, TakenFilter *f, uint64_t h, int role) {
  unsigned bit = filter_bit(h | (uint64_t)role);
  f->bits[bit / 64] |= (uint64_t)1 << (bit % 64);
  uint64_t *grown =
      (uint64_t *)q_grow(w->seen, w->seen_count, &w->seen_capacity, HITS_FIRST, sizeof(uint64_t));
  if (!grown) {
    w->failed = 1;
    return;
  }
  w->seen = grown;
  w->seen[w->seen_count++] = h | (uint64_t)role;
}

/* Texts are looked through eight bytes at a step, as little-endian words. */
static const uint64_t ONES = 0x0101010101010101ull, HIGHS = 0x8080808080808080ull;

/* Up to eight bytes of text[0..n) from at, zeros above them; the end of a
 * text of eight bytes or more is read as its last word, shifted. */
static uint64_t load_tail(const char *text, size_t n, size_t at) {
  size_t r = n - at;
  if (r >= 8) return text_word(text + at);
  if (r == 0) return 0;
  if (n < 8) return text_word_short(text + at, r);
  return text_word(text + n - 8) >> (8 * (8 - r));
}

static int is_ascii(const char *text, size_t n) {
  uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) any |= text_word(text + i);
  return !((any | load_tail(text, n, i)) & HIGHS);
}

/* A word of ASCII bytes with A-Z made a-z; no byte carries into the next. */
static uint64_t lower_word(uint64_t x) {
  uint64_t from_a = x + 0x3F * ONES; /* high bit: 'A' or above */
  uint64_t past_z = x + 0x25 * ONES; /* high bit: above 'Z' */
  return x | ((from_a & ~past_z & HIGHS) >> 2);
}

/* The high bit of each zero byte of x, exactly. */
static uint64_t zero_bytes(uint64_t x) {
  return ~(((x & ~HIGHS) + ~HIGHS) | x) & HIGHS;
}

/* Whether p[0..n) holds a zero byte; keys are short, a call costs more. */
static int has_nul(const char *p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8)
    if (zero_bytes(text_word(p + i))) return 1;
  size_t r = n - i;
  return r && (zero_bytes(load_tail(p, n, i)) & (((uint64_t)1 << (8 * r)) - 1));
}

/* rank_in for an ASCII text, folded while it is compared: most texts are
 * ASCII, and they fold to themselves but for letter case. The places of
 * the needle's first byte are found a word at a time. */
static int rank_ascii(const char *t, size_t h, const DynBuf *needle) {
  size_t n = needle->len;
  const unsigned char *q = (const unsigned char *)needle->data;
  if (n == 0 || h < n) return -1;
  const uint64_t first = q[0] * ONES;
  const size_t last = h - n; /* the last place the needle fits */
  int best = -1;
  for (size_t i = 0; i <= last; i += 8) {
    uint64_t x = load_tail(t, h, i);
    uint64_t m = zero_bytes(lower_word(x) ^ first);
    if (last - i < 7) m &= ((uint64_t)1 << (8 * (last - i + 1))) - 1;
    for (; m; m &= m - 1) {
      size_t at = i + (size_t)__builtin_ctzll(m) / 8;
      size_t k = 1;
      while (k < n && ascii_lower((unsigned char)t[at + k]) == q[k]) k++;
      if (k < n) continue;
      if (at == 0 && h == n) return RANK_EXACT;
      if (at == 0 || is_word_break((char)ascii_lower((unsigned char)t[at - 1]))) return RANK_PREFIX;
      best = RANK_SUBSTRING;
    }
  }
  return best;
}

static int rank_text(Walk *w, const char *text, size_t n) {
  if (!text || n == 0 || n < w->query.len / FOLD_MAX_GROWTH) return -1;
  if (is_ascii(text, n)) return rank_ascii(text, n, &w->query);
  if (fold_into(&w->fold, text, n) != 0) {
    w->failed = 1;
    return -1;
  }
  return rank_in(&w->fold, &w->query);
}

static int better(int a, int b) {
  return a < 0 ? b : b < 0 ? a : a < b ? a : b;
}

static int item_rank(Walk *w, StrSlice text, StrSlice key) {
  int r = rank_text(w, text.ptr, text.len);
  if (r != RANK_EXACT) r = better(r, rank_text(w, key.ptr, key.len));
  if (r == RANK_EXACT) return r;
  dyn_reset(&w->words_key);
  dyn_append(&w->words_key, key.ptr, key.len);
  dyn_append(&w->words_key, KEYWORDS_SUFFIX, sizeof KEYWORDS_SUFFIX);
  if (w->words_key.failed) {
    w->failed = 1;
    return -1;
  }
  const char *words = tv_translate(w->words_key.data);
  if (words && words != w->words_key.data && strcmp(words, w->words_key.data) != 0)
    r = better(r, rank_text(w, words, strlen(words)));
  return r;
}

/* The hits' texts double from 4 KiB. */
static const DynGrowth HIT_TEXT_GROWTH = {1, 4096, 0};

/* The place of the section's hits, made at its first hit; its index or -1. */
static int32_t new_place(Walk *w, const ModelObject *setting) {
  HitPlace *grown = (HitPlace *)q_grow(w->places, w->place_count, &w->place_capacity, HITS_FIRST,
                                       sizeof(HitPlace));
  if (!grown) {
    w->failed = 1;
    return -1;
  }
  w->places = grown;
  HitPlace *pl = &w->places[w->place_count];
  pl->head = w->pages.len;
  pl->sect = tv_text_slice(setting);
  dyn_append(&w->pages, w->templ, w->templ_len + 1);
  dyn_append(&w->pages, w->page.data, w->page.len);
  dyn_append(&w->pages, "", 1);
  pl->head_len = w->pages.len - pl->head;
  if (w->pages.failed) {
    w->failed = 1;
    return -1;
  }
  return w->place_count++;
}

static void add_hit(Walk *w, int32_t place, StrSlice key, StrSlice text, int rank) {
  Found *grown =
      (Found *)q_grow(w->found, w->found_count, &w->found_capacity, HITS_FIRST, sizeof(Found));
  if (!grown) {
    w->failed = 1;
    return;
  }
  w->found = grown;
  Found *f = &w->found[w->found_count++];
  f->key = key;
  f->text = text;
  f->place = place;
  f->rank = rank;
  w->rank_count[rank]++;
}

static void walk_group(Walk *w, const ModelObject *group) {
  const int32_t seen_from = w->seen_count;
  TakenFilter filter;
  memset(&filter, 0, sizeof filter);
  const ModelList *settings = obj_list(group, LIST_SETTINGS);
  for (int32_t i = 0; settings && i < settings->count && !w->failed; i++) {
    const ModelObject *setting = settings->items[i];
    const ModelList *items = obj_list(setting, LIST_ITEMS);
    int32_t place = -1; /* made at the section's first hit */
    for (int32_t k = 0; items && k < items->count && !w->failed; k++) {
      const ModelObject *item = items->items[k];
      StrSlice key = obj_get(item, "Key");
      /* A result is a link: nothing reaches an item by an empty key. */
      if (!key.ptr || key.len == 0 || has_nul(key.ptr, key.len)) continue;
      const ModelObject *sub = obj_child(item, SLOT_GROUP);
      uint64_t h = key_print(key);
      /* Every item with a sub-page takes its key, reachable or not: a page
       * path names the first of them, as a render finds it. */
      int names_page = sub && (!taken_as(w, seen_from, &filter, h, TAKEN_AS_PAGE) ||
                               sub_page_item(group, key.ptr, key.len) == item);
      if (sub) take(w, &filter, h, TAKEN_AS_PAGE);
      if (w->failed) continue;
      StrSlice text = tv_text_slice_keyed(item, key);
      int rank = item_rank(w, text, key);
      /* No page path holds a key with "/" in it. */
      int descends = names_page && !memchr(key.ptr, '/', key.len);
      /* The verdict, the dearest part, only for an item that would be a
       * hit or lead to a page. */
      int focusable = (rank >= 0 || descends) && !w->failed && item_focusable(item);
      /* A link by the key focuses the first focusable item of it. Every
       * item takes its key: an earlier one that is not focusable only
       * costs the exact look. */
      if (focusable && rank >= 0 &&
          (!taken_as(w, seen_from, &filter, h, TAKEN_AS_TARGET) ||
           link_item(group, key.ptr, key.len) == item)) {
        if (place < 0) place = new_place(w, setting);
        if (place >= 0) add_hit(w, place, key, text, rank);
      }
      take(w, &filter, h, TAKEN_AS_TARGET);
      if (!focusable || !descends || w->failed) continue;
      size_t keep = w->page.len;
      if (keep) dyn_append(&w->page, "/", 1);
      dyn_append(&w->page, key.ptr, key.len);
      if (w->page.failed) w->failed = 1;
      int32_t seen = w->seen_count;
      if (!w->failed) walk_group(w, sub);
      w->seen_count = seen;
      dyn_truncate(&w->page, keep);
    }
  }
}

static void clear_hits(void) {
  T.search.count = 0;
  dyn_reset(&T.search.text);
}

/* Copies the texts of the hits into T.search in the order of their ranks,
 * keeping the walk order within a rank, with the room for all of them made
 * at once; 0 or -1. */
static int keep_hits(const Walk *w) {
  int32_t count = w->found_count;
  if (count == 0) return 0;
  size_t total = 0;
  for (int32_t i = 0; i < count; i++) {
    const Found *f = &w->found[i];
    const HitPlace *pl = &w->places[f->place];
    const size_t sizes[] = {pl->head_len, f->key.len + 1, f->text.len + 1, pl->sect.len + 1, 2};
    for (size_t k = 0; k < sizeof sizes / sizeof sizes[0]; k++)
      if (!q_add_ok(total, sizes[k], &total)) return -1;
  }
  if (T.search.capacity < count) {
    SearchHit *grown = (SearchHit *)q_realloc(T.search.hits, (size_t)count * sizeof(SearchHit));
    if (!grown) return -1;
    T.search.hits = grown;
    T.search.capacity = count;
  }
  DynBuf *texts = &T.search.text;
  texts->growth = &HIT_TEXT_GROWTH;
  if (!dyn_room(texts, total)) return -1;
  char *start = texts->data, *at = start + texts->len;
  int32_t n = 0;
  for (int rank = 0; rank < RANK_COUNT; rank++)
    for (int32_t i = 0, left = w->rank_count[rank]; left > 0 && i < count; i++) {
      const Found *f = &w->found[i];
      if (f->rank != rank) continue;
      left--;
      const HitPlace *pl = &w->places[f->place];
      T.search.hits[n].fields = (size_t)(at - start);
      T.search.hits[n].rank = rank;
      n++;
      memcpy(at, w->pages.data + pl->head, pl->head_len);
      at += pl->head_len;
      const StrSlice parts[] = {f->key, f->text, pl->sect};
      for (const StrSlice &part : parts) {
        if (part.len) memcpy(at, part.ptr, part.len);
        at += part.len;
        *at++ = 0;
      }
      *at++ = RANK_TEXTS[rank][0];
      *at++ = 0;
    }
  dyn_commit(texts, at);
  T.search.count = n;
  return 0;
}

static int search_template(Walk *w, const char *name, int must) {
  int status = 0;
  const ModelObject *root = tv_template_root(name, must, &status);
  /* Among all templates a broken one has nothing to find; memory is another matter. */
  if (!root) return must || status == -1 ? -1 : 0;
  w->templ = name;
  w->templ_len = strlen(name);
  dyn_reset(&w->page);
  walk_group(w, root);
  return w->failed ? -1 : 0;
}

/* Searches with copies of the texts, which may be fields of the results
 * this search replaces; 0 or -1 with the last error set. */
static int search_all(const char *templ, const char *query) {
  Walk w;
  memset(&w, 0, sizeof w);
  int status = fold_into(&w.query, query, strlen(query));
  uint64_t errors = error_count();
  if (status == 0 && w.query.len > 0) {
    if (templ)
      status = search_template(&w, templ, 1);
    else
      for (int i = 0, n = tv_entry_count(); status == 0 && i < n; i++)
        if (tv_template_entry(i)) status = search_template(&w, tv_template_entry(i), 0);
  }
  if (status == 0) status = keep_hits(&w);
  if (status != 0 && error_count() == errors) tv_error("out of memory");
  dyn_free(&w.page);
  dyn_free(&w.query);
  dyn_free(&w.fold);
  dyn_free(&w.words_key);
  dyn_free(&w.pages);
  q_free(w.seen);
  q_free(w.found);
  q_free(w.places);
  return status;
}

}  // namespace qorel

using namespace qorel;

extern "C" {

int qorel_search(const char *template_name, const char *query) {
  tv_init();
  if (!query) {
    clear_hits();
    tv_error("search query is NULL");
    return -1;
  }
  char *templ = template_name ? q_strdup(template_name) : NULL;
  char *q = q_strdup(query);
  int status = -1;
  clear_hits();
  if (!q || !!templ != !!template_name)
    tv_error("out of memory");
  else
    status = search_all(templ, q);
  q_free(templ);
  q_free(q);
  if (status != 0) {
    clear_hits();
    return -1;
  }
  return T.search.count;
}

const char *qorel_search_field(int index, const char *name) {
  tv_init();
  if (index < 0 || index >= T.search.count) {
    tv_error("no search result %d", index);
    return NULL;
  }
  const char *p = T.search.text.data + T.search.hits[index].fields;
  for (int i = 0; name && i < HIT_FIELD_COUNT; i++, p += strlen(p) + 1)
    if (strcmp(name, HIT_FIELDS[i]) == 0) return p;
  tv_error("no search field %s", name ? name : "(null)");
  return NULL;
}

} /* extern "C" */
