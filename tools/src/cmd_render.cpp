// qorel render: a page as an indented tree, or the library's result JSON.
#include <qorel.h>

#include <iostream>
#include <memory>

#include "commands.h"
#include "pages.h"
#include "page.h"

namespace qt {

namespace {

struct RenderOptions {
  std::string bundle, tmpl, page;
  ContextOptions ctx;
  bool all = false;
  bool json = false;
};

std::string pad(int depth) {
  // Four blanks per level, so depth 2 gives 8. The depth must not be negative: the cast would turn
  // -1 into a huge length.
  return std::string(static_cast<size_t>(depth) * 4, ' ');
}

void print_section(const PageNode &n) {
  std::cout << pad(n.depth) << "[" << n.text << "]";
  if (!n.key.empty()) std::cout << "  #" << n.key;
  if (n.dropped) std::cout << "  (empty, dropped)";
  std::cout << "\n";
}

void print_values(const PageNode &n, const std::string &indent) {
  if (n.values.empty()) return;
  std::cout << indent << "values:";
  // A blank before the first value and a bar before the others, e.g. "values: Low | High*", where
  // the star marks the default.
  const char *sep = " ";
  for (const auto &v : n.values) {
    std::cout << sep << (v.text.empty() ? v.key : v.text);
    // An item without a default gets no star, even if one of its values has an empty key.
    if (!n.def.empty() && v.key == n.def) std::cout << "*";
    sep = " | ";
  }
  std::cout << "\n";
}

void print_details(const PageNode &n) {
  // Six blanks put the details two columns to the right of the item's text, which starts four in,
  // after the blanks and the mark.
  std::string indent = pad(n.depth) + "      ";
  auto line = [&](const char *label, const std::string &value) {
    if (!value.empty()) std::cout << indent << label << value << "\n";
  };
  line("", n.subtitle);
  line("hint: ", n.placeholder);
  // Called directly and not through line(), because it builds its own line and skips an empty list
  // itself.
  print_values(n, indent);
  line("icon: ", n.icon);
  line("url: ", n.url);
  line("handler: ", n.handler);
  line("flag: ", n.feature_flag);
}

void print_item(const PageNode &n) {
  std::cout << pad(n.depth) << "  " << (n.hidden ? "x " : "- ") << n.text;
  std::string shown = default_text(n);
  // A native handler's DefaultValue is its handler code, shown as "handler".
  if (!shown.empty() && !n.type.starts_with("NativeHandler")) std::cout << " = " << shown;
  if (n.has_group) std::cout << " >";
  std::cout << "  (" << n.key;
  if (!n.type.empty()) std::cout << ", " << n.type;
  std::cout << ")";
  if (n.hidden) std::cout << "  hidden: " << n.why;
  std::cout << "\n";
  // A hidden item ends with its one line and the reason.
  if (!n.hidden) print_details(n);
}

// Only adds an s, giving "1 item" and "0 items", so it suits nouns with a regular plural.
std::string count(int n, const char *noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

void print_tree(const RenderOptions &o, const std::vector<PageNode> &nodes) {
  std::cout << o.tmpl << " " << (o.page.empty() ? "(root)" : o.page) << ": " << o.ctx.describe()
            << "\n";
  int sections = 0, items = 0, hidden = 0;
  for (const auto &n : nodes) {
    if (n.section) {
      print_section(n);
      // A dropped section is still printed with its note, but left out of the total.
      sections += n.dropped ? 0 : 1;
    } else {
      print_item(n);
      (n.hidden ? hidden : items) += 1;
    }
  }
  std::cout << count(sections, "section") << ", " << count(items, "item");
  // Without --all no hidden items are added to the nodes, so a count of them would tell nothing.
  if (o.all) std::cout << ", " << hidden << " hidden";
  std::cout << "\n";
}

int run_render(const RenderOptions &o) {
  if (!load_bundle(o.bundle)) return kProblem;
  if (int rc = o.ctx.apply(); rc != kOk) return rc;
  // Set before the render and in both cases, so the outcome does not depend on what the library
  // held before.
  qorel_set_explain(o.all ? 1 : 0);
  if (qorel_render(o.tmpl.c_str(), o.page.c_str()) != 0)
    return fail_render("cannot render", o.tmpl, o.page);
  print_warnings(o.tmpl);
  // The JSON comes straight from the library; the node list and the tree are not built for it.
  if (o.json) {
    std::cout << str(qorel_result_json()) << "\n";
    return kOk;
  }
  std::vector<PageNode> nodes = read_nodes();
  // Must come before print_tree(), which prints and counts hidden items from the same list as the
  // others.
  if (o.all) add_hidden(nodes);
  print_tree(o, nodes);
  return kOk;
}

}  // namespace

Command make_render(CLI::App &parent) {
  auto o = std::make_shared<RenderOptions>();
  CLI::App *app = parent.add_subcommand("render", "Show a page as a device would show it");
  add_bundle_arg(*app, o->bundle);
  app->add_option("TEMPLATE", o->tmpl, "template entry, e.g. settings.json")->required();
  app->add_option("PAGE", o->page, "page path of item keys, e.g. playback/subtitles");
  o->ctx.add_to(*app);
  // Kept so that --json can exclude it: run_render() returns with the JSON before add_hidden() is
  // reached.
  auto *all = app->add_flag("--all", o->all, "also list hidden items and why they are hidden");
  app->add_flag("--json", o->json, "print the library's result JSON")->excludes(all);
  return {app, [o] { return run_render(*o); }};
}

}  // namespace qt
