/* The lifecycle calls span both modules, so they live above them: the core
 * and the TV module each free only their own state. */
#include "qorel/core.h"
#include "tv/tv.h"

using namespace qorel;

extern "C" {

int qorel_init(void) {
  if (core_initialized()) qorel_cleanup();
  core_init();
  return QOREL_OK;
}

void qorel_cleanup(void) {
  tv_cleanup(); /* the TV state can live without the core's: TV-only hosts */
  core_cleanup();
}

} /* extern "C" */
