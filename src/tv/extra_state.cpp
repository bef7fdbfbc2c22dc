/* Release of the state of the opt-in TV features. */
#include <string.h>

#include "tv.h"

namespace qorel {

void search_clear(void) {
  q_free(T.search.hits);
  dyn_free(&T.search.text);
  memset(&T.search, 0, sizeof T.search);
}

void dir_clear(void) {
  q_free(T.dir.focus_json_text);
  q_free(T.dir.layout_json_text);
  memset(&T.dir, 0, sizeof T.dir);
}

}  // namespace qorel
