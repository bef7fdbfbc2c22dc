/* Focus that survives a rebuild: when the context changes under a shown
 * page, the page is built again and the focus stays on the same item, or on
 * its nearest surviving neighbour when that item is gone. Frames entered
 * with the fallback on remember their page's order for the way back. */
#include <string.h>

#include "tv.h"

namespace qorel {

char *capture_order(int32_t *count) {
  *count = 0;
  if (!T.list.built || T.list.item_count == 0) return NULL;
  size_t total = 0;
  for (int32_t i = 0; i < T.list.item_count; i++)
    if (!q_add_ok(total, strlen(T.list.items[i].path) + 1, &total)) return NULL;
  char *order = (char *)q_malloc(total);
  if (!order) return NULL;
  char *at = order;
  for (int32_t i = 0; i < T.list.item_count; i++) {
    size_t n = strlen(T.list.items[i].path) + 1;
    memcpy(at, T.list.items[i].path, n);
    at += n;
  }
  *count = T.list.item_count;
  return order;
}

/* Position of path in an order, or -1. */
static int32_t order_position(const char *order, int32_t count, const char *path) {
  const char *p = order;
  for (int32_t i = 0; i < count; i++, p += strlen(p) + 1)
    if (strcmp(p, path) == 0) return i;
  return -1;
}

int nearest_surviving(const char *order, int32_t count, const char *path) {
  int32_t at = order ? order_position(order, count, path) : -1;
  if (at < 0) return T.list.default_focus;
  int before = -1;
  const char *p = order;
  for (int32_t i = 0; i < count; i++, p += strlen(p) + 1) {
    int idx = focus_find(p);
    if (idx < 0) continue;
    if (i >= at) return idx;
    before = idx;
  }
  return before >= 0 ? before : T.list.default_focus;
}

/* Builds the shown page again; when it is gone, goes back up the stack until
 * a page builds. */
static int build_shown(void) {
  int status = focus_build(T.list.template_name, T.list.page_path[0] ? T.list.page_path : NULL);
  while (status == 1 && T.nav.depth > 0) status = focus_back();
  return status;
}

}  // namespace qorel

using namespace qorel;

extern "C" {

int qorel_set_focus_fallback(int on) {
  tv_init();
  T.settings.keep_neighbour = on ? 1 : 0;
  return 0;
}

int qorel_focus_rebuild(void) {
  tv_init();
  if (!T.list.template_name || !T.list.page_path) {
    tv_error("no page was built");
    return 1;
  }
  int was_built = T.list.built && T.list.current >= 0;
  int32_t count = 0;
  char *order = was_built ? capture_order(&count) : NULL;
  char *path = was_built ? q_strdup(T.list.items[T.list.current].path) : NULL;
  if (was_built && (!order || !path)) {
    q_free(order);
    q_free(path);
    tv_error("out of memory");
    return -1;
  }
  int32_t depth = T.nav.depth;
  uint64_t errors = error_count();
  int status = build_shown();
  /* A render says why it failed; the list and the stack do not. */
  if (status != 0 && error_count() == errors) tv_error("out of memory");
  /* After stepping back the back step has chosen the focus already. */
  if (status == 0 && path && T.nav.depth == depth) {
    int idx = focus_find(path);
    T.list.current = idx >= 0 ? idx : nearest_surviving(order, count, path);
  }
  q_free(order);
  q_free(path);
  return status;
}

} /* extern "C" */
