/* Item verdicts: whether an item is shown in a render context. Each step
 * replaces the verdict of the steps before it; nothing is combined. */
#include <string.h>

#include "rules.h"

const char *const PLAT_NAMES[PLAT_COUNT] = {"UWP", "iOS", "tvOS", "Droid", "SkiaMacOS"};

const StrSlice S_TRUE = {"True", 4};
const StrSlice S_FALSE = {"False", 5};

int verdict_visible(Verdict v) {
  return v.ptr == NULL || ss_eq(v, S_TRUE);
}

static int set_nonempty(StrSlice s) {
  return s.ptr != NULL && s.len > 0;
}

/* The context's application version, when it is set and valid. */
static int app_version(const RenderContext *ctx, Version *out) {
  const char *t = ctx->app_version;
  return t && t[0] && ver_parse(t, strlen(t), out);
}

void uwp_plat_checks(const ModelObject *plat, const RenderContext *ctx, Verdict *v) {
  StrSlice p = obj_get(plat, "Plat");
  if (!ss_is_null(p) && !ss_eq(p, ss_z(ctx->device))) *v = S_FALSE;
  StrSlice e = obj_get(plat, "PlatEdition");
  if (!ss_is_null(e) && !ss_eq(e, ss_z(ctx->edition))) *v = S_FALSE;
}

void maxmin_capping(const ModelObject *plat, const RenderContext *ctx, Verdict *v) {
  Version app, bound;
  if (!app_version(ctx, &app)) return;
  StrSlice lo = obj_get(plat, "MinVersion");
  if (set_nonempty(lo) && ver_parse(lo.ptr, lo.len, &bound))
    *v = ver_cmp(&app, &bound) >= 0 ? S_TRUE : S_FALSE;
  StrSlice hi = obj_get(plat, "MaxVersion");
  if (set_nonempty(hi) && ver_parse(hi.ptr, hi.len, &bound))
    *v = ver_cmp(&app, &bound) <= 0 ? S_TRUE : S_FALSE;
}

static void uwp_steps(const ModelObject *ext, const RenderContext *ctx, Verdict *v) {
  const ModelObject *p = ext_plat(ext, "UWP");
  StrSlice e = obj_get(p, "Enabled");
  if (ss_eq(e, S_FALSE)) *v = S_FALSE;
  if (ss_eq(e, S_TRUE)) {
    *v = S_TRUE;
    uwp_plat_checks(p, ctx, v);
  }
  maxmin_capping(p, ctx, v);
  if (ss_eq(*v, S_TRUE)) uwp_plat_checks(p, ctx, v);
}

static void platform_steps(const ModelObject *ext, const RenderContext *ctx, Verdict *v) {
  switch (ctx->platform) {
    case PLAT_TVOS:
    case PLAT_DROID:
    case PLAT_SKIAMACOS: {
      const ModelObject *p = ext_plat(ext, PLAT_NAMES[ctx->platform]);
      if (ss_eq(obj_get(p, "Enabled"), S_FALSE)) *v = S_FALSE;
      maxmin_capping(p, ctx, v);
      break;
    }
    case PLAT_IOS:
      maxmin_capping(ext_plat(ext, "iOS"), ctx, v);
      break;
    case PLAT_UWP:
      uwp_steps(ext, ctx, v);
      break;
    default:
      break;
  }
}

/* Any runtime flag at all makes the name:value test the only one that counts. */
static void flag_steps(const ModelObject *ext, const RenderContext *ctx, Verdict *v) {
  StrSlice f = obj_get(ext, "FeatureFlag");
  if (!set_nonempty(f)) return;
  if (ctx->global_flags_enabled)
    *v = flags_find(&ctx->global_flags, f.ptr, f.len) >= 0 ? S_TRUE : S_FALSE;
  if (ctx->runtime_flags.count > 0)
    *v = flag_has_runtime(f.ptr, f.len, &ctx->runtime_flags) ? S_TRUE : S_FALSE;
}

Verdict item_verdict(const ModelObject *item, const RenderContext *ctx) {
  const ModelObject *ext = obj_child(item, SLOT_EXTENSION);
  Verdict v = obj_get(ext_plat(ext, "iOS"), "Enabled");
  platform_steps(ext, ctx, &v);
  flag_steps(ext, ctx, &v);
  return v;
}
