// qorel tv: drives the TV focus of a page with actions or remote keys and
// shows the focus grid after each step, or interactively in a terminal.
#include <qorel.h>

#include <iostream>
#include <memory>
#include <sstream>

#include "commands.h"
#include "pages.h"
#include "focus.h"
#include "terminal.h"
#include "text.h"

namespace qt {

namespace {

struct TvOptions {
  std::string bundle, tmpl, page;
  ContextOptions ctx;
  std::string keys;
  std::string family = "keyboard";
  int columns = 0, rows = 0;
  bool interactive = false;
  bool json = false;
  std::string open;  // PAGE/ITEM of a deep link to start on
  std::string dir = "ltr";
  bool speak = false;
};

// The spoken label goes after the focus line when asked for.
bool g_speak = false;
int g_spoken = -1;  // the focus last spoken, on the page g_spoken_page
std::string g_spoken_page;

// Keeps the token as typed beside the action it stands for, so the output can show both when they
// differ.
struct Step {
  std::string input, action;
};

// Each comma-separated input is an action name or a key of the family.
bool parse_steps(const TvOptions &o, std::vector<Step> &steps) {
  // Needs no bundle, so run_tv calls it first and a mistyped key ends the command before anything
  // is loaded. Empty tokens are skipped: "a,,b" gives two steps.
  std::stringstream list(o.keys);
  std::string token;
  while (std::getline(list, token, ',')) {
    if (token.empty()) continue;
    // Action names are tried before keys, so a token that is both counts as the action. The family
    // matters only for tokens that are no action name.
    int index = qorel_action_find(token.c_str());
    std::string action = index >= 0 ? str(qorel_action_field(index, "name"))
                                    : str(qorel_action_from_key(o.family.c_str(), token.c_str()));
    if (action.empty()) {
      usage_error("'" + token + "' is neither an action nor a " + o.family + " key");
      return false;
    }
    steps.push_back({token, action});
  }
  return true;
}

std::string shown(const std::string &page) {
  return page.empty() ? "(root)" : page;
}

// Tracks the page shown, which the navigation stack changes.
class Navigator {
 public:
  explicit Navigator(std::string page) : page_(std::move(page)) {}
  const std::string &page() const { return page_; }

  // Runs one action and returns the library's code, with its wording in `outcome`. The page shown
  // moves only when the code is 0 and the direction can change pages; in every other case page_
  // stays as it was.
  int apply(const std::string &action, std::string &outcome) {
    int index = qorel_action_find(action.c_str());
    std::string direction = str(qorel_action_field(index, "direction"));
    // The target page and the focused key are read before the action runs, because
    // qorel_focus_apply can change the focus and the stack they come from. Read afterwards, they
    // would describe the new page.
    std::string next = page_after(direction);
    std::string key = str(qorel_focus_field(qorel_focus_index(), "key"));
    int rc = qorel_focus_apply(action.c_str());
    if (rc == 0 && (direction == "confirm" || direction == "back" || direction == "home"))
      page_ = next;
    // Comes after the update of page_, since the text for entering or going back names the page
    // now shown.
    outcome = describe(rc, direction, key);
    return rc;
  }

 private:
  std::string page_;

  // Predicts where an action would lead, from the state before it. With two pages on the stack,
  // back reads entry 1, the latest, and home reads entry 0, the first. With an empty stack both
  // give the current page.
  std::string page_after(const std::string &direction) const {
    int depth = qorel_nav_depth();
    if (direction == "confirm") return str(qorel_focus_child_page(qorel_focus_index()));
    if (direction == "back" && depth > 0) return str(qorel_nav_field(depth - 1, "page"));
    if (direction == "home" && depth > 0) return str(qorel_nav_field(0, "page"));
    return page_;
  }

