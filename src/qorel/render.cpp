/* Page rendering: resolves a page path through the items' sub-pages and
 * flattens the page into render nodes, depth first in document order. */
#include <stdint.h>
#include <string.h>

#include "qorel_int.h"

namespace qorel {

/* Longest segment quoted in a warning; the warning is cut at this length anyway. */
static const size_t SEGMENT_QUOTE_MAX = WARN_TEXT - 1;

void render_clear(void) {
  for (int32_t i = 0; i < G.node_count; i++) {
    q_free(G.nodes[i].path);
    G.nodes[i].path = NULL;
  }
  G.node_count = 0;
  hidden_clear();
}

void render_drop_model(void) {
  render_clear();
  G.page_group = NULL;
}

void render_set_aside(RenderKept *kept) {
  lazy_init();
  kept->nodes = G.nodes;
  kept->node_count = G.node_count;
  kept->node_capacity = G.node_capacity;
  kept->page_group = G.page_group;
  kept->hidden = G.hidden;
  kept->hidden_count = G.hidden_count;
  kept->hidden_capacity = G.hidden_capacity;
  kept->result_json = G.result_json;
  G.nodes = NULL;
  G.node_count = G.node_capacity = 0;
  G.page_group = NULL;
  G.hidden = NULL;
  G.hidden_count = G.hidden_capacity = 0;
  G.result_json = NULL;
}

/* Frees the render output in G, arrays included. */
static void render_free(void) {
  render_clear();
  q_free(G.nodes);
  q_free(G.hidden);
  G.nodes = NULL;
  G.hidden = NULL;
  G.node_capacity = G.hidden_capacity = 0;
  G.page_group = NULL;
  result_json_free();
}

void render_put_back(RenderKept *kept) {
  render_free();
  G.nodes = kept->nodes;
  G.node_count = kept->node_count;
  G.node_capacity = kept->node_capacity;
  G.page_group = kept->page_group;
  G.hidden = kept->hidden;
  G.hidden_count = kept->hidden_count;
  G.hidden_capacity = kept->hidden_capacity;
  G.result_json = kept->result_json;
  memset(kept, 0, sizeof *kept);
}

void render_kept_free(RenderKept *kept) {
  RenderKept current;
  render_set_aside(&current);
  render_put_back(kept);
  render_free();
  render_put_back(&current);
}

/* Grows the node array for one more node; 0 or -1. */
static int nodes_reserve(void) {
  RenderNode *grown = (RenderNode *)q_grow(G.nodes, G.node_count, &G.node_capacity, NODES_FIRST,
                                           sizeof(RenderNode));
  if (!grown) return -1;
  G.nodes = grown;
  return 0;
}

/* Path of a new node: the parent item's path, and for an item "/" (when that
 * path is not empty) and its Key up to the first zero byte. */
static char *node_path(NodeKind kind, const ModelObject *object, int32_t parent) {
  const char *p = parent >= 0 ? G.nodes[parent].path : "";
  size_t plen = strlen(p);
  StrSlice key = obj_get(object, "Key");
  size_t klen = key.ptr ? strnlen(key.ptr, key.len) : 0;
  size_t total;
  if (!q_add_ok(plen, klen, &total) || !q_add_ok(total, 2, &total)) return NULL;
  char *path = (char *)q_malloc(total);
  if (!path) return NULL;
  memcpy(path, p, plen);
  size_t n = plen;
  if (kind == NODE_ITEM) {
    if (plen) path[n++] = '/';
    if (klen) memcpy(path + n, key.ptr, klen);
    n += klen;
  }
  path[n] = 0;
  return path;
}

/* Appends one node; its index or -1 when memory ran out. */
static int32_t push_node(NodeKind kind, const ModelObject *object, const ModelObject *section,
                         int32_t depth, int32_t parent, Verdict verdict) {
  if (nodes_reserve() != 0) return -1;
  char *path = node_path(kind, object, parent);
  if (!path) return -1;
  RenderNode *n = &G.nodes[G.node_count];
  n->kind = kind;
  n->object = object;
  n->section = section;
  n->depth = depth;
  n->parent = parent;
  n->verdict = verdict;
  n->path = path;
  return G.node_count++;
}

/* Keeps a hidden item with the path it would have had; 0 or -1. */
static int explain_hidden(const ModelObject *item, const ModelObject *setting, int32_t i,
                          int32_t depth, int32_t parent, int32_t dropped) {
  char *path = node_path(NODE_ITEM, item, parent);
  if (!path) return -1;
  return hidden_add(item, setting, i, depth, parent, dropped, path);
}

/* Every present item of a section left out as empty is a hidden one. */
static int explain_dropped(const ModelObject *setting, int32_t i, int32_t depth, int32_t parent) {
  const ModelList *items = obj_list(setting, LIST_ITEMS);
  for (int32_t k = 0; items && items->present && k < items->count; k++)
    if (items->items[k] && explain_hidden(items->items[k], setting, i, depth, parent, 1) != 0)
      return -1;
  return 0;
}

static int item_visible(const ModelObject *item) {
  return verdict_visible(item_verdict(item, &G.ctx));
}

/* Whether any present item is visible; the verdict is pure, so the first
 * visible item settles it. */
static int any_visible_item(const ModelList *items) {
  if (!items || !items->present) return 0;
  for (int32_t k = 0; k < items->count; k++)
    if (items->items[k] && item_visible(items->items[k])) return 1;
  return 0;
}

static int expand_allowed(int32_t depth) {
  return G.ctx.max_depth < 0 || depth < G.ctx.max_depth;
}

static int emit_group(const ModelObject *group, int32_t depth, int32_t parent,
                      const char *section_key, const char *name);

/* Emits the visible items of one Setting, each followed by its sub-page. */
static int emit_items(const ModelObject *setting, int32_t i, int32_t depth, int32_t parent,
                      const char *name) {
  const ModelList *items = obj_list(setting, LIST_ITEMS);
  if (!items || !items->present) return 0;
  for (int32_t k = 0; k < items->count; k++) {
    const ModelObject *item = items->items[k];
    if (!item) {
      warn_add(&G.warnings, WARN_NULL_ITEM,
               "%s: Settings[%d].Items[%d] is null (legacy throws NullReferenceException) — "
               "skipped",
               name, i, k);
      continue;
    }
    Verdict v = item_verdict(item, &G.ctx);
    if (!verdict_visible(v)) {
      if (G.explain && explain_hidden(item, setting, i, depth, parent, 0) != 0) return -1;
      continue;
    }
    int32_t index = push_node(NODE_ITEM, item, setting, depth, parent, v);
    if (index < 0) return -1;
    const ModelObject *sub = obj_child(item, SLOT_GROUP);
    if (sub && expand_allowed(depth) && emit_group(sub, depth + 1, index, NULL, name) != 0)
      return -1;
  }
  return 0;
}

/* Flattens one group; 0, or -1 when memory ran out. Each level of recursion
 * is a level of sub-pages in the model, whose nesting the parser bounds. */
static int emit_group(const ModelObject *group, int32_t depth, int32_t parent,
                      const char *section_key, const char *name) {
  const ModelList *settings = obj_list(group, LIST_SETTINGS);
  if (!settings || !settings->present) return 0;
  for (int32_t i = 0; i < settings->count; i++) {
    const ModelObject *setting = settings->items[i];
    if (!setting) {
      warn_add(&G.warnings, WARN_NULL_SETTING,
               "%s: Settings[%d] is null (legacy Clean throws NullReferenceException) — skipped",
               name, i);
      continue;
    }
    if (section_key && !ss_eqz(obj_get(setting, "Key"), section_key)) continue;
    if (G.ctx.clean_empty && !any_visible_item(obj_list(setting, LIST_ITEMS))) {
      if (G.explain && explain_dropped(setting, i, depth, parent) != 0) return -1;
      continue;
    }
    if (push_node(NODE_SECTION, setting, setting, depth, parent, ss_null()) < 0) return -1;
    if (emit_items(setting, i, depth, parent, name) != 0) return -1;
  }
  return 0;
}

/* First item of the group's Settings whose Key is exactly the segment and
 * which has a sub-page; NULL when there is none. */
static const ModelObject *find_page_item(const ModelObject *group, const char *seg, size_t len) {
  const ModelList *settings = obj_list(group, LIST_SETTINGS);
  if (!settings) return NULL;
  for (int32_t i = 0; i < settings->count; i++) {
    const ModelList *items = obj_list(settings->items[i], LIST_ITEMS);
    if (!items) continue;
    for (int32_t k = 0; k < items->count; k++) {
      const ModelObject *item = items->items[k];
      if (!item || !obj_child(item, SLOT_GROUP)) continue;
      StrSlice key = obj_get(item, "Key");
      if (key.ptr && key.len == len && (len == 0 || memcmp(key.ptr, seg, len) == 0)) return item;
    }
  }
  return NULL;
}

/* Walks the page path down from the root; the page's group, or NULL after
 * reporting the path as not found. */
static const ModelObject *resolve_page(const ModelObject *root, const char *page,
                                       const char *name) {
  const ModelObject *group = root;
  const char *seg = page;
  while (*seg) {
    const char *slash = strchr(seg, '/');
    size_t len = slash ? (size_t)(slash - seg) : strlen(seg);
    const ModelObject *item = find_page_item(group, seg, len);
    if (!item) {
      set_err("page '%s' not found in %s", page, name);
      return NULL;
    }
    group = obj_child(item, SLOT_GROUP);
    if (!item_visible(item)) {
      int quoted = (int)(len < SEGMENT_QUOTE_MAX ? len : SEGMENT_QUOTE_MAX);
      warn_add(&G.warnings, WARN_HIDDEN_PAGE,
               "page '%.*s' is hidden on this platform/flags; rendered anyway", quoted, seg);
    }
    seg += len;
    if (*seg == '/') seg++;
  }
  return group;
}

/* Counts successful renders for readers of the output that must notice a
 * new one; it never goes back, so a count kept across a cleanup stays stale. */
static uint64_t s_generation;

uint64_t render_generation(void) {
  return s_generation;
}

static int render_page(const char *name, const char *page, const char *section_key) {
  render_clear();
  warn_clear(&G.warnings);

  int status = 0;
  /* Found first: name may be the last error, which a failed parse rewrites. */
  const BundleEntry *found = name ? entry_find(name) : NULL;
  BundleEntry *entry = get_parsed(name, &status);
  /* A template that failed to parse still hands over its parse warnings. */
  const BundleEntry *source = entry ? entry : found;
  if (source) warn_copy_to_g(&source->warnings);
  if (!entry) return status;

  const ModelObject *group = entry->root;
  if (page && *page) {
    group = resolve_page(entry->root, page, name);
    if (!group) return QOREL_NOT_FOUND;
  }
  if (emit_group(group, 0, -1, section_key, name) != 0) {
    render_clear();
    set_err("out of memory");
    return QOREL_FAILED;
  }
  G.page_group = group;
  s_generation++;
  return QOREL_OK;
}

/* The previous result JSON goes only after the arguments were read: the host
 * may pass that very text back as a name. */
static int do_render(const char *name, const char *page, const char *section_key) {
  lazy_init();
  int status = render_page(name, page, section_key);
  result_json_free();
  return status;
}

int core_render(const char *template_name, const char *page) {
  return do_render(template_name, page, NULL);
}

}  // namespace qorel

using namespace qorel;

extern "C" {

int qorel_render(const char *template_name, const char *page) {
  return do_render(template_name, page, NULL);
}

int qorel_render_section(const char *template_name, const char *page, const char *section) {
  if (!section) {
    lazy_init();
    set_err("section is NULL");
    return QOREL_FAILED;
  }
  return do_render(template_name, page, section);
}

/* Through ret_n, not ret_ss: a title read leaves the node fields' null flag.
 * A failure says why, as every 1.2 call does. */
const char *qorel_page_title(void) {
  lazy_init();
  if (!G.page_group) {
    set_err("no page rendered since the store last changed");
    return NULL;
  }
  StrSlice t = translatable_text(G.page_group);
  const char *title = t.ptr ? ret_n(t.ptr, t.len) : ret_n("", 0);
  if (ret_lost(title)) {
    set_err("out of memory");
    return NULL;
  }
  return title;
}

} /* extern "C" */
