/* Library state G: lifecycle, last-error text, warnings and the shared
 * returned-text buffer. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "qorel_int.h"

namespace qorel {

LibState G;
int32_t g_last_null;

/* Returned when the shared buffer cannot grow: never NULL, never freed. */
static char s_empty[1];

static void state_init(void) {
  memset(&G, 0, sizeof G);
  G.initialized = 1;
  G.ctx.global_flags_enabled = 1;
  G.ctx.clean_empty = 1;
  G.ctx.max_depth = -1;
  G.language = q_strdup("en"); /* may stay NULL: seen as no language */
}

void lazy_init(void) {
  if (!G.initialized) state_init();
}

static uint64_t s_errors;

uint64_t error_count(void) {
  return s_errors;
}

/* Formats aside first: an argument may be the old message itself. */
void set_err(const char *fmt, ...) {
  s_errors++;
  char msg[ERR_SIZE] = "";
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(msg, sizeof msg, fmt, ap);
  va_end(ap);
  memcpy(G.last_error, msg, strlen(msg) + 1);
}

/* Grown to the text and its terminator, at least RET_MIN. */
static const DynGrowth RET_GROWTH = {0, RET_MIN, 0};

const char *ret_n(const char *ptr, size_t len) {
  G.ret.growth = &RET_GROWTH; /* G is zeroed at init and cleanup */
  const char *text = dyn_set(&G.ret, ptr, len);
  return text ? text : s_empty;
}

int ret_lost(const char *text) {
  return text == s_empty;
}

const char *ret_s(const char *text) {
  return text ? ret_n(text, strlen(text)) : NULL;
}

const char *ret_slice(StrSlice s) {
  return ret_ss(s.ptr, s.len);
}

const char *ret_i32(int32_t n) {
  char buf[16];
  snprintf(buf, sizeof buf, "%d", (int)n);
  return ret_s(buf);
}

const char *ret_ss(const char *ptr, size_t len) {
  g_last_null = ptr ? 0 : 1;
  return ptr ? ret_n(ptr, len) : ret_n("", 0);
}

void warn_copy_to_g(const WarnList *src) {
  for (int32_t i = 0; i < src->count; i++)
    warn_add(&G.warnings, src->items[i].id, "%s", src->items[i].text);
}

int core_initialized(void) {
  return G.initialized;
}

void core_init(void) {
  state_init();
}

void core_cleanup(void) {
  if (!G.initialized) return;
  bundle_clear();
  q_free(G.nodes);
  G.nodes = NULL;
  hidden_clear();
  q_free(G.hidden);
  G.node_count = G.node_capacity = 0;
  warn_clear(&G.warnings);
  flags_clear(&G.ctx.runtime_flags);
  flags_clear(&G.ctx.global_flags);
  q_free(G.ctx.device);
  q_free(G.ctx.edition);
  q_free(G.ctx.app_version);
  q_free(G.language);
  dyn_free(&G.ret);
  result_json_free();
  q_free(G.schema_json);
  memset(&G, 0, sizeof G);
}

}  // namespace qorel

using namespace qorel;

extern "C" {

const char *qorel_version(void) {
  return "1.1.1";
}

#define QOREL_TEXT(n) #n
#define QOREL_DIGITS(n) QOREL_TEXT(n)

/* A test build against an older yyjson names itself (CMake sets the note). */
#ifndef QOREL_RELEASE_NOTE
#define QOREL_RELEASE_NOTE ""
#endif

/* Spelt from the header's macros, so the two cannot disagree. */
const char *qorel_library_version(void) {
  return QOREL_DIGITS(QOREL_VERSION_MAJOR) "." QOREL_DIGITS(QOREL_VERSION_MINOR) "." QOREL_DIGITS(
      QOREL_VERSION_PATCH) QOREL_RELEASE_NOTE;
}

const char *qorel_last_error(void) {
  lazy_init();
  return G.last_error;
}

/* The warning at index, or NULL. */
static const Warning *warning_at(int index) {
  if (index < 0 || index >= G.warnings.count || !G.warnings.items[index].text) return NULL;
  return &G.warnings.items[index];
}

int qorel_warning_count(void) {
  lazy_init();
  return G.warnings.count;
}

const char *qorel_warning(int index) {
  lazy_init();
  const Warning *w = warning_at(index);
  return w ? ret_s(w->text) : NULL;
}

const char *qorel_warning_id(int index) {
  lazy_init();
  const Warning *w = warning_at(index);
  return w ? WARN_IDS[w->id] : NULL;
}

} /* extern "C" */
