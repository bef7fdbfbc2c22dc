// A render context described in a line, and one item parsed from its
// Extension text: what the verdict and explain tables are made of.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "model/model.h"
#include "qorel/qorel_int.h"
#include "rules/rules.h"
#include "support.h"

using Flags = std::vector<std::pair<const char *, const char *>>;

// Turns short descriptions into the two inputs of a verdict: a RenderContext and an item. The
// small builders start from on() and change only the fields they are given, and make_ctx copies
// the result into the library's struct. parse_item wraps an Extension text in a page with one
// section and one item, parses it into the caller's arena and returns that item. The strings stay
// borrowed pointers, while the flag lists that make_ctx fills are for the caller to clear.
struct Ctx {
  Platform platform = PLAT_UWP;
  const char *device = nullptr;
  const char *edition = nullptr;
  const char *app_version = nullptr;
  Flags runtime;
  int global_enabled = 1;
  std::vector<const char *> global;
};

inline Ctx on(Platform p) {
  Ctx c;
  c.platform = p;
  return c;
}

inline Ctx with_version(Platform p, const char *v) {
  Ctx c = on(p);
  c.app_version = v;
  return c;
}

inline Ctx with_device(const char *device, const char *edition) {
  Ctx c = on(PLAT_UWP);
  c.device = device;
  c.edition = edition;
  return c;
}

inline Ctx with_flags(Platform p, int enabled, std::vector<const char *> global, Flags runtime) {
  Ctx c = on(p);
  c.global_enabled = enabled;
  c.global = std::move(global);
  c.runtime = std::move(runtime);
  return c;
}

// The item text for an Extension member (nullptr: the item has none).
inline std::string item_json(const char *extension) {
  // Without an extension this gives {"Key":"item"}; the text "{}" gives
  // {"Key":"item","Extension":{}}, so a missing and an empty Extension stay separate cases.
  std::string item = R"({"Key":"item")";
  if (extension) item += std::string(R"(,"Extension":)") + extension;
  return item + "}";
}

inline std::string page_json(const char *extension) {
  return R"({"Settings":[{"Key":"s","Items":[)" + item_json(extension) + "]}]}";
}

inline const ModelObject *parse_item(Arena *a, const char *extension) {
  std::string text = page_json(extension);
  const char *reason = nullptr;
  ModelObject *root = model_parse(a, text.data(), text.size(), nullptr, &reason);
  if (!root) return nullptr;
  // Index 0 needs no count check, since page_json writes exactly one section with one item.
  return obj_list(obj_list(root, LIST_SETTINGS)->items[0], LIST_ITEMS)->items[0];
}

inline RenderContext make_ctx(const Ctx &c) {
  RenderContext r{};
  r.platform = c.platform;
  r.device = const_cast<char *>(c.device);
  r.edition = const_cast<char *>(c.edition);
  r.app_version = const_cast<char *>(c.app_version);
  for (auto &f : c.runtime) flags_set(&r.runtime_flags, f.first, f.second);
  r.global_flags_enabled = c.global_enabled;
  // Global flags are given by name only, so each gets the same value.
  for (const char *g : c.global) flags_set(&r.global_flags, g, "1");
  r.clean_empty = 1;
  r.max_depth = -1;
  return r;
}
