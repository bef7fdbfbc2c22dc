/* Feeds one remote action to focus navigation: a move, entering the focused
 * item, one step back, or back to the root page. */
#include "tv.h"

namespace qorel {

static int apply_home(void) {
  if (T.nav_depth == 0) return QOREL_APPLY_AT_ROOT;
  while (T.nav_depth > 0) {
    int status = qorel_focus_back();
    if (status != QOREL_OK) return status;
  }
  return QOREL_APPLY_HANDLED;
}

/* 1 when the focused item's render node still exists. After a failed render
 * or a bundle change the list outlives the output: whether the item has a
 * sub-page is then unknown, and telling the host to activate it would be wrong. */
static int current_has_node(void) {
  int count = 0;
  tv_nodes(&count);
  return T.items[T.current].node < count;
}

}  // namespace qorel

using namespace qorel;

extern "C" {

int qorel_focus_apply(const char *action) {
  tv_init();
  if (!action) return QOREL_APPLY_FAILED;
  int row = action_index(action);
  if (row < 0) return QOREL_APPLY_FAILED;
  const char *dir = ACTS[row].direction;
  if (!dir || !*dir) return QOREL_APPLY_NOT_HANDLED;
  if (ascii_ieq(dir, "back")) {
    /* Asked before the step: a rebuild that finds no template also answers
     * not handled, and that is no reason to tell the host it is at the root. */
    if (T.nav_depth == 0) return QOREL_APPLY_AT_ROOT;
    return qorel_focus_back();
  }
  if (ascii_ieq(dir, "home")) return apply_home();
  if (!T.built || T.current < 0) return QOREL_APPLY_NOT_HANDLED;
  if (ascii_ieq(dir, "confirm")) {
    if (!current_has_node()) return QOREL_APPLY_NOT_HANDLED;
    int status = qorel_focus_enter(T.current);
    return status == QOREL_NOT_FOUND ? QOREL_APPLY_ACTIVATE : status;
  }
  int to = qorel_focus_move(T.current, dir);
  if (to < 0) return QOREL_APPLY_NOT_HANDLED;
  T.current = to;
  return QOREL_APPLY_HANDLED;
}

} /* extern "C" */
