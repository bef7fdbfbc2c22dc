/* The whole action catalogue and the key families as one JSON text. */
#include "../model/model.h"
#include "tv.h"

namespace qorel {

static void append_action(JsonBuf *b, const ActionDef *a) {
  jb_lit(b, "{\"name\":");
  jb_str(b, a->name);
  jb_lit(b, ",\"legacy\":");
  jb_str(b, a->legacy);
  jb_lit(b, ",\"direction\":");
  jb_str(b, a->direction);
  jb_lit(b, ",\"family\":");
  jb_str(b, a->family);
  jb_lit(b, ",\"description\":");
  jb_str(b, a->description);
  jb_lit(b, "}");
}

}  // namespace qorel

using namespace qorel;

extern "C" {

const char *qorel_action_json(void) {
  tv_init();
  q_free(T.action_json_text);
  T.action_json_text = NULL;
  JsonBuf b = {NULL, 0, 0, 0};
  jb_lit(&b, "{\"actions\":[");
  for (int i = 0; i < ACTION_COUNT; i++) {
    if (i) jb_lit(&b, ",");
    append_action(&b, &ACTS[i]);
  }
  jb_lit(&b, "],\"maps\":[");
  for (int i = 0; key_family_name(i); i++) {
    if (i) jb_lit(&b, ",");
    jb_str(&b, key_family_name(i));
  }
  jb_lit(&b, "]}");
  T.action_json_text = jb_take(&b);
  return T.action_json_text;
}

} /* extern "C" */
