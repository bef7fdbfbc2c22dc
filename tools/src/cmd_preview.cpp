// qorel preview: one self-contained HTML file that shows a page as a
// settings screen, and on the TV form factor its focus grid.
#include <qorel.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "commands.h"
#include "pages.h"
#include "focus.h"
#include "input.h"
#include "lint.h"
#include "page.h"
#include "serve.h"
#include "text.h"

namespace qt {

namespace {

// The parser writes into these fields by reference, so the object has to outlive parsing. Only the
// form "tv" changes how the page is built, and `columns` matters only then; the other forms just
// reach the body class and the header line.
struct PreviewOptions {
  std::string bundle, tmpl, page, out;
  std::string form = "desktop";
  int columns = 0;
  ContextOptions ctx;
  bool watch = false;
  int port = 0;
};

// Asks the server for the page's version and reloads when it changed.
const char *kReloadScript = R"js(<script>
(function () {
  var seen = "%VERSION%";
  setInterval(function () {
    fetch("/version", {cache: "no-store"}).then(function (r) { return r.text(); })
      .then(function (v) { if (v !== seen) location.reload(); }).catch(function () {});
  }, 300);
})();
</script>
)js";

// The class names here have to match those written by the functions below. That includes the names
// severity_name returns, which finding_html uses as classes: warning and note have their own
// colours, and any other severity keeps the red of the plain .severity rule.
const char *kStyle = R"css(
body{margin:0;font-family:"DejaVu Sans",Arial,sans-serif;background:#f2f3f5;color:#1d2330}
header{background:#24324a;color:#fff;padding:18px 28px}
header h1{margin:0;font-size:24px}
header p{margin:6px 0 0;font-size:13px;opacity:.8}
main{padding:20px 28px;max-width:880px}
.section{background:#fff;border-radius:10px;margin:0 0 18px;padding:8px 0;
 box-shadow:0 1px 3px rgba(0,0,0,.12)}
.section>h2{font-size:13px;text-transform:uppercase;letter-spacing:.06em;color:#5a6478;
 margin:8px 18px}
.items{list-style:none;margin:0;padding:0}
.item{padding:10px 18px;border-top:1px solid #eceef2}
.row{display:flex;align-items:center;justify-content:space-between;gap:16px}
.text{font-size:16px}
.subtitle{display:block;font-size:12px;color:#6b7385;margin-top:2px}
.value{font-size:14px;color:#3c64c8}
.switch{display:inline-block;width:40px;height:22px;border-radius:11px;background:#c4c9d4;
 position:relative}
.switch.on{background:#3c64c8}
.switch::after{content:"";position:absolute;top:2px;left:2px;width:18px;height:18px;
 border-radius:9px;background:#fff}
.switch.on::after{left:20px}
.values{list-style:none;display:flex;flex-wrap:wrap;gap:6px;margin:8px 0 0;padding:0}
.values li{font-size:12px;padding:3px 10px;border-radius:12px;background:#eceef2}
.values li.chosen{background:#3c64c8;color:#fff}
.input{font-size:13px;color:#98a0b0;border:1px solid #c4c9d4;border-radius:6px;
 padding:4px 8px;min-width:160px}
.chevron{font-size:20px;color:#98a0b0}
.subpage{margin:10px 0 0 14px;border-left:3px solid #d5dae4;padding-left:12px}
.subpage .section{box-shadow:none;border:1px solid #eceef2}
.tv{background:#10141c;color:#e8ecf4;padding:20px 28px}
.tv h2{font-size:18px;margin:4px 0 10px}
.tv h3{font-size:13px;color:#8b96ad;margin:16px 0 8px;text-transform:uppercase}
.grid{display:grid;gap:10px}
.cell{background:#222a38;border-radius:8px;padding:14px;font-size:15px;border:3px solid transparent}
.cell.focused{border-color:#ffd24a;background:#2f3b52}
.cell small{display:block;color:#8b96ad;font-size:11px;margin-top:4px}
header.broken{background:#7d2230}
.findings{list-style:none;margin:0;padding:0}
.finding{padding:12px 18px;border-top:1px solid #eceef2}
.finding .where{font-size:13px;color:#5a6478}
.severity{display:inline-block;font-size:11px;font-weight:bold;text-transform:uppercase;
 color:#fff;background:#c8323c;border-radius:9px;padding:1px 8px;margin-right:8px}
.warning .severity{background:#c27a14}
.note .severity{background:#5a6478}
.finding .message{font-size:15px;margin:6px 0}
.source{background:#10141c;color:#e8ecf4;border-radius:8px;padding:10px 14px;margin:8px 0;
 font:13px/1.5 "DejaVu Sans Mono",monospace;overflow-x:auto}
.source .gutter{color:#8b96ad}
.source .caret{color:#ff6b6b;font-weight:bold}
.finding .hint{font-size:13px;color:#3c64c8}
)css";

// The result starts with a space, so calls can be chained straight after a tag name:
// attr("data-key", "a") gives ` data-key="a"`. An empty value drops the whole attribute instead of
// writing an empty one.
std::string attr(const char *name, const std::string &value) {
  return value.empty() ? "" : std::string(" ") + name + "=\"" + html_escape(value) + "\"";
}

// The first test that holds decides, so the order is a ranking. A node with a sub-page gets the
// chevron even if it also has a default, and one with default "true" and a placeholder becomes a
// switch that is on, not an input box. A node that matches nothing and has no default text gets no
// control.
std::string control(const PageNode &n) {
  if (n.has_group) return "<span class=\"chevron\">&#8250;</span>";
  if (n.def == "true" || n.def == "false")
    return std::string("<span class=\"switch") + (n.def == "true" ? " on" : "") + "\"></span>";
  if (!n.placeholder.empty())
    return "<span class=\"input\">" + html_escape(n.placeholder) + "</span>";
  if (n.type.starts_with("NativeHandler")) return "<span class=\"value\">&#9654;</span>";
  std::string shown = default_text(n);
  return shown.empty() ? "" : "<span class=\"value\">" + html_escape(shown) + "</span>";
}

std::string values_list(const PageNode &n) {
  if (n.values.empty()) return "";
  std::string out = "<ul class=\"values\">";
  for (const auto &v : n.values) {
    // Without the test for an empty default, a value whose key is empty would be marked as chosen
    // on a node that has no default at all.
    bool chosen = !n.def.empty() && v.key == n.def;
    out += std::string("<li") + (chosen ? " class=\"chosen\"" : "") + attr("data-key", v.key) +
           ">" + html_escape(v.text.empty() ? v.key : v.text) + "</li>";
  }
  return out + "</ul>";
}

// Declared ahead because item_html and group_html call each other, one level of sub-pages per
// round.
std::string group_html(const std::vector<PageNode> &nodes, int parent);

// `index` is the node's place in `nodes`, and the same number is what its children carry as
// `parent`. That is why the recursion passes the whole list and an index, not the node alone.
std::string item_html(const std::vector<PageNode> &nodes, int index) {
  const PageNode &n = nodes[static_cast<size_t>(index)];
  std::string out = "<li class=\"item\"" + attr("data-key", n.key) + attr("data-path", n.path) +
                    attr("data-type", n.type) + "><div class=\"row\"><div><span class=\"text\">" +
                    html_escape(n.text) + "</span>";
  if (!n.subtitle.empty()) out += "<span class=\"subtitle\">" + html_escape(n.subtitle) + "</span>";
  out += "</div>" + control(n) + "</div>" + values_list(n);
  // A node without children gives an empty string, which keeps an empty sub-page box off the page.
  std::string sub = group_html(nodes, index);
  if (!sub.empty()) out += "<div class=\"subpage\">" + sub + "</div>";
  return out + "</li>";
}

// The sections and items whose parent is `parent` (-1 for the page itself).
std::string group_html(const std::vector<PageNode> &nodes, int parent) {
  std::string out;
  bool open = false;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const PageNode &n = nodes[i];
    // Each call scans the whole list and takes only direct children; deeper nodes are left to the
    // recursion through item_html. The parent links must not form a loop, or the recursion would
    // not end.
    if (n.parent != parent) continue;
    if (n.section) {
      // Sections lie flat in the list beside their items, so the start of a section is also what
      // closes the one before it.
      if (open) out += "</ul></section>";
      out += "<section class=\"section\"" + attr("data-key", n.key) + "><h2>" +
             html_escape(n.text) + "</h2><ul class=\"items\">";
      open = true;
    } else {
      // Items land in the section opened last. The order of `nodes` therefore decides which
      // section an item appears in, and sorting the list would move items around.
      out += item_html(nodes, static_cast<int>(i));
    }
  }
  // The last section has no successor to close it, so it is closed here.
  return open ? out + "</ul></section>" : out;
}

// Draws each section as a CSS grid with its own column count. Cells are written in list order and
// the browser wraps them after `cols`, while the row and column printed in a cell are the ones the
// focus list gives, so the two can be compared by eye.
std::string grid_html(const FocusView &view) {
  std::string out = "<section class=\"tv\" id=\"focus-grid\"><h2>TV focus grid</h2>";
  for (const auto &s : view.sections) {
    out += "<h3>" + html_escape(s.text.empty() ? s.key : s.text) + "</h3>";
    out += "<div class=\"grid\" style=\"grid-template-columns:repeat(" + std::to_string(s.cols) +
           ",1fr)\">";
    // A section owns the range of `count` cells from `first`: first 4 and count 3 mean cells 4, 5
    // and 6. A negative `first` skips the loop, since it would otherwise become a huge index, and
    // leaves the heading over an empty grid.
    for (int i = s.first; s.first >= 0 && i < s.first + s.count; ++i) {
      const FocusCell &c = view.cells[static_cast<size_t>(i)];
      // `current` is an index into the whole cell list, not into the section, so it is compared
      // with `i` directly.
      out += std::string("<div class=\"cell") + (i == view.current ? " focused" : "") + "\"" +
             attr("data-path", c.path) + ">" + html_escape(c.text) + "<small>row " +
             std::to_string(c.row) + ", column " + std::to_string(c.col) + "</small></div>";
    }
    out += "</div>";
  }
  return out + "</section>";
}

// `grid` and the output of group_html are finished HTML and go in as they are, while option texts
// are escaped here. `title` is escaped once at the top because it is used twice. For forms other
// than tv `grid` is empty and adds nothing.
std::string document(const PreviewOptions &o, const std::vector<PageNode> &nodes,
                     const std::string &grid) {
  std::string title = html_escape(page_title(o.tmpl, o.page));
  std::string where = o.tmpl + " " + (o.page.empty() ? "(root)" : o.page);
  std::string out = "<!DOCTYPE html>\n<html lang=\"" + html_escape(o.ctx.lang) + "\"><head>";
  out += "<meta charset=\"utf-8\"><title>" + title + "</title><style>" + kStyle + "</style>";
  out += "</head>\n<body class=\"form-" + html_escape(o.form) + "\">";
  out += "<header><h1>" + title + "</h1><p>" +
         html_escape(where + " | " + o.ctx.describe() + " | " + o.form) + "</p></header>\n";
  out += grid + "<main id=\"page\">" + group_html(nodes, -1) + "</main>\n</body></html>\n";
  return out;
}

// Loads the input and renders the page into `html`; returns an exit code
// after printing what went wrong. `loaded` tells whether the input was.
int make_page(const PreviewOptions &o, std::string &html, bool *loaded = nullptr) {
  // Cleared first, so that a failed load leaves it false and broken_document does not try to lint
  // an input that is not there.
  if (loaded != nullptr) *loaded = false;
  if (!load_bundle(o.bundle)) return kProblem;
  if (loaded != nullptr) *loaded = true;
  // This has to follow the load, because apply looks into the loaded input for ffqo.json and for
  // the languages of strings.json.
  if (int rc = o.ctx.apply(); rc != kOk) return rc;
  std::string grid;
  // On TV the focus build takes the place of the plain render. Form factor and columns are set
  // before it because they are its settings, and read_nodes below serves both branches.
  if (o.form == "tv") {
    qorel_set_form_factor("tv");
    qorel_set_tv_columns(o.columns);
    if (qorel_focus_build(o.tmpl.c_str(), o.page.c_str()) != 0)
      return fail_render("cannot build the focus list", o.tmpl, o.page);
    grid = grid_html(read_focus());
  } else if (qorel_render(o.tmpl.c_str(), o.page.c_str()) != 0) {
    return fail_render("cannot render", o.tmpl, o.page);
  }
  print_warnings(o.tmpl);
  // `html` is assigned only once everything has worked, so a caller's string is untouched after an
  // error code.
  html = document(o, read_nodes(), grid);
  return kOk;
}

// What the files of the input look like now: names, sizes and times.
std::string input_stamp(const std::string &path) {
  namespace fs = std::filesystem;
  // Passing an error code selects the overloads that do not throw, so a file that disappears while
  // being looked at cannot end the watch.
  std::error_code ec;
  std::vector<fs::path> files;
  if (fs::is_directory(path, ec)) {
    files = folder_files(path);
  } else {
    files.push_back(path);
    // For a single file the two side files in its folder are listed whether they exist or not, so
    // that creating one later counts as a change.
    for (const char *side : {"strings.json", "ffqo.json"})
      files.push_back(fs::path(path).parent_path() / side);
  }
  std::string stamp;
  for (const auto &f : files) {
    auto size = fs::file_size(f, ec);
    auto time = fs::last_write_time(f, ec).time_since_epoch().count();
    // A missing file is written with size 0 and the fixed time that last_write_time returns on
    // failure. The entry stays the same from tick to tick and changes when the file appears.
    stamp += f.string() + ":" + std::to_string(ec ? 0 : size) + ":" + std::to_string(time) + "\n";
  }
  return stamp;
}

// The source line of a finding, cut to a window around its column when long,
// and the caret under the column; tabs stay tabs so that the caret lines up.
std::string excerpt(const std::string &text, const Finding &f) {
  // Both are counted in code points, not bytes. Column 81 gives col 80, so the window starts at 30
  // and ends before 140 or at the end of the line.
  const size_t kBefore = 50, kWidth = 110;
  size_t start = 0;
  for (int line = 1; line < f.line; ++line) {
    size_t end = text.find('\n', start);
    // The finding names a line the text does not have, so there is nothing to show and the finding
    // appears without an excerpt.
    if (end == std::string::npos) return "";
    start = end + 1;
  }
  // On a last line without a newline, find returns npos; npos minus `start` is still larger than
  // what remains, so substr takes the rest of the text.
  std::string line = text.substr(start, text.find('\n', start) - start);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string> points;  // the line's code points
  for (size_t i = 0; i < line.size(); ++i) {
    // In UTF-8 a byte of the form 10xxxxxx continues the character before it, so only other bytes
    // start a new point: the two bytes of "é" become one. The test for an empty list covers a line
    // that begins with a continuation byte, where back() would have nothing to refer to.
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80 || points.empty())
      points.emplace_back();
    points.back() += line[i];
  }
  // Columns count from 1. Anything lower is taken as 1, which keeps the subtraction from wrapping
  // to a huge unsigned number.
  size_t col = static_cast<size_t>(std::max(f.column, 1)) - 1;
  size_t from = col > kBefore ? col - kBefore : 0;
  size_t to = std::min(points.size(), from + kWidth);
  // The ellipsis takes up one character of the shown line, so the caret line starts with one space
  // to match it.
  std::string shown = from > 0 ? "\u2026" : "", caret = from > 0 ? " " : "";
  for (size_t i = from; i < to; ++i) shown += points[i];
  if (to < points.size()) shown += "\u2026";
  // A column beyond the end of the line is padded with spaces, so the caret can stand after the
  // last character, where something is missing.
  for (size_t i = from; i < col; ++i) caret += i < points.size() && points[i] == "\t" ? "\t" : " ";
  std::string number = std::to_string(f.line);
  return "<pre class=\"source\"><span class=\"gutter\">" + number + " | </span>" +
         html_escape(shown) + "\n<span class=\"gutter\">" + std::string(number.size(), ' ') +
         " | </span><span class=\"caret\">" + caret + "^</span></pre>";
}

// `text` has to be the text of the entry the finding belongs to, because excerpt counts lines in
// it.
std::string finding_html(const std::string &text, const Finding &f) {
  std::string place = entry_label(f.entry);
  if (f.has_pos) place += ":" + std::to_string(f.line) + ":" + std::to_string(f.column);
  if (!f.path.empty()) place += " \u00b7 " + f.path;
  std::string out = std::string("<li class=\"finding ") + severity_name(f.severity) + "\"" +
                    attr("data-id", f.id) + "><div class=\"where\"><span class=\"severity\">" +
                    severity_name(f.severity) + "</span><span class=\"place\">" +
                    html_escape(place) + "</span> [" + html_escape(f.id) +
                    "]</div><div class=\"message\">" + html_escape(f.message) + "</div>";
  if (f.has_pos) out += excerpt(text, f);
  if (!f.hint.empty()) out += "<div class=\"hint\">" + html_escape(f.hint) + "</div>";
  return out + "</li>";
}

// What stops the page: the library's reason, then every lint finding of the
// template, each at its source line, in the page's own style.
std::string broken_document(const PreviewOptions &o, bool loaded) {
  // The reason and the warnings are copied before lint runs below, so nothing lint does in the
  // library can change what is reported here.
  std::string why = str(qorel_last_error());
  for (int i = 0; i < qorel_warning_count(); ++i) why += "\n" + warning_for(i, o.tmpl);
  std::string list;
  int count = 0;
  if (loaded && qorel_has_template(o.tmpl.c_str())) {
    std::string text = str(qorel_entry_text(o.tmpl.c_str()));
    // Findings in other entries are dropped, since `text` holds only the template and their line
    // numbers would point at unrelated lines.
    for (const auto &f : lint_loaded({o.tmpl}).findings)
      if (f.entry == o.tmpl) {
        list += finding_html(text, f);
        ++count;
      }
  }
  std::string out =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>qorel preview: the page "
      "cannot be shown</title><style>" +
      std::string(kStyle) +
      "</style></head>\n<body class=\"broken\"><header class=\"broken\"><h1>The page cannot "
      "be shown</h1><p id=\"error\" style=\"white-space:pre-line\">" +
      html_escape(why) + "</p></header>\n<main id=\"problems\">";
  if (count > 0)
    out += "<section class=\"section\"><h2>" + std::to_string(count) +
           (count == 1 ? " finding of lint" : " findings of lint") +
           "</h2><ol class=\"findings\">" + list + "</ol></section>";
  return out + "<p>The page reloads when a file changes.</p></main>\n</body></html>\n";
}

// The page, or what stops it, with the script that reloads on a change.
std::string live_page(const PreviewOptions &o, int version) {
  std::string html;
  bool loaded = false;
  if (make_page(o, html, &loaded) != kOk) html = broken_document(o, loaded);
  std::string script = kReloadScript;
  // 9 is the length of "%VERSION%". The number put in is the one the script compares with the
  // reply of /version.
  script.replace(script.find("%VERSION%"), 9, std::to_string(version));
  // The search runs from the end, so it finds the closing tag of the document itself.
  size_t body = html.rfind("</body>");
  return html.insert(body == std::string::npos ? html.size() : body, script);
}

// The version, the stamp and the page live in this frame and both lambdas refer to them, which
// holds as long as serve has not returned.
int run_watch(const PreviewOptions &o) {
  int version = 1;
  // Taken before the page is built: a file saved during the build then differs from the stamp at
  // the next tick. Taken afterwards, that change would go unnoticed. The tick keeps the same
  // order.
  std::string stamp = input_stamp(o.bundle);
  std::string page = live_page(o, version);
  auto tick = [&] {
    std::string now = input_stamp(o.bundle);
    if (now == stamp) return;
    stamp = now;
    // The version goes up before the build so that the new page carries the new number. It also
    // goes up when the page is broken, so the browser moves on to the error page and back.
    page = live_page(o, ++version);
    std::cerr << "qorel: reloaded (version " << version << ")\n";
  };
  auto handler = [&](const std::string &path) -> HttpReply {
    if (path == "/") return {200, "text/html; charset=utf-8", page};
    // The bare number, with no newline: the script compares the reply exactly, and any extra
    // character would make it reload every time it asks.
    if (path == "/version") return {200, "text/plain", std::to_string(version)};
    return {404, "text/plain", "not found\n"};
  };
  return serve(o.port, handler, tick);
}

int run_preview(const PreviewOptions &o) {
  if (o.watch) return run_watch(o);
  if (o.out.empty()) return usage_error("preview wants -o FILE, or --watch to serve the page");
  std::string html;
  // A page that fails to build returns before write_output, so an earlier output file is left as
  // it was.
  if (int rc = make_page(o, html); rc != kOk) return rc;
  if (!write_output(o.out, html)) {
    std::cerr << "qorel: cannot write " << o.out << "\n";
    return kProblem;
  }
  return kOk;
}

}  // namespace

// The options are held by a shared pointer because the parser keeps references to the fields and
// the command runs after this function has returned. The copy in the returned lambda keeps them
// alive until then.
Command make_preview(CLI::App &parent) {
  auto o = std::make_shared<PreviewOptions>();
  CLI::App *app = parent.add_subcommand(
      "preview", "Write a page as one self-contained HTML file, or serve it live with --watch");
  add_bundle_arg(*app, o->bundle);
  app->add_option("TEMPLATE", o->tmpl, "template entry, e.g. settings.json")->required();
  app->add_option("PAGE", o->page, "page path");
  auto *out = app->add_option("-o,--output", o->out, "HTML file to write, - for standard output");
  app->add_flag("--watch", o->watch,
                "serve the page on 127.0.0.1 and reload it when a file of the input changes")
      ->excludes(out);
  // Outside 0..65535 the port would wrap to another one without a word.
  app->add_option("--port", o->port, "port of --watch, 0 for any free one")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  app->add_option("--form", o->form, "form factor: handheld, desktop or tv")
      ->check(CLI::IsMember({"handheld", "desktop", "tv"}))
      ->capture_default_str();
  app->add_option("--columns", o->columns, "TV grid columns, 0 for the page's own");
  o->ctx.add_to(*app);
  return {app, [o] { return run_preview(*o); }};
}

}  // namespace qt
