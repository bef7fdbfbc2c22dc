// qorel pages: the page paths of a template, with how many of each page's
// items every platform shows.
#include <qorel.h>

#include <iomanip>
#include <iostream>
#include <memory>

#include "commands.h"
#include "pages.h"

namespace qt {

namespace {

struct PagesOptions {
  std::string bundle, tmpl, page;
  ContextOptions ctx;
};

// Items of the page itself (no sub-page expanded) shown on the platform.
int shown_on(const PagesOptions &o, const std::string &page, const std::string &platform) {
  ContextOptions ctx = o.ctx;
  ctx.platform = platform;
  ctx.max_depth = 0;
  // A failure becomes -1 in the table cell, which sets it apart from a page that shows 0 items. If
  // the context is refused, the render is not tried.
  if (ctx.apply() != kOk || qorel_render(o.tmpl.c_str(), page.c_str()) != 0) return -1;
  // Sections are nodes too, so only those of kind "item" are counted.
  int shown = 0;
  for (int i = 0; i < qorel_node_count(); ++i)
    shown += str(qorel_node_field(i, "kind")) == "item" ? 1 : 0;
  return shown;
}

bool under(const std::string &path, const std::string &page) {
  // The added slash keeps whole path steps: "playback/subtitles" is under "playback", but
  // "playback2" is not. An empty page takes in all paths.
  return page.empty() || path == page || path.starts_with(page + "/");
}

int run_pages(const PagesOptions &o) {
  if (!load_bundle(o.bundle)) return kProblem;
  // Refused options stop here, not once in every cell of the table.
  if (int rc = o.ctx.apply(); rc != kOk) return rc;
  std::optional<JsonValue> root;
  if (int rc = open_template(o.tmpl, o.bundle, root); rc != kOk) return rc;
  std::vector<PageRef> pages = reachable_pages(*root);
  // Trailing slashes go before the lookup, so "playback/" finds "playback", and "/" alone becomes
  // the empty root path, which lists all pages.
  std::string page = o.page;
  while (page.ends_with("/")) page.pop_back();
  if (std::string why = missing_page(pages, page); !why.empty()) {
    std::cerr << "qorel: " << why << "\n";
    return kProblem;
  }
  // Starts at 6, the length of "(root)", which is printed for the empty path. Sizes are in bytes
  // because setw pads by bytes as well.
  size_t width = 6;
  for (const auto &p : pages) width = std::max(width, p.path.size());
  std::cout << o.tmpl << ": items shown per platform (" << o.ctx.describe(false) << ")\n";
  std::cout << std::left << std::setw(static_cast<int>(width)) << "page" << std::right << "  items";
  for (const auto &p : kPlatforms) std::cout << "  " << p;
  std::cout << "\n";
  int listed = 0;
  // Each cell of the table is a render of its own: 10 pages on 4 platforms mean 40 calls of
  // shown_on().
  for (const auto &p : pages) {
    if (!under(p.path, page)) continue;
    ++listed;
    // The 7 is the two blanks plus the five letters of the "items" heading; the platform cells
    // below likewise add 2 to the length of their name. Change a heading and its width together.
    std::cout << std::left << std::setw(static_cast<int>(width))
              << (p.path.empty() ? "(root)" : p.path) << std::right << std::setw(7) << p.items;
    for (const auto &platform : kPlatforms)
      std::cout << std::setw(static_cast<int>(platform.size()) + 2)
                << shown_on(o, p.path, platform);
    std::cout << "\n";
  }
  std::cout << listed << (listed == 1 ? " page" : " pages") << "\n";
  return kOk;
}

}  // namespace

Command make_pages(CLI::App &parent) {
  auto o = std::make_shared<PagesOptions>();
  CLI::App *app =
      parent.add_subcommand("pages", "List a template's page paths with items shown per platform");
  add_bundle_arg(*app, o->bundle);
  app->add_option("TEMPLATE", o->tmpl, "template entry, e.g. settings.json")->required();
  app->add_option("PAGE", o->page, "list only this page and the pages below it");
  o->ctx.add_to(*app, false);
  return {app, [o] { return run_pages(*o); }};
}

}  // namespace qt
