/* TV state: defaults, discarding the focus list, the settings and the small
 * helpers every TV source shares. */
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "tv.h"

namespace qorel {

TvState T;

const char *const FORM_NAMES[3] = {"handheld", "desktop", "tv"};

void tv_sync(void) {
  if (T.initialized && T.generation != render_generation()) tv_invalidate();
}

void tv_init(void) {
  if (T.initialized) {
    tv_sync();
    return;
  }
  /* The returned-text buffer is used by the catalogue calls before any
   * initialisation, so it survives it. */
  DynBuf keep_text = T.ret_text;
  memset(&T, 0, sizeof T);
  T.ret_text = keep_text;
  T.initialized = 1;
  T.form_factor = 1;
  T.rows = TV_DEFAULT_ROWS;
  T.safe_inset = TV_DEFAULT_INSET;
  T.current = -1;
  T.default_focus = -1;
  T.popped_index = -1;
  T.generation = render_generation();
}

void tv_invalidate(void) {
  for (int32_t i = 0; i < T.item_count; i++) q_free(T.items[i].path);
  q_free(T.items);
  T.items = NULL;
  T.item_count = 0;
  T.item_capacity = 0;
  for (int32_t i = 0; i < T.section_count; i++) q_free(T.sections[i].key);
  q_free(T.sections);
  T.sections = NULL;
  T.section_count = 0;
  T.section_capacity = 0;
  q_free(T.unreachable);
  T.unreachable = NULL;
  T.unreachable_count = 0;
  q_free(T.focus_json_text);
  q_free(T.layout_json_text);
  q_free(T.action_json_text);
  T.focus_json_text = NULL;
  T.layout_json_text = NULL;
  T.action_json_text = NULL;
  T.built = 0;
  T.current = -1;
  T.default_focus = -1;
  T.generation = render_generation();
}

void tv_cleanup(void) {
  tv_invalidate();
  for (int32_t i = 0; i < T.nav_depth; i++) free_frame(&T.nav[i]);
  q_free(T.nav);
  q_free(T.popped_path);
  q_free(T.template_name);
  q_free(T.page_path);
  dyn_free(&T.ret_text);
  memset(&T, 0, sizeof T);
  tv_extra_cleanup();
}

/* A text of n bytes takes n + 128: room for the next few without a move. */
static const DynGrowth TRET_GROWTH = {0, 0, 127};

const char *tret(const char *text) {
  if (!text) return NULL;
  T.ret_text.growth = &TRET_GROWTH;
  return dyn_set(&T.ret_text, text, strlen(text));
}

const char *tret_i(int n) {
  char tmp[24];
  snprintf(tmp, sizeof tmp, "%d", n);
  return tret(tmp);
}

static int digit_value(char c, int base) {
  int d;
  if (c >= '0' && c <= '9')
    d = c - '0';
  else if (c >= 'a' && c <= 'f')
    d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    d = c - 'A' + 10;
  else
    return -1;
  return d < base ? d : -1;
}

int parse_int(const char *text) {
  if (!text) return -1;
  const char *p = text;
  while (*p == ' ' || *p == '\t') p++;
  int neg = 0;
  if (*p == '-') {
    neg = 1;
    p++;
  }
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  if (digit_value(*p, base) < 0) return -1;
  int64_t v = 0;
  for (int d; (d = digit_value(*p, base)) >= 0; p++) {
    v = v * base + d;
    if (v > INT_MAX) return -1;
  }
  return (int)(neg ? -v : v);
}

int tv_rows_eff(void) {
  return T.rows > 0 ? T.rows : TV_DEFAULT_ROWS;
}

}  // namespace qorel

using namespace qorel;

extern "C" {

int qorel_set_form_factor(const char *name) {
  tv_init();
  if (!name) return QOREL_FAILED;
  for (int i = 0; i < 3; i++) {
    if (ascii_ieq(name, FORM_NAMES[i])) {
      T.form_factor = i;
      tv_invalidate();
      return QOREL_OK;
    }
  }
  return QOREL_NOT_FOUND;
}

const char *qorel_form_factor(void) {
  tv_init();
  return tret(FORM_NAMES[T.form_factor]);
}

int qorel_set_tv_columns(int n) {
  tv_init();
  T.columns = n > 0 ? n : 0;
  tv_invalidate();
  return QOREL_OK;
}

int qorel_set_tv_rows(int n) {
  tv_init();
  T.rows = n > 0 ? n : TV_DEFAULT_ROWS;
  tv_invalidate();
  return QOREL_OK;
}

int qorel_set_tv_safe_inset(int n) {
  tv_init();
  T.safe_inset = n < 0 ? 0 : (n > TV_MAX_INSET ? TV_MAX_INSET : n);
  return QOREL_OK;
}

} /* extern "C" */
