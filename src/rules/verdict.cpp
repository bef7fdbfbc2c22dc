/* Item verdicts: whether an item is shown in a render context. Each step
 * replaces the verdict of the steps before it; nothing is combined, so the
 * last step that set the verdict is the one that decided it. */
#include <stdio.h>
#include <string.h>

#include "rules.h"

namespace qorel {

const StrSlice S_TRUE = {"True", 4};
const StrSlice S_FALSE = {"False", 5};

// A null verdict means that the iOS Enabled text is absent and no later step decided, so the item
// shows. A text that is present but is not "True", an empty one included, hides it.
int verdict_visible(Verdict v) {
  return v.ptr == NULL || ss_eq(v, S_TRUE);
}

// Keeps a member that is present but empty from counting: an empty MinVersion, MaxVersion or
// FeatureFlag leaves the verdict as it stands.
static int set_nonempty(StrSlice s) {
  return s.ptr != NULL && s.len > 0;
}

/* The context's application version, when it is set and valid. */
static int app_version(const RenderContext *ctx, Version *out) {
  // A missing, empty or malformed version gives 0, and capping then skips both bounds.
  const char *t = ctx->app_version;
  return t && t[0] && ver_parse(t, strlen(t), out);
}

/* Sets the verdict, and notes who set it when the caller asked. */
static void decide(Verdict *v, StrSlice to, VerdictWhy *why, int32_t step, const char *plat,
                   const char *member, StrSlice value) {
  *v = to;
  if (!why) return;
  why->step = step;
  why->plat = plat;
  why->member = member;
  why->value = value;
}

// Can only turn the verdict to "False"; a member that is absent or matches leaves it alone. When
// both members differ, the edition is noted last and so becomes the recorded reason.
static void plat_checks(const ModelObject *plat, const RenderContext *ctx, Verdict *v,
                        VerdictWhy *why) {
  StrSlice p = obj_get(plat, "Plat");
  if (!ss_is_null(p) && !ss_eq(p, ss_z(ctx->device)))
    decide(v, S_FALSE, why, VS_PLAT, "UWP", "Plat", p);
  StrSlice e = obj_get(plat, "PlatEdition");
  if (!ss_is_null(e) && !ss_eq(e, ss_z(ctx->edition)))
    decide(v, S_FALSE, why, VS_PLAT_EDITION, "UWP", "PlatEdition", e);
}

// Each valid bound sets the verdict outright, to "True" as well as to "False", so a version in
// range also replaces an earlier Enabled "False". When both bounds are valid, MaxVersion has the
// last word: for version 2.3 with MinVersion 2.4 and MaxVersion 3.0 the first sets "False" and the
// second "True". A bound that does not parse is skipped.
static void capping(const ModelObject *plat, const char *name, const RenderContext *ctx, Verdict *v,
                    VerdictWhy *why) {
  Version app, bound;
  if (!app_version(ctx, &app)) return;
  // Both bounds are inclusive, but a missing component counts as -1: version 1.2 is below a
  // MinVersion of 1.2.0 and gets "False".
  StrSlice lo = obj_get(plat, "MinVersion");
  if (set_nonempty(lo) && ver_parse(lo.ptr, lo.len, &bound))
    decide(v, ver_cmp(&app, &bound) >= 0 ? S_TRUE : S_FALSE, why, VS_MIN_VERSION, name,
           "MinVersion", lo);
  StrSlice hi = obj_get(plat, "MaxVersion");
  if (set_nonempty(hi) && ver_parse(hi.ptr, hi.len, &bound))
    decide(v, ver_cmp(&app, &bound) <= 0 ? S_TRUE : S_FALSE, why, VS_MAX_VERSION, name,
           "MaxVersion", hi);
}

// Unlike the other platforms, an Enabled "True" here replaces the iOS text as well, and the device
// and edition are then checked at once.
static void uwp_steps(const ModelObject *ext, const RenderContext *ctx, Verdict *v,
                      VerdictWhy *why) {
  const ModelObject *p = ext_plat(ext, "UWP");
  StrSlice e = obj_get(p, "Enabled");
  if (ss_eq(e, S_FALSE)) decide(v, S_FALSE, why, VS_ENABLED, "UWP", "Enabled", e);
  if (ss_eq(e, S_TRUE)) {
    decide(v, S_TRUE, why, VS_ENABLED, "UWP", "Enabled", e);
    plat_checks(p, ctx, v, why);
  }
  capping(p, "UWP", ctx, v, why);
  // Checked again because capping may have put "True" over a "False" from the device or edition.
  // This also covers a "True" that came from the iOS text when UWP has no Enabled of its own.
  if (ss_eq(*v, S_TRUE)) plat_checks(p, ctx, v, why);
}

static void platform_steps(const ModelObject *ext, const RenderContext *ctx, Verdict *v,
                           VerdictWhy *why) {
  switch (ctx->platform) {
    case PLAT_TVOS:
    case PLAT_DROID:
    case PLAT_SKIAMACOS: {
      const char *name = PLATFORMS[ctx->platform].name;
      const ModelObject *p = ext_plat(ext, name);
      StrSlice e = obj_get(p, "Enabled");
      // Only "False" counts here. An Enabled "True" on these platforms does not undo an iOS
      // "False"; a version bound or a flag still can.
      if (ss_eq(e, S_FALSE)) decide(v, S_FALSE, why, VS_ENABLED, name, "Enabled", e);
      capping(p, name, ctx, v, why);
      break;
    }
    case PLAT_IOS:
      // The iOS Enabled text is already the starting verdict in item_verdict_why, so only the
      // version bounds are left to apply.
      capping(ext_plat(ext, "iOS"), "iOS", ctx, v, why);
      break;
    case PLAT_UWP:
      uwp_steps(ext, ctx, v, why);
      break;
    default:
      break;
  }
}

/* Any runtime flag at all makes the name:value test the only one that counts. */
static void flag_steps(const ModelObject *ext, const RenderContext *ctx, Verdict *v,
                       VerdictWhy *why) {
  StrSlice f = obj_get(ext, "FeatureFlag");
  if (!set_nonempty(f)) return;
  // The whole text is looked up as a global flag name, colon included: "beta:on" needs a global
  // flag called exactly "beta:on".
  if (ctx->global_flags_enabled)
    decide(v, flags_find(&ctx->global_flags, f.ptr, f.len) >= 0 ? S_TRUE : S_FALSE, why,
           VS_GLOBAL_FLAG, NULL, "FeatureFlag", f);
  // Must come after the global test, since its result replaces that one whether it is "True" or
  // "False".
  if (ctx->runtime_flags.count > 0)
    decide(v, flag_has_runtime(f.ptr, f.len, &ctx->runtime_flags) ? S_TRUE : S_FALSE, why,
           VS_RUNTIME_FLAG, NULL, "FeatureFlag", f);
}

// Starts from the iOS Enabled text on every platform, then applies the platform's steps and last
// the feature flag, so the flag outranks versions and Enabled. The order is the precedence:
// swapping two steps changes which one wins. Without a replacement the returned slice is the
// model's own text, so it must not outlive the model.
Verdict item_verdict_why(const ModelObject *item, const RenderContext *ctx, VerdictWhy *why) {
  const ModelObject *ext = obj_child(item, SLOT_EXTENSION);
  Verdict v = obj_get(ext_plat(ext, "iOS"), "Enabled");
  // Filled in before the steps run, so that *why is complete even when no step calls decide.
  if (why) {
    why->step = VS_IOS_ENABLED;
    why->plat = "iOS";
    why->member = "Enabled";
    why->value = v;
  }
  platform_steps(ext, ctx, &v, why);
  flag_steps(ext, ctx, &v, why);
  return v;
}

Verdict item_verdict(const ModelObject *item, const RenderContext *ctx) {
  return item_verdict_why(item, ctx, NULL);
}

/* ---- Words for a decision ------------------------------------------------ */

static const char *const STEP_IDS[VS_COUNT] = {
    "ios-enabled", "enabled",     "plat",        "plat-edition",
    "min-version", "max-version", "global-flag", "runtime-flag",
};

/* Longest piece of a member's text quoted in a reason. */
static const size_t QUOTE_MAX = 64;

// STEP_IDS is indexed by step, so its entries must stay in the order of VerdictStep. A step out of
// range gives an empty text rather than NULL.
const char *verdict_step_id(int32_t step) {
  return step >= 0 && step < VS_COUNT ? STEP_IDS[step] : "";
}

void verdict_member(const VerdictWhy *why, char *out, size_t cap) {
  snprintf(out, cap, "%s%s%s", why->plat ? why->plat : "", why->plat ? "." : "", why->member);
}

/* A slice as printf arguments: its length cut to QUOTE_MAX (and to a zero byte by %.*s). */
#define QUOTED(s) (int)((s).len < QUOTE_MAX ? (s).len : QUOTE_MAX), ((s).ptr ? (s).ptr : "")

/* The runtime-flag test in words: which part of name:value failed. */
static void runtime_reason(StrSlice f, const FlagList *l, char *out, size_t cap) {
  // Splits the text as flag_has_runtime does, so the reason matches the test that failed. memchr
  // needs a non-null f.ptr, which holds because flag_steps records this step only for a non-empty
  // text.
  const char *colon = (const char *)memchr(f.ptr, ':', f.len);
  size_t name_len = colon ? (size_t)(colon - f.ptr) : 0;
  if (!colon || name_len == 0 || memchr(colon + 1, ':', f.len - name_len - 1)) {
    snprintf(out, cap, "FeatureFlag \"%.*s\" is not name:value, and runtime flags are set",
             QUOTED(f));
    return;
  }
  int32_t i = flags_find(l, f.ptr, name_len);
  // Only the quoted name is cut to QUOTE_MAX; the lookup above uses its full length, so a long
  // name is still matched whole.
  int n = (int)(name_len < QUOTE_MAX ? name_len : QUOTE_MAX);
  if (i < 0)
    snprintf(out, cap, "FeatureFlag \"%.*s\": no runtime flag %.*s", QUOTED(f), n, f.ptr);
  else
    snprintf(out, cap, "FeatureFlag \"%.*s\": runtime flag %.*s is \"%.*s\"", QUOTED(f), n, f.ptr,
             (int)QUOTE_MAX, l->values[i]);
}

// Meant for hidden verdicts only: the wording takes for granted that the recorded step failed, for
// instance by printing ">" for MinVersion without comparing again.
void verdict_reason(const VerdictWhy *why, Verdict v, const RenderContext *ctx, char *out,
                    size_t cap) {
  char member[32];
  verdict_member(why, member, sizeof member);
  StrSlice val = why->value;
  switch (why->step) {
    case VS_IOS_ENABLED:
      if (ss_eq(v, S_FALSE))
        snprintf(out, cap, "iOS.Enabled \"False\" (read on every platform)");
      else
        snprintf(out, cap, "iOS.Enabled \"%.*s\" is not \"True\" (read on every platform)",
                 QUOTED(val));
      return;
    case VS_ENABLED:
      snprintf(out, cap, "%s \"%.*s\"", member, QUOTED(val));
      return;
    case VS_PLAT:
    case VS_PLAT_EDITION: {
      const char *what = why->step == VS_PLAT ? "device" : "edition";
      const char *have = why->step == VS_PLAT ? ctx->device : ctx->edition;
      // With no device or edition set, any Plat or PlatEdition that differs from the null text
      // hides the item, so that case has its own wording and no null pointer reaches printf.
      if (have)
        snprintf(out, cap, "%s \"%.*s\" differs from %s \"%.*s\"", member, QUOTED(val), what,
                 (int)QUOTE_MAX, have);
      else
        snprintf(out, cap, "%s \"%.*s\", no %s set", member, QUOTED(val), what);
      return;
    }
    case VS_MIN_VERSION:
    case VS_MAX_VERSION:
      snprintf(out, cap, "%s %.*s %s version %.*s", member, QUOTED(val),
               why->step == VS_MIN_VERSION ? ">" : "<", (int)QUOTE_MAX,
               ctx->app_version ? ctx->app_version : "");
      return;
    case VS_GLOBAL_FLAG:
      snprintf(out, cap, "FeatureFlag \"%.*s\" is not a global flag", QUOTED(val));
      return;
    default:
      runtime_reason(val, &ctx->runtime_flags, out, cap);
      return;
  }
}

}  // namespace qorel
