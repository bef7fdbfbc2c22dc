/* What the library core offers the modules above it (the TV module and the
 * lifecycle calls): the render output and context, an internal render, and
 * the core's own lifecycle. Nothing here calls back up. */
#ifndef QOREL_CORE_H
#define QOREL_CORE_H

#include "../rules/rules.h"

namespace qorel {

/* What a render node shows: a section heading or an item. */
typedef enum NodeKind { NODE_SECTION = 0, NODE_ITEM = 1 } NodeKind;

typedef struct RenderNode {
  int32_t kind; /* NodeKind */
  const ModelObject *object;
  const ModelObject *section;
  int32_t depth;
  int32_t parent;
  Verdict verdict;
  char *path; /* owned */
} RenderNode;

/* ---- Render output (render.cpp, bridge.cpp) ------------------------------ */
/* Renders a page as qorel_render does; status. */
int core_render(const char *template_name, const char *page);
/* Number of successful renders in this process: a reader that kept this
 * number knows the render output it indexed is gone once it changes. */
uint64_t render_generation(void);
/* Nodes of the last render; *count gets their number. */
const RenderNode *tv_nodes(int *count);
/* Group of the page of the last successful render, or NULL. */
const ModelObject *tv_page_group(void);
/* The current render context. */
const RenderContext *tv_ctx(void);
/* Platform name of a platform value. */
const char *tv_plat_name(int32_t platform);
/* Copy of a slice in the shared buffer (ret_ss): never NULL. */
const char *tv_ret(const char *ptr, size_t len);
/* Translatable text of an object in the shared buffer: never NULL. */
const char *tv_text(const ModelObject *o);
/* A field of fields.def read from the model (not QT_TV) of an item-shaped
 * object, in the shared buffer as tv_ret gives it: never NULL. */
const char *tv_field(const ModelObject *o, int32_t field);

/* ---- A render output set aside (render.cpp) ------------------------------ */
struct HiddenItem;
/* The nodes, page group, hidden items and result JSON of a render, moved
 * aside so that a caller that renders on trial can put the shown ones back. */
typedef struct RenderKept {
  RenderNode *nodes;
  int32_t node_count;
  int32_t node_capacity;
  const ModelObject *page_group;
  struct HiddenItem *hidden;
  int32_t hidden_count;
  int32_t hidden_capacity;
  char *result_json;
} RenderKept;
/* Moves the render output into kept and leaves none; it allocates nothing. */
void render_set_aside(RenderKept *kept);
/* Frees the render output there is and moves the kept one back. */
void render_put_back(RenderKept *kept);
/* Frees a render output set aside. */
void render_kept_free(RenderKept *kept);

/* ---- Reads for the 1.2 TV features (bridge.cpp); none writes a buffer ----- */
/* Parsed root group of a template; NULL with *status 1 no such entry, 2 it does
 * not parse, -1 out of memory. With report the last error then says why;
 * without it a missing or broken template leaves the last error as it was
 * (a walk that skips them has not failed). */
const ModelObject *tv_template_root(const char *name, int report, int *status);
/* Number of store entries, and the name of entry index when it is a
 * template (borrowed), else NULL: a walk over the templates in store order. */
int tv_entry_count(void);
const char *tv_template_entry(int index);
/* The current language (borrowed), or NULL. */
const char *tv_language(void);
/* Text of a key by the fallback chain, or the key itself (borrowed). */
const char *tv_translate(const char *key);
/* Translatable text of an object (borrowed). */
StrSlice tv_text_slice(const ModelObject *o);
/* tv_text_slice of an object whose Key the caller has read already. */
StrSlice tv_text_slice_keyed(const ModelObject *o, StrSlice key);

/* ---- Failures of the 1.2 TV features (bridge.cpp, state.cpp) ------------- */
/* Sets the last error, formatted aside first (an argument may be the old text). */
void tv_error(const char *fmt, ...) Q_PRINTF(1, 2);
/* Number of failures written to the last error so far: a caller that finds
 * it unchanged after a failed call knows that call gave no reason. */
uint64_t error_count(void);

/* ---- Lifecycle (state.cpp) ------------------------------------------------ */
/* 1 when the library state is initialised. */
int core_initialized(void);
/* Sets the library state to its defaults (it must hold nothing). */
void core_init(void);
/* Frees the library state; nothing when not initialised. */
void core_cleanup(void);

}  // namespace qorel

#endif /* QOREL_CORE_H */
