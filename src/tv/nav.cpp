/* Navigation stack: entering the sub-page of a focus item and coming back to
 * the item that was entered. */
#include <string.h>

#include "tv.h"

namespace qorel {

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
  NavFrame *grown =
      (NavFrame *)q_grow(T.nav, T.nav_depth, &T.nav_capacity, TV_FRAMES_FIRST, sizeof(NavFrame));
  if (!grown) return -1;
  T.nav = grown;
  NavFrame f;
  f.templ = q_strdup(templ ? templ : "");
  f.page = q_strdup(page ? page : "");
  f.focus_path = q_strdup(focus_path ? focus_path : "");
  f.focus_index = focus_index;
  f.order = NULL;
  f.order_count = 0;
  if (!f.templ || !f.page || !f.focus_path) {
    free_frame(&f);
    return -1;
  }
  T.nav[T.nav_depth] = f;
  return ++T.nav_depth;
}

}  // namespace qorel

using namespace qorel;

extern "C" {

int qorel_nav_push(const char *template_name, const char *page, const char *focus_path) {
  tv_init();
  return nav_push_raw(template_name, page, focus_path, -1);
}

int qorel_nav_depth(void) {
  tv_init();
  return T.nav_depth;
}

void qorel_nav_clear(void) {
  tv_init();
  for (int32_t i = 0; i < T.nav_depth; i++) free_frame(&T.nav[i]);
  T.nav_depth = 0;
  q_free(T.popped_path);
  T.popped_path = NULL;
  T.popped_index = -1;
}

const char *qorel_nav_field(int index, const char *name) {
  tv_init();
  if (index < 0 || !name) return NULL;
  if (index == T.nav_depth) {
    if (strcmp(name, "popped_path") == 0) return tret(T.popped_path ? T.popped_path : "");
    if (strcmp(name, "popped_index") == 0) return tret_i(T.popped_index);
    return NULL;
  }
  if (index > T.nav_depth) return NULL;
  const NavFrame *f = &T.nav[index];
  if (strcmp(name, "template") == 0) return tret(f->templ);
  if (strcmp(name, "page") == 0) return tret(f->page);
  if (strcmp(name, "focus_path") == 0) return tret(f->focus_path);
  if (strcmp(name, "focus_index") == 0) return tret_i(f->focus_index);
  return NULL;
}

const char *qorel_focus_root(void) {
  tv_init();
  if (T.nav_depth > 0) return tret(T.nav[0].templ);
  return tret(T.template_name ? T.template_name : "");
}

int qorel_focus_enter(int index) {
  tv_init();
  if (!T.built || index < 0 || index >= T.item_count) return QOREL_FAILED;
  const char *child = child_page_of(index);
  if (!child) return QOREL_FAILED;
  if (!*child) return QOREL_NOT_FOUND;
  /* The build replaces the names and the returned-text buffer. */
  char *page = q_strdup(child);
  char *templ = q_strdup(T.template_name ? T.template_name : "");
  if (!page || !templ) {
    q_free(page);
    q_free(templ);
    return QOREL_FAILED;
  }
  int32_t saved = T.current;
  if (nav_push_raw(T.template_name, T.page_path, T.items[index].path, index) < 0) {
    q_free(page);
    q_free(templ);
    return QOREL_FAILED;
  }
  /* Without it the way back falls back to the default focus, as always. */
  NavFrame *top = &T.nav[T.nav_depth - 1];
  if (TX.keep_neighbour) top->order = capture_order(&top->order_count);
  int status = qorel_focus_build(templ, page);
  q_free(page);
  q_free(templ);
  if (status == QOREL_OK) return QOREL_OK;
  free_frame(&T.nav[--T.nav_depth]);
  /* A failed render keeps the old list; a failure after it leaves none. */
  if (T.built) T.current = saved;
  return status;
}

int qorel_focus_back(void) {
  tv_init();
  if (T.nav_depth == 0) return QOREL_NOT_FOUND;
  NavFrame f = T.nav[--T.nav_depth];
  int status = qorel_focus_build(f.templ, f.page[0] ? f.page : NULL);
  if (status != QOREL_OK) {
    free_frame(&f);
    return status;
  }
  int idx = f.focus_path[0] ? qorel_focus_find(f.focus_path) : -1;
  if (idx < 0 && f.focus_path[0] && f.order)
    idx = nearest_surviving(f.order, f.order_count, f.focus_path);
  if (idx < 0) idx = T.default_focus;
  free_frame(&f);
  T.current = idx;
  char *popped = q_strdup(idx >= 0 ? T.items[idx].path : "");
  if (!popped) return QOREL_FAILED;
  q_free(T.popped_path);
  T.popped_path = popped;
  T.popped_index = idx;
  return QOREL_OK;
}

int qorel_nav_back(void) {
  return qorel_focus_back();
}

} /* extern "C" */
