/* State of the opt-in TV features and its release. */
#include <string.h>

#include "tv.h"

namespace qorel {

TvExtra TX;

void tv_extra_cleanup(void) {
  q_free(TX.hits);
  dyn_free(&TX.hit_text);
  q_free(TX.focus_dir_text);
  q_free(TX.layout_dir_text);
  memset(&TX, 0, sizeof TX);
}

}  // namespace qorel
