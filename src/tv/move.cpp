/* Focus movement over the sections and grid of the focus list, and the check
 * for items the arrow keys cannot reach. Grid arithmetic is done in 64 bits:
 * the column and row settings have no upper bound, so their products and
 * sums do not fit an int. */
#include <string.h>

#include "tv.h"

namespace qorel {

/* Candidates by first letter, so a lookup compares one or two names: the
 * name comparison is most of the cost of a move. MOVE_NONE for any other. */
static TvMove move_of(const char *name) {
  switch (name[0] | 0x20) {
    case 'u':
      return ascii_ieq(name, "up") ? MOVE_UP : MOVE_NONE;
    case 'd':
      return ascii_ieq(name, "down") ? MOVE_DOWN : MOVE_NONE;
    case 'l':
      return ascii_ieq(name, "left") ? MOVE_LEFT : ascii_ieq(name, "last") ? MOVE_LAST : MOVE_NONE;
    case 'r':
      return ascii_ieq(name, "right") ? MOVE_RIGHT : MOVE_NONE;
    case 'f':
      return ascii_ieq(name, "first") ? MOVE_FIRST : MOVE_NONE;
    case 'p':
      return ascii_ieq(name, "pageup")     ? MOVE_PAGEUP
             : ascii_ieq(name, "pagedown") ? MOVE_PAGEDOWN
                                           : MOVE_NONE;
    default:
      return MOVE_NONE;
  }
}

static int64_t section_rows(const FocusSection *s) {
  return ((int64_t)s->count + s->cols - 1) / s->cols;
}

static int64_t section_last(const FocusSection *s) {
  return (int64_t)s->first + s->count - 1;
}

/* Item at (row, col) of a section, the section's last item when past it. */
static int cell(const FocusSection *s, int64_t row, int64_t col) {
  int64_t t = (int64_t)s->first + row * s->cols + col;
  int64_t last = section_last(s);
  return (int)(t > last ? last : t);
}

static int valid_item(int index) {
  return T.list.built && index >= 0 && index < T.list.item_count;
}

int move_ud(int index, int step) {
  if (!valid_item(index)) return -1;
  const FocusItem *it = &T.list.items[index];
  int32_t s = it->section;
  const FocusSection *sec = &T.list.sections[s];
  int64_t r = (int64_t)it->row + step;
  if (r >= 0 && r < section_rows(sec)) return cell(sec, r, it->col);
  for (s += step; s >= 0 && s < T.list.section_count && T.list.sections[s].count == 0; s += step) {
  }
  if (s < 0 || s >= T.list.section_count) return -1;
  const FocusSection *next = &T.list.sections[s];
  int64_t row = step > 0 ? 0 : section_rows(next) - 1;
  int64_t col = it->col < next->cols ? it->col : next->cols - 1;
  return cell(next, row, col);
}

/* Page moves stay inside the item's section. */
static int move_page(int index, int sign) {
  const FocusSection *sec = &T.list.sections[T.list.items[index].section];
  int64_t page = (int64_t)tv_rows_eff() * sec->cols;
  int64_t t = (int64_t)index + sign * page;
  if (t < sec->first) t = sec->first;
  if (t > section_last(sec)) t = section_last(sec);
  return (int)t;
}

static int move_side(int index, int step) {
  const FocusItem *it = &T.list.items[index];
  const FocusSection *sec = &T.list.sections[it->section];
  if (sec->cols < 2) return -1;
  if (step < 0) return it->col > 0 ? index - 1 : -1;
  if (it->col + 1 < sec->cols && (int64_t)index + 1 <= section_last(sec)) return index + 1;
  return -1;
}

static int move_dir(int index, TvMove move) {
  switch (move) {
    case MOVE_UP:
      return move_ud(index, -1);
    case MOVE_DOWN:
      return move_ud(index, 1);
    case MOVE_LEFT:
      return move_side(index, -1);
    case MOVE_RIGHT:
      return move_side(index, 1);
    case MOVE_PAGEUP:
      return move_page(index, -1);
    case MOVE_PAGEDOWN:
      return move_page(index, 1);
    case MOVE_FIRST:
      return 0;
    case MOVE_LAST:
      return T.list.item_count - 1;
    default:
      return -1;
  }
}

/* The moves of the reachability check, in the order they are tried. */
static const TvMove ARROWS[4] = {MOVE_UP, MOVE_DOWN, MOVE_LEFT, MOVE_RIGHT};

int compute_unreachable(void) {
  q_free(T.list.unreachable);
  T.list.unreachable = NULL;
  T.list.unreachable_count = 0;
  if (!T.list.built || T.list.item_count == 0) return 0;
  size_t n = (size_t)T.list.item_count;
  unsigned char *seen = (unsigned char *)q_calloc(n, 1);
  int32_t *queue = (int32_t *)q_malloc(n * sizeof(int32_t));
  int32_t *out = (int32_t *)q_malloc(n * sizeof(int32_t));
  if (!seen || !queue || !out) {
    q_free(seen);
    q_free(queue);
    q_free(out);
    return -1;
  }
  size_t head = 0, tail = 0;
  if (T.list.default_focus >= 0 && T.list.default_focus < T.list.item_count) {
    seen[T.list.default_focus] = 1;
    queue[tail++] = T.list.default_focus;
  }
  while (head < tail) {
    int32_t at = queue[head++];
    for (int d = 0; d < 4; d++) {
      int to = move_dir(at, ARROWS[d]);
      if (to >= 0 && to < T.list.item_count && !seen[to]) {
        seen[to] = 1;
        queue[tail++] = to;
      }
    }
  }
  int32_t count = 0;
  for (int32_t i = 0; i < T.list.item_count; i++)
    if (!seen[i]) out[count++] = i;
  q_free(seen);
  q_free(queue);
  T.list.unreachable = out;
  T.list.unreachable_count = count;
  return 0;
}

int focus_move(int index, TvMove move) {
  if (!valid_item(index)) return -1;
  /* Right to left draws the columns from the right: the arrows swap. */
  if (tv_rtl() && (move == MOVE_LEFT || move == MOVE_RIGHT))
    move = move == MOVE_LEFT ? MOVE_RIGHT : MOVE_LEFT;
  return move_dir(index, move);
}

}  // namespace qorel

using namespace qorel;

extern "C" {

int qorel_focus_move(int index, const char *direction) {
  tv_init();
  if (!direction) return -1;
  return focus_move(index, move_of(direction));
}

int qorel_focus_unreachable_count(void) {
  tv_init();
  if (!T.list.built) return 0;
  return compute_unreachable() == 0 ? T.list.unreachable_count : -1;
}

const char *qorel_focus_unreachable(int i) {
  tv_init();
  if (!T.list.built) return NULL;
  if (!T.list.unreachable && compute_unreachable() != 0) return NULL;
  if (i < 0 || i >= T.list.unreachable_count) return NULL;
  return tret(T.list.items[T.list.unreachable[i]].path);
}

} /* extern "C" */
