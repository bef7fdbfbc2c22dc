// Key-name and key-code lookups of every family.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "qorel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The copy adds the terminator that the raw input lacks; a zero byte inside it ends the text
  // early for c_str() readers.
  std::string text(reinterpret_cast<const char *>(data), size);
  static const char *const FAMILIES[] = {"keyboard", "xbox", "androidtv", "cec", "siri", "linux"};
  for (const char *family : FAMILIES) {
    const char *action = qorel_action_from_key(family, text.c_str());
    // An action name returned for a key must also be one that qorel_action_find knows.
    if (action && qorel_action_find(action) < 0) __builtin_trap();
    qorel_action_key_name(family, text.c_str());
  }
  int code = 0;
  if (size >= 4) memcpy(&code, data, 4);
  qorel_action_from_virtual_key(code);
  qorel_action_from_android_keycode(code);
  qorel_action_from_linux_keycode(code);
  qorel_action_from_cec(code);
  qorel_action_find(text.c_str());
  // The remainder keeps the sign of code, so indexes run from -49 to 49.
  qorel_action_field(code % 50, text.c_str());
  qorel_cleanup();
  return 0;
}
