/* Focus movement over the sections and grid of the focus list, and the check
 * for items the arrow keys cannot reach. Grid arithmetic is done in 64 bits:
 * the column and row settings have no upper bound, so their products and
 * sums do not fit an int. */
#include <string.h>

#include "tv.h"

namespace qorel {

typedef enum Direction {
  DIR_UP,
  DIR_DOWN,
  DIR_LEFT,
  DIR_RIGHT,
  DIR_PAGEUP,
  DIR_PAGEDOWN,
  DIR_FIRST,
  DIR_LAST
} Direction;

/* Candidates by first letter, so a lookup compares one or two names: the
 * name comparison is most of the cost of a move. */
static int direction_of(const char *name) {
  switch (name[0] | 0x20) {
    case 'u':
      return ascii_ieq(name, "up") ? DIR_UP : -1;
    case 'd':
      return ascii_ieq(name, "down") ? DIR_DOWN : -1;
    case 'l':
      return ascii_ieq(name, "left") ? DIR_LEFT : ascii_ieq(name, "last") ? DIR_LAST : -1;
    case 'r':
      return ascii_ieq(name, "right") ? DIR_RIGHT : -1;
    case 'f':
      return ascii_ieq(name, "first") ? DIR_FIRST : -1;
    case 'p':
      return ascii_ieq(name, "pageup")     ? DIR_PAGEUP
             : ascii_ieq(name, "pagedown") ? DIR_PAGEDOWN
                                           : -1;
    default:
      return -1;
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
  return T.built && index >= 0 && index < T.item_count;
}

int move_ud(int index, int step) {
  if (!valid_item(index)) return -1;
  const FocusItem *it = &T.items[index];
  int32_t s = it->section;
  const FocusSection *sec = &T.sections[s];
  int64_t r = (int64_t)it->row + step;
  if (r >= 0 && r < section_rows(sec)) return cell(sec, r, it->col);
  for (s += step; s >= 0 && s < T.section_count && T.sections[s].count == 0; s += step) {
  }
  if (s < 0 || s >= T.section_count) return -1;
  const FocusSection *next = &T.sections[s];
  int64_t row = step > 0 ? 0 : section_rows(next) - 1;
  int64_t col = it->col < next->cols ? it->col : next->cols - 1;
  return cell(next, row, col);
}

/* Page moves stay inside the item's section. */
static int move_page(int index, int sign) {
  const FocusSection *sec = &T.sections[T.items[index].section];
  int64_t page = (int64_t)tv_rows_eff() * sec->cols;
  int64_t t = (int64_t)index + sign * page;
  if (t < sec->first) t = sec->first;
  if (t > section_last(sec)) t = section_last(sec);
  return (int)t;
}

static int move_side(int index, int step) {
  const FocusItem *it = &T.items[index];
  const FocusSection *sec = &T.sections[it->section];
  if (sec->cols < 2) return -1;
  if (step < 0) return it->col > 0 ? index - 1 : -1;
  if (it->col + 1 < sec->cols && (int64_t)index + 1 <= section_last(sec)) return index + 1;
  return -1;
}

static int move_dir(int index, int dir) {
  switch (dir) {
    case DIR_UP:
      return move_ud(index, -1);
    case DIR_DOWN:
      return move_ud(index, 1);
    case DIR_LEFT:
      return move_side(index, -1);
    case DIR_RIGHT:
      return move_side(index, 1);
    case DIR_PAGEUP:
      return move_page(index, -1);
    case DIR_PAGEDOWN:
      return move_page(index, 1);
    case DIR_FIRST:
      return 0;
    case DIR_LAST:
      return T.item_count - 1;
    default:
      return -1;
  }
}

/* The moves of the reachability check, in the order they are tried. */
static const int ARROWS[4] = {DIR_UP, DIR_DOWN, DIR_LEFT, DIR_RIGHT};

int compute_unreachable(void) {
  q_free(T.unreachable);
  T.unreachable = NULL;
  T.unreachable_count = 0;
  if (!T.built || T.item_count == 0) return 0;
  size_t n = (size_t)T.item_count;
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
  if (T.default_focus >= 0 && T.default_focus < T.item_count) {
    seen[T.default_focus] = 1;
    queue[tail++] = T.default_focus;
  }
  while (head < tail) {
    int32_t at = queue[head++];
    for (int d = 0; d < 4; d++) {
      int to = move_dir(at, ARROWS[d]);
      if (to >= 0 && to < T.item_count && !seen[to]) {
        seen[to] = 1;
        queue[tail++] = to;
      }
    }
  }
  int32_t count = 0;
  for (int32_t i = 0; i < T.item_count; i++)
    if (!seen[i]) out[count++] = i;
  q_free(seen);
  q_free(queue);
  T.unreachable = out;
  T.unreachable_count = count;
  return 0;
}

}  // namespace qorel

using namespace qorel;

extern "C" {

int qorel_focus_move(int index, const char *direction) {
  tv_init();
  if (!valid_item(index) || !direction) return -1;
  int dir = direction_of(direction);
  /* Right to left draws the columns from the right: the arrows swap. */
  if (tv_rtl() && (dir == DIR_LEFT || dir == DIR_RIGHT))
    dir = dir == DIR_LEFT ? DIR_RIGHT : DIR_LEFT;
  return move_dir(index, dir);
}

int qorel_focus_unreachable_count(void) {
  tv_init();
  if (!T.built) return 0;
  return compute_unreachable() == 0 ? T.unreachable_count : -1;
}

const char *qorel_focus_unreachable(int i) {
  tv_init();
  if (!T.built) return NULL;
  if (!T.unreachable && compute_unreachable() != 0) return NULL;
  if (i < 0 || i >= T.unreachable_count) return NULL;
  return tret(T.items[T.unreachable[i]].path);
}

} /* extern "C" */
