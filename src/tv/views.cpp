/* The focus and layout JSON views, written straight from the TV state. */
#include "tv.h"

namespace qorel {

/* Pages of a section; the page size is taken in 64 bits since neither
 * setting has an upper bound. */
static int32_t section_pages(const FocusSection *s, int rows) {
  if (s->count <= 0) return 0;
  int64_t size = (int64_t)s->cols * rows;
  // Rounds up: 25 items in 4 columns and 3 rows make pages of 12, and (25 + 11) / 12 gives 3. The
  // columns and rows must both be positive, since their product divides.
  return (int32_t)(((int64_t)s->count + size - 1) / size);
}

// The label brings its own comma, quotes and colon, so the caller decides about separators.
static void put_int(DynBuf *b, const char *label, int32_t v) {
  dyn_append_z(b, label);
  json_int(b, v);
}

static void focus_section(DynBuf *b, const FocusSection *s) {
  dyn_append_z(b, "{\"key\":");
  tv_json_str(b, s->key);
  put_int(b, ",\"cols\":", s->cols);
  put_int(b, ",\"items\":", s->count);
  // An index into the "nodes" array, which focus_json writes in list order; the section's items
  // run from first to first + count - 1.
  put_int(b, ",\"first\":", s->first);
  dyn_append_z(b, "}");
}

static void focus_node(DynBuf *b, const FocusItem *it) {
  dyn_append_z(b, "{\"path\":");
  tv_json_str(b, it->path);
  put_int(b, ",\"row\":", it->row);
  put_int(b, ",\"col\":", it->col);
  put_int(b, ",\"section\":", it->section);
  dyn_append_z(b, "}");
}

static void layout_section(DynBuf *b, const FocusSection *s, int rows) {
  dyn_append_z(b, "{\"key\":");
  tv_json_str(b, s->key);
  put_int(b, ",\"cols\":", s->cols);
  put_int(b, ",\"rows\":", rows);
  put_int(b, ",\"items\":", s->count);
  put_int(b, ",\"pages\":", section_pages(s, rows));
  put_int(b, ",\"first\":", s->first);
  dyn_append_z(b, "}");
}

// Gives NULL without a built list. The old text is freed before that test, so a pointer from an
// earlier call is dead even when this one fails.
const char *focus_json(void) {
  q_free(T.list.focus_json_text);
  T.list.focus_json_text = NULL;
  if (!T.list.built) return NULL;
  /* The form name goes out through the returned-text buffer, as the other
   * form readers do; without it the text cannot be written. */
  const char *form = tret(FORM_NAMES[T.settings.form_factor]);
  if (!form) return NULL;
  DynBuf b = DYN_INIT;
  dyn_append_z(&b, "{\"form\":");
  tv_json_str(&b, form);
  put_int(&b, ",\"columns\":", tv_columns());
  put_int(&b, ",\"rows\":", tv_rows_eff());
  put_int(&b, ",\"default\":", T.list.default_focus);
  put_int(&b, ",\"current\":", T.list.current);
  dyn_append_z(&b, ",\"sections\":[");
  for (int32_t i = 0; i < T.list.section_count; i++) {
    if (i) dyn_append_z(&b, ",");
    focus_section(&b, &T.list.sections[i]);
  }
  dyn_append_z(&b, "],\"nodes\":[");
  for (int32_t i = 0; i < T.list.item_count; i++) {
    if (i) dyn_append_z(&b, ",");
    focus_node(&b, &T.list.items[i]);
  }
  dyn_append_z(&b, "]}");
  // T.list now owns the text; the returned pointer lasts until the next call or until
  // tv_invalidate.
  T.list.focus_json_text = dyn_take(&b);
  return T.list.focus_json_text;
}

const char *layout_json(void) {
  q_free(T.list.layout_json_text);
  T.list.layout_json_text = NULL;
  int rows = tv_rows_eff();
  DynBuf b = DYN_INIT;
  dyn_append_z(&b, "{\"form\":");
  tv_json_str(&b, FORM_NAMES[T.settings.form_factor]);
  put_int(&b, ",\"columns\":", tv_columns());
  put_int(&b, ",\"rows\":", rows);
  put_int(&b, ",\"safe_inset\":", T.settings.safe_inset);
  dyn_append_z(&b, ",\"sections\":[");
  // Without a built list the settings are still written, with an empty sections array, where
  // focus_json gives NULL.
  int32_t sections = T.list.built ? T.list.section_count : 0;
  for (int32_t i = 0; i < sections; i++) {
    if (i) dyn_append_z(&b, ",");
    layout_section(&b, &T.list.sections[i], rows);
  }
  dyn_append_z(&b, "]}");
  T.list.layout_json_text = dyn_take(&b);
  return T.list.layout_json_text;
}

}  // namespace qorel

using namespace qorel;

extern "C" {

const char *qorel_focus_json(void) {
  // May discard a list built on an older render; focus_json then returns NULL until the list is
  // built again.
  tv_init();
  return focus_json();
}

const char *qorel_tv_layout_json(void) {
  tv_init();
  return layout_json();
}

} /* extern "C" */
