// qorel diff: what a device sees differently between two bundles, item by
// item, with the platforms where each change shows.
#include <qorel.h>

#include <iostream>
#include <map>
#include <memory>
#include <set>

#include "commands.h"
#include "lint.h"
#include "text.h"

namespace qt {

namespace {

// Takes the older bundle, the newer one and a context applied to both; load_view replaces its
// platform with each one in turn.
struct DiffOptions {
  std::string a, b;
  ContextOptions ctx;
};

// The two values compared for an item; a change in anything else about it is not reported.
struct Shown {
  std::string text, def;
};

// template -> platform -> item path -> what it shows
using View = std::map<std::string, std::map<std::string, std::map<std::string, Shown>>>;

// An exit code after printing what went wrong; a template that does not
// render shows nothing there.
int load_view(const DiffOptions &o, const std::string &bundle, View &view) {
  if (!load_bundle(bundle)) return kProblem;
  for (const auto &tmpl : template_names()) {
    // Left out of both views, so neither its content nor its presence in only one bundle shows up
    // as a change.
    if (tmpl == "ffqo.json") continue;
    auto &per = view[tmpl];
    for (const auto &platform : kPlatforms) {
      ContextOptions ctx = o.ctx;
      ctx.platform = platform;
      // The entry is made before rendering, so a template that fails to render still has an empty
      // map here. diff_template relies on that, because its at() calls throw on a missing
      // platform.
      auto &items = per[platform];
      if (int rc = ctx.apply(); rc != kOk) return rc;
      if (qorel_render(tmpl.c_str(), "") != 0) continue;
      // emplace keeps the first item when two share a path. The values are copied into strings, so
      // the view stays valid when the next render replaces the nodes.
      for (int i = 0; i < qorel_node_count(); ++i)
        if (str(qorel_node_field(i, "kind")) == "item")
          items.emplace(
              str(qorel_node_field(i, "path")),
              Shown{str(qorel_node_field(i, "text")), str(qorel_node_field(i, "default"))});
    }
  }
  return kOk;
}

std::string platforms_text(const std::vector<std::string> &ps) {
  // Comparing sizes is enough, since the list is filled during one walk over kPlatforms.
  if (ps.size() == kPlatforms.size()) return "every platform";
  std::string out;
  for (const auto &p : ps) out += (out.empty() ? "" : ", ") + p;
  return out;
}

// Changes of one template, each with the platforms it shows on.
int diff_template(const std::string &tmpl, const View &a, const View &b) {
  // The finished line is the key, so equal changes on several platforms merge. A text going from
  // "A" to "B" on both iOS and tvOS is one line naming two platforms; if tvOS went to "C" instead,
  // there would be two lines and two changes.
  std::map<std::string, std::vector<std::string>> changes;  // line -> platforms
  // The map sorts its lines, so this list keeps the order in which they were first seen.
  std::vector<std::string> order;
  auto note = [&](const std::string &line, const std::string &platform) {
    if (!changes.count(line)) order.push_back(line);
    changes[line].push_back(platform);
  };
  for (const auto &platform : kPlatforms) {
    // Both at() calls need the template in both views; run_diff deals with one-sided templates
    // before it calls this.
    const auto &ia = a.at(tmpl).at(platform);
    const auto &ib = b.at(tmpl).at(platform);
    for (const auto &[path, s] : ib)
      if (!ia.count(path)) note("+ " + path + " " + json_quote(s.text), platform);
    for (const auto &[path, s] : ia) {
      auto it = ib.find(path);
      if (it == ib.end()) {
        note("- " + path + " " + json_quote(s.text), platform);
        continue;
      }
      if (it->second.text != s.text)
        note("~ " + path + ": text " + json_quote(s.text) + " -> " + json_quote(it->second.text),
             platform);
      // Tested apart from the text, so an item that changed both ways gives two lines and counts
      // twice.
      if (it->second.def != s.def)
        note("~ " + path + ": default " + json_quote(s.def) + " -> " + json_quote(it->second.def),
             platform);
    }
  }
  if (order.empty()) return 0;
  std::cout << tmpl << "\n";
  for (const auto &line : order)
    std::cout << "  " << line << "  on " << platforms_text(changes[line]) << "\n";
  return static_cast<int>(order.size());
}

int run_diff(const DiffOptions &o) {
  View a, b;
  // The render calls name no bundle and work on what is loaded, so A has to be read into its view
  // in full before B is loaded.
  if (int rc = load_view(o, o.a, a); rc != kOk) return rc;
  if (int rc = load_view(o, o.b, b); rc != kOk) return rc;
  std::cout << "diff " << o.a << " -> " << o.b << " (" << o.ctx.describe(false) << ")\n";
  int changes = 0;
  // The sorted union of both sides, so that templates found in only one bundle are reported as
  // well.
  std::set<std::string> names;
  for (const auto &[t, v] : a) names.insert(t);
  for (const auto &[t, v] : b) names.insert(t);
  for (const auto &t : names) {
    if (!b.count(t)) {
      std::cout << "- template " << t << "\n";
      // A template added or removed as a whole counts as one change, however many items it has.
      ++changes;
    } else if (!a.count(t)) {
      std::cout << "+ template " << t << "\n";
      ++changes;
    } else {
      changes += diff_template(t, a, b);
    }
  }
  std::cout << (changes == 0 ? std::string("no change")
                             : std::to_string(changes) + (changes == 1 ? " change" : " changes"))
            << "\n";
  // kProblem is also what load_view returns for a bundle that does not load, so only the printed
  // text tells the two outcomes apart.
  return changes == 0 ? kOk : kProblem;
}

}  // namespace

Command make_diff(CLI::App &parent) {
  // The options are shared because the parser fills them after this function has returned. The
  // returned lambda holds a copy of the pointer and so keeps them alive until the command runs.
  auto o = std::make_shared<DiffOptions>();
  CLI::App *app =
      parent.add_subcommand("diff", "List what devices see differently between two bundles");
  app->add_option("A", o->a, "the bundle before (file, folder or template)")->required();
  app->add_option("B", o->b, "the bundle after")->required();
  o->ctx.add_to(*app, false);
  app->footer(
      "Every page is rendered whole on each platform. Exit 0 when nothing changes, 1 when "
      "something does.");
  return {app, [o] { return run_diff(*o); }};
}

}  // namespace qt
