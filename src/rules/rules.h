/* Visibility rules: versions, flag lists, item verdicts.
 * Private to the library; reads model objects, owns no global state. */
#ifndef QOREL_RULES_H
#define QOREL_RULES_H

#include "../model/model.h"

/* ---- Platforms and render context --------------------------------------- */

typedef enum Platform {
  PLAT_UWP = 0,
  PLAT_IOS = 1,
  PLAT_TVOS = 2,
  PLAT_DROID = 3,
  PLAT_SKIAMACOS = 4,
  PLAT_COUNT = 5
} Platform;

/* Platform names indexed by Platform. */
extern const char *const PLAT_NAMES[PLAT_COUNT];

typedef struct FlagList {
  char **names;
  char **values;
  int32_t count;
  int32_t capacity;
} FlagList;

typedef struct RenderContext {
  int32_t platform;
  char *device;
  char *edition;
  char *app_version;
  FlagList runtime_flags;
  int32_t global_flags_enabled;
  FlagList global_flags;
  int32_t clean_empty;
  int32_t max_depth;
} RenderContext;

/* ---- Flag lists --------------------------------------------------------- */

/* Index of the flag whose name has exactly these bytes, or -1. */
int flags_find(const FlagList *l, const char *name, size_t len);
/* Sets, replaces (value given) or removes (value NULL) a flag: 0 done,
 * 1 removing an absent flag, -1 out of memory. */
int flags_set(FlagList *l, const char *name, const char *value);
/* Frees every name, value and both arrays; the list is empty. */
void flags_clear(FlagList *l);
/* The name:value test against runtime flags. */
int flag_has_runtime(const char *text, size_t len, const FlagList *l);

/* ---- Versions ----------------------------------------------------------- */

typedef struct Version {
  int32_t major, minor, build, revision; /* -1 when not given */
  int32_t count;
} Version;

/* 1 when text[0..len) is a version (filling *out when given), else 0. */
int ver_parse(const char *text, size_t len, Version *out);
/* -1, 0 or 1. */
int ver_cmp(const Version *a, const Version *b);

/* ---- Verdicts ----------------------------------------------------------- */

typedef StrSlice Verdict;

extern const StrSlice S_TRUE;  /* "True" */
extern const StrSlice S_FALSE; /* "False" */

Verdict item_verdict(const ModelObject *item, const RenderContext *ctx);
/* 1 for the null verdict or exactly "True". */
int verdict_visible(Verdict v);
void uwp_plat_checks(const ModelObject *plat, const RenderContext *ctx, Verdict *v);
void maxmin_capping(const ModelObject *plat, const RenderContext *ctx, Verdict *v);

#endif /* QOREL_RULES_H */
