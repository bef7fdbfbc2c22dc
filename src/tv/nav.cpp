/* Navigation stack: entering the sub-page of a focus item and coming back to
 * the item that was entered. */
#include <string.h>

#include "tv.h"

namespace qorel {

// Frees what the frame owns, not the frame itself, which is a slot of T.nav.frames or a local.
void free_frame(NavFrame *f) {
  q_free(f->templ);
  q_free(f->page);
  q_free(f->focus_path);
  q_free(f->order);
  f->templ = f->page = f->focus_path = f->order = NULL;
  f->order_count = 0;
}

/* Pushes a frame of copies; the new depth, or -1 with the stack unchanged. */
static int nav_push_raw(const char *templ, const char *page, const char *focus_path,
                        int32_t focus_index) {
  NavFrame *grown = (NavFrame *)q_grow(T.nav.frames, T.nav.depth, &T.nav.capacity, TV_FRAMES_FIRST,
                                       sizeof(NavFrame));
  if (!grown) return -1;
  // Stored before the copies are made: if one fails, the array may have grown but the depth still
  // stands.
  T.nav.frames = grown;
  NavFrame f;
  f.templ = q_strdup(templ ? templ : "");
  f.page = q_strdup(page ? page : "");
  f.focus_path = q_strdup(focus_path ? focus_path : "");
  f.focus_index = focus_index;
  // Set before the check below, because free_frame reads order on a half-filled frame too.
  f.order = NULL;
  f.order_count = 0;
  if (!f.templ || !f.page || !f.focus_path) {
    free_frame(&f);
    return -1;
  }
  // The slot takes over the copies, so f must not be freed after this.
  T.nav.frames[T.nav.depth] = f;
  return ++T.nav.depth;
}

}  // namespace qorel

using namespace qorel;

extern "C" {

// Frames pushed here carry index -1 and no order, so going back finds the item by its path or
// takes the default focus.
int qorel_nav_push(const char *template_name, const char *page, const char *focus_path) {
  tv_init();
  return nav_push_raw(template_name, page, focus_path, -1);
}

int qorel_nav_depth(void) {
  tv_init();
  return T.nav.depth;
}

void qorel_nav_clear(void) {
  tv_init();
  nav_clear();
}

const char *qorel_nav_field(int index, const char *name) {
  tv_init();
  if (index < 0 || !name) return NULL;
  // One past the top frame stands for the last step back: after going from depth 2 to 1, index 1
  // gives the item the focus landed on.
  if (index == T.nav.depth) {
    if (strcmp(name, "popped_path") == 0) return tret(T.nav.popped_path ? T.nav.popped_path : "");
    if (strcmp(name, "popped_index") == 0) return tret_i(T.nav.popped_index);
    return NULL;
  }
  if (index > T.nav.depth) return NULL;
  const NavFrame *f = &T.nav.frames[index];
  if (strcmp(name, "template") == 0) return tret(f->templ);
  if (strcmp(name, "page") == 0) return tret(f->page);
  if (strcmp(name, "focus_path") == 0) return tret(f->focus_path);
  if (strcmp(name, "focus_index") == 0) return tret_i(f->focus_index);
  return NULL;
}

const char *qorel_focus_root(void) {
  tv_init();
  if (T.nav.depth > 0) return tret(T.nav.frames[0].templ);
  return tret(T.list.template_name ? T.list.template_name : "");
}

} /* extern "C" */

namespace qorel {

int focus_enter(int index) {
  if (!T.list.built || index < 0 || index >= T.list.item_count) return QOREL_FAILED;
  const char *child = child_page_of(index);
  if (!child) return QOREL_FAILED;
  if (!*child) return QOREL_NOT_FOUND;
  /* The build replaces the names and the returned-text buffer. */
  char *page = q_strdup(child);
  char *templ = q_strdup(T.list.template_name ? T.list.template_name : "");
  if (!page || !templ) {
    q_free(page);
    q_free(templ);
    return QOREL_FAILED;
  }
  int32_t saved = T.list.current;
  // The frame records the page being left and the item entered, which need not be the current one.
  if (nav_push_raw(T.list.template_name, T.list.page_path, T.list.items[index].path, index) < 0) {
    q_free(page);
    q_free(templ);
    return QOREL_FAILED;
  }
  /* Without it the way back falls back to the default focus, as always. */
  NavFrame *top = &T.nav.frames[T.nav.depth - 1];
  // Must run before focus_build, while T.list still holds the page being left.
  if (T.settings.keep_neighbour) top->order = capture_order(&top->order_count);
  int status = focus_build(templ, page);
  q_free(page);
  q_free(templ);
  if (status == QOREL_OK) return QOREL_OK;
  free_frame(&T.nav.frames[--T.nav.depth]);
  /* A failed render keeps the old list; a failure after it leaves none. */
  if (T.list.built) T.list.current = saved;
  return status;
}

// Uses up the top frame even when the build fails, so build_shown, which repeats this call on
// status 1, ends at depth 0 at the latest.
int focus_back(void) {
  if (T.nav.depth == 0) return QOREL_NOT_FOUND;
  NavFrame f = T.nav.frames[--T.nav.depth];
  // The root page is kept as "" in a frame and handed to the build as NULL.
  int status = focus_build(f.templ, f.page[0] ? f.page : NULL);
  if (status != QOREL_OK) {
    free_frame(&f);
    return status;
  }
  // Looked up by path, not by focus_index, since the rebuilt page may order its items differently.
  int idx = f.focus_path[0] ? focus_find(f.focus_path) : -1;
  // With order a, b, c and b gone, this picks c if it survives, else a.
  if (idx < 0 && f.focus_path[0] && f.order)
    idx = nearest_surviving(f.order, f.order_count, f.focus_path);
  if (idx < 0) idx = T.list.default_focus;
  free_frame(&f);
  T.list.current = idx;
  // Copied before the old text is freed, so a failure leaves popped_path and popped_index a
  // matching pair.
  char *popped = q_strdup(idx >= 0 ? T.list.items[idx].path : "");
  if (!popped) return QOREL_FAILED;
  q_free(T.nav.popped_path);
  T.nav.popped_path = popped;
  T.nav.popped_index = idx;
  return QOREL_OK;
}

}  // namespace qorel

extern "C" {

int qorel_focus_enter(int index) {
  tv_init();
  return focus_enter(index);
}

int qorel_focus_back(void) {
  tv_init();
  return focus_back();
}

int qorel_nav_back(void) {
  tv_init();
  return focus_back();
}

} /* extern "C" */
