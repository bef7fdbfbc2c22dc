// Strings table loading and translation through the fallback chain.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "qorel.h"

// Stores the input as strings.json, translates fixed keys under four fixed language names, then
// selects each language the table lists and translates its own name as a key.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  qorel_add_template("strings.json", text.c_str());
  static const char *const LANGS[] = {"en", "pt-BR", "de-AT", "x"};
  static const char *const KEYS[] = {"a", "title", "", "k1", "pt", "en-US"};
  for (const char *lang : LANGS) {
    qorel_set_language(lang);
    for (const char *key : KEYS) qorel_translate(key);
  }
  for (int i = 0; i < qorel_language_count(); i++) {
    const char *name = qorel_language_name(i);
    // Copied because qorel_translate reuses the buffer name points into; NULL becomes "".
    std::string copy = name ? name : "";
    qorel_set_language(copy.c_str());
    qorel_translate(copy.c_str());
  }
  qorel_cleanup();
  return 0;
}
