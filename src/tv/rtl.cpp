/* Right-to-left: left and right are mirrored in the grid when the host sets
 * it, or derives it from the current language. Views with "dir" say which
 * way the host draws the columns. */
#include <string.h>

#include "tv.h"

namespace qorel {

/* Primary language subtags written right to left. */
static const char *const RTL_LANGS[] = {"ar",  "arc", "ckb", "dv", "fa",  "he", "iw", "ks", "mzn",
                                        "nqo", "pnb", "ps",  "sd", "syr", "ug", "ur", "yi", "ji"};
/* Script subtags written right to left; any other script is left to right. */
static const char *const RTL_SCRIPTS[] = {"arab", "hebr", "thaa", "syrc", "nkoo", "adlm", "rohg"};

static const char *const DIR_NAMES[] = {"ltr", "rtl", "auto"};

static int in_list(const char *const *list, size_t n, const char *s, size_t len) {
  char buf[8];
  if (len >= sizeof buf) return 0;
  memcpy(buf, s, len);
  buf[len] = 0;
  for (size_t i = 0; i < n; i++)
    if (ascii_ieq(buf, list[i])) return 1;
  return 0;
}

static size_t subtag_len(const char *s) {
  size_t n = 0;
  while (s[n] && s[n] != '-' && s[n] != '_') n++;
  return n;
}

/* Four ASCII letters: a variant ("1996") or anything else of four
 * characters is no script. */
static int is_script(const char *s) {
  if (subtag_len(s) != 4) return 0;
  for (int i = 0; i < 4; i++) {
    unsigned char c = ascii_lower((unsigned char)s[i]);
    if (c < 'a' || c > 'z') return 0;
  }
  return 1;
}

/* A script subtag (four letters after the language) decides; else the
 * language does: "az-Arab" is right to left, "ku-Latn" and "ku" are not. */
static int language_is_rtl(const char *lang) {
  if (!lang) return 0;
  size_t n = subtag_len(lang);
  if (lang[n]) {
    const char *script = lang + n + 1;
    if (is_script(script))
      return in_list(RTL_SCRIPTS, sizeof RTL_SCRIPTS / sizeof *RTL_SCRIPTS, script, 4);
  }
  return in_list(RTL_LANGS, sizeof RTL_LANGS / sizeof *RTL_LANGS, lang, n);
}

int tv_rtl(void) {
  if (T.dir.mode == TV_DIR_AUTO) return language_is_rtl(tv_language());
  return T.dir.mode == TV_DIR_RTL;
}

/* {"dir":"rtl", followed by the rest of a view's text. */
static char *with_dir(const char *view) {
  if (!view || view[0] != '{') return NULL;
  const char *head = tv_rtl() ? "{\"dir\":\"rtl\"" : "{\"dir\":\"ltr\"";
  size_t a = strlen(head), b = strlen(view + 1), total;
  int empty = view[1] == '}';
  if (!q_add_ok(a + 2, b, &total)) return NULL;
  char *out = (char *)q_malloc(total);
  if (!out) return NULL;
  memcpy(out, head, a);
  if (!empty) out[a++] = ',';
  memcpy(out + a, view + 1, b + 1);
  return out;
}

}  // namespace qorel

using namespace qorel;

extern "C" {

int qorel_set_tv_direction(const char *mode) {
  tv_init();
  if (!mode) {
    tv_error("direction is NULL");
    return -1;
  }
  for (int i = 0; i < 3; i++)
    if (ascii_ieq(mode, DIR_NAMES[i])) {
      T.dir.mode = i;
      return 0;
    }
  tv_error("unknown direction %s", mode);
  return 1;
}

const char *qorel_tv_direction(void) {
  tv_init();
  const char *dir = tret(DIR_NAMES[tv_rtl()]);
  if (!dir) tv_error("out of memory");
  return dir;
}

const char *qorel_focus_json_dir(void) {
  tv_init();
  q_free(T.dir.focus_json_text);
  T.dir.focus_json_text = with_dir(focus_json());
  if (!T.dir.focus_json_text) tv_error(T.list.built ? "out of memory" : "no focus list is built");
  return T.dir.focus_json_text;
}

const char *qorel_tv_layout_json_dir(void) {
  tv_init();
  q_free(T.dir.layout_json_text);
  T.dir.layout_json_text = with_dir(layout_json());
  if (!T.dir.layout_json_text) tv_error("out of memory");
  return T.dir.layout_json_text;
}

} /* extern "C" */
