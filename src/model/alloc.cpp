/* The library's only path to the system allocator, with a failure hook so
 * tests can fail any single allocation and check the recovery. */
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#if defined(__linux__) || defined(__ANDROID__)
#include <malloc.h>
#define HAVE_USABLE_SIZE 1
#define USABLE_SIZE(p) malloc_usable_size(p)
#elif defined(__APPLE__)
#include <malloc/malloc.h>
#define HAVE_USABLE_SIZE 1
#define USABLE_SIZE(p) malloc_size(p)
#elif defined(_WIN32)
#include <malloc.h>
#define HAVE_USABLE_SIZE 1
#define USABLE_SIZE(p) _msize(p)
#endif

#include "model.h"

namespace qorel {

/* 64-bit: a host that runs for long makes more than 2^31 allocations, and
 * the count goes on whether or not a test armed the hook. */
static int64_t s_calls;
static int64_t s_fail_at; /* 0: off */
static int64_t s_failures;
static int s_persistent;

/* Distinct callers whose allocation the hook failed: how much recovery code
 * the failure tests reached. Fixed storage, so recording never allocates. */
enum { SITE_MAX = 4096 };
static const void *s_sites[SITE_MAX];
static int s_site_count;

void q_alloc_fail_at(long n, int persistent) {
  s_calls = 0;
  s_failures = 0;
  s_fail_at = n > 0 ? n : 0;
  s_persistent = persistent;
}

static long as_long(int64_t n) {
  return n > LONG_MAX ? LONG_MAX : (long)n;
}
long q_alloc_calls(void) {
  return as_long(s_calls);
}
long q_alloc_failures(void) {
  return as_long(s_failures);
}
int q_alloc_sites(void) {
  return s_site_count;
}

static void record_site(const void *site) {
  for (int i = 0; i < s_site_count; i++)
    if (s_sites[i] == site) return;
  if (s_site_count < SITE_MAX) s_sites[s_site_count++] = site;
}

/* 1 when this allocation, asked for by site, is to fail. */
static int should_fail(const void *site) {
  s_calls++;
  if (s_fail_at == 0) return 0;
  if (s_calls == s_fail_at || (s_persistent && s_calls > s_fail_at)) {
    s_failures++;
    record_site(site);
    return 1;
  }
  return 0;
}

/* ---- Byte counters ------------------------------------------------------
 * For measurements only. While tracking is on, every block the library gets
 * from the heap adds its usable size (what the heap holds for it: the request
 * rounded up) to total and live, a free takes it off live, and a realloc
 * counts the change of usable size (growth only, for total). Off, each call
 * pays one predictable branch. Blocks allocated before tracking started do
 * not count when freed, so start it with nothing of the library allocated.
 * Without malloc_usable_size the requested sizes are counted and frees
 * cannot be: live then stays equal to total. */

static int s_track;
static size_t s_total, s_live, s_peak;

static size_t usable(void *p, size_t requested) {
#ifdef HAVE_USABLE_SIZE
  return p ? USABLE_SIZE(p) : 0;
#else
  return p ? requested : 0;
#endif
}

static void count_change(size_t before, size_t after) {
  if (after > before) {
    s_total += after - before;
    s_live += after - before;
    if (s_live > s_peak) s_peak = s_live;
  } else {
    size_t drop = before - after;
    s_live = drop < s_live ? s_live - drop : 0;
  }
}

static void *counted(void *p, size_t requested) {
  if (s_track && p) count_change(0, usable(p, requested));
  return p;
}

void q_alloc_track(int on) {
  s_track = on != 0;
  if (s_track) s_total = s_live = s_peak = 0;
}
size_t q_alloc_bytes_total(void) {
  return s_total;
}
size_t q_alloc_bytes_live(void) {
  return s_live;
}
size_t q_alloc_bytes_peak(void) {
  return s_peak;
}
void q_alloc_peak_reset(void) {
  s_peak = s_live;
}

/* ---- Budget --------------------------------------------------------------
 * What the library holds now, always counted (usable sizes, as above), and
 * the host's limit on it. A block that would take the held bytes past the
 * limit is refused like a failed malloc, so every caller's out-of-memory path
 * handles it. A grown realloc is judged by its requested size, so the held
 * bytes may pass the limit by one block's rounding at most; it is judged with
 * the old block still held, since the heap may have to copy it. */

static size_t s_limit; /* 0: none */
static size_t s_held, s_held_peak;

void q_budget_set(size_t limit) {
  s_limit = limit;
}
size_t q_budget_limit(void) {
  return s_limit;
}
size_t q_budget_held(void) {
  return s_held;
}
size_t q_budget_peak(void) {
  return s_held_peak;
}
void q_budget_peak_reset(void) {
  s_held_peak = s_held;
}

static void held_change(size_t before, size_t after) {
  s_held = s_held - before + after;
  if (s_held > s_held_peak) s_held_peak = s_held;
}

/* 1 when holding extra more bytes stays within the limit. */
static int budget_allows(size_t extra) {
  if (!s_limit) return 1;
  size_t after;
  return q_add_ok(s_held, extra, &after) && after <= s_limit;
}

/* A fresh block from the heap, counted, or NULL when the heap or the budget
 * refuses it. The heap's rounding is known only once it has the block. */
static void *held_block(void *p, size_t requested) {
  if (!p) return NULL;
  size_t size = usable(p, requested);
  if (!budget_allows(size)) {
    free(p);
    return NULL;
  }
  held_change(0, size);
  return counted(p, requested);
}

/* realloc, counted. A block that grows may be copied to a new one, so both
 * are judged (and counted at the peak) as held together for that moment. */
static void *realloc_counted(void *ptr, size_t size) {
  size_t before = usable(ptr, 0);
  if (size > before && !budget_allows(size)) return NULL;
  void *p = realloc(ptr, size);
  if (!p) return NULL;
  size_t after = usable(p, size);
  if (after > before) {
    held_change(0, after); /* the moment both are held, for the peak */
    held_change(before, 0);
  } else {
    held_change(before, after);
  }
  if (s_track) count_change(before, after);
  return p;
}

#define CALLER __builtin_return_address(0)

static void *alloc_at(size_t size, const void *site) {
  if (should_fail(site)) return NULL;
  size_t n = size ? size : 1;
  /* a request past the budget never reaches the heap */
  if (!budget_allows(n)) return NULL;
  return held_block(malloc(n), n);
}

void *q_malloc(size_t size) {
  return alloc_at(size, CALLER);
}

void *q_calloc(size_t count, size_t size) {
  if (should_fail(CALLER)) return NULL;
  size_t c = count ? count : 1, n = size ? size : 1, bytes;
  if (!q_mul_ok(c, n, &bytes) || !budget_allows(bytes)) return NULL;
  return held_block(calloc(c, n), bytes);
}

void *q_realloc(void *ptr, size_t size) {
  return should_fail(CALLER) ? NULL : realloc_counted(ptr, size ? size : 1);
}

/* The one growth rule of the library's arrays: double, from a first size. */
void *q_grow(void *items, int32_t count, int32_t *capacity, int32_t first, size_t elem) {
  if (count < *capacity) return items;
  if (*capacity > INT32_MAX / 2) return NULL;
  int32_t cap = *capacity ? *capacity * 2 : first;
  size_t bytes;
  if (!q_mul_ok((size_t)cap, elem, &bytes)) return NULL;
  void *grown = should_fail(CALLER) ? NULL : realloc_counted(items, bytes);
  if (grown) *capacity = cap;
  return grown;
}

void q_free(void *ptr) {
  if (!ptr) return;
  size_t size = usable(ptr, 0);
  held_change(size, 0);
  if (s_track) count_change(size, 0);
  free(ptr);
}

static char *strndup_at(const char *src, size_t len, const void *site) {
  size_t n;
  if (!q_add_ok(len, 1, &n)) return NULL;
  char *p = (char *)alloc_at(n, site);
  if (!p) return NULL;
  if (len) memcpy(p, src, len);
  p[len] = 0;
  return p;
}

char *q_strndup(const char *src, size_t len) {
  return strndup_at(src, len, CALLER);
}

char *q_strdup(const char *src) {
  return src ? strndup_at(src, strlen(src), CALLER) : NULL;
}

static void *alc_malloc(void *ctx, size_t size) {
  return alloc_at(size, CALLER);
}
static void *alc_realloc(void *ctx, void *ptr, size_t old_size, size_t size) {
  return should_fail(CALLER) ? NULL : realloc_counted(ptr, size ? size : 1);
}
static void alc_free(void *ctx, void *ptr) {
  q_free(ptr);
}

const yyjson_alc Q_ALC = {alc_malloc, alc_realloc, alc_free, NULL};

}  // namespace qorel
