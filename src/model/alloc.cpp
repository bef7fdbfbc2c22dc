/* The library's only path to the system allocator, with a failure hook so
 * tests can fail any single allocation and check the recovery. */
#include <stdlib.h>
#include <string.h>

#include "model.h"

static long s_calls;
static long s_fail_at; /* 0: off */
static long s_failures;
static int s_persistent;

void q_alloc_fail_at(long n, int persistent) {
  s_calls = 0;
  s_failures = 0;
  s_fail_at = n > 0 ? n : 0;
  s_persistent = persistent;
}

long q_alloc_calls(void) {
  return s_calls;
}
long q_alloc_failures(void) {
  return s_failures;
}

/* 1 when this allocation is to fail. */
static int should_fail(void) {
  s_calls++;
  if (s_fail_at == 0) return 0;
  if (s_calls == s_fail_at || (s_persistent && s_calls > s_fail_at)) {
    s_failures++;
    return 1;
  }
  return 0;
}

void *q_malloc(size_t size) {
  return should_fail() ? NULL : malloc(size ? size : 1);
}

void *q_calloc(size_t count, size_t size) {
  return should_fail() ? NULL : calloc(count ? count : 1, size ? size : 1);
}

void *q_realloc(void *ptr, size_t size) {
  return should_fail() ? NULL : realloc(ptr, size ? size : 1);
}

void q_free(void *ptr) {
  free(ptr);
}

char *q_strndup(const char *src, size_t len) {
  size_t n;
  if (!q_add_ok(len, 1, &n)) return NULL;
  char *p = (char *)q_malloc(n);
  if (!p) return NULL;
  if (len) memcpy(p, src, len);
  p[len] = 0;
  return p;
}

char *q_strdup(const char *src) {
  return src ? q_strndup(src, strlen(src)) : NULL;
}

static void *alc_malloc(void *ctx, size_t size) {
  return q_malloc(size);
}
static void *alc_realloc(void *ctx, void *ptr, size_t old_size, size_t size) {
  return q_realloc(ptr, size);
}
static void alc_free(void *ctx, void *ptr) {
  q_free(ptr);
}

const yyjson_alc Q_ALC = {alc_malloc, alc_realloc, alc_free, NULL};
