/*
 * Works out page paths, which are item Keys joined by slashes with "" for the root, by walking the
 * template's JSON. page_group follows a path to its Group, and missing_page finds the first
 * segment that leads nowhere and words the message. line_up starts at the Group that page_group
 * finds and steps through the library's render nodes beside the source, so it depends on the last
 * render being of that same page.
 */
#include "pages.h"

#include <qorel.h>

#include <iostream>

#include "common.h"

namespace qt {

namespace {

const JsonValue *array_member(const JsonValue &obj, const char *name) {
  const JsonValue *v = obj.is_object() ? obj.get(name) : nullptr;
  return v != nullptr && v->is_array() ? v : nullptr;
}

const JsonValue *object_member(const JsonValue &obj, const char *name) {
  const JsonValue *v = obj.is_object() ? obj.get(name) : nullptr;
  return v != nullptr && v->is_object() ? v : nullptr;
}

// Walks the source beside the render nodes: nodes come in document order,
// sections for every present Setting (clean-empty off), items only when shown.
class Aligner {
 public:
  explicit Aligner(int max_depth) : max_depth_(max_depth) {}

  // Takes the section node if it is next at this depth. Below a hidden item `parent_shown` is
  // false: the items are still recorded, but no render node is used up for them.
  void group(const JsonValue &g, int depth, const std::string &path, bool parent_shown) {
    const JsonValue *settings = array_member(g, "Settings");
    if (settings == nullptr) return;
    for (const auto &s : settings->items) {
      if (!s.is_object()) continue;
      if (parent_shown && next_is("section", depth)) ++node_;
      const JsonValue *items = array_member(s, "Items");
      if (items == nullptr) continue;
      for (const auto &it : items->items)
        if (it.is_object()) item(it, depth, path, parent_shown);
    }
  }

  std::vector<SourceItem> out;

 private:
  int max_depth_;
  // Index of the first render node not yet matched. It never goes back, so source and render have
  // to be in the same order.
  int node_ = 0;

  // The bound is tested first, so no field is asked for past the last node.
  bool next_is(const char *kind, int depth) const {
    return node_ < qorel_node_count() && str(qorel_node_field(node_, "kind")) == kind &&
           str(qorel_node_field(node_, "depth")) == std::to_string(depth);
  }

