// Version parsing, normalising and comparing.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "qorel.h"

// Splits the input at the first bar, so "1.2|1.3" compares 1.2 with 1.3, and traps when swapping
// the two does not negate a valid result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  size_t cut = text.find('|');
  // Without a bar, cut is npos and a takes the whole input.
  std::string a = text.substr(0, cut), b = cut == std::string::npos ? "1.0" : text.substr(cut + 1);
  if (qorel_version_parse(a.c_str()) == 0 && strlen(qorel_version_normalized()) > 43)
    __builtin_trap();
  int c = qorel_version_compare(a.c_str(), b.c_str());
  int d = qorel_version_compare(b.c_str(), a.c_str());
  if (c != -2 && c != -d) __builtin_trap();  // comparison must be antisymmetric
  qorel_cleanup();
  return 0;
}
