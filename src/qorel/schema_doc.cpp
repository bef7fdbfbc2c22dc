/* The template schemas for the host, kept until the next request. */
#include "qorel_int.h"

extern "C" {

const char *qorel_schema_json(const char *which) {
  lazy_init();
  q_free(G.schema_json);
  int oom = 0;
  G.schema_json = schema_json_text(which, &oom);
  if (oom)
    set_err("out of memory");
  else if (!G.schema_json)
    set_err("unknown schema '%s' (template|strings|ffqo)", which ? which : "NULL");
  return G.schema_json;
}

} /* extern "C" */
