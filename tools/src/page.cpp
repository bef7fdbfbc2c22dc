#include "page.h"

#include <qorel.h>

#include <optional>

#include "common.h"
#include "json.h"

namespace qt {

namespace {

std::string field(int i, const char *name) {
  return str(qorel_node_field(i, name));
}

PageNode read_node(int i) {
  PageNode n;
  n.section = field(i, "kind") == "section";
  n.depth = std::stoi(field(i, "depth"));
  n.parent = std::stoi(field(i, "parent"));
  n.key = field(i, "key");
  n.type = field(i, "type");
  n.text = field(i, "text");
  n.subtitle = field(i, "subtitle");
  n.placeholder = field(i, "placeholder");
  n.def = field(i, "default");
  n.icon = field(i, "icon");
  n.url = field(i, "url");
  n.handler = field(i, "handler");
  n.feature_flag = field(i, "feature_flag");
  n.path = field(i, "path");
  n.section_key = field(i, "section");
  n.group_key = field(i, "group_key");
  n.has_group = field(i, "has_group") == "1";
  int count = qorel_node_value_count(i);
  for (int v = 0; v < count; ++v) {
    PageValue value;
    value.key = str(qorel_node_value_field(i, v, "key"));
    value.text = str(qorel_node_value_field(i, v, "text"));
    value.def = str(qorel_node_value_field(i, v, "default"));
    n.values.push_back(value);
  }
  return n;
}

using Verdict = std::optional<std::string>;

bool visible(const Verdict &v) {
  return !v || *v == "True";
}

const JsonValue *object_member(const JsonValue *obj, const char *name) {
  if (obj == nullptr) return nullptr;
  const JsonValue *v = obj->get(name);
  return v != nullptr && v->is_object() ? v : nullptr;
}

std::optional<std::string> scalar(const JsonValue *obj, const char *name) {
  return obj == nullptr ? std::nullopt : obj->scalar(name);
}

// Walks the visibility rules for one item and keeps the words of the rule
// that decided last, so a hidden item can say why.
class Explainer {
 public:
  Explainer(const JsonValue &item, const ContextOptions &ctx)
      : ctx_(ctx), ext_(object_member(&item, "Extension")) {}

  std::string why_hidden() {
    v_ = scalar(plat("iOS"), "Enabled");
    if (v_) why_ = "iOS.Enabled is \"" + *v_ + "\"";
    const std::string &p = ctx_.platform;
    if (p == "UWP") {
      uwp_steps();
    } else if (p == "iOS") {
      range(plat("iOS"), "iOS");
    } else {
      if (scalar(plat(p.c_str()), "Enabled") == "False")
        decide("False", p + ".Enabled is \"False\"");
      range(plat(p.c_str()), p);
    }
    flag_steps();
    if (visible(v_)) return "no rule of the tool explains it";
    if (*v_ != "False") return why_ + " (only \"True\" shows)";
    return why_;
  }

 private:
  const ContextOptions &ctx_;
  const JsonValue *ext_;
  Verdict v_;
  std::string why_;

  const JsonValue *plat(const char *name) const { return object_member(ext_, name); }

  void decide(const char *verdict, const std::string &why) {
    v_ = verdict;
    why_ = why;
  }

  void uwp_steps() {
    const JsonValue *uwp = plat("UWP");
    auto enabled = scalar(uwp, "Enabled");
    if (enabled == "False") decide("False", "UWP.Enabled is \"False\"");
    if (enabled == "True") {
      decide("True", "");
      device_checks(uwp);
    }
    range(uwp, "UWP");
    if (v_ == "True") device_checks(uwp);
  }

  void device_checks(const JsonValue *uwp) {
    auto check = [&](const char *member, const std::string &have, const char *what) {
      auto want = scalar(uwp, member);
      if (want && (have.empty() || *want != have))
        decide("False", std::string("UWP.") + member + " is \"" + *want + "\" (" + what + " " +
                            (have.empty() ? "not set" : "\"" + have + "\"") + ")");
    };
    check("Plat", ctx_.device, "device");
    check("PlatEdition", ctx_.edition, "edition");
  }

  void range(const JsonValue *p, const std::string &name) {
    const std::string &app = ctx_.app_version;
    if (app.empty() || qorel_version_parse(app.c_str()) != 0) return;
    auto bound = [&](const char *member, bool at_least) {
      auto b = scalar(p, member);
      if (!b || b->empty() || qorel_version_parse(b->c_str()) != 0) return;
      int cmp = qorel_version_compare(app.c_str(), b->c_str());
      bool ok = at_least ? cmp >= 0 : cmp <= 0;
      decide(ok ? "True" : "False", name + "." + member + " is " + *b + " (version " + app + ")");
    };
    bound("MinVersion", true);
    bound("MaxVersion", false);
  }

