/* The host's description of the running application, the flag setters,
 * the bundle's feature-flag defaults and the exported version functions. */
#include <stdio.h>
#include <string.h>

#include "qorel/qorel_int.h"

namespace qorel {

static const char FFQO_ENTRY[] = "ffqo.json";

/* Replaces an owned text with a copy of value (NULL clears it); 0, or -1
 * with the old text kept when the copy cannot be made. */
static int set_owned(char **slot, const char *value) {
  char *copy = NULL;
  if (value && !(copy = q_strdup(value))) return QOREL_FAILED;
  q_free(*slot);
  *slot = copy;
  return QOREL_OK;
}

/* 1 when an earlier setting of the list has the same Key: through the index
 * of keys seen when there is one (it keeps long lists from costing quadratic
 * time), else by a scan. Keys hold no zero byte, so up-to-zero compares are
 * exact. */
static int key_seen_before(const NameIndex *seen, const ModelList *l, int32_t upto, StrSlice key) {
  if (seen->slots) return ni_find(seen, key.ptr) >= 0;
  for (int32_t j = 0; j < upto; j++)
    if (l->items[j] && ss_eq(obj_get(l->items[j], "Key"), key)) return 1;
  return 0;
}

/* Global flags set from the defaults of the settings of one group. */
static int flags_from_defaults(const ModelObject *root) {
  const ModelList *l = obj_list(root, LIST_SETTINGS);
  NameIndex seen = {NULL, 0, 0};
  if (l) ni_init(&seen, (size_t)l->count); /* without it: the scan */
  int set = 0;
  for (int32_t i = 0; l && i < l->count; i++) {
    const ModelObject *s = l->items[i];
    if (!s) continue;
    StrSlice key = obj_get(s, "Key");
    if (!key.ptr || memchr(key.ptr, 0, key.len)) continue;
    if (key_seen_before(&seen, l, i, key)) continue;
    if (seen.slots) ni_add(&seen, key.ptr, i);
    StrSlice dv = obj_get(s, "DefaultValue");
    if (!dv.ptr || !ascii_is_true(dv.ptr, dv.len)) continue;
    if (flags_set(&G.ctx.global_flags, key.ptr, "1") == 0) set++;
  }
  ni_free(&seen);
  return set;
}

}  // namespace qorel

using namespace qorel;

extern "C" {

int qorel_set_platform(const char *platform) {
  lazy_init();
  if (!platform) {
    set_err("platform is NULL");
    return QOREL_FAILED;
  }
  for (int32_t i = 0; i < PLAT_COUNT; i++) {
    if (strcmp(platform, PLATFORMS[i].name) == 0) {
      G.ctx.platform = i;
      return QOREL_OK;
    }
  }
  char names[64] = "";
  for (int32_t i = 0; i < PLAT_COUNT; i++) {
    if (i) strcat(names, "|");
    strcat(names, PLATFORMS[i].name);
  }
  set_err("unknown platform '%s' (%s)", platform, names);
  return QOREL_NOT_FOUND;
}

const char *qorel_platform_name(int index) {
  return index >= 0 && index < PLAT_COUNT ? PLATFORMS[index].name : NULL;
}

int qorel_set_device(const char *device) {
  lazy_init();
  return set_owned(&G.ctx.device, device);
}

int qorel_set_edition(const char *edition) {
  lazy_init();
  return set_owned(&G.ctx.edition, edition);
}

int qorel_set_app_version(const char *version) {
  lazy_init();
  return set_owned(&G.ctx.app_version, version);
}

int qorel_set_flag(const char *name, const char *value) {
  lazy_init();
  if (!name) {
    set_err("flag key is NULL");
    return QOREL_FAILED;
  }
  return flags_set(&G.ctx.runtime_flags, name, value);
}

void qorel_clear_flags(void) {
  lazy_init();
  flags_clear(&G.ctx.runtime_flags);
}

int qorel_flag_count(void) {
  lazy_init();
  return G.ctx.runtime_flags.count;
}

int qorel_set_global_flags_enabled(int enabled) {
  lazy_init();
  G.ctx.global_flags_enabled = enabled != 0;
  return QOREL_OK;
}

int qorel_set_global_flag(const char *name, int on) {
  lazy_init();
  if (!name) {
    set_err("flag name is NULL");
    return QOREL_FAILED;
  }
  if (!on) {
    flags_set(&G.ctx.global_flags, name, NULL);
    return QOREL_OK;
  }
  return flags_set(&G.ctx.global_flags, name, "1");
}

void qorel_clear_global_flags(void) {
  lazy_init();
  flags_clear(&G.ctx.global_flags);
}

int qorel_set_clean_empty(int on) {
  lazy_init();
  G.ctx.clean_empty = on != 0;
  return QOREL_OK;
}

int qorel_set_max_depth(int depth) {
  lazy_init();
  G.ctx.max_depth = depth < 0 ? -1 : depth;
  return QOREL_OK;
}

int qorel_use_bundle_feature_flags(void) {
  lazy_init();
  int status = 0;
  BundleEntry *e = get_parsed(FFQO_ENTRY, &status);
  if (!e) return status == -1 ? -1 : 0;
  return flags_from_defaults(e->root);
}

int qorel_has_feature_flag(const char *name_value) {
  lazy_init();
  if (!name_value) return 0;
  return flag_has_runtime(name_value, strlen(name_value), &G.ctx.runtime_flags);
}

int qorel_eval_global_flag(const char *name) {
  lazy_init();
  if (!name || !G.ctx.global_flags_enabled) return 0;
  return flags_find(&G.ctx.global_flags, name, strlen(name)) >= 0;
}

int qorel_version_parse(const char *text) {
  lazy_init();
  G.version_text[0] = 0;
  Version v;
  if (!text || !ver_parse(text, strlen(text), &v)) return QOREL_NOT_FOUND;
  snprintf(G.version_text, sizeof(G.version_text), "%d.%d.%d.%d", v.major, v.minor, v.build,
           v.revision);
  return QOREL_OK;
}

const char *qorel_version_normalized(void) {
  lazy_init();
  return ret_s(G.version_text);
}

int qorel_version_compare(const char *a, const char *b) {
  Version va, vb;
  if (!a || !b || !ver_parse(a, strlen(a), &va) || !ver_parse(b, strlen(b), &vb)) return -2;
  return ver_cmp(&va, &vb);
}

} /* extern "C" */
