// qorel matrix: every item of a page against platforms and, on request,
// versions, editions and global flags: shown or hidden, as the library
// renders it.
#include <qorel.h>

#include <iostream>
#include <memory>

#include "commands.h"
#include "pages.h"
#include "text.h"

namespace qt {

namespace {

struct MatrixOptions {
  std::string bundle, tmpl, page;
  // An empty platforms list stands for kPlatforms; empty versions or editions leave the value of
  // ctx alone.
  std::vector<std::string> platforms, versions, editions, flags;
  ContextOptions ctx;
  bool json = false;
};

// One column: the options' context with these changed.
struct Column {
  // An empty version, edition or flag means the context's own value is kept.
  std::string platform, version, edition, flag;
  std::string label() const {
    std::string out = platform;
    // Blank parts leave no gap: version 2.0, no edition and flag beta give the platform followed
    // by " 2.0 +beta".
    for (const auto *part : {&version, &edition}) out += part->empty() ? "" : " " + *part;
    return flag.empty() ? out : out + " +" + flag;
  }
};

std::vector<Column> columns(const MatrixOptions &o) {
  // The leading blank flag gives each combination a column without an extra flag, to compare the
  // flagged ones with. Two platforms, two versions, no editions and one flag make 2 * 2 * 1 * 2 =
  // 8 columns.
  std::vector<std::string> versions = o.versions, editions = o.editions, flags = {""};
  // An empty list would empty the whole product, so one blank value stands in and the loop below
  // runs once for it.
  if (versions.empty()) versions = {""};
  if (editions.empty()) editions = {""};
  flags.insert(flags.end(), o.flags.begin(), o.flags.end());
  std::vector<Column> out;
  // Flags vary fastest, which puts the flagged columns right beside their unflagged one.
  for (const auto &p : o.platforms.empty() ? kPlatforms : o.platforms)
    for (const auto &v : versions)
      for (const auto &e : editions)
        for (const auto &f : flags) out.push_back({p, v, e, f});
  return out;
}

// Which items of the page the column's context shows; an exit code after
// printing why the column cannot be rendered.
int shown_in(const MatrixOptions &o, const JsonValue &root, const Column &c,
             std::vector<SourceItem> &shown) {
  // Works on a copy, so what one column changes does not leak into the next. The column's flag is
  // added to the global flags already in the context, while platform, version and edition replace
  // theirs.
  ContextOptions ctx = o.ctx;
  ctx.platform = c.platform;
  if (!c.version.empty()) ctx.app_version = c.version;
  if (!c.edition.empty()) ctx.edition = c.edition;
  if (!c.flag.empty()) ctx.global_flags.push_back(c.flag);
  ctx.clean_empty = false;
  // The context has to be applied before the render, as qorel_render() gets only the template and
  // the page.
  if (int rc = ctx.apply(); rc != kOk) return rc;
  if (qorel_render(o.tmpl.c_str(), o.page.c_str()) != 0)
    return fail_render("cannot render for " + c.label(), o.tmpl, o.page);
  // line_up() is not handed the render result, so it must follow this column's render before
  // another one takes its place.
  shown = line_up(root, o.page, ctx.max_depth);
  return kOk;
}

void print_table(const std::vector<Column> &cols,
                 const std::vector<std::vector<SourceItem>> &grid) {
  // Starts at 4, the length of the heading "item", so short paths do not make the column narrower
  // than its title.
  size_t width = 4;
  for (const auto &it : grid[0]) width = std::max(width, display_width(it.path));
  auto row = [](std::string line) {
    // Cuts the padding of the last cell. For a line of blanks only, find_last_not_of gives npos,
    // npos + 1 wraps to 0 and the whole line goes.
    line.erase(line.find_last_not_of(' ') + 1);
    std::cout << line << "\n";
  };
  std::string head = fit("item", width);
  for (const auto &c : cols) head += "  " + c.label();
  row(head);
  // Rows take their path from the first column and their marks from grid[c][i], so all columns
  // must list the same items in the same order; an item that is hidden still needs its place in
  // the list.
  for (size_t i = 0; i < grid[0].size(); ++i) {
    std::string line = fit(grid[0][i].path, width);
    // A cell is as wide as its column's label, which keeps the marks under the start of the
    // labels.
    for (size_t c = 0; c < cols.size(); ++c)
      line += "  " + fit(grid[c][i].shown ? "+" : ".", display_width(cols[c].label()));
    row(line);
  }
  // Not "x": render --all marks hidden items with it.
  std::cout << "+ shown, . hidden; " << grid[0].size() << " items, " << cols.size()
            << " contexts\n";
}

void print_json(const MatrixOptions &o, const std::vector<Column> &cols,
                const std::vector<std::vector<SourceItem>> &grid) {
  std::string out =
      "{\"template\":" + json_quote(o.tmpl) + ",\"page\":" + json_quote(o.page) + ",\"contexts\":[";
  for (size_t c = 0; c < cols.size(); ++c) {
    out += std::string(c ? "," : "") + "{\"platform\":" + json_quote(cols[c].platform);
    // Blank fields are left out, so a context names its platform and just what the column changed.
    if (!cols[c].version.empty()) out += ",\"version\":" + json_quote(cols[c].version);
    if (!cols[c].edition.empty()) out += ",\"edition\":" + json_quote(cols[c].edition);
    if (!cols[c].flag.empty()) out += ",\"flag\":" + json_quote(cols[c].flag);
    out += "}";
  }
  out += "],\"items\":[";
  for (size_t i = 0; i < grid[0].size(); ++i) {
    const SourceItem &it = grid[0][i];
    out += std::string(i ? "," : "") + "{\"path\":" + json_quote(it.path) +
           ",\"key\":" + json_quote(it.key) + ",\"type\":" + json_quote(it.type) +
           ",\"depth\":" + std::to_string(it.depth) + ",\"shown\":[";
    // The booleans follow the order of "contexts": the third one belongs to the third context.
    for (size_t c = 0; c < cols.size(); ++c)
      out += std::string(c ? "," : "") + (grid[c][i].shown ? "true" : "false");
    out += "]}";
  }
  std::cout << out << "]}\n";
}

int run_matrix(const MatrixOptions &o) {
  if (!load_bundle(o.bundle)) return kProblem;
  // Checked before any rendering, so a mistyped version is reported as a usage error and not as a
  // failure of one column.
  for (const auto &v : o.versions)
    if (qorel_version_parse(v.c_str()) != 0)
      return usage_error("--versions: '" + v + "' is not a version");
  std::optional<JsonValue> root;
  // root may be dereferenced only after kOk, so this return has to stay ahead of the uses below.
  if (int rc = open_template(o.tmpl, o.bundle, root); rc != kOk) return rc;
  if (std::string why = missing_page(reachable_pages(*root), o.page); !why.empty()) {
    std::cerr << "qorel: " << why << "\n";
    return kProblem;
  }
  // Versions, editions and flags hold at least one value each by now, so one platform is enough
  // for a column. Both printers read grid[0] and rely on that.
  std::vector<Column> cols = columns(o);
  std::vector<std::vector<SourceItem>> grid;
  // All columns are rendered before anything is printed; if one fails, standard output gets no
  // half-finished table.
  for (const auto &c : cols) {
    std::vector<SourceItem> shown;
    if (int rc = shown_in(o, *root, c, shown); rc != kOk) return rc;
    grid.push_back(std::move(shown));
  }
  if (o.json)
    print_json(o, cols, grid);
  else
    print_table(cols, grid);
  return kOk;
}

}  // namespace

Command make_matrix(CLI::App &parent) {
  auto o = std::make_shared<MatrixOptions>();
  CLI::App *app = parent.add_subcommand(
      "matrix", "Show which items of a page each platform, version, edition and flag shows");
  add_bundle_arg(*app, o->bundle);
  app->add_option("TEMPLATE", o->tmpl, "template entry, e.g. settings.json")->required();
  app->add_option("PAGE", o->page, "page path (default: the root page)");
  // The comma splits the argument first, so each platform in the list is checked against
  // kPlatforms by itself.
  app->add_option("--platforms", o->platforms, "platforms to show (default: all)")
      ->delimiter(',')
      ->check(CLI::IsMember(kPlatforms));
  app->add_option("--versions", o->versions, "application versions, e.g. 2.0,3.1.0")
      ->delimiter(',');
  app->add_option("--editions", o->editions, "editions, compared with PlatEdition")->delimiter(',');
  app->add_option("--flags", o->flags, "global flags, each tried on its own")->delimiter(',');
  app->add_flag("--json", o->json, "the matrix as JSON");
  o->ctx.add_to(*app, false);
  return {app, [o] { return run_matrix(*o); }};
}

}  // namespace qt