  void flag_steps() {
    auto flag = scalar(ext_, "FeatureFlag");
    if (!flag || flag->empty()) return;
    if (ctx_.global_flags_on) {
      bool on = qorel_eval_global_flag(flag->c_str()) == 1;
      decide(on ? "True" : "False", "FeatureFlag \"" + *flag + "\" is not a global flag");
    }
    if (qorel_flag_count() > 0) {
      bool on = qorel_has_feature_flag(flag->c_str()) == 1;
      decide(on ? "True" : "False", "FeatureFlag \"" + *flag + "\" matches no runtime flag");
    }
  }
};

std::string display_text(const JsonValue &item) {
  auto key = item.scalar("Key");
  if (key && !key->empty() && key->find('\0') == std::string::npos) {
    std::string t = str(qorel_translate(key->c_str()));
    if (t != *key) return t;
  }
  if (auto d = item.scalar("DisplayName")) return *d;
  return key.value_or("");
}

const JsonValue *array_member(const JsonValue *obj, const char *name) {
  if (obj == nullptr) return nullptr;
  const JsonValue *v = obj->get(name);
  return v != nullptr && v->is_array() ? v : nullptr;
}

// The group a page path leads to, found the way the renderer finds it.
const JsonValue *resolve_page(const JsonValue *group, const std::string &page) {
  size_t start = 0;
  while (group != nullptr && start < page.size()) {
    size_t end = page.find('/', start);
    if (end == std::string::npos) end = page.size();
    std::string segment = page.substr(start, end - start);
    const JsonValue *next = nullptr;
    if (const JsonValue *settings = array_member(group, "Settings")) {
      for (const auto &s : settings->items) {
        const JsonValue *items = array_member(&s, "Items");
        for (size_t k = 0; items != nullptr && k < items->items.size() && !next; ++k) {
          const JsonValue &it = items->items[k];
          if (it.is_object() && object_member(&it, "Group") && it.scalar("Key") == segment)
            next = object_member(&it, "Group");
        }
        if (next) break;
      }
    }
    group = next;
    start = end + 1;
  }
  return group;
}

// Lays the relaxed render (empty sections kept) over the template source.
class Merger {
 public:
  Merger(std::vector<PageNode> relaxed, const ContextOptions &ctx)
      : r_(std::move(relaxed)), ctx_(ctx) {}

  bool run(const JsonValue *group, std::vector<PageNode> &out) {
    walk(group, -1, 0, "");
    if (!ok_ || pos_ != r_.size()) return false;
    out = std::move(out_);
    return true;
  }

 private:
  std::vector<PageNode> r_;
  const ContextOptions &ctx_;
  std::vector<PageNode> out_;
  size_t pos_ = 0;
  bool ok_ = true;

  bool next_is(bool section, int depth, int parent) const {
    return pos_ < r_.size() && r_[pos_].section == section && r_[pos_].depth == depth &&
           r_[pos_].parent == parent;
  }

  void walk(const JsonValue *group, int parent, int depth, const std::string &parent_path) {
    const JsonValue *settings = array_member(group, "Settings");
    if (settings == nullptr) return;
    for (const auto &s : settings->items) {
      if (!ok_) return;
      if (!s.is_object()) continue;
      if (!next_is(true, depth, parent) || r_[pos_].key != s.scalar("Key").value_or("")) {
        ok_ = false;
        return;
      }
      size_t section_at = out_.size();
      out_.push_back(r_[pos_++]);
      bool any = items(s, parent, depth, parent_path);
      if (!any && ctx_.clean_empty) out_[section_at].dropped = true;
    }
  }

  bool items(const JsonValue &setting, int parent, int depth, const std::string &parent_path) {
    const JsonValue *list = array_member(&setting, "Items");
    bool any = false;
    for (size_t k = 0; list != nullptr && k < list->items.size(); ++k) {
      const JsonValue &it = list->items[k];
      if (!it.is_object()) continue;
      std::string key = it.scalar("Key").value_or("");
      if (next_is(false, depth, parent) && r_[pos_].key == key &&
          r_[pos_].type == it.scalar("Type").value_or("")) {
        int index = static_cast<int>(pos_);
        std::string path = r_[pos_].path;
        out_.push_back(r_[pos_++]);
        any = true;
        const JsonValue *sub = object_member(&it, "Group");
        if (sub && (ctx_.max_depth < 0 || depth < ctx_.max_depth))
          walk(sub, index, depth + 1, path);
      } else {
        out_.push_back(hidden_node(it, depth, parent_path));
      }
    }
    return any;
  }

  PageNode hidden_node(const JsonValue &it, int depth, const std::string &parent_path) {
    PageNode n;
    n.hidden = true;
    n.depth = depth;
    n.key = it.scalar("Key").value_or("");
    n.type = it.scalar("Type").value_or("");
    n.text = display_text(it);
    n.def = it.scalar("DefaultValue").value_or("");
    n.path = parent_path.empty() ? n.key : parent_path + "/" + n.key;
    n.has_group = object_member(&it, "Group") != nullptr;
    n.why = Explainer(it, ctx_).why_hidden();
    return n;
  }
};

}  // namespace

std::vector<PageNode> read_nodes() {
  std::vector<PageNode> nodes;
  int count = qorel_node_count();
  for (int i = 0; i < count; ++i) nodes.push_back(read_node(i));
  return nodes;
}

std::string default_text(const PageNode &node) {
  for (const auto &v : node.values)
    if (!node.def.empty() && v.key == node.def) return v.text.empty() ? v.key : v.text;
  return node.def;
}

std::string page_title(const std::string &tmpl, const std::string &page) {
  auto source = parse_json(str(qorel_entry_text(tmpl.c_str())));
  const JsonValue *group = source ? resolve_page(&*source, page) : nullptr;
  std::string title = group ? display_text(*group) : "";
  return title.empty() ? (page.empty() ? tmpl : page) : title;
}

bool find_hidden(const std::string &tmpl, const std::string &page, const ContextOptions &ctx,
                 std::vector<PageNode> &nodes) {
  auto source = parse_json(str(qorel_entry_text(tmpl.c_str())));
  qorel_set_clean_empty(0);
  int status = qorel_render(tmpl.c_str(), page.c_str());
  std::vector<PageNode> relaxed = read_nodes();
  qorel_set_clean_empty(ctx.clean_empty ? 1 : 0);
  qorel_render(tmpl.c_str(), page.c_str());
  if (!source || status != 0) return false;
  const JsonValue *group = resolve_page(&*source, page);
  if (group == nullptr) return false;
  return Merger(std::move(relaxed), ctx).run(group, nodes);
}

}  // namespace qt