  // Words the codes of qorel_focus_apply. `key` is used only for code 2, where the item has no
  // page of its own and the focus stays on this page.
  std::string describe(int rc, const std::string &direction, const std::string &key) const {
    switch (rc) {
      case 0:
        if (direction == "confirm") return "handled, entered " + shown(page_);
        if (direction == "back" || direction == "home") return "handled, back on " + shown(page_);
        return "handled";
      case 1:
        return "not handled";
      case 2:
        return "activate " + key + " (no sub-page; the host acts)";
      case 3:
        return "at the root page (the host decides)";
      case -1:
        return "unknown action";
      default:
        return "failed (" + std::to_string(rc) + ")";
    }
  }
};

// Printing the focus also records it as the last one spoken, so call this once for each screen
// shown; a second call would compare the focus with itself.
std::string focus_line(const Navigator &nav) {
  int current = qorel_focus_index();
  std::string out = "page " + shown(nav.page()) + ", ";
  if (current < 0) return out + "no focus\n";
  out += "focus " + std::to_string(current) + " " + str(qorel_focus_field(current, "path")) + "\n";
  // A focus index has meaning only within its page, so after a page change the previous focus is
  // passed as -1 instead of an index from the other page.
  int from = nav.page() == g_spoken_page ? g_spoken : -1;
  if (g_speak) out += "says: " + str(qorel_focus_speech(current, from)) + "\n";
  g_spoken = current;
  g_spoken_page = nav.page();
  return out;
}

std::string screen(const Navigator &nav) {
  return focus_line(nav) + draw_focus(read_focus());
}

// Builds one line of JSON. The starting state is step 0 with a null `s`, which leaves out input,
// action and result. The library's focus text is already JSON and goes in unquoted, or as null
// when there is none.
std::string json_state(int step, const Step *s, int rc, const Navigator &nav) {
  std::string out = "{\"step\":" + std::to_string(step);
  if (s != nullptr)
    out += ",\"input\":" + json_quote(s->input) + ",\"action\":" + json_quote(s->action) +
           ",\"result\":" + std::to_string(rc);
  const char *focus = qorel_focus_json();
  out += ",\"page\":" + json_quote(nav.page()) + ",\"focus\":" + (focus ? focus : "null") + "}";
  return out;
}

// Shows the starting state and then the state after each step. An action that is not handled or
// fails does not stop the run or change the exit code; it shows only in the outcome or the result
// field.
int run_steps(const TvOptions &o, const std::vector<Step> &steps) {
  Navigator nav(o.page);
  if (o.json)
    std::cout << json_state(0, nullptr, 0, nav) << "\n";
  else
    std::cout << o.tmpl << ": " << o.ctx.describe() << "\n" << screen(nav);
  int n = 0;
  for (const auto &s : steps) {
    std::string outcome;
    int rc = nav.apply(s.action, outcome);
    ++n;
    if (o.json)
      std::cout << json_state(n, &s, rc, nav) << "\n";
    else
      std::cout << "step " << n << ": " << s.input
                << (s.input == s.action ? "" : " (" + s.action + ")") << ": " << outcome << "\n"
                << screen(nav);
  }
  return kOk;
}

#ifndef _WIN32  // raw keyboard input is POSIX terminal code
int run_interactive(const TvOptions &o) {
  RawTerminal term;
  if (!term.ok()) return usage_error("-i needs a terminal on standard input");
  Navigator nav(o.page);
  std::string status = "ready";
  while (true) {
    // The escape codes move the cursor to the top left and clear the terminal, so each pass
    // redraws in place. The flush is needed because the loop then waits for a key.
    std::cout << "\x1b[H\x1b[2J" << o.tmpl << ": " << o.ctx.describe() << "\n"
              << screen(nav) << "\n"
              << status << "\n"
              << "arrows move, Enter opens, Backspace/Esc goes back, q quits\n"
              << std::flush;
    Key key = term.read_key();
    if (key == Key::Quit) break;
    std::string action = key_action(key);
    // A key without an action redraws the screen and keeps the previous status.
    if (action.empty()) continue;
    std::string outcome;
    nav.apply(action, outcome);
    status = action + ": " + outcome;
  }
  std::cout << "\n";
  return kOk;
}
#endif

// The order matters: the context needs the loaded bundle, and the TV settings and the cleared
// stack must be in place before the focus list is built. Either --open or PAGE decides the start,
// and the chosen runner continues from that library state.
int run_tv(const TvOptions &o) {
  std::vector<Step> steps;
  if (!parse_steps(o, steps)) return kUsage;
  if (!load_bundle(o.bundle)) return kProblem;
  if (int rc = o.ctx.apply(); rc != kOk) return rc;
  qorel_set_form_factor("tv");
  qorel_set_tv_columns(o.columns);
  qorel_set_tv_rows(o.rows);
  qorel_nav_clear();
  qorel_set_tv_direction(o.dir.c_str());
  g_speak = o.speak;
  // A copy, because a deep link replaces the starting page and the Navigator must begin on the
  // page the library opened.
  TvOptions start = o;
  if (!o.open.empty()) {
    // Only the last slash separates the item, as page paths contain slashes themselves: "a/b/c"
    // opens item "c" on page "a/b", and "c" alone opens it on the root page.
    size_t slash = o.open.rfind('/');
    start.page = slash == std::string::npos ? "" : o.open.substr(0, slash);
    std::string item = slash == std::string::npos ? o.open : o.open.substr(slash + 1);
    int rc = qorel_focus_open(o.tmpl.c_str(), start.page.c_str(), item.c_str());
    // Code 1 means the link names nothing in the template and counts as a usage error; other codes
    // report the library's last error.
    if (rc == 1) return usage_error("no page and item " + o.open + " to open in " + o.tmpl);
    if (rc != 0) return fail("cannot open " + o.open);
  } else if (qorel_focus_build(o.tmpl.c_str(), o.page.c_str()) != 0) {
    return fail_render("cannot build the focus list", o.tmpl, o.page);
  }
  print_warnings(o.tmpl);
#ifndef _WIN32
  // The parsed steps are not passed on; -i excludes --keys, so the list is empty here.
  if (o.interactive) return run_interactive(start);
#endif
  return run_steps(start, steps);
}

}  // namespace

Command make_tv(CLI::App &parent) {
  auto o = std::make_shared<TvOptions>();
  CLI::App *app = parent.add_subcommand("tv", "Drive the TV focus of a page with remote keys");
  add_bundle_arg(*app, o->bundle);
  app->add_option("TEMPLATE", o->tmpl, "template entry, e.g. settings.json")->required();
  app->add_option("PAGE", o->page, "page path to start on");
  // The options are kept so that -i can exclude them below. Where -i is not built, the casts to
  // void silence the unused variable warnings.
  auto *keys = app->add_option("--keys", o->keys,
                               "comma-separated actions (nav_down, confirm) or keys of the family "
                               "(Down, Enter, 38)");
  app->add_option("--family", o->family, "key family: keyboard, xbox, androidtv, cec, siri")
      ->check(CLI::IsMember({"keyboard", "xbox", "androidtv", "cec", "siri"}, CLI::ignore_case))
      ->capture_default_str();
  app->add_option("--columns", o->columns, "grid columns, 0 for the page's own");
  app->add_option("--rows", o->rows, "rows per page, 0 for 10");
  auto *json = app->add_flag("--json", o->json, "print the library's focus JSON after each step");
#ifndef _WIN32
  app->add_flag("-i,--interactive", o->interactive, "drive the focus with the keyboard")
      ->excludes(keys)
      ->excludes(json);
#else
  (void)keys;
  (void)json;
#endif
  // Excludes PAGE because the link carries its own page.
  app->add_option("--open", o->open,
                  "start on a deep link PAGE/ITEM, with the stack of its parents (ITEM alone: "
                  "the root page)")
      ->excludes(app->get_option("PAGE"));
  app->add_option("--dir", o->dir, "ltr, rtl or auto (from the language)")
      ->check(CLI::IsMember({"ltr", "rtl", "auto"}))
      ->capture_default_str();
  app->add_flag("--speak", o->speak, "print the screen reader's label of the focus");
  o->ctx.add_to(*app);
  return {app, [o] { return run_tv(*o); }};
}

}  // namespace qt
