/* Template model: allocation, arena, slices, warnings, schemas, parser.
 * Private to the library; depends on nothing but libc and yyjson. */
#ifndef QOREL_MODEL_H
#define QOREL_MODEL_H

#include <stddef.h>
#include <stdint.h>

#include "yyjson_read.h"

#include "ascii.h"

namespace qorel {

#if defined(__MINGW_PRINTF_FORMAT)
/* mingw's own C99 printf (its libstdc++ turns it on), not msvcrt's. */
#define Q_PRINTF(f, a) __attribute__((format(__MINGW_PRINTF_FORMAT, f, a)))
#elif defined(__GNUC__)
#define Q_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define Q_PRINTF(f, a)
#endif

/* ---- Allocation --------------------------------------------------------
 * Every allocation of the library goes through these, so that a test can make
 * any one of them fail (q_alloc_fail_at). */
void *q_malloc(size_t size);
void *q_calloc(size_t count, size_t size);
void *q_realloc(void *ptr, size_t size);
void q_free(void *ptr);
/* Copy of len bytes plus a terminator, or NULL. */
char *q_strndup(const char *src, size_t len);
/* Copy of a NUL-terminated text, or NULL (also for NULL). */
char *q_strdup(const char *src);
/* yyjson allocator over q_malloc/q_realloc/q_free. */
extern const yyjson_alc Q_ALC;

/* Test hook: the nth allocation from now (1-based) fails; with persistent set,
 * every later one fails too. n <= 0 disables the hook. */
void q_alloc_fail_at(long n, int persistent);
/* Allocations attempted since the last q_alloc_fail_at (or start). */
long q_alloc_calls(void);
/* Allocations that the hook has failed since the last q_alloc_fail_at. */
long q_alloc_failures(void);
/* Distinct call sites whose allocation the hook has failed, since start. */
int q_alloc_sites(void);

/* Byte counters of the heap blocks the library holds, for measurements:
 * q_alloc_track(1) zeroes them and starts counting, q_alloc_track(0) stops
 * (the figures stay readable). total: bytes ever allocated while on (realloc
 * growth included); live: bytes held now; peak: the most held since the start
 * or since q_alloc_peak_reset. Sizes are the heap's usable sizes. */
void q_alloc_track(int on);
size_t q_alloc_bytes_total(void);
size_t q_alloc_bytes_live(void);
size_t q_alloc_bytes_peak(void);
/* Peak back to the current live bytes, to measure one step. */
void q_alloc_peak_reset(void);

/* The host's budget: every block the library holds is counted (usable size),
 * and with a limit set (0: none) a block that would pass it is refused as if
 * the heap had none. held/peak: bytes held now / the most since start or the
 * last peak reset. */
void q_budget_set(size_t limit);
size_t q_budget_limit(void);
size_t q_budget_held(void);
size_t q_budget_peak(void);
void q_budget_peak_reset(void);

/* Room for one more element (count in use) in an array that doubles from
 * first: the array, moved or not, or NULL with it and *capacity unchanged. */
void *q_grow(void *items, int32_t count, int32_t *capacity, int32_t first, size_t elem);

/* Size arithmetic on untrusted lengths: 1 and *out set when a + b / a * b fits. */
static inline int q_add_ok(size_t a, size_t b, size_t *out) {
  return !__builtin_add_overflow(a, b, out);
}
static inline int q_mul_ok(size_t a, size_t b, size_t *out) {
  return !__builtin_mul_overflow(a, b, out);
}

/* ---- Arena -------------------------------------------------------------- */

typedef struct ArenaBlock {
  struct ArenaBlock *next; /* older block */
  size_t used;
  size_t capacity;
  /* data area follows the header */
} ArenaBlock;

typedef struct Arena {
  ArenaBlock *head; /* newest block; NULL while empty */
} Arena;

enum { AR_BLOCK_SIZE = 65536 };

/* Zero-filled area of at least size bytes (rounded up to 16; 0 becomes 16), or NULL. */
void *ar_alloc(Arena *a, size_t size);
/* NUL-terminated copy of len bytes (never NULL for len 0 unless out of memory). */
char *ar_strndup(Arena *a, const char *src, size_t len);
/* Copy of len bytes followed by at least pad zero bytes (the area is
 * ar_alloc's for len + pad), or NULL. */
char *ar_copy_padded(Arena *a, const char *src, size_t len, size_t pad);
/* Frees every block; the arena is empty and reusable. */
void ar_free(Arena *a);
/* Total bytes of data area held by the arena (for measurements). */
size_t ar_bytes(const Arena *a);

/* ---- Slices ------------------------------------------------------------- */

typedef struct StrSlice {
  const char *ptr; /* NULL: absent or JSON null */
  size_t len;
} StrSlice;

static inline StrSlice ss_null(void) {
  StrSlice s = {NULL, 0};
  return s;
}
int ss_is_null(StrSlice s);
StrSlice ss_z(const char *z);
int ss_eq(StrSlice a, StrSlice b);
int ss_eqz(StrSlice a, const char *z);

/* ---- Warnings ----------------------------------------------------------- */

enum { WARN_MAX = 10000, WARN_TEXT = 512 };

/* What a warning is about, so that a reader need not match its text. The
 * ids' texts (WARN_IDS) are stable: qorel_warning_id returns them. */
typedef enum WarnId {
  WARN_INVALID_JSON,
  WARN_TRAILING_DATA,
  WARN_RUNTIME_VALUE_NOT_SCALAR,
  WARN_MEMBER_NOT_SCALAR,
  WARN_MEMBER_NOT_OBJECT,
  WARN_MEMBER_NOT_ARRAY,
  WARN_ELEMENT_NOT_OBJECT,
  WARN_TOO_DEEP,
  WARN_METADATA_IGNORED,
  WARN_NULL_SETTING,
  WARN_NULL_ITEM,
  WARN_HIDDEN_PAGE,
  WARN_STRINGS_INVALID,
  WARN_ID_COUNT
} WarnId;

extern const char *const WARN_IDS[WARN_ID_COUNT];

typedef struct Warning {
  char *text; /* owned */
  WarnId id;
} Warning;

typedef struct WarnList {
  Warning *items;
  int32_t count;
  int32_t capacity;
} WarnList;

/* Adds a formatted warning (cut to 511 characters); drops it silently on a
 * NULL list, at the cap or when memory runs out. */
void warn_add(WarnList *w, WarnId id, const char *fmt, ...) Q_PRINTF(3, 4);
void warn_clear(WarnList *w);

/* ---- Name index ---------------------------------------------------------- */

typedef struct IndexSlot {
  const char *name; /* borrowed; NULL: empty */
  int32_t pos;
} IndexSlot;

typedef struct NameIndex {
  IndexSlot *slots;
  size_t mask;
  size_t room; /* names that can still be added */
} NameIndex;

/* An index with room for expected names (compared up to their zero byte): 0 or -1. */
int ni_init(NameIndex *ix, size_t expected);
/* Position of name, or -1. */
int32_t ni_find(const NameIndex *ix, const char *name);
/* Enters (or re-points) name; the text must outlive the index. 0, or -1 when full. */
int ni_add(NameIndex *ix, const char *name, int32_t pos);
void ni_free(NameIndex *ix);

/* ---- Schemas and model objects ------------------------------------------ */

typedef enum ObjKind {
  OBJ_GROUP = 0,
  OBJ_SETTING = 1,
  OBJ_ITEM = 2,
  OBJ_EXT = 3,
  OBJ_PLAT = 4,
  OBJ_AM = 5,
  OBJ_TRANS = 6,
  OBJ_DICT = 7
} ObjKind;

typedef enum MemberKind { M_SCALAR = 0, M_OBJECT = 1, M_LIST = 2, M_DICT = 3 } MemberKind;

/* Child slots. */
enum {
  SLOT_EXTENSION = 0,
  SLOT_GROUP = 1,
  SLOT_ADVANCE_MENU = 2,
  SLOT_PLACEHOLDER = 3,
  SLOT_SUBTITLE = 4,
  SLOT_RUNTIME_SETTINGS = 5,
  SLOT_RUNTIME_FLAGS = 6,
  SLOT_COMMON = 7, /* then iOS 8, tvOS 9, UWP 10, Droid 11, SkiaMacOS 12 */
  SLOT_COUNT = 13
};

/* ---- Platforms -----------------------------------------------------------
 * The one table of platforms. A row's index is the platform's value in the
 * render context and the order in which platforms are listed; the first row,
 * UWP, is the platform a render context starts with. slot is the child slot
 * of an Extension object that holds the platform's object, and so its place
 * among the Extension's members in the schema, after "Common" (SLOT_COMMON). */
typedef enum Platform {
  PLAT_UWP = 0,
  PLAT_IOS = 1,
  PLAT_TVOS = 2,
  PLAT_DROID = 3,
  PLAT_SKIAMACOS = 4,
  PLAT_COUNT = 5
} Platform;

typedef struct PlatformDef {
  const char *name;
  int32_t len;
  int32_t slot;
} PlatformDef;

inline constexpr PlatformDef PLATFORMS[PLAT_COUNT] = {
    {"UWP", 3, SLOT_COMMON + 3},   {"iOS", 3, SLOT_COMMON + 1},       {"tvOS", 4, SLOT_COMMON + 2},
    {"Droid", 5, SLOT_COMMON + 4}, {"SkiaMacOS", 9, SLOT_COMMON + 5},
};

/* List slots. */
enum { LIST_SETTINGS = 0, LIST_ITEMS = 1, LIST_VALUES = 2, LIST_COUNT = 3 };

/* No schema has more rows, nor a longer name (checked where they are defined). */
enum { SCHEMA_ROWS_MAX = 16, SCHEMA_NAME_MAX = 15 };

typedef struct SchemaField {
  const char *name; /* NULL ends a table */
  int32_t kind;     /* MemberKind */
  int32_t child_kind;
  int32_t slot;
  int32_t len; /* strlen of name */
} SchemaField;

/* A scalar member in 12 bytes. Its texts follow the object's entries in one
 * area (o->scalars), so that an object is read from a few cache lines:
 * offsets count from the start of that area. */
typedef struct ScalarEntry {
  uint32_t name;  /* SCALAR_ROW | row of the kind's schema, or the offset of the name */
  uint32_t value; /* offset of the value text (NUL-terminated) */
  uint32_t len;   /* of the value; SCALAR_NULL: absent or JSON null */
} ScalarEntry;

enum : uint32_t { SCALAR_ROW = 0x80000000u, SCALAR_NULL = 0xFFFFFFFFu };

struct ModelObject;

typedef struct ModelList {
  struct ModelObject **items; /* an element may be NULL */
  int32_t count;
  int32_t capacity;
  int32_t present; /* 1 once given as a JSON array */
} ModelList;

/* Where each kind keeps its child and list slots in its links block: -1 for
 * a slot the kind has not. */
typedef struct KindLayout {
  int8_t child[SLOT_COUNT];
  int8_t list[LIST_COUNT];
  int8_t children; /* child slots of the kind */
  int8_t lists;
} KindLayout;

/* The layout of a kind (that of OBJ_PLAT, none, for unknown kinds). */
const KindLayout *layout_of(int32_t kind);

/* An object stores the child and list slots of its kind only, in one block
 * (child pointers, then lists) made when its first object or list member is
 * stored; NULL until then. o->children[slot] and o->lists[slot] still read
 * every slot like an array (NULL, or an empty list, where the kind has none
 * or nothing was stored), and a range-for visits them all in slot order. */
struct ChildSlots {
  void *links;
  struct ModelObject *operator[](int slot) const;
  struct iterator {
    const ChildSlots *of;
    int slot;
    struct ModelObject *operator*() const {
      return (*of)[slot];
    }
    iterator &operator++() {
      slot++;
      return *this;
    }
    bool operator!=(const iterator &o) const { return slot != o.slot; }
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, SLOT_COUNT}; }
};

