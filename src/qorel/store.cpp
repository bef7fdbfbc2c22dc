/* Bundle loading (plain or zlib) and the template store. */
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <zlib.h>
#if defined(_WIN32)
/* Only the UTF-8 conversion: <windows.h> would define S_FALSE and more. */
#include <windef.h>
#include <stringapiset.h>
#endif

#include "qorel_int.h"

namespace qorel {

/* Trailing commas, invalid UTF-8 and a BOM; nothing else lenient. */
static const yyjson_read_flag BUNDLE_READ_FLAGS =
    YYJSON_READ_ALLOW_TRAILING_COMMAS | YYJSON_READ_ALLOW_INVALID_UNICODE | YYJSON_READ_ALLOW_BOM;

static const uint64_t INFLATE_CAP = 134217728; /* 128 MiB */
static const uint64_t INFLATE_RATIO = 1040;    /* beyond DEFLATE's best ratio */
static const uint64_t INFLATE_SLACK = 65536;
static const size_t FILE_UNSIZED_FIRST = 65536; /* a pipe's: its size shows at its end */
static const size_t FILE_LIMIT = 536870912;     /* 512 MiB: reaching it fails */
static const int BUNDLE_NAME_QUOTE = 60;

/* ---- Entries -------------------------------------------------------------- */

BundleEntry *entry_find(const char *name) {
  if (!name) return NULL;
  if (G.entry_index.slots) {
    int32_t pos = ni_find(&G.entry_index, name);
    return pos >= 0 ? &G.entries[pos] : NULL;
  }
  for (int32_t i = 0; i < G.entry_count; i++)
    if (strcmp(G.entries[i].name, name) == 0) return &G.entries[i];
  return NULL;
}

/* A fresh index of every entry with room to double, or none when memory is
 * short (lookups then scan, with the same results). */
static void index_rebuild(void) {
  ni_free(&G.entry_index);
  NameIndex ix;
  size_t want = (size_t)G.entry_count * 2;
  if (want < (size_t)STORE_FIRST) want = STORE_FIRST;
  if (ni_init(&ix, want) != 0) return;
  for (int32_t i = 0; i < G.entry_count; i++)
    if (ni_find(&ix, G.entries[i].name) < 0) ni_add(&ix, G.entries[i].name, i);
  G.entry_index = ix;
}

/* Enters the entry just appended. */
static void index_appended(void) {
  int32_t pos = G.entry_count - 1;
  if (G.entry_index.slots && ni_add(&G.entry_index, G.entries[pos].name, pos) == 0) return;
  index_rebuild();
}

/* Forgets the parsed model and its warnings: the text changed or goes away. */
static void entry_reset_cache(BundleEntry *e) {
  ar_free(&e->arena);
  warn_clear(&e->warnings);
  e->parse_state = 0;
  e->root = NULL;
  e->parse_error = NULL;
}

/* Takes text over as the entry's text and forgets what was parsed of the
 * old one; a slice of the loaded bundle is not freed on its own. */
static void entry_set_text(BundleEntry *e, char *text, size_t len, int in_bundle) {
  if (!e->text_in_bundle) q_free(e->text);
  e->text = text;
  e->text_len = len;
  e->text_in_bundle = (uint8_t)in_bundle;
  entry_reset_cache(e);
}

/* A new zeroed entry at the end of the store, or NULL when there is no room. */
static BundleEntry *entry_append(void) {
  BundleEntry *grown = (BundleEntry *)q_grow(G.entries, G.entry_count, &G.entry_capacity,
                                             STORE_FIRST, sizeof(BundleEntry));
  if (!grown) return NULL;
  G.entries = grown;
  BundleEntry *e = &G.entries[G.entry_count++];
  memset(e, 0, sizeof *e);
  return e;
}

/* Stores a copy of a text under the entry found, or under a new entry of that name. */
static int entry_store(BundleEntry *found, const char *name, size_t name_len, const char *text,
                       size_t text_len) {
  char *text_copy = q_strndup(text, text_len);
  if (!text_copy) return QOREL_FAILED;
  if (found) {
    entry_set_text(found, text_copy, text_len, 0);
    return QOREL_OK;
  }
  char *name_copy = q_strndup(name, name_len);
  BundleEntry *e = name_copy ? entry_append() : NULL;
  if (!e) {
    q_free(name_copy);
    q_free(text_copy);
    return QOREL_FAILED;
  }
  e->name = name_copy;
  e->text = text_copy;
  e->text_len = text_len;
  index_appended();
  return QOREL_OK;
}

int entry_add(const char *name, size_t name_len, const char *text, size_t text_len) {
  return entry_store(entry_find(name), name, name_len, text, text_len);
}

void bundle_clear(void) {
  render_drop_model();
  for (int32_t i = 0; i < G.entry_count; i++) {
    BundleEntry *e = &G.entries[i];
    if (!e->name_in_bundle) q_free(e->name);
    if (!e->text_in_bundle) q_free(e->text);
    entry_reset_cache(e);
    memset(e, 0, sizeof *e);
  }
  q_free(G.entries);
  G.entries = NULL;
  G.entry_count = G.entry_capacity = 0;
  ni_free(&G.entry_index);
  G.tpl_seen = G.tpl_pos = 0;
  q_free(G.bundle_text);
  G.bundle_text = NULL;
  langs_clear();
}

/* ---- Plain bundles -------------------------------------------------------- */

/* 0 when every member's value is a string, else reports the first offender. */
static int bundle_validate(yyjson_val *root) {
  yyjson_obj_iter it = yyjson_obj_iter_with(root);
  yyjson_val *key;
  while ((key = yyjson_obj_iter_next(&it))) {
    if (yyjson_is_str(yyjson_obj_iter_get_val(key))) continue;
    size_t len = yyjson_get_len(key);
    int quoted = len < (size_t)BUNDLE_NAME_QUOTE ? (int)len : BUNDLE_NAME_QUOTE;
    set_err(
        "not a bundle: value of \"%.*s\" is not a string (is this a single template? use "
        "qorel_add_template)",
        quoted, yyjson_get_str(key));
    return QOREL_NOT_FOUND;
  }
  return QOREL_OK;
}

/* Stores a member's name and text as the slices the reader left in the
 * bundle's buffer (decoded, each ended with a zero byte). */
static int bundle_put(yyjson_val *key) {
  yyjson_val *val = yyjson_obj_iter_get_val(key);
  char *name = (char *)unsafe_yyjson_get_str(key);
  char *text = (char *)unsafe_yyjson_get_str(val);
  size_t len = unsafe_yyjson_get_len(val);
  BundleEntry *found = entry_find(name);
  if (found) {
    entry_set_text(found, text, len, 1);
    return QOREL_OK;
  }
  BundleEntry *e = entry_append();
  if (!e) return QOREL_FAILED;
  e->name = name;
  e->name_in_bundle = 1;
  e->text = text;
  e->text_len = len;
  e->text_in_bundle = 1;
  index_appended();
  return QOREL_OK;
}

/* Stores every member of a checked bundle into the (empty) store. Repeated
 * names are found through the store's index, made first with room for every
 * member: a bundle may name thousands of entries, and a search of the store
 * per member would make loading quadratic. */
static int bundle_store(yyjson_val *root) {
  if (ni_init(&G.entry_index, yyjson_obj_size(root)) != 0) return QOREL_FAILED;
  int rc = QOREL_OK;
  yyjson_obj_iter it = yyjson_obj_iter_with(root);
  yyjson_val *key;
  while (rc == QOREL_OK && (key = yyjson_obj_iter_next(&it))) rc = bundle_put(key);
  return rc;
}

/* 0 for a readable bundle document, else reports why it is not one. */
static int bundle_check(yyjson_doc *doc, const yyjson_read_err *err) {
  if (!doc) {
    if (err->code == YYJSON_READ_ERROR_MEMORY_ALLOCATION) {
      set_err("out of memory");
      return QOREL_FAILED;
    }
    set_err("bundle is not valid JSON (byte %zu: %s)", err->pos, err->msg ? err->msg : "?");
    return QOREL_NOT_FOUND;
  }
  if (!yyjson_is_obj(yyjson_doc_get_root(doc))) {
    set_err("bundle root is not a JSON object");
    return QOREL_NOT_FOUND;
  }
  return bundle_validate(yyjson_doc_get_root(doc));
}

static int is_json_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/* The bundle's document, read in place, or NULL and why not. A reader told
 * to read the whole text reserves a value for every few bytes of it at once,
 * where a bundle has a few values however long its texts are; one told to
 * stop after the root starts small and grows. Only whitespace may follow the
 * root, with the error a whole read gives. */
static yyjson_doc *bundle_read(char *buf, size_t len, yyjson_read_err *err) {
  const yyjson_read_flag flags =
      BUNDLE_READ_FLAGS | YYJSON_READ_INSITU | YYJSON_READ_STOP_WHEN_DONE;
  yyjson_doc *doc = yyjson_read_opts(buf, len, flags, &Q_ALC, err);
  if (!doc) return NULL;
  size_t pos = yyjson_doc_get_read_size(doc);
  while (pos < len && is_json_space(buf[pos])) pos++;
  if (pos == len) return doc;
  yyjson_doc_free(doc);
  err->code = YYJSON_READ_ERROR_UNEXPECTED_CONTENT;
  err->msg = "unexpected content after document";
  err->pos = pos;
  return NULL;
}

/* Reads and stores a bundle from buf (len bytes, then yyjson's padding),
 * which it takes over. The reader works in place there and the store keeps
 * buf, so no entry's name or text is copied on its own. */
static int load_bundle_buffer(char *buf, size_t len) {
  yyjson_read_err err;
  yyjson_doc *doc = bundle_read(buf, len, &err);
  int rc = bundle_check(doc, &err);
  if (rc != QOREL_OK) {
    yyjson_doc_free(doc);
    q_free(buf);
    return rc;
  }
  bundle_clear();
  warn_clear(&G.warnings);
  G.bundle_text = buf; /* entries stored before a failure still point into it */
  rc = bundle_store(yyjson_doc_get_root(doc));
  yyjson_doc_free(doc);
  if (rc != QOREL_OK) {
    set_err("out of memory");
    return QOREL_FAILED;
  }
  load_strings();
  return QOREL_OK;
}

int load_json_bundle(const char *bytes, size_t len) {
  size_t size;
  char *buf = q_add_ok(len, YYJSON_PADDING_SIZE, &size) ? (char *)q_malloc(size) : NULL;
  if (!buf) {
    set_err("out of memory");
    return QOREL_FAILED;
  }
  memcpy(buf, bytes, len);
  memset(buf + len, 0, YYJSON_PADDING_SIZE);
  return load_bundle_buffer(buf, len);
}

/* ---- zlib bundles ---------------------------------------------------------- */

static int is_zlib(const unsigned char *p, uint64_t len) {
  return len >= 2 && (p[0] & 0x0f) == 8 && ((unsigned)p[0] * 256u + p[1]) % 31u == 0;
}

/* min(len x 1040 + 65536, 128 MiB) without wrapping, whatever size_t is. */
static uint64_t inflate_cap(uint64_t len) {
  if (len > (INFLATE_CAP - INFLATE_SLACK) / INFLATE_RATIO) return INFLATE_CAP;
  uint64_t cap = len * INFLATE_RATIO + INFLATE_SLACK;
  return cap < INFLATE_CAP ? cap : INFLATE_CAP;
}

static uint64_t inflate_first(uint64_t len, uint64_t cap) {
  uint64_t first = len > cap / 4 ? cap : len * 4;
  if (first < INFLATE_SLACK) first = INFLATE_SLACK;
  return first < cap ? first : cap;
}

static voidpf z_alloc(voidpf opaque, uInt items, uInt size) {
  size_t bytes;
  return q_mul_ok(items, size, &bytes) ? q_malloc(bytes) : NULL;
}
static void z_free(voidpf opaque, voidpf ptr) {
  q_free(ptr);
}

typedef struct Inflater {
  z_stream zs;
  const unsigned char *in;
  uint64_t in_left;
  char *out;
  uint64_t cap;   /* bytes the buffer holds, without the terminator */
  uint64_t limit; /* the cap for this input */
  uint64_t produced;
} Inflater;

/* Offers the pending input (in pieces zlib's 32-bit counters can hold). */
static void inflater_feed(Inflater *f) {
  if (f->zs.avail_in == 0 && f->in_left > 0) {
    uInt piece = f->in_left > (1u << 30) ? (1u << 30) : (uInt)f->in_left;
    f->zs.next_in = (Bytef *)f->in;
    f->zs.avail_in = piece;
    f->in += piece;
    f->in_left -= piece;
  }
}

/* Bytes the buffer may take: at the cap also the terminator's byte, so that
 * a stream producing more than the cap shows itself by writing there. */
static uint64_t inflater_room(const Inflater *f) {
  return f->cap + (f->cap >= f->limit ? 1 : 0) - f->produced;
}

/* One inflate call into the free part of the buffer; returns zlib's code. */
static int inflater_step(Inflater *f) {
  inflater_feed(f);
  uint64_t room = inflater_room(f);
  uInt avail = room > (1u << 30) ? (1u << 30) : (uInt)room;
  f->zs.next_out = (Bytef *)f->out + f->produced;
  f->zs.avail_out = avail;
  int rc = inflate(&f->zs, Z_NO_FLUSH);
  f->produced += avail - f->zs.avail_out;
  return rc;
}

static int input_exhausted(const Inflater *f) {
  return f->zs.avail_in == 0 && f->in_left == 0;
}

/* Runs the stream to its end: 0 done, 1 reported failure, -1 out of memory. */
static int inflater_run(Inflater *f) {
  for (;;) {
    int rc = inflater_step(f);
    if (f->produced > f->limit) {
      set_err(
          "inflated bundle exceeds the DEFLATE ratio or %zu-byte cap (zlib bomb or truncated "
          "stream)",
          (size_t)INFLATE_CAP);
      return QOREL_NOT_FOUND;
    }
    if (rc == Z_STREAM_END) return QOREL_OK;
    if (rc == Z_MEM_ERROR) {
      set_err("out of memory");
      return QOREL_FAILED;
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) break; /* bad data, dictionary, ... */
    if (inflater_room(f) > 0) {
      if (input_exhausted(f)) break; /* the stream was cut short */
      continue;
    }
    uint64_t grown = f->cap * 2 < f->limit ? f->cap * 2 : f->limit;
    char *out = (char *)q_realloc(f->out, (size_t)grown + YYJSON_PADDING_SIZE);
    if (!out) {
      set_err("out of memory");
      return QOREL_FAILED;
    }
    f->out = out;
    f->cap = grown;
  }
  set_err("zlib inflate failed (corrupt or truncated stream)");
  return QOREL_NOT_FOUND;
}

static int load_zlib_bundle(const unsigned char *data, uint64_t len) {
  Inflater f;
  memset(&f, 0, sizeof f);
  f.in = data;
  f.in_left = len;
  f.limit = inflate_cap(len);
  f.cap = inflate_first(len, f.limit);
  /* room for the reader's padding, which includes the terminator */
  f.out = (char *)q_malloc((size_t)f.cap + YYJSON_PADDING_SIZE);
  if (!f.out) {
    set_err("out of memory");
    return QOREL_FAILED;
  }
  f.zs.zalloc = z_alloc;
  f.zs.zfree = z_free;
  int rc;
  if (inflateInit(&f.zs) != Z_OK) {
    set_err("out of memory");
    rc = QOREL_FAILED;
  } else {
    rc = inflater_run(&f);
    inflateEnd(&f.zs);
  }
  if (rc != QOREL_OK) {
    q_free(f.out);
    return rc;
  }
  memset(f.out + f.produced, 0, YYJSON_PADDING_SIZE);
  /* the store keeps the buffer: what the stream left unfilled goes back (a
   * refused shrink keeps the larger block) */
  char *fit = (char *)q_realloc(f.out, (size_t)f.produced + YYJSON_PADDING_SIZE);
  return load_bundle_buffer(fit ? fit : f.out, (size_t)f.produced);
}

/* ---- Files ----------------------------------------------------------------- */

/* The size of a regular file, else 0: a pipe, device or directory tells
 * nothing true about what a read will deliver. */
static uint64_t file_size(FILE *fp) {
#ifdef _WIN32
  struct _stat64 st;
  if (_fstat64(_fileno(fp), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return 0;
#else
  struct stat st;
  if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
#endif
  return st.st_size > 0 ? (uint64_t)st.st_size : 0;
}

/* Reads the whole file into *out (*len bytes, then yyjson's padding,
 * zero-filled): 0, 1 too large, -1 no memory. The first block is the file's
 * size and one byte to see its end, so a small bundle costs no more than its
 * bytes, and a file known to be too large is refused before it is read; a
 * file that grows meanwhile doubles from there. A block that grew gives back
 * what the read left unused (a refused shrink keeps the larger block). */
static int read_file(FILE *fp, char **out, size_t *len) {
  uint64_t size = file_size(fp);
  if (size >= FILE_LIMIT) return QOREL_NOT_FOUND;
  size_t cap = size > 0 ? (size_t)size + 1 : FILE_UNSIZED_FIRST, used = 0;
  char *buf = (char *)q_malloc(cap + YYJSON_PADDING_SIZE);
  if (!buf) return QOREL_FAILED;
  for (;;) {
    if (used == cap) {
      if (cap >= FILE_LIMIT) {
        q_free(buf);
        return QOREL_NOT_FOUND;
      }
      size_t grown_cap = cap < FILE_LIMIT / 2 ? cap * 2 : FILE_LIMIT;
      char *grown = (char *)q_realloc(buf, grown_cap + YYJSON_PADDING_SIZE);
      if (!grown) {
        q_free(buf);
        return QOREL_FAILED;
      }
      buf = grown;
      cap = grown_cap;
    }
    size_t n = fread(buf + used, 1, cap - used, fp);
    if (n == 0) break;
    used += n;
  }
  if (cap > used + 1) {
    char *fit = (char *)q_realloc(buf, used + YYJSON_PADDING_SIZE);
    if (fit) buf = fit;
  }
  memset(buf + used, 0, YYJSON_PADDING_SIZE);
  *out = buf;
  *len = used;
  return QOREL_OK;
}

/* Opens the file of a UTF-8 path for reading bytes into *fp: 0, 1 when it
 * cannot be opened, -1 no memory; the last error says which. */
static int open_file(const char *path, FILE **fp) {
#if defined(_WIN32)
  /* fopen would read the path in the ANSI code page: Windows names are
   * UTF-16, so convert, refusing what is not UTF-8. */
  int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, NULL, 0);
  if (units <= 0) {
    set_err("cannot open %s: the path is not UTF-8", path);
    return QOREL_NOT_FOUND;
  }
  wchar_t *wide = (wchar_t *)q_malloc((size_t)units * sizeof(wchar_t));
  if (!wide) {
    set_err("out of memory");
    return QOREL_FAILED;
  }
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, units);
  *fp = _wfopen(wide, L"rb");
  q_free(wide);
#else
  *fp = fopen(path, "rb");
#endif
  if (!*fp) {
    set_err("cannot open %s", path);
    return QOREL_NOT_FOUND;
  }
  return QOREL_OK;
}

int is_template_name(const char *name) {
  size_t n = strlen(name);
  return n >= 5 && memcmp(name + n - 5, ".json", 5) == 0;
}

/* Loads the len bytes of a plain or zlib bundle at data. owned, when not
 * NULL, is data's own buffer, with yyjson's padding, and is taken over: a
 * plain bundle is read in place there, which the store keeps, instead of in
 * a copy. */
static int load_bundle_data(const char *data, size_t len, char *owned) {
  if (len == 0) {
    q_free(owned);
    set_err("empty buffer");
    return QOREL_FAILED;
  }
  const unsigned char *p = (const unsigned char *)data;
  if (is_zlib(p, len)) {
    int rc = load_zlib_bundle(p, len);
    q_free(owned);
    return rc;
  }
  return owned ? load_bundle_buffer(owned, len) : load_json_bundle(data, len);
}

}  // namespace qorel

