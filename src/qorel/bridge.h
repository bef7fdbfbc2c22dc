/* Everything that crosses between the library core and the TV module: the
 * core's render output and context, read by the TV side through the bridges
 * only, and the two calls by which the core discards TV state. */
#ifndef QOREL_BRIDGE_H
#define QOREL_BRIDGE_H

#include "../rules/rules.h"

typedef struct RenderNode {
  int32_t kind; /* 0 section, 1 item */
  const ModelObject *object;
  const ModelObject *section;
  int32_t depth;
  int32_t parent;
  Verdict verdict;
  char *path; /* owned */
} RenderNode;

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

/* Added for the 1.2 TV features; none writes a returned-text buffer. */
/* Parsed root group of a template; NULL with *status 1 no such entry, 2 it does
 * not parse, -1 out of memory (the last error then says so). */
const ModelObject *tv_template_root(const char *name, int *status);
/* Name of the index-th template of the store (borrowed), or NULL. */
const char *tv_template_at(int index);
/* The current language (borrowed), or NULL. */
const char *tv_language(void);
/* Text of a key by the fallback chain, or the key itself (borrowed). */
const char *tv_translate(const char *key);
/* Translatable text of an object (borrowed). */
StrSlice tv_text_slice(const ModelObject *o);

/* Implemented by the TV module. */
/* Discards the focus list (the render it indexes is gone); keeps settings and stack. */
void tv_invalidate(void);
/* Frees all TV state; the next TV call starts from the defaults. */
void tv_cleanup(void);

#endif /* QOREL_BRIDGE_H */
