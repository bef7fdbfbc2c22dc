/* Explaining a render: the items it hid, each with the rule that decided,
 * found by the verdict code itself so that the words cannot drift from it. */
#include <string.h>

#include "qorel_int.h"

namespace qorel {

/* Longest reason text: members and values are quoted cut to 64 bytes. */
enum { REASON_SIZE = 320, MEMBER_SIZE = 32 };

// Keeps a list of hidden items in G and lets the host read it by index and field name. hidden_add
// appends an entry with its verdict, rule and reason text; qorel_hidden_field reads one back. An
// entry owns its path and reason, which hidden_clear frees while keeping the array for reuse, but
// it only points to its item and section, so the list must be cleared before those objects are
// freed.
void hidden_clear(void) {
  for (int32_t i = 0; i < G.hidden_count; i++) {
    q_free(G.hidden[i].path);
    q_free(G.hidden[i].reason);
  }
  G.hidden_count = 0;
}

// Takes over path at once: both failures free it, so the caller must not. The verdict is worked
// out here against G.ctx, which therefore has to be the context of the render being explained.
int hidden_add(const ModelObject *item, const ModelObject *section, int32_t setting, int32_t depth,
               int32_t parent, int32_t dropped, char *path) {
  HiddenItem *grown = (HiddenItem *)q_grow(G.hidden, G.hidden_count, &G.hidden_capacity,
                                           HIDDEN_FIRST, sizeof(HiddenItem));
  if (!grown) {
    q_free(path);
    return -1;
  }
  // Stored before the next step can fail, since growing may have moved the array.
  G.hidden = grown;
  HiddenItem *h = &G.hidden[G.hidden_count];
  h->verdict = item_verdict_why(item, &G.ctx, &h->why);
  char reason[REASON_SIZE];
  verdict_reason(&h->why, h->verdict, &G.ctx, reason, sizeof reason);
  h->reason = q_strdup(reason);
  if (!h->reason) {
    q_free(path);
    return -1;
  }
  h->item = item;
  h->section = section;
  h->depth = depth;
  h->parent = parent;
  // The place among the visible nodes: with 3 nodes stored so far, at is 3, between nodes 2 and 3.
  h->at = G.node_count;
  h->dropped = dropped;
  h->setting = setting;
  h->path = path;
  // Counted last, so a failed entry is never read or freed and the next call overwrites it.
  G.hidden_count++;
  return 0;
}

// The order is that of HIDDEN_FIELDS, and HF_NONE ends the name search. A new field needs its id
// before HF_NONE and its name at the same position.
typedef enum HiddenFieldId {
  HF_PATH,
  HF_DEPTH,
  HF_PARENT,
  HF_AT,
  HF_DROPPED,
  HF_SECTION,
  HF_SECTION_TEXT,
  HF_SECTION_INDEX,
  HF_VERDICT,
  HF_RULE,
  HF_MEMBER,
  HF_VALUE,
  HF_REASON,
  HF_NONE
} HiddenFieldId;

/* Indexed by HiddenFieldId; any other name is an item field as for nodes. */
static const char *const HIDDEN_FIELDS[] = {
    "path",          "depth",   "parent", "at",     "dropped", "section", "section_text",
    "section_index", "verdict", "rule",   "member", "value",   "reason",
};

static int32_t hidden_field_id(const char *name) {
  for (int32_t i = 0; i < HF_NONE; i++)
    if (strcmp(name, HIDDEN_FIELDS[i]) == 0) return i;
  return HF_NONE;
}

static const char *hidden_field(const HiddenItem *h, int32_t id) {
  char member[MEMBER_SIZE];
  switch (id) {
    case HF_PATH:
      return ret_s(h->path);
    case HF_DEPTH:
      return ret_i32(h->depth);
    case HF_PARENT:
      return ret_i32(h->parent);
    case HF_AT:
      return ret_i32(h->at);
    case HF_DROPPED:
      return ret_s(h->dropped ? "1" : "0");
    case HF_SECTION:
      return ret_slice(obj_get(h->section, "Key"));
    case HF_SECTION_TEXT:
      return ret_slice(translatable_text(h->section));
    case HF_SECTION_INDEX:
      return ret_i32(h->setting);
    case HF_VERDICT:
      return ret_slice(h->verdict);
    case HF_RULE:
      return ret_s(verdict_step_id(h->why.step));
    case HF_MEMBER:
      verdict_member(&h->why, member, sizeof member);
      return ret_s(member);
    case HF_VALUE:
      return ret_slice(h->why.value);
    default:
      return ret_s(h->reason);
  }
}

}  // namespace qorel

using namespace qorel;

extern "C" {

// Only stores the switch; entries already recorded stay readable.
int qorel_set_explain(int on) {
  lazy_init();
  G.explain = on ? 1 : 0;
  return 0;
}

int qorel_hidden_count(void) {
  lazy_init();
  return G.hidden_count;
}

/* Unlike the 1.1 reads, a failure says why, and a text the shared buffer
 * could not hold is a failure rather than an empty answer. */
const char *qorel_hidden_field(int index, const char *name) {
  lazy_init();
  if (index < 0 || index >= G.hidden_count) {
    set_err("no hidden item %d (%d hidden)", index, (int)G.hidden_count);
    return NULL;
  }
  if (!name) {
    set_err("hidden field name is NULL");
    return NULL;
  }
  const HiddenItem *h = &G.hidden[index];
  int32_t id = hidden_field_id(name);
  const char *text = id != HF_NONE ? hidden_field(h, id) : obj_field(h->item, name);
  if (!text) {
    set_err("unknown hidden field '%s'", name);
    return NULL;
  }
  if (ret_lost(text)) {
    set_err("out of memory");
    return NULL;
  }
  return text;
}

} /* extern "C" */
