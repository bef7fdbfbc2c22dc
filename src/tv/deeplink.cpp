/* Deep links: opening a page of a template with one item focused, with the
 * navigation stack the user would have built by entering each page on the
 * way. The path is checked against the model first, so a link that leads
 * nowhere changes nothing. */
#include <string.h>

#include "tv.h"

namespace qorel {

int item_focusable(const ModelObject *item) {
  const RenderContext *c = tv_ctx();
  if (!item || !verdict_visible(item_verdict(item, c))) return 0;
  return !item_excluded(item, tv_plat_name(c->platform));
}

static int key_is(const ModelObject *o, const char *seg, size_t len) {
  StrSlice k = obj_get(o, "Key");
  return k.ptr && k.len == len && memcmp(k.ptr, seg, len) == 0;
}

/* First present item of the group's Settings whose Key is seg and, when
 * with_group, that has a sub-page. */
static const ModelObject *find_item(const ModelObject *group, const char *seg, size_t len,
                                    int with_group) {
  const ModelList *settings = obj_list(group, LIST_SETTINGS);
  for (int32_t i = 0; settings && i < settings->count; i++) {
    const ModelList *items = obj_list(settings->items[i], LIST_ITEMS);
    for (int32_t k = 0; items && k < items->count; k++) {
      const ModelObject *it = items->items[k];
      if (!it || (with_group && !obj_child(it, SLOT_GROUP))) continue;
      if (key_is(it, seg, len)) return it;
    }
  }
  return NULL;
}

const ModelObject *sub_page_item(const ModelObject *group, const char *seg, size_t len) {
  return find_item(group, seg, len, 1);
}

const ModelObject *link_item(const ModelObject *group, const char *key, size_t len) {
  const ModelList *settings = obj_list(group, LIST_SETTINGS);
  for (int32_t i = 0; settings && i < settings->count; i++) {
    const ModelList *items = obj_list(settings->items[i], LIST_ITEMS);
    for (int32_t k = 0; items && k < items->count; k++) {
      const ModelObject *it = items->items[k];
      if (it && key_is(it, key, len) && item_focusable(it)) return it;
    }
  }
  return NULL;
}

/* Length of the path segment at seg. */
static size_t segment_len(const char *seg) {
  const char *end = strchr(seg, '/');
  return end ? (size_t)(end - seg) : strlen(seg);
}

/* Next segment after one of len bytes; a trailing "/" ends the path. */
static const char *next_segment(const char *seg, size_t len) {
  return seg[len] ? seg + len + 1 : seg + len;
}

/* 0 when every page on the way is entered through the focusable item its key
 * names (the render's rule: the first item with that key and a sub-page) and
 * the item is a focusable item of the last page; 1 otherwise, -1 when the
 * template does not parse or memory ran out. The last error says why. */
static int check_link(const char *templ, const char *page, const char *item) {
  int status = 0;
  const ModelObject *group = tv_template_root(templ, 1, &status);
  if (!group) return status == 1 ? 1 : -1;
  for (const char *seg = page; seg && *seg;) {
    size_t len = segment_len(seg);
    const ModelObject *via = len ? sub_page_item(group, seg, len) : NULL;
    if (!via || !item_focusable(via)) {
      tv_error("page '%s' of %s: no visible, focusable item '%.*s' opens it", page, templ, (int)len,
               seg);
      return 1;
    }
    group = obj_child(via, SLOT_GROUP);
    seg = next_segment(seg, len);
  }
  if (!item || !*item || link_item(group, item, strlen(item))) return 0;
  tv_error("no visible, focusable item '%s' on page '%s' of %s", item, page ? page : "", templ);
  return 1;
}

static void pop_to(int32_t depth) {
  while (T.nav.depth > depth) free_frame(&T.nav.frames[--T.nav.depth]);
}

/* Drops the frames below base: the link starts a new way from the root. */
static void drop_below(int32_t base) {
  if (base == 0) return;
  for (int32_t i = 0; i < base; i++) free_frame(&T.nav.frames[i]);
  memmove(T.nav.frames, T.nav.frames + base, (size_t)(T.nav.depth - base) * sizeof(NavFrame));
  T.nav.depth -= base;
}

/* The focus item that shows the model item, or -1: a key may repeat on a
 * page, so the item is found by its object rather than its path. */
static int focus_item_of(const ModelObject *o) {
  int n = 0;
  const RenderNode *nodes = tv_nodes(&n);
  for (int32_t i = 0; o && nodes && i < T.list.item_count; i++) {
    int32_t node = T.list.items[i].node;
    if (node >= 0 && node < n && nodes[node].object == o) return i;
  }
  return -1;
}

/* Builds the root page and enters, page by page, the items check_link found. */
static int walk_link(const char *templ, const char *page, const char *item) {
  int status = focus_build(templ, NULL);
  const ModelObject *group = status == 0 ? tv_page_group() : NULL;
  for (const char *seg = page; status == 0 && seg && *seg;) {
    size_t len = segment_len(seg);
    const ModelObject *via = sub_page_item(group, seg, len);
    int idx = focus_item_of(via);
    if (idx < 0) return 1;
    status = focus_enter(idx);
    group = obj_child(via, SLOT_GROUP);
    seg = next_segment(seg, len);
  }
  if (status != 0 || !item || !*item) return status;
  int idx = focus_item_of(link_item(group, item, strlen(item)));
  if (idx < 0) return 1;
  T.list.current = idx;
  return 0;
}

/* The shown focus list and its names, moved aside while a link is tried so
 * that a link that fails puts them back as they were; the stack below the
 * link's frames is left in place. */
static void list_set_aside(FocusList *kept) {
  *kept = T.list;
  uint64_t generation = T.list.generation;
  memset(&T.list, 0, sizeof T.list);
  T.list.current = T.list.default_focus = -1;
  T.list.generation = generation;
}

/* The generation stays: it already names the latest render. */
static void list_move_back(const FocusList *kept) {
  uint64_t generation = T.list.generation;
  T.list = *kept;
  T.list.generation = generation;
}

/* Frees the list and names there are and moves the kept ones back. */
static void list_put_back(const FocusList *kept) {
  tv_invalidate();
  q_free(T.list.template_name);
  q_free(T.list.page_path);
  list_move_back(kept);
}

static void list_kept_free(const FocusList *kept) {
  FocusList current;
  list_set_aside(&current);
  list_put_back(kept);
  list_put_back(&current);
}

/* Opens a checked link from copies of its texts; the status. A link that
 * fails on the way down (memory) puts back the page it found, render and
 * list, which building that page again could not: its template may have
 * changed since. */
static int open_link(const char *templ, const char *page, const char *item) {
  int status = check_link(templ, page, item);
  if (status != 0) return status;
  FocusList shown;
  RenderKept render;
  list_set_aside(&shown);
  render_set_aside(&render);
  int32_t base = T.nav.depth;
  uint64_t errors = error_count();
  status = walk_link(templ, page, item);
  if (status == 0) {
    drop_below(base);
    list_kept_free(&shown);
    render_kept_free(&render);
    return 0;
  }
  /* A render on the way said why; anything else after the check is memory. */
  if (error_count() == errors) tv_error(status == -1 ? "out of memory" : "link failed on the way");
  pop_to(base);
  list_put_back(&shown);
  render_put_back(&render);
  T.list.generation = render_generation(); /* the list indexes the render put back */
  return status;
}

}  // namespace qorel

using namespace qorel;

extern "C" {

int qorel_focus_open(const char *template_name, const char *page, const char *item_path) {
  tv_init();
  if (!template_name || !*template_name) {
    tv_error("template name is NULL or empty");
    return -1;
  }
  /* Copied first: the texts may be any the library returned, and building
   * the pages on the way rewrites those buffers. */
  char *templ = q_strdup(template_name);
  char *link_page = page ? q_strdup(page) : NULL;
  char *link_item = item_path ? q_strdup(item_path) : NULL;
  int status;
  if (!templ || !!page != !!link_page || !!item_path != !!link_item) {
    tv_error("out of memory");
    status = -1;
  } else {
    status = open_link(templ, link_page, link_item);
  }
  q_free(templ);
  q_free(link_page);
  q_free(link_item);
  return status;
}

} /* extern "C" */