struct ListSlots {
  void *links;
  const ModelList &operator[](int slot) const;
  struct iterator {
    const ListSlots *of;
    int slot;
    const ModelList &operator*() const { return (*of)[slot]; }
    iterator &operator++() {
      slot++;
      return *this;
    }
    bool operator!=(const iterator &o) const { return slot != o.slot; }
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, LIST_COUNT}; }
};

typedef struct ModelObject {
  int32_t kind;
  int32_t scalar_count;
  int32_t scalar_capacity;
  uint32_t text_used;   /* bytes of text after the entries */
  ScalarEntry *scalars; /* the entries, then their texts; NULL while none */
  union {               /* two views of the one links pointer */
    ChildSlots children;
    ListSlots lists;
  };
} ModelObject;

typedef struct ParseState {
  Arena *arena;
  WarnList *warnings; /* may be NULL */
  int32_t oom;
} ParseState;

/* A member of an open kind that the library reads by name (the open kinds
 * store any scalar; these are the ones that act). */
typedef struct OpenMember {
  int32_t kind;        /* ObjKind */
  const char *name;    /* canonical spelling */
  const char *meaning; /* one line for authors */
} OpenMember;

/* The members read by name, by kind in table order; ends with a null name. */
extern const OpenMember OPEN_MEMBERS[];

