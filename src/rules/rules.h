/* Visibility rules: versions, flag lists, item verdicts.
 * Private to the library; reads model objects, owns no global state. */
#ifndef QOREL_RULES_H
#define QOREL_RULES_H

#include "../model/model.h"

namespace qorel {

/* ---- Render context (platforms: PLATFORMS of model.h) -------------------- */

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

/* The step that set a verdict last, which is the one that decided it. */
typedef enum VerdictStep {
  VS_IOS_ENABLED = 0, /* no step replaced the iOS Enabled text */
  VS_ENABLED,         /* the platform's Enabled "False" (UWP: or "True") */
  VS_PLAT,            /* UWP Plat against the device */
  VS_PLAT_EDITION,    /* UWP PlatEdition against the edition */
  VS_MIN_VERSION,
  VS_MAX_VERSION,
  VS_GLOBAL_FLAG,
  VS_RUNTIME_FLAG,
  VS_COUNT
} VerdictStep;

typedef struct VerdictWhy {
  int32_t step;     /* VerdictStep */
  const char *plat; /* platform extension read; NULL for the Extension itself */
  const char *member;
  StrSlice value; /* the member's text, borrowed from the model */
} VerdictWhy;

Verdict item_verdict(const ModelObject *item, const RenderContext *ctx);
/* item_verdict that also records in *why (when not NULL) the step that decided. */
Verdict item_verdict_why(const ModelObject *item, const RenderContext *ctx, VerdictWhy *why);
/* Short id of a step ("min-version", ...). */
const char *verdict_step_id(int32_t step);
/* "tvOS.MinVersion" or "FeatureFlag" into out (cap bytes). */
void verdict_member(const VerdictWhy *why, char *out, size_t cap);
/* Why a hidden verdict is hidden, in words, into out (cap bytes), e.g.
 * tvOS.MinVersion 2.4 > version 2.3. */
void verdict_reason(const VerdictWhy *why, Verdict v, const RenderContext *ctx, char *out,
                    size_t cap);
/* 1 for the null verdict or exactly "True". */
int verdict_visible(Verdict v);

}  // namespace qorel

#endif /* QOREL_RULES_H */
