/* The lifecycle calls span both modules, so they live above them: the core
 * and the TV module each free only their own state, and both lifecycle calls
 * free all of it, whichever modules the host used. */
#include "qorel/core.h"
#include "tv/tv.h"

using namespace qorel;

/* Every state object of the library, back to "never used". The memory limit
 * is a process setting and stays. */
static void state_reset(void) {
  tv_cleanup(); /* the TV state can live without the core's: TV-only hosts */
  core_cleanup();
}

extern "C" {

int qorel_init(void) {
  state_reset();
  core_init();
  return QOREL_OK;
}

void qorel_cleanup(void) {
  state_reset();
}

} /* extern "C" */
