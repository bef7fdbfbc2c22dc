/* The reads the TV module makes of the library core. They keep no state of
 * their own. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "fields.h"
#include "qorel_int.h"

namespace qorel {

const RenderNode *tv_nodes(int *count) {
  if (count) *count = G.node_count;
  return G.nodes;
}

const ModelObject *tv_page_group(void) {
  return G.page_group;
}

const RenderContext *tv_ctx(void) {
  return &G.ctx;
}

const char *tv_plat_name(int32_t platform) {
  return platform >= 0 && platform < PLAT_COUNT ? PLATFORMS[platform].name : NULL;
}

const char *tv_ret(const char *ptr, size_t len) {
  /* The shared buffer belongs to an initialised state: a buffer grown before
   * initialisation would be lost when it zeroes the state. */
  lazy_init();
  return ret_ss(ptr, len);
}

const char *tv_text(const ModelObject *o) {
  lazy_init();
  StrSlice s = translatable_text(o);
  return ret_ss(s.ptr, s.len);
}

const char *tv_field(const ModelObject *o, int32_t field) {
  if (field < 0 || field >= QF_COUNT || QFIELDS[field].ret == QT_TV) return tv_ret(NULL, 0);
  FieldSources s;
  lazy_init(); /* the platform of the context */
  field_sources(&s, o, NULL);
  StrSlice v = field_slice(&s, &QFIELDS[field]);
  return tv_ret(v.ptr, v.len);
}

/* ---- Reads added for the 1.2 TV features: none copies into a buffer, so
 * they leave every text the host holds alone. */

const ModelObject *tv_template_root(const char *name, int report, int *status) {
  lazy_init();
  char kept[ERR_SIZE];
  if (!report) memcpy(kept, G.last_error, sizeof kept);
  /* Found first: name may be the last error, which a failed parse rewrites. */
  BundleEntry *e = entry_find(name);
  BundleEntry *parsed = get_parsed(name, status);
  if (parsed) return parsed->root;
  /* A parse that ran out of memory is not cached as broken. */
  *status = !e ? 1 : e->parse_state == -1 ? 2 : -1;
  /* Memory is a failure of the caller's too: its reason stays. */
  if (!report && *status != -1) memcpy(G.last_error, kept, sizeof kept);
  return NULL;
}

void tv_error(const char *fmt, ...) {
  char msg[ERR_SIZE] = "";
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(msg, sizeof msg, fmt, ap);
  va_end(ap);
  lazy_init(); /* an error written before would be lost to the first init */
  set_err("%s", msg);
}

int tv_entry_count(void) {
  lazy_init();
  return G.entry_count;
}

const char *tv_template_entry(int index) {
  lazy_init();
  return index >= 0 && index < G.entry_count && is_template_name(G.entries[index].name)
             ? G.entries[index].name
             : NULL;
}

const char *tv_language(void) {
  return G.initialized ? G.language : NULL;
}

const char *tv_translate(const char *key) {
  lazy_init();
  return translate_key(key);
}

StrSlice tv_text_slice(const ModelObject *o) {
  lazy_init();
  return translatable_text(o);
}

StrSlice tv_text_slice_keyed(const ModelObject *o, StrSlice key) {
  lazy_init();
  return o ? translated_text(key, obj_get(o, "DisplayName")) : ss_null();
}

}  // namespace qorel
