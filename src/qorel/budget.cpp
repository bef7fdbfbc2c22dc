/* The host's memory budget: a limit on the bytes the library holds, and what
 * it holds now and at most. */
#include "qorel_int.h"

using namespace qorel;

/* size_t may be narrower than the host's 64-bit figure: a limit beyond what
 * it can count is no limit the heap could reach. */
int qorel_set_memory_limit(uint64_t bytes) {
  q_budget_set(bytes > SIZE_MAX ? SIZE_MAX : (size_t)bytes);
  return 0;
}

uint64_t qorel_memory_limit(void) {
  return q_budget_limit();
}

uint64_t qorel_memory_used(void) {
  return q_budget_held();
}

uint64_t qorel_memory_peak(void) {
  return q_budget_peak();
}

void qorel_memory_reset_peak(void) {
  q_budget_peak_reset();
}
