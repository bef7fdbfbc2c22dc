/* Spoken labels: the texts a screen reader says for the focused item and for
 * a page that was entered, in the current language. The words come from the
 * strings table under "qorel." keys, English when a language lacks them. */
#include <stdio.h>
#include <string.h>

#include "tv.h"

namespace qorel {

typedef enum Role { ROLE_BUTTON, ROLE_SWITCH, ROLE_LIST, ROLE_LINK, ROLE_SUBPAGE } Role;

static const struct {
  const char *key;
  const char *english;
} ROLE_WORDS[] = {
    {"qorel.role.button", "button"},    {"qorel.role.switch", "switch"},
    {"qorel.role.list", "list"},        {"qorel.role.link", "link"},
    {"qorel.role.subpage", "sub-page"},
};

/* Item types that read as on/off switches (ASCII case ignored, anywhere in
 * the type). */
static const char *const SWITCH_TYPES[] = {"toggle", "switch", "check", "bool"};

/* The word of a key in the current language, else the English default. */
static const char *word(const char *key, const char *english) {
  const char *t = tv_translate(key);
  return t && t != key && *t && strcmp(t, key) != 0 ? t : english;
}

/* A growable text; after the first failed growth it stays failed. */
typedef struct Speech {
  DynBuf b;
  int parts;
} Speech;

static void add_bytes(Speech *s, const char *p, size_t n) {
  if (n == 0) return;
  if (s->parts++) dyn_append_z(&s->b, word("qorel.separator", ", "));
  dyn_append(&s->b, p, n);
}

static void add_slice(Speech *s, StrSlice t) {
  if (t.ptr) add_bytes(s, t.ptr, t.len);
}

static void add_text(Speech *s, const char *t) {
  add_bytes(s, t, strlen(t));
}

/* A pattern with "{index}" and "{count}" put in; anything else is copied. */
static void add_pattern(Speech *s, const char *pattern, int index, int count) {
  if (!*pattern) return;
  if (s->parts++) dyn_append_z(&s->b, word("qorel.separator", ", "));
  /* Straight into the growable text: a translated pattern may be of any
   * length, and a fixed buffer would cut it, even inside a character. */
  const char *run = pattern, *p = pattern;
  while (*p) {
    int is_index = strncmp(p, "{index}", 7) == 0;
    if (!is_index && strncmp(p, "{count}", 7) != 0) {
      p++;
      continue;
    }
    char num[16];
    int k = snprintf(num, sizeof num, "%d", is_index ? index : count);
    dyn_append(&s->b, run, (size_t)(p - run));
    dyn_append(&s->b, num, (size_t)k);
    p += 7;
    run = p;
  }
  dyn_append(&s->b, run, (size_t)(p - run));
}

static int has_word(StrSlice t, const char *w) {
  size_t n = strlen(w);
  for (size_t i = 0; t.ptr && i + n <= t.len; i++) {
    size_t k = 0;
    while (k < n && ascii_lower((unsigned char)t.ptr[i + k]) == (unsigned char)w[k]) k++;
    if (k == n) return 1;
  }
  return 0;
}

static Role role_of(const ModelObject *o) {
  if (obj_child(o, SLOT_GROUP)) return ROLE_SUBPAGE;
  const ModelList *values = obj_list(o, LIST_VALUES);
  if (values && values->count > 0) return ROLE_LIST;
  StrSlice type = obj_get(o, "Type");
  for (size_t i = 0; i < sizeof SWITCH_TYPES / sizeof *SWITCH_TYPES; i++)
    if (has_word(type, SWITCH_TYPES[i])) return ROLE_SWITCH;
  if (obj_get(obj_child(o, SLOT_ADVANCE_MENU), "Url").ptr) return ROLE_LINK;
  return ROLE_BUTTON;
}

/* The displayed text of the value element whose Key is the default value. */
static StrSlice chosen_value(const ModelObject *o) {
  StrSlice d = obj_get(o, "DefaultValue");
  const ModelList *values = obj_list(o, LIST_VALUES);
  for (int32_t i = 0; d.ptr && values && i < values->count; i++) {
    StrSlice k = obj_get(values->items[i], "Key");
    if (k.ptr && k.len == d.len && memcmp(k.ptr, d.ptr, d.len) == 0)
      return tv_text_slice(values->items[i]);
  }
  return StrSlice{NULL, 0};
}

static void add_value(Speech *s, const ModelObject *o, Role role) {
  if (role == ROLE_SWITCH) {
    StrSlice d = obj_get(o, "DefaultValue");
    int on = ascii_is_true(d.ptr, d.len);
    add_text(s, on ? word("qorel.state.on", "on") : word("qorel.state.off", "off"));
  } else if (role == ROLE_LIST) {
    add_slice(s, chosen_value(o));
  }
}

static const RenderNode *node_of(int index) {
  int n = 0;
  const RenderNode *nodes = tv_nodes(&n);
  int32_t node = T.list.items[index].node;
  return nodes && node >= 0 && node < n ? &nodes[node] : NULL;
}

static const char *finish(Speech *s) {
  dyn_append(&s->b, "", 1);
  const char *r = s->b.failed ? NULL : tret(s->b.data ? s->b.data : "");
  dyn_free(&s->b);
  if (!r) tv_error("out of memory");
  return r;
}

}  // namespace qorel

using namespace qorel;

extern "C" {

const char *qorel_focus_speech(int index, int from) {
  tv_init();
  if (!T.list.built) {
    tv_error("no focus list is built");
    return NULL;
  }
  if (index < 0 || index >= T.list.item_count) {
    tv_error("no focus item %d", index);
    return NULL;
  }
  const RenderNode *nd = node_of(index);
  if (!nd) {
    tv_error("the page of focus item %d is no longer rendered", index);
    return NULL;
  }
  const FocusItem *it = &T.list.items[index];
  const FocusSection *sec = &T.list.sections[it->section];
  Speech s = {DYN_INIT, 0};
  int entered = from < 0 || from >= T.list.item_count || T.list.items[from].section != it->section;
  if (entered) add_slice(&s, tv_text_slice(nd->section));
  add_slice(&s, tv_text_slice(nd->object));
  Role role = role_of(nd->object);
  add_value(&s, nd->object, role);
  add_text(&s, word(ROLE_WORDS[role].key, ROLE_WORDS[role].english));
  add_pattern(&s, word("qorel.position", "{index} of {count}"), index - sec->first + 1, sec->count);
  return finish(&s);
}

const char *qorel_page_announcement(void) {
  tv_init();
  if (!T.list.built) {
    tv_error("no focus list is built");
    return NULL;
  }
  int sections = 0;
  for (int32_t i = 0; i < T.list.section_count; i++) sections += T.list.sections[i].count > 0;
  Speech s = {DYN_INIT, 0};
  add_slice(&s, tv_text_slice(tv_page_group()));
  if (sections == 1)
    add_text(&s, word("qorel.page.section", "1 section"));
  else
    add_pattern(&s, word("qorel.page.sections", "{count} sections"), 0, sections);
  return finish(&s);
}

} /* extern "C" */
