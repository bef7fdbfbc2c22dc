/* Parse cache: each entry is parsed once, on first use, into its own arena. */
#include "qorel_int.h"

namespace qorel {

/* Parses the entry; 0, or -1 with *reason. Running out of memory is not a
 * property of the text, so that failure is not cached: the next use retries. */
static int entry_parse(BundleEntry *e, const char **reason) {
  e->root = model_parse(&e->arena, e->text, (size_t)e->text_len, &e->warnings, &e->parse_error);
  *reason = e->parse_error;
  if (e->root) {
    e->parse_state = 1;
    return 0;
  }
  e->parse_state = -1;
  if (e->parse_error == PARSE_REFUSALS[PARSE_NO_MEMORY]) {
    ar_free(&e->arena);
    warn_clear(&e->warnings);
    e->parse_state = 0;
    e->parse_error = NULL;
  }
  return -1;
}

BundleEntry *get_parsed(const char *name, int *status) {
  BundleEntry *e = entry_find(name);
  if (!e) {
    set_err("no template named %s", name ? name : "(null)");
    *status = QOREL_NOT_FOUND;
    return NULL;
  }
  const char *reason = e->parse_error;
  if (e->parse_state == 0 && entry_parse(e, &reason) == 0) {
    *status = QOREL_OK;
    return e;
  }
  if (e->parse_state != 1) {
    set_err("%s is not a SetttingsGroup template (%s)", name, reason ? reason : "?");
    *status = QOREL_FAILED;
    return NULL;
  }
  *status = QOREL_OK;
  return e;
}

}  // namespace qorel

using namespace qorel;

extern "C" int qorel_parse_template(const char *name) {
  lazy_init();
  warn_clear(&G.warnings);
  int status;
  /* Found first: name may be the last error, which a failed parse rewrites. */
  BundleEntry *e = entry_find(name);
  get_parsed(name, &status);
  if (e) warn_copy_to_g(&e->warnings);
  return status;
}