  void item(const JsonValue &it, int depth, const std::string &path, bool parent_shown) {
    SourceItem s;
    s.key = it.scalar("Key").value_or("");
    s.type = it.scalar("Type").value_or("");
    s.depth = depth;
    s.path = path.empty() ? s.key : path + "/" + s.key;
    // Kind, depth, Key and Type must all agree with the node at the cursor; otherwise the cursor
    // stays for a later item. With a, b and c in the source and a and c rendered, b fails against
    // c and is marked not shown, then c matches.
    s.shown = parent_shown && next_is("item", depth) &&
              str(qorel_node_field(node_, "key")) == s.key &&
              str(qorel_node_field(node_, "type")) == s.type;
    if (s.shown) ++node_;
    out.push_back(s);
    // Hidden items are descended into as well, so that their sub-items appear in the list as not
    // shown. A `max_depth_` of 0 keeps to the page's own items, 1 adds one level, and a negative
    // value sets no limit.
    const JsonValue *sub = object_member(it, "Group");
    if (sub != nullptr && (max_depth_ < 0 || depth < max_depth_))
      group(*sub, depth + 1, s.path, s.shown);
  }
};

}  // namespace

std::optional<JsonValue> template_source(const std::string &tmpl) {
  auto root = parse_json(str(qorel_entry_text(tmpl.c_str())));
  if (!root || !root->is_object()) return std::nullopt;
  return root;
}

int open_template(const std::string &tmpl, const std::string &bundle,
                  std::optional<JsonValue> &root) {
  if (!qorel_has_template(tmpl.c_str()))
    return usage_error("no template named " + tmpl + " in " + bundle);
  root = template_source(tmpl);
  if (root) return kOk;
  // The result is dropped: the template is parsed here for the warnings that go with the failure
  // message.
  qorel_parse_template(tmpl.c_str());
  return fail_with_warnings("cannot read " + tmpl, tmpl);
}

// Checks the path one segment at a time, with `done` holding the part already found. For a/x where
// only a and a/b exist, a is found, a/x is not, and the message offers a/b. The root needs no
// special case as long as `pages` has its "" entry.
std::string missing_page(const std::vector<PageRef> &pages, const std::string &page) {
  std::string want = page;
  while (want.ends_with("/")) want.pop_back();
  std::string done;
  size_t start = 0;
  while (true) {
    size_t end = want.find('/', start);
    std::string seg =
        want.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string next = done.empty() ? seg : done + "/" + seg;
    bool found = false;
    for (const auto &p : pages) found = found || p.path == next;
    if (!found) {
      std::string there;
      for (const auto &p : pages) {
        // Direct children only: below a, the path a/b counts, but a/b/c has another slash after
        // position 2 and is left out.
        bool child = done.empty() ? !p.path.empty() && p.path.find('/') == std::string::npos
                                  : p.path.starts_with(done + "/") &&
                                        p.path.find('/', done.size() + 1) == std::string::npos;
        if (child) there += (there.empty() ? "" : ", ") + p.path;
      }
      return "page '" + page + "' does not exist: " +
             (done.empty() ? std::string("at the root") : "in '" + done + "'") +
             " no item with a sub-page has the Key '" + seg + "'; " +
             (there.empty() ? "there are no sub-pages there" : "pages there: " + there);
    }
    if (end == std::string::npos) return "";
    done = next;
    start = end + 1;
  }
}

// An empty path gives the root itself. The result points into `root`, which must outlive it.
const JsonValue *page_group(const JsonValue &root, const std::string &page) {
  const JsonValue *g = &root;
  std::string want = page;
  while (want.ends_with("/")) want.pop_back();
  size_t start = 0;
  while (!want.empty() && g != nullptr) {
    size_t end = want.find('/', start);
    std::string seg =
        want.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const JsonValue *next = nullptr;
    const JsonValue *settings = array_member(*g, "Settings");
    for (size_t s = 0; settings && s < settings->items.size() && !next; ++s) {
      const JsonValue *items = array_member(settings->items[s], "Items");
      for (size_t i = 0; items && i < items->items.size() && !next; ++i) {
        const JsonValue &it = items->items[i];
        // The first item in document order with this Key and a Group wins; one with the same Key
        // but no Group is passed over. When none fits, `next` stays null and ends the walk.
        if (it.is_object() && object_member(it, "Group") && it.scalar("Key") == seg)
          next = object_member(it, "Group");
      }
    }
    g = next;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return g;
}

void note_missing_page(const std::string &tmpl, const std::string &page) {
  auto root = template_source(tmpl);
  if (!root) return;
  std::string why = missing_page(reachable_pages(*root), page);
  if (!why.empty()) std::cerr << "qorel: note: " << why << "\n";
}

int fail_render(const std::string &what, const std::string &tmpl, const std::string &page) {
  // A missing page is recognised by how the library's error text begins, so this depends on that
  // wording. It is read before the calls below can replace the error.
  bool not_found = str(qorel_last_error()).starts_with("page '");
  int rc = fail_with_warnings(what, tmpl);
  if (not_found) note_missing_page(tmpl, page);
  return rc;
}

std::vector<SourceItem> line_up(const JsonValue &root, const std::string &page, int max_depth) {
  Aligner a(max_depth);
  // Starts at depth 0 with an empty path, so the paths in the result are relative to this page,
  // not to the root. A page that does not exist gives an empty list.
  if (const JsonValue *g = page_group(root, page)) a.group(*g, 0, "", true);
  return a.out;
}

}  // namespace qt
