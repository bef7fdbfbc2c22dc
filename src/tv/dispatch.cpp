/* Feeds one remote action to focus navigation: a move, entering the focused
 * item, one step back, or back to the root page. */
#include "tv.h"

namespace qorel {

static int apply_home(void) {
  if (T.nav.depth == 0) return QOREL_APPLY_AT_ROOT;
  while (T.nav.depth > 0) {
    int status = focus_back();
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
  return T.list.items[T.list.current].node < count;
}

}  // namespace qorel

using namespace qorel;

extern "C" {

int qorel_focus_apply(const char *action) {
  tv_init();
  if (!action) return QOREL_APPLY_FAILED;
  int row = action_index(action);
  if (row < 0) return QOREL_APPLY_FAILED;
  TvMove move = ACTS[row].move;
  switch (move) {
    case MOVE_NONE:
      return QOREL_APPLY_NOT_HANDLED;
    case MOVE_BACK:
      /* Asked before the step: a rebuild that finds no template also answers
       * not handled, and that is no reason to tell the host it is at the root. */
      if (T.nav.depth == 0) return QOREL_APPLY_AT_ROOT;
      return focus_back();
    case MOVE_HOME:
      return apply_home();
    default:
      break;
  }
  if (!T.list.built || T.list.current < 0) return QOREL_APPLY_NOT_HANDLED;
  if (move == MOVE_CONFIRM) {
    if (!current_has_node()) return QOREL_APPLY_NOT_HANDLED;
    int status = focus_enter(T.list.current);
    return status == QOREL_NOT_FOUND ? QOREL_APPLY_ACTIVATE : status;
  }
  int to = focus_move(T.list.current, move);
  if (to < 0) return QOREL_APPLY_NOT_HANDLED;
  T.list.current = to;
  return QOREL_APPLY_HANDLED;
}

} /* extern "C" */
