// qorel search: the items of a bundle's pages that match a text, best first,
// each with the deep link that opens it (qorel tv --open PAGE/ITEM).
#include <qorel.h>

#include <iostream>
#include <memory>

#include "commands.h"
#include "text.h"

namespace qt {

namespace {

struct SearchOptions {
  std::string bundle, query, tmpl;
  ContextOptions ctx;
  bool json = false;
};

const char *const RANKS[] = {"exact", "prefix", "substring"};

std::string field(int i, const char *name) {
  return str(qorel_search_field(i, name));
}

// An item on the root page has an empty page field, so no slash is written: page "a/b" with item
// "c" gives "a/b/c", an empty page gives just "c".
std::string link(int i) {
  std::string page = field(i, "page");
  return (page.empty() ? "" : page + "/") + field(i, "item");
}

// Reads the results of the last search by index. The rank goes last and unquoted, as a number, so
// the comma after each text field needs no special case.
void print_json(int n) {
  std::cout << "[";
  for (int i = 0; i < n; i++) {
    std::cout << (i ? "," : "") << "{";
    const char *names[] = {"template", "page", "item", "text", "section"};
    for (const char *name : names)
      std::cout << json_quote(name) << ":" << json_quote(field(i, name)) << ",";
    std::cout << "\"rank\":" << field(i, "rank") << "}";
  }
  std::cout << "]\n";
}

// The two output forms differ when nothing matches: JSON prints an empty array and returns kOk,
// while plain text returns kProblem with a note on standard error, which keeps standard output
// free of it.
int run_search(const SearchOptions &o) {
  if (!load_bundle(o.bundle)) return kProblem;
  if (int rc = o.ctx.apply(); rc != kOk) return rc;
  int n = qorel_search(o.tmpl.empty() ? nullptr : o.tmpl.c_str(), o.query.c_str());
  if (n < 0) return fail("cannot search " + (o.tmpl.empty() ? "the bundle" : o.tmpl));
  if (o.json) {
    print_json(n);
    return kOk;
  }
  // Rank 0 prints as exact, 1 as prefix and 2 as substring; the remainder keeps a larger rank
  // inside the table.
  for (int i = 0; i < n; i++)
    std::cout << RANKS[std::stoi(field(i, "rank")) % 3] << "\t" << field(i, "template") << "\t"
              << link(i) << "\t" << field(i, "text") << " (" << field(i, "section") << ")\n";
  if (n == 0) std::cerr << "qorel: nothing matches '" << o.query << "'\n";
  return n > 0 ? kOk : kProblem;
}

}  // namespace

Command make_search(CLI::App &parent) {
  // The parser stores references to these fields and fills them after this function has returned,
  // so the returned closure shares ownership.
  auto o = std::make_shared<SearchOptions>();
  CLI::App *app = parent.add_subcommand(
      "search", "Find items on every page by text, key or keywords, ignoring case and accents");
  add_bundle_arg(*app, o->bundle);
  app->add_option("QUERY", o->query, "text to look for")->required();
  app->add_option("--template", o->tmpl, "search only this template entry");
  app->add_flag("--json", o->json, "print the results as a JSON array");
  o->ctx.add_to(*app);
  return {app, [o] { return run_search(*o); }};
}

}  // namespace qt
