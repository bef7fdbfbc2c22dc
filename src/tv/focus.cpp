/* Focus list: the focusable items of a rendered page in sections and a grid,
 * and the queries on it. Items refer to render nodes by index; every read of
 * a node checks that index against the current render output, since a bundle
 * load or a template change empties that output under a built list. */
#include <string.h>

#include "../qorel/fields.h"
#include "tv.h"

namespace qorel {

// Turns a rendered page into a flat list of focusable items, placed in sections and grid cells,
// and answers the host's queries about it. focus_build renders first, then picks the column count,
// and fill_list walks the render nodes, storing sections and items in the shared T.list. Only at
// the end is the list marked as built, and the host's item queries check that mark before they
// look at an item. Items keep only a node index, so node fields are looked up again at query time.
// Items of one section lie side by side, which lets focus movement compute an index from row and
// column.
enum { PARENT_PATH_MAX = 511, SUGGEST_COLS_MAX = 32, GRID_DEFAULT_COLS = 5 };

/* Render node of focus item index, or NULL when the render output no longer
 * holds it. */
static const RenderNode *item_node(int index) {
  int n = 0;
  const RenderNode *nodes = tv_nodes(&n);
  int32_t node = T.list.items[index].node;
  if (!nodes || node < 0 || node >= n) return NULL;
  return &nodes[node];
}

static int valid_item(int index) {
  return T.list.built && index >= 0 && index < T.list.item_count;
}

static const char *current_plat_name(void) {
  const RenderContext *c = tv_ctx();
  return c ? tv_plat_name(c->platform) : NULL;
}

/* A member of the item's extension object for one platform. */
static StrSlice plat_member(const ModelObject *o, const char *plat, const char *name) {
  return obj_get(ext_plat(obj_child(o, SLOT_EXTENSION), plat), name);
}

int push_section(const char *key, int cols) {
  FocusSection *grown =
      (FocusSection *)q_grow(T.list.sections, T.list.section_count, &T.list.section_capacity,
                             TV_SECTIONS_FIRST, sizeof(FocusSection));
  if (!grown) return -1;
  T.list.sections = grown;
  // The key is copied before the slot is written and counted, so a failed copy leaves
  // section_count as it was, while T.list already owns the larger array.
  char *k = q_strdup(key ? key : "");
  if (!k) return -1;
  FocusSection *s = &T.list.sections[T.list.section_count];
  s->key = k;
  // Anything below 2 becomes a plain list of one column. The count is thus never 0, which the row
  // arithmetic of focus movement needs because it divides by it.
  s->cols = cols >= 2 ? cols : 1;
  s->first = -1;
  s->count = 0;
  return T.list.section_count++;
}

static int push_item(int32_t node, int32_t section, int32_t row, int32_t col, const char *path) {
  FocusItem *grown = (FocusItem *)q_grow(T.list.items, T.list.item_count, &T.list.item_capacity,
                                         TV_ITEMS_FIRST, sizeof(FocusItem));
  if (!grown) return -1;
  T.list.items = grown;
  // Same order as in push_section: a failed copy adds no item. A missing path is stored as an
  // empty text, so the path comparisons never meet NULL.
  char *copy = q_strdup(path ? path : "");
  if (!copy) return -1;
  FocusItem *it = &T.list.items[T.list.item_count];
  it->node = node;
  it->section = section;
  it->row = row;
  it->col = col;
  it->path = copy;
  return T.list.item_count++;
}

/* Takes over a copy made earlier (NULL when it could not be made); 0 or -1. */
static int adopt_text(char **field, char *copy) {
  // The old text is dropped even when the new copy is NULL, so a name from an earlier build never
  // stays beside a new render.
  q_free(*field);
  *field = copy;
  return copy ? 0 : -1;
}

/* A positive setting wins; otherwise a grid page suggests its count through
 * the iOS extension, which the templates use for every platform. */
static int choose_columns(void) {
  // A setting of 1 also wins here and forces a single column on a page that asks for a grid.
  if (T.settings.columns > 0) return T.settings.columns;
  const ModelObject *g = tv_page_group();
  if (!g) return 1;
  StrSlice grid = obj_get(g, "UseGrid");
  if (!ascii_is_true(grid.ptr, grid.len)) return 1;
  StrSlice s = obj_get(ext_plat(obj_child(g, SLOT_EXTENSION), "iOS"), "SuggestColumnCount");
  int n = parse_int(s.ptr);
  // A suggestion of 4 is taken as it is; 0 or 33 is out of range and gives 5.
  return n >= 1 && n <= SUGGEST_COLS_MAX ? n : GRID_DEFAULT_COLS;
}

int item_excluded(const ModelObject *o, const char *plat) {
  StrSlice f = plat_member(o, plat, "Focusable");
  // Only a filled-in value that is not true excludes the item; a missing or empty one leaves it
  // focusable.
  if (f.ptr && f.len > 0 && !ascii_is_true(f.ptr, f.len)) return 1;
  StrSlice t = obj_get(o, "Type");
  // Compares the last 10 bytes, with case, so any type that ends in PreProcess is left out
  // whatever comes before it.
  return t.ptr && t.len >= 10 && memcmp(t.ptr + t.len - 10, "PreProcess", 10) == 0;
}

/* Lays the page's own items (depth 0) out in rows of cols and notes the
 * first one marked as default focus, in one pass over the model; 0 or -1. */
static int fill_list(const RenderNode *nodes, int n, int cols, const char *plat) {
  int open = -1;
  int64_t row = 0, col = 0;
  for (int i = 0; i < n; i++) {
    const RenderNode *nd = &nodes[i];
    if (nd->depth != 0) continue;
    if (nd->kind == NODE_SECTION) {
      open = push_section(obj_get(nd->object, "Key").ptr, cols);
      if (open < 0) return -1;
      row = col = 0;
      continue;
    }
    if (nd->kind != NODE_ITEM || item_excluded(nd->object, plat)) continue;
    // Items ahead of the first section node still need a section to belong to, so one with an
    // empty key is opened for them.
    if (open < 0) {
      open = push_section("", cols);
      if (open < 0) return -1;
      row = col = 0;
    }
    int idx = push_item(i, open, (int32_t)row, (int32_t)col, nd->path);
    if (idx < 0) return -1;
    // The first marked item wins; later marks are ignored once an index is set.
    if (T.list.default_focus < 0) {
      StrSlice d = plat_member(nd->object, plat, "DefaultFocus");
      if (ascii_is_true(d.ptr, d.len)) T.list.default_focus = idx;
    }
    // Looked up by index for each item, because push_section may move the array when it grows.
    FocusSection *s = &T.list.sections[open];
    if (s->first < 0) s->first = idx;
    s->count++;
    // With 3 columns the fifth item of a section lands at row 1, column 1, and first + 1 * 3 + 1
    // leads back to its index. Skipped nodes take no cell, so the grid has no holes.
    if (++col >= s->cols) {
      col = 0;
      row++;
    }
  }
  return 0;
}

const char *child_page_of(int index) {
  if (!valid_item(index)) return NULL;
  const RenderNode *nd = item_node(index);
  // An empty text means the item has no child page; NULL is kept for a bad index or a failed
  // allocation.
  if (!nd || !obj_child(nd->object, SLOT_GROUP)) return tret("");
  StrSlice key = obj_get(nd->object, "Key");
  if (!key.ptr || key.len == 0) return tret("");
  const char *page = T.list.page_path ? T.list.page_path : "";
  const char *path = T.list.items[index].path;
  if (!*page) return tret(path);
  size_t a = strlen(page), b = strlen(path), total;
  // The 2 extra bytes are the slash and the terminator: page "home" and path "row/x" need 4 + 5 +
  // 2 = 11.
  if (!q_add_ok(a, b, &total) || !q_add_ok(total, 2, &total)) return NULL;
  char *joined = (char *)q_malloc(total);
  if (!joined) return NULL;
  memcpy(joined, page, a);
  joined[a] = '/';
  memcpy(joined + a + 1, path, b + 1);
  const char *r = tret(joined);
  q_free(joined);
  return r;
}

/* A field of the focus list itself (QT_TV), through the TV buffer. */
static const char *list_field(int index, int rule, const ModelObject *o) {
  const FocusItem *it = &T.list.items[index];
  const FocusSection *s = &T.list.sections[it->section];
  switch (rule) {
    case QR_TV_NODE:
      return tret_i(it->node);
    case QR_TV_FOCUS_INDEX:
      return tret_i(index);
    case QR_TV_PATH:
      return tret(it->path);
    case QR_TV_SECTION:
      return tret(s->key);
    case QR_TV_SECTION_INDEX:
      return tret_i(it->section);
    case QR_TV_SECTIONS:
      return tret_i(T.list.section_count);
    case QR_TV_ROW:
      return tret_i(it->row);
    case QR_TV_COL:
      return tret_i(it->col);
    case QR_TV_COLS:
      return tret_i(s->cols);
    case QR_TV_ROWS:
      return tret_i(tv_rows_eff());
    case QR_TV_PAGE:
      // Whole division: with 3 rows to a page, rows 0 to 2 are page 0 and row 7 is page 2.
      return tret_i(it->row / tv_rows_eff());
    case QR_TV_GRID:
      return tret_i(s->cols >= 2);
    case QR_TV_HAS_GROUP:
      return tret_i(obj_child(o, SLOT_GROUP) != NULL);
    case QR_TV_CHILD_PAGE:
      return child_page_of(index);
    case QR_TV_FOCUSED:
      return tret_i(index == T.list.current);
    default:
      return NULL;
  }
}

int focus_build(const char *template_name, const char *page) {
  /* Copied before the render, which may free the texts they point into. */
  char *templ = q_strdup(template_name);
  char *page_copy = q_strdup(page ? page : "");
  int status = core_render(template_name, page);
  if (status != QOREL_OK) {
    q_free(templ);
    q_free(page_copy);
    return status;
  }
  int names = adopt_text(&T.list.template_name, templ);
  // Runs even when the first copy failed, so that page_copy always gets an owner and is not
  // leaked.
  if (adopt_text(&T.list.page_path, page_copy) != 0) names = -1;
  int cols = choose_columns();
  tv_invalidate();
  if (names != QOREL_OK) return QOREL_FAILED;
  int n = 0;
  const RenderNode *nodes = tv_nodes(&n);
  if (nodes && n > 0) {
    const char *plat = current_plat_name();
    if (fill_list(nodes, n, cols, plat) != 0) {
      tv_invalidate();
      return QOREL_FAILED;
    }
    // Without a marked item the focus starts on the first one. A page with no focusable items
    // still ends as a built list.
    if (T.list.default_focus < 0 && T.list.item_count > 0) T.list.default_focus = 0;
  }
  T.list.built = 1;
  T.list.current = T.list.default_focus;
  return QOREL_OK;
}

int focus_find(const char *path) {
  if (!T.list.built) return -1;
  for (int32_t i = 0; i < T.list.item_count; i++)
    if (strcmp(T.list.items[i].path, path) == 0) return i;
  return -1;
}

int tv_columns(void) {
  // The first section can speak for the page because fill_list gives the same count to every
  // section.
  if (T.list.built && T.list.section_count > 0) return T.list.sections[0].cols;
  return T.settings.columns >= 2 ? T.settings.columns : 1;
}

}  // namespace qorel