using namespace qorel;

extern "C" {

int qorel_load_bundle_bytes(const void *data, uint64_t length) {
  lazy_init();
  if (!data) {
    set_err("empty buffer");
    return QOREL_FAILED;
  }
  if (length > (uint64_t)SIZE_MAX) {
    set_err("out of memory");
    return QOREL_FAILED;
  }
  return load_bundle_data((const char *)data, (size_t)length, NULL);
}

int qorel_load_bundle_file(const char *path) {
  lazy_init();
  if (!path) {
    set_err("path is NULL");
    return QOREL_FAILED;
  }
  FILE *fp = NULL;
  int rc = open_file(path, &fp);
  if (rc != QOREL_OK) return rc;
  char *buf = NULL;
  size_t len = 0;
  rc = read_file(fp, &buf, &len);
  fclose(fp);
  if (rc == QOREL_NOT_FOUND) {
    set_err("file too large");
    return QOREL_NOT_FOUND;
  }
  if (rc != QOREL_OK) {
    set_err("out of memory");
    return QOREL_FAILED;
  }
  return load_bundle_data(buf, len, buf);
}

int qorel_add_template(const char *name, const char *json) {
  lazy_init();
  if (!name || !json || !name[0]) {
    set_err("name and json are required");
    return QOREL_FAILED;
  }
  render_drop_model(); /* the entry's model may be freed below */
  if (entry_add(name, strlen(name), json, strlen(json)) != QOREL_OK) {
    set_err("out of memory");
    return QOREL_FAILED;
  }
  if (strcmp(name, "strings.json") == 0) load_strings();
  return QOREL_OK;
}

int qorel_entry_count(void) {
  lazy_init();
  return G.entry_count;
}

const char *qorel_entry_name(int index) {
  lazy_init();
  if (index < 0 || index >= G.entry_count) return NULL;
  return ret_s(G.entries[index].name);
}

const char *qorel_entry_text(const char *name) {
  lazy_init();
  BundleEntry *e = entry_find(name);
  return e ? ret_n(e->text, (size_t)e->text_len) : NULL;
}

int qorel_template_count(void) {
  lazy_init();
  int count = 0;
  for (int32_t i = 0; i < G.entry_count; i++) count += is_template_name(G.entries[i].name);
  return count;
}

const char *qorel_template_name(int index) {
  lazy_init();
  if (index < 0) return NULL;
  if (index < G.tpl_seen) G.tpl_seen = G.tpl_pos = 0;
  int32_t seen = G.tpl_seen;
  for (int32_t i = G.tpl_pos; i < G.entry_count; i++) {
    if (!is_template_name(G.entries[i].name)) continue;
    if (seen++ < index) continue;
    G.tpl_seen = index;
    G.tpl_pos = i;
    return ret_s(G.entries[i].name);
  }
  return NULL;
}

int qorel_has_template(const char *name) {
  lazy_init();
  return entry_find(name) ? 1 : 0;
}

} /* extern "C" */
