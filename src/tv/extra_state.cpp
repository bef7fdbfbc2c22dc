/* State of the opt-in TV features and its release. */
#include <string.h>

#include "tv.h"

TvExtra TX;

static void clear_hits(void) {
  for (int32_t i = 0; i < TX.hit_count; i++) q_free(TX.hits[i].fields);
  q_free(TX.hits);
}

void tv_extra_cleanup(void) {
  clear_hits();
  q_free(TX.focus_dir_text);
  q_free(TX.layout_dir_text);
  memset(&TX, 0, sizeof TX);
}