using namespace qorel;

extern "C" {

int qorel_focus_build(const char *template_name, const char *page) {
  tv_init();
  if (!template_name) return QOREL_FAILED;
  return focus_build(template_name, page);
}

int qorel_focus_count(void) {
  tv_init();
  return T.list.built ? T.list.item_count : 0;
}

int qorel_focus_default(void) {
  tv_init();
  return T.list.built ? T.list.default_focus : -1;
}

int qorel_focus_index(void) {
  tv_init();
  return T.list.built ? T.list.current : -1;
}

int qorel_focus_set(int index) {
  tv_init();
  if (!valid_item(index)) return QOREL_NOT_FOUND;
  T.list.current = index;
  return QOREL_OK;
}

int qorel_tv_columns(void) {
  tv_init();
  return tv_columns();
}

int qorel_tv_rows(void) {
  tv_init();
  return tv_rows_eff();
}

const char *qorel_focus_field(int index, const char *name) {
  tv_init();
  if (!valid_item(index) || !name) return NULL;
  const FieldDef *f = field_named(name, strlen(name), field_in_focus);
  if (!f) return NULL;
  const RenderNode *nd = item_node(index);
  // Fields of the list itself also need the node, so after the render output is emptied every
  // field answers NULL.
  if (!nd) return NULL;
  // The distance from the start of QFIELDS is the row number of the field, which is what tv_field
  // takes.
  if (f->ret != QT_TV) return tv_field(nd->object, (int32_t)(f - QFIELDS));
  return list_field(index, f->rule, nd->object);
}

const char *qorel_focus_child_page(int index) {
  tv_sync();
  return child_page_of(index);
}

int qorel_focus_find(const char *path) {
  tv_init();
  if (!path) return -1;
  return focus_find(path);
}

int qorel_focus_parent(int index) {
  tv_init();
  if (!valid_item(index)) return -1;
  const char *path = T.list.items[index].path;
  const char *slash = strrchr(path, '/');
  if (!slash) return -1;
  size_t n = (size_t)(slash - path);
  if (n > PARENT_PATH_MAX) return -1;
  for (int32_t i = 0; i < T.list.item_count; i++) {
    const char *p = T.list.items[i].path;
    // For "a/b/c" n is 3 and the parent is "a/b". The check of p[n] rejects "a/bc", which shares
    // the first 3 bytes but goes on.
    if (strncmp(p, path, n) == 0 && p[n] == 0) return i;
  }
  return -1;
}

} /* extern "C" */
