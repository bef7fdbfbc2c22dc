/* The whole action catalogue and the key families as one JSON text. */
#include "../model/model.h"
#include "tv.h"

namespace qorel {

// Values go through tv_json_str, while the keys and punctuation are appended as they stand. The
// direction is written as its word from MOVE_NAMES, so an action without a move gets an empty
// string.
static void append_action(DynBuf *b, const ActionDef *a) {
  dyn_append_z(b, "{\"name\":");
  tv_json_str(b, a->name);
  dyn_append_z(b, ",\"legacy\":");
  tv_json_str(b, a->legacy);
  dyn_append_z(b, ",\"direction\":");
  tv_json_str(b, MOVE_NAMES[a->move]);
  dyn_append_z(b, ",\"family\":");
  tv_json_str(b, a->family);
  dyn_append_z(b, ",\"description\":");
  tv_json_str(b, a->description);
  dyn_append_z(b, "}");
}

}  // namespace qorel

using namespace qorel;

extern "C" {

const char *qorel_action_json(void) {
  tv_init();
  // Ends the life of the text returned by the previous call; a caller that needs it longer must
  // copy it first.
  q_free(T.list.action_json_text);
  T.list.action_json_text = NULL;
  DynBuf b = DYN_INIT;
  dyn_append_z(&b, "{\"actions\":[");
  for (int i = 0; i < ACTION_COUNT; i++) {
    if (i) dyn_append_z(&b, ",");
    append_action(&b, &ACTS[i]);
  }
  dyn_append_z(&b, "],\"maps\":[");
  // The family count is not known here: the first index without a name ends the list.
  for (int i = 0; key_family_name(i); i++) {
    if (i) dyn_append_z(&b, ",");
    tv_json_str(&b, key_family_name(i));
  }
  dyn_append_z(&b, "]}");
  T.list.action_json_text = dyn_take(&b);
  return T.list.action_json_text;
}

} /* extern "C" */
