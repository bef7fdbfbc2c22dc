// Parsing a template text for a test, and reading the tree back by path.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "support.h"

// One parse with its own arena and warning list, released at scope end.
struct Parsed {
  Arena arena{};
  WarnList w{};
  ModelObject *root = nullptr;
  const char *reason = nullptr;

  explicit Parsed(std::string_view text) {
    root = model_parse(&arena, text.data(), text.size(), &w, &reason);
  }
  ~Parsed() {
    ar_free(&arena);
    warn_clear(&w);
  }
  Parsed(const Parsed &) = delete;
  Parsed &operator=(const Parsed &) = delete;

  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < w.count; i++) out.emplace_back(w.items[i].text);
    return out;
  }
};

inline std::string slice_text(StrSlice s) {
  return s.ptr ? std::string(s.ptr, s.len) : std::string("<null>");
}

inline int child_slot_of(std::string_view name) {
  static const char *const names[] = {"Extension",   "Group",        "AdvanceMenu",
                                      "PlaceHolder", "SubtitleText", "RuntimeSettings",
                                      "RuntimeFlags"};
  for (int i = 0; i < 7; i++)
    if (name == names[i]) return i;
  return -1;
}

inline int list_slot_of(std::string_view name) {
  if (name == "Settings") return LIST_SETTINGS;
  if (name == "Items") return LIST_ITEMS;
  if (name == "Values") return LIST_VALUES;
  return -1;
}

inline bool is_platform(std::string_view name) {
  for (const char *p : {"Common", "iOS", "tvOS", "UWP", "Droid", "SkiaMacOS"})
    if (name == p) return true;
  return false;
}

// Reads the tree by a path such as "Settings[0].Items[2].Extension.iOS.Enabled".
// A scalar gives its text or "<null>"; an object gives "<obj>" or "<none>"; a
// list named last gives "n=COUNT p=PRESENT"; a path through a missing object
// gives "<none>".
inline std::string at(const ModelObject *o, std::string_view path) {
  while (true) {
    if (!o) return "<none>";
    size_t dot = path.find('.');
    std::string_view seg = path.substr(0, dot);
    bool last = dot == std::string_view::npos;
    int index = -1;
    size_t br = seg.find('[');
    if (br != std::string_view::npos) {
      index = std::stoi(std::string(seg.substr(br + 1)));
      seg = seg.substr(0, br);
    }
    const ModelObject *next;
    if (o->kind != OBJ_DICT && list_slot_of(seg) >= 0) {
      const ModelList *l = obj_list(o, list_slot_of(seg));
      if (index < 0) return "n=" + std::to_string(l->count) + " p=" + std::to_string(l->present);
      if (index >= l->count) return "<out of range>";
      next = l->items[index];
    } else if (o->kind != OBJ_DICT && child_slot_of(seg) >= 0) {
      next = obj_child(o, child_slot_of(seg));
    } else if (o->kind == OBJ_EXT && is_platform(seg)) {
      next = ext_plat_n(o, seg.data(), seg.size());
    } else {
      if (!last) return "<not an object: " + std::string(seg) + ">";
      return slice_text(obj_get(o, std::string(seg).c_str()));
    }
    if (last) return next ? "<obj>" : "<none>";
    o = next;
    path = path.substr(dot + 1);
  }
}

// The whole tree as text, to compare two parses.
inline void dump_into(std::string &out, const ModelObject *o, int depth) {
  if (!o) {
    out += "null";
    return;
  }
  out += "{k" + std::to_string(o->kind);
  for (int32_t i = 0; i < o->scalar_count; i++)
    out += " " + std::string(obj_scalar_name(o, i)) + "=" + slice_text(obj_scalar_value(o, i));
  for (int s = 0; s < SLOT_COUNT; s++)
    if (o->children[s]) {
      out += " c" + std::to_string(s) + ":";
      dump_into(out, o->children[s], depth + 1);
    }
  for (int s = 0; s < LIST_COUNT; s++) {
    const ModelList &l = o->lists[s];
    if (!l.present && !l.count) continue;
    out += " l" + std::to_string(s) + "(p" + std::to_string(l.present) + ")[";
    for (int32_t i = 0; i < l.count; i++) {
      if (i) out += ",";
      dump_into(out, l.items[i], depth + 1);
    }
    out += "]";
  }
  out += "}";
}

inline std::string dump(const ModelObject *o) {
  std::string out;
  dump_into(out, o, 0);
  return out;
}
