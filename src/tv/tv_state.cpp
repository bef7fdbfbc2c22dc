/* TV state: defaults, discarding the focus list, the settings and the small
 * helpers every TV source shares. */
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "tv.h"

namespace qorel {

// Holds the single TV state object, fills in its defaults on first use and drops the focus list
// with its cached texts when the core has rendered again or the form factor, columns or rows are
// set. The public calls here begin with tv_init, which either sets the defaults or hands over to
// tv_sync. Texts returned through tret share one buffer, so each replaces the one before.
TvState T;

const char *const FORM_NAMES[3] = {"handheld", "desktop", "tv"};

void tv_sync(void) {
  if (T.initialized && T.list.generation != render_generation()) tv_invalidate();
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
  T.settings.form_factor = 1;
  T.settings.rows = TV_DEFAULT_ROWS;
  T.settings.safe_inset = TV_DEFAULT_INSET;
  // -1 stands for no item; the zero left by memset would name the first one.
  T.list.current = -1;
  T.list.default_focus = -1;
  T.nav.popped_index = -1;
  T.list.generation = render_generation();
}

// template_name and page_path are left in place here; tv_cleanup frees them.
void tv_invalidate(void) {
  for (int32_t i = 0; i < T.list.item_count; i++) q_free(T.list.items[i].path);
  q_free(T.list.items);
  T.list.items = NULL;
  T.list.item_count = 0;
  T.list.item_capacity = 0;
  for (int32_t i = 0; i < T.list.section_count; i++) q_free(T.list.sections[i].key);
  q_free(T.list.sections);
  T.list.sections = NULL;
  T.list.section_count = 0;
  T.list.section_capacity = 0;
  q_free(T.list.unreachable);
  T.list.unreachable = NULL;
  T.list.unreachable_count = 0;
  q_free(T.list.focus_json_text);
  q_free(T.list.layout_json_text);
  q_free(T.list.action_json_text);
  // focus_json and layout_json free the old pointer before writing anew, so a stale one here would
  // be freed twice.
  T.list.focus_json_text = NULL;
  T.list.layout_json_text = NULL;
  T.list.action_json_text = NULL;
  T.list.built = 0;
  T.list.current = -1;
  T.list.default_focus = -1;
  // Without the new stamp, tv_sync would discard the list again on every later call until the next
  // build.
  T.list.generation = render_generation();
}

void nav_clear(void) {
  for (int32_t i = 0; i < T.nav.depth; i++) free_frame(&T.nav.frames[i]);
  T.nav.depth = 0;
  q_free(T.nav.popped_path);
  T.nav.popped_path = NULL;
  T.nav.popped_index = -1;
}

void tv_cleanup(void) {
  tv_invalidate();
  q_free(T.list.template_name);
  q_free(T.list.page_path);
  // The frames' texts are freed through the array, so this comes before the array itself goes.
  nav_clear();
  q_free(T.nav.frames);
  search_clear();
  dir_clear();
  dyn_free(&T.ret_text);
  // Also clears initialized, which sends the next tv_init through the defaults.
  memset(&T, 0, sizeof T);
}

/* A text of n bytes takes n + 128: room for the next few without a move. */
static const DynGrowth TRET_GROWTH = {0, 0, 127};

const char *tret(const char *text) {
  if (!text) return NULL;
  T.ret_text.growth = &TRET_GROWTH; /* T is zeroed at cleanup */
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
  // The base check refuses letters in decimal: 'a' is 10 in hex but ends a decimal number.
  return d < base ? d : -1;
}

// Stops at the first character that is no digit, so "12px" gives 12 and "-0x10" gives -16.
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
    // Tested after every digit, so the 64-bit v cannot overflow. The limit applies before the
    // sign: "-2147483648" fails too.
    if (v > INT_MAX) return -1;
  }
  return (int)(neg ? -v : v);
}

int tv_rows_eff(void) {
  return T.settings.rows > 0 ? T.settings.rows : TV_DEFAULT_ROWS;
}

}  // namespace qorel

using namespace qorel;

extern "C" {

int qorel_set_form_factor(const char *name) {
  tv_init();
  if (!name) return QOREL_FAILED;
  for (int i = 0; i < 3; i++) {
    if (ascii_ieq(name, FORM_NAMES[i])) {
      T.settings.form_factor = i;
      tv_invalidate();
      return QOREL_OK;
    }
  }
  return QOREL_NOT_FOUND;
}

const char *qorel_form_factor(void) {
  tv_init();
  return tret(FORM_NAMES[T.settings.form_factor]);
}

int qorel_set_tv_columns(int n) {
  tv_init();
  T.settings.columns = n > 0 ? n : 0;
  tv_invalidate();
  return QOREL_OK;
}

int qorel_set_tv_rows(int n) {
  tv_init();
  T.settings.rows = n > 0 ? n : TV_DEFAULT_ROWS;
  tv_invalidate();
  return QOREL_OK;
}

int qorel_set_tv_safe_inset(int n) {
  tv_init();
  // Clamped to 0..25, so 40 becomes 25. The focus list stays, since layout_json reads the inset
  // afresh on each call.
  T.settings.safe_inset = n < 0 ? 0 : (n > TV_MAX_INSET ? TV_MAX_INSET : n);
  return QOREL_OK;
}

} /* extern "C" */