/* The schema table of a kind (S_NONE for kinds without rows and above 6). */
const SchemaField *schema_of(int32_t kind);
/* 1 for the open kinds (OBJ_EXT, OBJ_PLAT, OBJ_AM, OBJ_DICT). */
int obj_kind_is_open(int32_t kind);

ModelObject *new_obj(ParseState *ps, int32_t kind);
/* Value of scalar member name, or the null slice. */
StrSlice obj_get(const ModelObject *o, const char *name);
/* Name and value of scalar entry i (0 <= i < o->scalar_count), in stored order. */
const char *obj_scalar_name(const ModelObject *o, int32_t i);
StrSlice obj_scalar_value(const ModelObject *o, int32_t i);
ModelObject *obj_child(const ModelObject *o, int slot);
const ModelList *obj_list(const ModelObject *o, int slot);
/* Per-platform extension of an Extension object by platform name (ASCII case folded). */
ModelObject *ext_plat(const ModelObject *ext, const char *name);
/* Same with an explicit name length. */
ModelObject *ext_plat_n(const ModelObject *ext, const char *name, size_t len);

/* ---- Schema documents ---------------------------------------------------- */

/* JSON Schema (draft 2020-12) text of "template", "strings" or "ffqo", built
 * from the schema tables, in q_malloc memory (the caller frees it); NULL for
 * another name or when memory ran out (*oom set to 1 in that case). */
char *schema_json_text(const char *which, int *oom);

/* ---- Parser ------------------------------------------------------------- */

enum { MODEL_MAX_DEPTH = 256 };

/* Why a text gave no tree; PARSE_REFUSALS holds the texts, and a refusal's
 * *reason is that very pointer, so a caller tells them apart by it. */
typedef enum ParseRefusal {
  PARSE_EMPTY,
  PARSE_INVALID_JSON,
  PARSE_NULL,
  PARSE_NOT_OBJECT,
  PARSE_NO_MEMORY,
  PARSE_REFUSAL_COUNT
} ParseRefusal;

extern const char *const PARSE_REFUSALS[PARSE_REFUSAL_COUNT];

/* Parses a template text into a tree in arena; warnings go to w. Returns the
 * root group, or NULL with *reason one of PARSE_REFUSALS: "empty", "invalid
 * JSON", "null", "root is not an object", "out of memory". */
ModelObject *model_parse(Arena *arena, const char *text, size_t len, WarnList *w,
                         const char **reason);

}  // namespace qorel

#endif /* QOREL_MODEL_H */
