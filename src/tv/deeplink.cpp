/* Deep links: opening a page of a template with one item focused, with the
 * navigation stack the user would have built by entering each page on the
 * way. The path is checked against the model first, so a link that leads
 * nowhere changes nothing. */
#include <string.h>

#include "tv.h"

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

/* 0 when every page on the way is entered through a focusable item and the
 * item is a focusable item of the last page; 1 otherwise, -1 when the
 * template does not parse. */
static int check_link(const char *templ, const char *page, const char *item) {
  int status = 0;
  const ModelObject *group = tv_template_root(templ, &status);
  if (!group) return status == 1 ? 1 : -1;
  for (const char *seg = page; seg && *seg;) {
    const char *end = strchr(seg, '/');
    size_t len = end ? (size_t)(end - seg) : strlen(seg);
    const ModelObject *via = sub_page_item(group, seg, len);
    if (!via || !item_focusable(via)) return 1;
    group = obj_child(via, SLOT_GROUP);
    seg = end ? end + 1 : seg + len;
  }
  if (!item || !*item) return 0;
  const ModelObject *target = find_item(group, item, strlen(item), 0);
  return target && item_focusable(target) ? 0 : 1;
}

static void pop_to(int32_t depth) {
  while (T.nav_depth > depth) free_frame(&T.nav[--T.nav_depth]);
}

/* Drops the frames below base: the link starts a new way from the root. */
static void drop_below(int32_t base) {
  if (base == 0) return;
  for (int32_t i = 0; i < base; i++) free_frame(&T.nav[i]);
  memmove(T.nav, T.nav + base, (size_t)(T.nav_depth - base) * sizeof(NavFrame));
  T.nav_depth -= base;
}

/* The first focus item whose path is the segment, or -1. */
static int find_segment(const char *seg, size_t len) {
  for (int32_t i = 0; i < T.item_count; i++)
    if (strncmp(T.items[i].path, seg, len) == 0 && T.items[i].path[len] == 0) return i;
  return -1;
}

/* Builds the root page and enters each page of the path in turn. */
static int walk_link(const char *templ, const char *page, const char *item) {
  int status = qorel_focus_build(templ, NULL);
  for (const char *seg = page; status == 0 && seg && *seg;) {
    const char *end = strchr(seg, '/');
    size_t len = end ? (size_t)(end - seg) : strlen(seg);
    int idx = find_segment(seg, len);
    if (idx < 0) return 1;
    status = qorel_focus_enter(idx);
    seg = end ? end + 1 : seg + len;
  }
  if (status != 0 || !item || !*item) return status;
  int idx = qorel_focus_find(item);
  if (idx < 0) return 1;
  T.current = idx;
  return 0;
}

/* Puts back the page that was shown before a link failed half way, or no
 * list when that fails too. The texts are handed over. */
static void restore(char *templ, char *page, char *path, int was_built) {
  if (was_built && templ && qorel_focus_build(templ, page && page[0] ? page : NULL) == 0) {
    int idx = path ? qorel_focus_find(path) : -1;
    T.current = idx >= 0 ? idx : T.default_focus;
  } else {
    tv_invalidate();
    q_free(T.template_name);
    q_free(T.page_path);
    T.template_name = templ;
    T.page_path = page;
    templ = page = NULL;
  }
  q_free(templ);
  q_free(page);
  q_free(path);
}

extern "C" {

int qorel_focus_open(const char *template_name, const char *page, const char *item_path) {
  tv_init();
  if (!template_name || !*template_name) return -1;
  int status = check_link(template_name, page, item_path);
  if (status != 0) return status;
  int was_built = T.built;
  int has_path = was_built && T.current >= 0;
  char *old_templ = T.template_name ? q_strdup(T.template_name) : NULL;
  char *old_page = T.page_path ? q_strdup(T.page_path) : NULL;
  char *old_path = has_path ? q_strdup(T.items[T.current].path) : NULL;
  if (!!T.template_name != !!old_templ || !!T.page_path != !!old_page || has_path != !!old_path) {
    q_free(old_templ);
    q_free(old_page);
    q_free(old_path);
    return -1;
  }
  /* page and item may be texts of the TV buffer, which entering rewrites */
  char *link_page = page ? q_strdup(page) : NULL;
  char *link_item = item_path ? q_strdup(item_path) : NULL;
  if (!!page != !!link_page || !!item_path != !!link_item) {
    status = -1;
  } else {
    int32_t base = T.nav_depth;
    status = walk_link(template_name, link_page, link_item);
    if (status != 0) {
      pop_to(base);
      restore(old_templ, old_page, old_path, was_built);
      old_templ = old_page = old_path = NULL;
    } else {
      drop_below(base);
    }
  }
  q_free(link_page);
  q_free(link_item);
  q_free(old_templ);
  q_free(old_page);
  q_free(old_path);
  return status;
}

} /* extern "C" */
