// The checks of what devices will show that no single member reveals: flags
// no ffqo.json declares, TV grids and focus, sub-pages the TV opens empty,
// version ranges upside down, strings.json blocks the loader skips, and the
// JSON the engine tolerates but other tools refuse. What the engine does is
// asked of the library (renders, focus lists, translations) wherever it can
// tell.
#include <qorel.h>

#include <algorithm>
#include <map>
#include <set>

#include "common.h"
#include "lint.h"

namespace qt {

namespace {

// The engine's grid: a suggestion outside this range gives way to its fallback.
const int kMinColumns = 1, kMaxColumns = 32;

std::string in_quotes(const std::string &s) {
  return "\"" + s + "\"";
}
std::string code(const std::string &s) {
  return "`" + s + "`";
}
// An empty path yields the bare name, so members of the root object get no leading dot: join("",
// "Group") is "Group", join("Settings[0]", "Group") is "Settings[0].Group".
std::string join(const std::string &path, const std::string &name) {
  return path.empty() ? name : path + "." + name;
}
std::string plural(size_t n, const std::string &noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}
std::string list_of(const std::vector<std::string> &names) {
  std::string out;
  for (const auto &n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// The last member of that name ignoring ASCII case, as the engine reads it.
const JsonMember *member(const JsonValue &obj, std::string_view name) {
  // The scan runs on past the first match because the last one counts; the pointer is into `obj`
  // and stays valid as long as that tree does. Null when no member has the name.
  const JsonMember *found = nullptr;
  for (const auto &m : obj.members)
    if (iequal(m.name, name)) found = &m;
  return found;
}

// A member reached through nested objects, as the engine reads it: objects of
// one name given twice are merged and the later scalar wins.
struct Reached {
  // Null when nothing was reached. It points into the parsed tree, so a Reached must not outlive
  // the JsonRead it came from.
  const JsonMember *m = nullptr;
  std::string path;  // member path from the start object, names as written
};

// Follows every member that matches names[at], not just one, so two Extension objects both
// contribute. If the first holds MinVersion and the second only MaxVersion, each is still found.
// `names` must not be empty, since names[at] is read at once.
void reach_into(const JsonValue &obj, const std::vector<std::string_view> &names, size_t at,
                const std::string &path, Reached &out) {
  for (const auto &m : obj.members) {
    if (!iequal(m.name, names[at])) continue;
    if (at + 1 == names.size()) {
      // Each later match overwrites `out`, which is how the later scalar wins. An object or list
      // of the same name is passed over and leaves an earlier scalar in place.
      if (m.value.is_scalar_text()) out = {&m, join(path, m.name)};
    } else if (m.value.is_object()) {
      reach_into(m.value, names, at + 1, join(path, m.name), out);
    }
  }
}

// The scalar member at the end of `names`, or {} when there is none.
Reached reach(const JsonValue &obj, const std::vector<std::string_view> &names,
              const std::string &path) {
  Reached out;
  reach_into(obj, names, 0, path, out);
  return out;
}

// A template flag's text without the blanks the engine ignores around it.
std::string_view flag_word(const std::string &text) {
  // The explicit length 7 keeps the closing NUL in the set of blanks; built from the bare literal,
  // the string would end before it. The result is a view into `text`, which has to outlive it.
  size_t a = text.find_first_not_of(std::string(" \t\n\v\f\r\0", 7));
  if (a == std::string::npos) return {};
  size_t b = text.find_last_not_of(std::string(" \t\n\v\f\r\0", 7));
  return std::string_view(text).substr(a, b - a + 1);
}

// A template flag's "true": that word in any case, blanks around it ignored.
bool flag_true(const std::string &text) {
  return iequal(flag_word(text), "true");
}

// A flag text other than "true" or "false", which reads as false without a word.
bool odd_flag(const std::string &text) {
  // Empty or all-blank text is not odd, so it draws no finding. "yes" and "1" are odd, " TRUE " is
  // not.
  std::string_view w = flag_word(text);
  return !w.empty() && !iequal(w, "true") && !iequal(w, "false");
}

// Fills a finding whose place is a byte offset into the entry's text. Line, column and `fix` keep
// their defaults, so what this file reports carries advice in `hint` but no mechanical edit.
Finding finding(const std::string &entry, size_t pos, const std::string &path,
                const std::string &key, Severity severity, const std::string &id,
                const std::string &message, const std::string &hint) {
  Finding f;
  f.entry = entry;
  f.has_pos = true;
  f.pos = pos;
  f.path = path;
  f.key = key;
  f.severity = severity;
  f.id = id;
  f.message = message;
  f.hint = hint;
  return f;
}

// ---- the text itself ---------------------------------------------------------

struct StringSpan {
  size_t start = 0;
  bool multiline = false;
};

// What a pass over the text finds outside strings, up to `stop`.
struct TextScan {
  std::vector<size_t> comments, trailing_commas;
  std::vector<StringSpan> strings;
};

// Expects t[i] to be the opening quote and returns the index of the closing one, so that the
// caller's own ++i steps past it. For an unclosed string the result is `stop`, or one more when a
// backslash is the last character before it, so it must be compared and not used as an index.
size_t skip_string(std::string_view t, size_t i, size_t stop, StringSpan &span) {
  char quote = t[i];
  for (++i; i < stop && t[i] != quote; ++i) {
    // The character after a backslash is skipped unseen: an escaped quote does not end the string,
    // and an escaped line break does not make it multiline.
    if (t[i] == '\\')
      ++i;
    else if (t[i] == '\n')
      span.multiline = true;
  }
  return i;
}

// Returns the index of the comment's last character (the line break, or the slash of the closing
// mark), or `stop` when the comment is not closed before it. The caller must have made sure that
// t[i + 1] exists.
size_t skip_comment(std::string_view t, size_t i, size_t stop) {
  if (t[i + 1] == '/') {
    size_t end = t.find('\n', i);
    return end == std::string_view::npos ? stop : std::min(end, stop);
  }
  // The search starts behind the opening mark, so that its own star cannot serve as the start of
  // the closing one.
  size_t end = t.find("*/", i + 2);
  return end == std::string_view::npos ? stop : std::min(end + 1, stop);
}

// Walks the text once, jumping over strings and comments whole, so that marks inside them are not
// taken for syntax. Each branch leaves `i` on the last character it used, and the loop's ++i moves
// on.
TextScan scan_text(std::string_view t, size_t stop) {
  TextScan out;
  // syntax_error_place passes pos + 1, which can lie past the end of the text.
  stop = std::min(stop, t.size());
  // The last comma with nothing but blanks and comments after it, npos when there is none. In `[1,
  // 2, ]` the 2 clears the first comma, and the second is still held when ] arrives, so offset 5
  // is recorded.
  size_t comma = std::string_view::npos;
  for (size_t i = 0; i < stop; ++i) {
    char c = t[i];
    // Single quotes open strings too, and a string ends just at the quote that opened it, so
    // "it's" is one string.
    if (c == '"' || c == '\'') {
      StringSpan span{i, false};
      i = skip_string(t, i, stop, span);
      out.strings.push_back(span);
      comma = std::string_view::npos;
    } else if (c == '/' && i + 1 < t.size() && (t[i + 1] == '/' || t[i + 1] == '*')) {
      // `comma` is left alone here: a comma followed by a comment and then ] is still a trailing
      // one.
      out.comments.push_back(i);
      i = skip_comment(t, i, stop);
    } else if (c == ',') {
      comma = i;
    } else if (c == ']' || c == '}') {
      if (comma != std::string_view::npos) out.trailing_commas.push_back(comma);
      // Cleared once recorded, so that `,]}` counts one trailing comma and not two.
      comma = std::string_view::npos;
    } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      comma = std::string_view::npos;
    }
  }
  return out;
}

// Gives at most one note of each kind per entry, at the first occurrence and with the total in the
// message, so a file full of comments does not flood the report. Callers run it after the entry
// was read to a root object, so it does not deal with broken JSON itself.
void lenient_json(const std::string &entry, std::vector<Finding> &out) {
  std::string text = str(qorel_entry_text(entry.c_str()));
  TextScan scan = scan_text(text, text.size());
  const char *refuse =
      "the engine accepts it, but strict JSON tools (jq, schema validators, "
      "JSON editors) refuse the file";
  if (!scan.comments.empty())
    out.push_back(finding(
        entry, scan.comments[0], "", "", Severity::Note, "json-comment",
        "a comment (" + plural(scan.comments.size(), "comment") + " in this file): " + refuse,
        "remove the comments where the file must pass such tools"));
  if (!scan.trailing_commas.empty())
    out.push_back(finding(entry, scan.trailing_commas[0], "", "", Severity::Note, "trailing-comma",
                          "a comma before ] or } (" +
                              plural(scan.trailing_commas.size(), "trailing comma") +
                              " in this file): " + refuse,
                          "remove the comma"));
}

// ---- items ---------------------------------------------------------------

}  // namespace

void for_each_page_item(const JsonValue &group, const std::string &path,
                        const std::function<void(const JsonValue &, const std::string &)> &visit) {
  const JsonValue *settings = group.get("Settings");
  // A group without a Settings list simply has no items; this is no error here, and empty_sub_page
  // reports it for sub-pages.
  if (settings == nullptr || !settings->is_array()) return;
  for (size_t s = 0; s < settings->items.size(); ++s) {
    const JsonValue *items =
        settings->items[s].is_object() ? settings->items[s].get("Items") : nullptr;
    if (items == nullptr || !items->is_array()) continue;
    // Elements that are no objects are skipped but keep their index, so the path matches the list
    // as written: for `[null, {...}]` the visit gets Items[1].
    for (size_t i = 0; i < items->items.size(); ++i)
      if (items->items[i].is_object())
        visit(items->items[i],
              join(path, "Settings[" + std::to_string(s) + "].Items[" + std::to_string(i) + "]"));
  }
}

namespace {

// `item` points into the parsed tree, which must outlive the reference. `key` is "" for an item
// without a scalar Key.
struct ItemRef {
  const JsonValue *item;
  std::string path, key;
};

// The items of the group's page in document order, and with `sub_pages` those
// of every page below it.
void collect_items(const JsonValue &group, const std::string &path, int depth, bool sub_pages,
                   std::vector<ItemRef> &out) {
  const int kDepth = 256;  // as deep as the engine reads
  // Each nested Group adds 3 to the depth, so pages down to 85 Groups below the root are collected
  // (85 * 3 = 255) and the 86th (258) is not. The bound also limits the recursion.
  if (depth > kDepth) return;
  for_each_page_item(group, path, [&](const JsonValue &it, const std::string &ipath) {
    // The item goes in before the items of its own sub-page, which gives document order.
    out.push_back({&it, ipath, it.scalar("Key").value_or("")});
    const JsonMember *g = member(it, "Group");
    if (sub_pages && g != nullptr && g->value.is_object())
      collect_items(g->value, join(ipath, g->name), depth + 3, true, out);
  });
}

// The flag names ffqo.json declares (the Keys of its root Settings).
std::optional<std::vector<std::string>> declared_flags() {
  // nullopt (no ffqo.json, or no object in it) and an empty list mean different things:
  // item_checks drops the flag check for the first, while with the second each flag without a
  // colon counts as undeclared.
  if (!qorel_has_template("ffqo.json")) return std::nullopt;
  JsonRead read = read_json(str(qorel_entry_text("ffqo.json")), Dialect::Template);
  if (!read.root || !read.root->is_object()) return std::nullopt;
  std::vector<std::string> names;
  const JsonValue *settings = read.root->get("Settings");
  if (settings != nullptr && settings->is_array())
    for (const auto &s : settings->items)
      if (auto k = s.is_object() ? s.scalar("Key") : std::nullopt) names.push_back(*k);
  return names;
}

// A runtime flag is written name=value by the host but tested as name:value.
std::string undeclared_flag_hint(const std::string &flag, const std::string &near,
                                 const std::vector<std::string> &declared) {
  size_t eq = flag.find('=');
  // Just the first = is replaced, and one at the very start is no name=value: "mode=a" leads to
  // "mode:a", while "=a" falls through to the other hints.
  if (eq != std::string::npos && eq > 0)
    return "for the runtime flag " + flag + " write " +
           in_quotes(flag.substr(0, eq) + ":" + flag.substr(eq + 1));
  if (!near.empty()) return "did you mean " + code(near) + "?";
  return "declare it in ffqo.json (flags there: " + list_of(declared) + ")";
}

void undeclared_flag(const std::string &entry, const ItemRef &r,
                     const std::vector<std::string> &declared, std::vector<Finding> &out) {
  Reached f = reach(*r.item, {"Extension", "FeatureFlag"}, r.path);
  if (f.m == nullptr) return;
  const std::string &flag = f.m->value.text;
  // name:value flags are the host's runtime flags, which ffqo.json does not hold.
  if (flag.empty() || flag.find(':') != std::string::npos) return;
  // The match is exact, letter case included, so a flag that differs from a declared one just in
  // case is reported as well.
  if (std::find(declared.begin(), declared.end(), flag) != declared.end()) return;
  std::string near = nearest(flag, declared);
  out.push_back(finding(
      entry, f.m->pos, f.path, r.key, Severity::Warning, "undeclared-flag",
      "feature flag " + in_quotes(flag) +
          " is declared in no ffqo.json setting: with the bundle's flags the item is hidden on "
          "every platform, unless the host sets that flag itself",
      undeclared_flag_hint(flag, near, declared)));
}

bool valid_version(const std::string &v) {
  // The library answers 0 for a version it can parse. Empty text is turned down before asking.
  return !v.empty() && qorel_version_parse(v.c_str()) == 0;
}

void min_above_max(const std::string &entry, const ItemRef &r, std::vector<Finding> &out) {
  // The bounds are compared per platform, because each platform's block has its own pair. reach()
  // may take the two from different Extension objects of the item.
  for (const char *platform : device_platforms()) {
    Reached lo = reach(*r.item, {"Extension", platform, "MinVersion"}, r.path);
    Reached hi = reach(*r.item, {"Extension", platform, "MaxVersion"}, r.path);
    if (lo.m == nullptr || hi.m == nullptr) continue;
    const std::string &min = lo.m->value.text, &max = hi.m->value.text;
    // A bound that does not parse has no place in an order, so the pair is left out here.
    if (!valid_version(min) || !valid_version(max)) continue;
    // Equal bounds pass, as they still name one version. MinVersion 15 with MaxVersion 12 is
    // reported, at the MinVersion member.
    if (qorel_version_compare(min.c_str(), max.c_str()) <= 0) continue;
    out.push_back(finding(
        entry, lo.m->pos, lo.path, r.key, Severity::Warning, "min-above-max",
        "MinVersion " + min + " is above MaxVersion " + max +
            ": no version is left out as that suggests, since MaxVersion decides alone: on " +
            platform + " every version up to " + max +
            " sees the item and every later one does not",
        "keep one bound: MaxVersion " + max + " alone does the same; for \"from " + min +
            " on\" write only MinVersion " + min));
  }
}

// Looks for flags that an author meant to set but that read as false. "Focusable": "yes" is
// reported; "true", "false" and empty text are not.
void focus_texts(const std::string &entry, const ItemRef &r, std::vector<Finding> &out) {
  for (const char *platform : kPlatforms)
    for (std::string_view name : {"Focusable", "DefaultFocus"}) {
      Reached s = reach(*r.item, {"Extension", platform, name}, r.path);
      if (s.m == nullptr || !odd_flag(s.m->value.text)) continue;
      bool focusable = name == "Focusable";
      std::string effect = focusable
                               ? "the item never takes the TV focus on " + std::string(platform)
                               : "it does nothing, the first TV focus goes elsewhere";
      std::string hint = focusable
                             ? "write \"true\", or \"false\" to keep the focus off the item"
                             : "write \"true\" to give the item the first focus, or remove it";
      out.push_back(finding(entry, s.m->pos, s.path, r.key, Severity::Warning, "flag-text",
                            code(std::string(platform) + "." + std::string(name)) +
                                " is the text " + in_quotes(s.m->value.text) +
                                ", which is not \"true\": " + effect,
                            hint));
    }
}

// Collects the items of the root page and its sub-pages in one go, so each item is checked once
// under its full path and not again for every page.
void item_checks(const std::string &entry, const JsonValue &root,
                 const std::optional<std::vector<std::string>> &declared,
                 std::vector<Finding> &out) {
  std::vector<ItemRef> items;
  collect_items(root, "", 0, true, items);
  for (const auto &r : items) {
    if (declared) undeclared_flag(entry, r, *declared, out);
    min_above_max(entry, r, out);
    focus_texts(entry, r, out);
  }
}

// ---- pages on a TV ---------------------------------------------------------

std::string page_name(const PageRef &page) {
  return page.path.empty() ? "the root page" : "page " + in_quotes(page.path);
}

// The page's focus list on the platform; -1 when it does not build.
int focus_count(const std::string &entry, const PageRef &page, const char *platform) {
  // The context has to be set before the build, since the focus list depends on the platform. The
  // build stays in the library afterwards, and callers read from it: items_shown() counts its
  // nodes and default_focus() asks it for the winner.
  lint_context(platform);
  // A failed build gives -1 and not 0, so that unfocusable_page does not mistake it for a page
  // without focusable items.
  if (qorel_focus_build(entry.c_str(), page.path.c_str()) != 0) return -1;
  return qorel_focus_count();
}

// Items of the page that the render under the last focus list shows.
int items_shown() {
  // Reads the nodes left by the latest build, so call it straight after focus_count(). Nodes of
  // another kind are not counted.
  int shown = 0;
  for (int i = 0; i < qorel_node_count(); ++i)
    shown += str(qorel_node_field(i, "kind")) == "item" ? 1 : 0;
  return shown;
}

// An element of Settings counts as a section when it is an object, with or without items:
// `"Settings": [null]` has none, `"Settings": [{}]` has one.
bool has_section(const JsonValue &group) {
  const JsonValue *settings = group.get("Settings");
  return settings != nullptr && settings->is_array() &&
         std::any_of(settings->items.begin(), settings->items.end(),
                     [](const JsonValue &s) { return s.is_object(); });
}

void empty_sub_page(const std::string &entry, const PageRef &page, std::vector<Finding> &out) {
  if (page.items > 0) return;
  std::string what = has_section(*page.group) ? "has sections but no items" : "has no sections";
  out.push_back(finding(entry, page.pos, page.member, "", Severity::Warning, "empty-group",
                        page_name(page) + " " + what + ": the TV opens an empty page",
                        "give it a section with items, or remove the Group"));
}

void unfocusable_page(const std::string &entry, const PageRef &page, std::vector<Finding> &out) {
  // A page without item objects is empty_sub_page's concern; reporting it here would name the same
  // page twice.
  if (page.items == 0) return;
  std::vector<std::string> on;
  // focus_count() must stay the left operand, because items_shown() counts the render it has just
  // made. Platforms where the page shows no items at all are passed over: there the trouble is not
  // the focus.
  for (const char *platform : device_platforms())
    if (focus_count(entry, page, platform) == 0 && items_shown() > 0) on.push_back(platform);
  if (on.empty()) return;
  out.push_back(finding(
      entry, page.pos, page.member, "", Severity::Warning, "no-focusable-item",
      page_name(page) + " shows items on " +
          (on.size() == device_platforms().size() ? "every platform" : list_of(on)) +
          " but none can take the TV focus: the TV opens a page where nothing can be chosen",
      "let one item take the focus: no Focusable other than \"true\" for that platform, and a "
      "Type that does not end in PreProcess"));
}

void default_focus(const std::string &entry, const PageRef &page, std::vector<Finding> &out) {
  std::vector<ItemRef> items;
  // Sub-pages are left out, as each page has a focus of its own and gets its own call.
  collect_items(*page.group, page.member, 0, false, items);
  for (const char *platform : device_platforms()) {
    // Holds pointers into `items`, which therefore must not grow or shrink after this.
    std::vector<std::pair<const ItemRef *, Reached>> marked;
    for (const auto &r : items) {
      Reached d = reach(*r.item, {"Extension", platform, "DefaultFocus"}, r.path);
      // Items without a Key are left out, since the library is asked for focusable items by key
      // further down.
      if (d.m != nullptr && flag_true(d.m->value.text) && !r.key.empty()) marked.push_back({&r, d});
    }
    // The cheap test comes first and spares a build for pages with fewer than two marks. The build
    // in focus_count() is also what the winner and the lookups below are read from, so it cannot
    // move down.
    if (marked.size() < 2 || focus_count(entry, page, platform) <= 0) continue;
    // Only the items the TV can focus compete; the library names the winner.
    std::string winner = str(qorel_focus_field(qorel_focus_default(), "key"));
    std::vector<std::pair<const ItemRef *, Reached>> focusable;
    for (const auto &m : marked)
      if (qorel_focus_find(m.first->key.c_str()) >= 0) focusable.push_back(m);
    // Counted again after the filter: of A, B and C marked, with B unable to take the focus and A
    // winning, one finding remains, for C. With just A and B marked there is none.
    if (focusable.size() < 2) continue;
    for (const auto &[r, d] : focusable) {
      // The winner is known by its key alone, so another marked item with the same key is not
      // reported either.
      if (r->key == winner) continue;
      out.push_back(finding(
          entry, d.m->pos, d.path, r->key, Severity::Warning, "default-focus-twice",
          std::string("more than one item of ") + page_name(page) + " is marked DefaultFocus on " +
              platform + ": the first one shown wins, " + code(winner) + ", not this one",
          "mark one item of the page for " + std::string(platform)));
    }
  }
}

// How the engine's count comes from the text, in words.
std::string column_reading(const std::string &bare, int used) {
  std::string columns = std::to_string(used) + " columns";
  // Hexadecimal is told apart first; the digit scan below would stop at the x and read "0x10" as
  // 0.
  if (bare.size() > 2 && bare[0] == '0' && (bare[1] == 'x' || bare[1] == 'X'))
    return "is hexadecimal: the engine reads it as " + columns;
  // An optional minus, then at most ten digits, which keeps std::stoll well within long long
  // whatever the length of the text. "auto" has no digit at the start and ends in the next branch.
  size_t from = bare.starts_with("-") ? 1 : 0, end = from;
  while (end < bare.size() && end - from < 10 && bare[end] >= '0' && bare[end] <= '9') ++end;
  if (end == from) return "is not a number: the engine uses " + columns + " instead";
  long long n = std::stoll(bare.substr(from, end - from)) * (from == 1 ? -1 : 1);
  // "4px" with 4 columns in use comes here: the digits give 4, and "px" is quoted as the part
  // ignored.
  if (n == used)
    return "is read as " + std::to_string(used) +
           ": the engine takes the number at its start and ignores " + in_quotes(bare.substr(end));
  // "40" is above 32 and "-3" below 1, so both get the range message. Ten digits are treated as
  // out of range whatever their value.
  if (n < kMinColumns || n > kMaxColumns || end - from == 10)
    return "is out of " + std::to_string(kMinColumns) + ".." + std::to_string(kMaxColumns) +
           ": the engine uses " + columns + " instead";
  // What is left is a number within range that is still not the engine's count, so the text states
  // the count and gives no cause.
  return "gives " + columns;
}

void grid_text(const std::string &entry, const PageRef &page, std::vector<Finding> &out) {
  Reached u = reach(*page.group, {"UseGrid"}, page.member);
  // An absent, empty or "false" UseGrid means a list on purpose and is not reported.
  if (u.m == nullptr || !odd_flag(u.m->value.text)) return;
  out.push_back(finding(entry, u.m->pos, u.path, "", Severity::Warning, "flag-text",
                        "`UseGrid` is the text " + in_quotes(u.m->value.text) +
                            ", which is not \"true\": the TV shows " + page_name(page) +
                            " as a list, not a grid",
                        "write \"true\" for a grid, or remove it"));
}

// What the engine does with the page's column suggestion.
void column_count(const std::string &entry, const PageRef &page, std::vector<Finding> &out) {
  const JsonValue &g = *page.group;
  auto grid = g.scalar("UseGrid");
  Reached c = reach(g, {"Extension", "iOS", "SuggestColumnCount"}, page.member);
  // The suggestion matters just for a page shown as a grid and with a section to take the count
  // from; otherwise there is nothing to compare.
  if (!grid || !flag_true(*grid) || c.m == nullptr || !has_section(g)) return;
  lint_context("iOS");
  qorel_set_clean_empty(0);  // the first section gives the count, shown or not
  // Zero stands for no count set by the host, the case the message speaks of; with a host count
  // the result would not show what the text gives.
  qorel_set_tv_columns(0);
  if (qorel_focus_build(entry.c_str(), page.path.c_str()) != 0) return;
  // Read after the successful build, which is what settles the count for this page.
  int used = qorel_tv_columns();
  std::string text = c.m->value.text;
  size_t a = text.find_first_not_of(" \t"), b = text.find_last_not_of(" \t");
  std::string bare = a == std::string::npos ? "" : text.substr(a, b - a + 1);
  // Silent when the text without its outer blanks is the count in plain digits: " 4 " passes with
  // 4 columns, "4px" and "40" do not.
  if (bare == std::to_string(used)) return;
  out.push_back(finding(entry, c.m->pos, c.path, "", Severity::Warning, "column-count",
                        "`SuggestColumnCount` " + in_quotes(text) + " of " + page_name(page) + " " +
                            column_reading(bare, used) + " (when the host sets no column count)",
                        "write a whole number from 1 to 32, e.g. " + std::to_string(used) +
                            " for what the TV shows now"));
}

void page_checks(const std::string &entry, const JsonValue &root, std::vector<Finding> &out) {
  qorel_set_explain(0);
  for (const auto &page : reachable_pages(root)) {
    // The root page belongs to no Group, so advice to remove its Group would make no sense.
    if (!page.path.empty()) empty_sub_page(entry, page, out);
    unfocusable_page(entry, page, out);
    default_focus(entry, page, out);
    column_count(entry, page, out);
    grid_text(entry, page, out);
  }
}

// ---- strings.json ------------------------------------------------------------

// What a device set to `language` shows for `key`, by the library's fallback.
std::string shown_text(const std::string &language, const std::string &key) {
  // The language is a setting of the whole library, so the one in force is copied first and put
  // back after the translation; otherwise later lookups would answer in `language`.
  std::string before = str(qorel_language());
  qorel_set_language(language.c_str());
  std::string text = str(qorel_translate(key.c_str()));
  qorel_set_language(before.c_str());
  return text;
}

// Numbers count as texts in strings.json; booleans, null, lists and objects do not.
bool is_text(const JsonValue &v) {
  return v.kind == JsonValue::Kind::String || v.kind == JsonValue::Kind::Number;
}

void nested_language(const JsonMember &lang, const JsonMember &block, std::vector<Finding> &out) {
  size_t texts = 0;
  std::string sample;
  // Counts the texts and keeps the name of the first as the sample: {"a": "x", "b": null, "c": 3}
  // gives 2 texts and the sample "a". A block without texts leaves the sample empty, and the
  // sentence on the fallback is dropped.
  for (const auto &t : block.value.members)
    if (is_text(t.value) && ++texts == 1) sample = t.name;
  std::string message = "the block " + in_quotes(block.name) + " nested inside language " +
                        in_quotes(lang.name) + " is lost: only texts are read there, so its " +
                        plural(texts, "text") + " are not loaded";
  if (!sample.empty() && qorel_set_language(block.name.c_str()) == 1)
    message += "; with language " + in_quotes(block.name) +
               " the fallback answers: " + in_quotes(sample) + " shows " +
               in_quotes(shown_text(block.name, sample));
  out.push_back(finding("strings.json", block.pos, join(lang.name, block.name), "",
                        Severity::Warning, "nested-language", message,
                        "move " + in_quotes(block.name) + " out of " + in_quotes(lang.name) +
                            " to the top level of strings.json"));
}

void non_text(const JsonMember &lang, const JsonMember &t, std::vector<Finding> &out) {
  // strings_checks has already sorted out strings, numbers and objects, so null is what remains
  // after these two kinds.
  const char *noun = t.value.kind == JsonValue::Kind::Bool    ? "a boolean"
                     : t.value.kind == JsonValue::Kind::Array ? "an array"
                                                              : "null";
  out.push_back(finding(
      "strings.json", t.pos, join(lang.name, t.name), "", Severity::Warning, "non-text-translation",
      "the translation of " + in_quotes(t.name) + " in " + in_quotes(lang.name) + " is " + noun +
          ": only strings and numbers are texts, so it is ignored and a device set to " +
          in_quotes(lang.name) + " shows " + in_quotes(shown_text(lang.name, t.name)),
      "write the text as a string"));
}

// A strings key no template uses that is a slip of one that is used.
void key_near_miss(const std::string &k, size_t pos, const CheckInput &in,
                   std::vector<Finding> &out) {
  // Exact matches leave here, so a distance of 0 further down means that the keys differ in letter
  // case alone.
  if (in.used_keys.count(k)) return;
  std::string best;
  // One above the largest distance accepted. With the strict comparison below, a difference in
  // case beats a one-letter slip, and among equals the first key in map order stays.
  size_t best_d = 2;
  for (const auto &[u, where] : in.used_keys) {
    size_t d = edit_distance(k, u);
    // One edit counts from four letters on, on both sides: "Setings" is taken for "Settings", but
    // "ok" is not taken for "on", as short keys are often one letter apart by chance.
    bool slip = d == 0 || (d == 1 && k.size() >= 4 && u.size() >= 4);
    if (slip && d < best_d) {
      best = u;
      best_d = d;
    }
  }
  if (best.empty()) return;
  out.push_back(finding("strings.json", pos, "", "", Severity::Warning, "key-near-miss",
                        "translation key " + in_quotes(k) + " is used by no template, but " +
                            in_quotes(best) + " is: keys match exactly, letter case included",
                        "did you mean " + code(best) + "?"));
}

// A key given twice in one language: the later text replaces the earlier one.
void duplicate_translations(const JsonMember &lang, std::vector<Finding> &out) {
  // The views point at the member names in the parsed tree, which the caller keeps alive. Keys are
  // compared exactly, so "Title" and "title" are two keys.
  std::map<std::string_view, const JsonMember *> seen;
  for (const auto &t : lang.value.members) {
    auto [first, fresh] = seen.emplace(t.name, &t);
    // A pair counts when both values are texts; values of other kinds are reported by
    // nested_language or non_text instead.
    if (fresh || !is_text(t.value) || !is_text(first->second->value)) continue;
    out.push_back(finding("strings.json", t.pos, join(lang.name, t.name), "", Severity::Warning,
                          "duplicate-member",
                          "translation key " + in_quotes(t.name) + " is given twice in " +
                              in_quotes(lang.name) + "; a device set to " + in_quotes(lang.name) +
                              " shows " + in_quotes(shown_text(lang.name, t.name)),
                          "keep one " + in_quotes(t.name) + " in " + in_quotes(lang.name)));
    // A key given three times as text thus yields two findings, at the second and the third place.
    first->second = &t;
  }
}

void strings_checks(const CheckInput &in, std::vector<Finding> &out) {
  if (!qorel_has_template("strings.json")) return;
  JsonRead read = read_json(str(qorel_entry_text("strings.json")), Dialect::Strings);
  if (!read.root || !read.root->is_object()) return;
  lenient_json("strings.json", out);
  // A key usually stands in several languages; it is checked for a near miss once, at its first
  // place in the file.
  std::set<std::string> seen;
  for (const auto &lang : read.root->members) {
    if (!lang.value.is_object()) continue;
    duplicate_translations(lang, out);
    for (const auto &t : lang.value.members) {
      // Each member takes one branch. The near-miss check waits for all_keys_known: with a
      // template left out or unreadable, a key could look unused though that template uses it.
      if (t.value.is_object())
        nested_language(lang, t, out);
      else if (!is_text(t.value))
        non_text(lang, t, out);
      else if (in.all_keys_known && seen.insert(t.name).second)
        key_near_miss(t.name, t.pos, in, out);
    }
  }
}

}  // namespace

std::vector<Finding> device_checks(const CheckInput &in) {
  std::vector<Finding> out;
  // Read once for the whole bundle, as the flags are shared by its templates.
  auto declared = declared_flags();
  for (const auto &entry : in.templates) {
    JsonRead read = read_json(str(qorel_entry_text(entry.c_str())), Dialect::Template);
    // A template that gives no root object is passed over without a finding, and the rest are
    // still checked.
    if (!read.root || !read.root->is_object()) continue;
    lenient_json(entry, out);
    item_checks(entry, *read.root, declared, out);
    page_checks(entry, *read.root, out);
  }
  // ffqo.json is not among in.templates, so its text is scanned here; `declared` being set tells
  // that it exists and was read.
  if (declared) lenient_json("ffqo.json", out);
  strings_checks(in, out);
  return out;
}

size_t syntax_error_place(std::string_view text, size_t pos) {
  // The character at `pos` has to be part of the scan. In `{"a": "x` with the line broken right
  // after x, the error is at offset 8, the break itself; scanning up to 9 sees it, marks the
  // string multiline and leads back to its quote at 6.
  TextScan scan = scan_text(text, pos + 1);
  // The last string need not be open still: one that ran over the line and closed at the next
  // quote is also the likelier cause of an error just behind it.
  if (!scan.strings.empty() && scan.strings.back().multiline) return scan.strings.back().start;
  return pos;
}

std::string syntax_hint(std::string_view text, size_t place, size_t pos,
                        const std::string &message) {
  // The reader's words, and what an author does about each.
  static const struct {
    // `says` is sought as a part of the reader's message and the first row that fits wins, so the
    // rows depend on the reader's wording; a message that fits none gets the general hint at the
    // end.
    const char *says, *hint;
  } kHints[] = {
      {"expected ',' or '}'", "add the missing , between members, or close the object with }"},
      {"expected ',' or ']'", "add the missing , between elements, or close the list with ]"},
      {"end of data", "the text ends too early: close every open \", [ and {"},
      {"no quotation", "add the closing \" of the string"},
      {"unclosed", "add the closing \" of the string"},
      {"expected ':'", "put a : between the member's name and its value"},
      {"string key", "write the member's name in double quotes, or remove the comma before }"},
      {"trailing", "remove what follows the closing } of the template"},
  };
  // The two differ when syntax_error_place went back to an opening quote, so the reader's message,
  // which is about `pos`, no longer helps.
  if (place != pos) {
    LineMap lines(text);
    return "close the string with a \" on line " + std::to_string(lines.line(place));
  }
  for (const auto &h : kHints)
    if (message.find(h.says) != std::string::npos) return h.hint;
  return "correct the JSON at this place; strings are written in \", members as \"name\": value";
}

}  // namespace qt
