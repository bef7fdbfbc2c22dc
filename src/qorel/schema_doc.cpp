/* The template schemas for the host, kept until the next request. */
#include "qorel_int.h"

using namespace qorel;

extern "C" {

const char *qorel_schema_json(const char *which) {
  lazy_init();
  /* The old text goes only after which was read: it may be that text. */
  int oom = 0;
  char *text = schema_json_text(which, &oom);
  if (oom)
    set_err("out of memory");
  else if (!text)
    set_err("unknown schema '%s' (template|strings|ffqo)", which ? which : "NULL");
  q_free(G.schema_json);
  G.schema_json = text;
  return G.schema_json;
}

} /* extern "C" */
