// How lint's findings are written: text for people, one JSON document,
// GitHub workflow annotations, and SARIF 2.1.0 for code scanning.
#include <qorel.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

#include "common.h"
#include "input.h"
#include "lint.h"
#include "text.h"

namespace qt {

namespace {

// This table is the one source of rule texts: find_rule searches it by id, and lint_rule_ids and
// print_rules list it in this order. Ids have to stay unique, because a search stops at the first
// match and a second row with the same id would not be found. The severity here serves the rule
// listing; the report writers take a finding's own severity.
const LintRule kRules[] = {
    {"json-syntax", Severity::Error, "The text is not JSON, or text follows the JSON value",
     "Mend the JSON at the place given; the engine drops text after the value, so remove it or "
     "join it to the value."},
    {"refused", Severity::Error,
     "The parser refuses the template (empty, null, or a root that is no object)",
     "Give the template an object at its root, with its Settings."},
    {"broken-strings", Severity::Error,
     "strings.json is not JSON, not an object, or holds a language that is no object",
     "Make strings.json one object of languages, each an object of keys and texts."},
    {"broken-ffqo", Severity::Error, "ffqo.json is not JSON or not an object",
     "Make ffqo.json a template whose root settings name the flags."},
    {"missing-entry", Severity::Error, "A template named on the command line is not in the bundle",
     "Name an entry the bundle has (qorel ls lists them)."},
    {"no-schema", Severity::Error,
     "The library gave no template schema, so members were not checked",
     "Run the tool with the library it was built with."},
    {"zero-byte", Severity::Warning,
     "The text holds a zero byte; only the part before it is checked", "Remove the zero byte."},
    {"parser-warning", Severity::Warning, "Another warning of the template parser",
     "Follow the parser's message."},
    {"unknown-member", Severity::Warning,
     "A member no object of that kind has, or a near miss of one the engine reads",
     "Use the member the finding suggests, or remove it."},
    {"unknown-platform", Severity::Warning,
     "An object in an Extension under a name that is no platform",
     "Use one of Common, iOS, tvOS, UWP, Droid and SkiaMacOS."},
    {"misplaced-member", Severity::Warning, "A member the engine reads elsewhere",
     "Move the member to where the finding says the engine reads it."},
    {"wrong-type", Severity::Warning,
     "An object, array or scalar where the engine wants another kind",
     "Give the member the kind of value the finding names."},
    {"null-element", Severity::Warning, "A null in Settings or Items",
     "Remove the null, or put an object in its place."},
    {"duplicate-member", Severity::Warning, "A member given twice in one object",
     "Keep one of the two."},
    {"metadata-member", Severity::Note, "A member starting with $, skipped as metadata",
     "Remove it unless a tool of yours reads it."},
    {"type-near-miss", Severity::Warning,
     "A Type that misses the case-sensitive form the engine acts on",
     "Write the Type exactly as the engine reads it."},
    {"bool-enabled", Severity::Warning, "Enabled as a JSON boolean, which no platform acts on",
     "Write Enabled as the text \"True\" or \"False\"."},
    {"lowercase-true", Severity::Warning,
     "Enabled as \"true\" or \"false\": only \"True\" and \"False\" act",
     "Write \"True\" or \"False\", capitalised."},
    {"enabled-text", Severity::Warning, "Enabled as a text other than \"True\" or \"False\"",
     "Write \"True\" or \"False\"."},
    {"enabled-true", Severity::Note, "Enabled \"True\" where only \"False\" acts",
     "Remove it, or write \"False\" to hide the item."},
    {"common-enabled", Severity::Warning, "Common.Enabled, which no platform reads",
     "Set Enabled under each platform it should act on."},
    {"min-and-max", Severity::Warning, "MinVersion with MaxVersion: only the maximum decides",
     "Split the range over two items, or drop one bound."},
    {"short-max-version", Severity::Warning,
     "A MaxVersion with fewer parts than the bundle's versions",
     "Write the MaxVersion with as many parts as the bundle's versions."},
    {"invalid-version", Severity::Warning, "A version text that is ignored",
     "Write two to four numbers joined by dots, e.g. 2.5.0."},
    {"unread-member", Severity::Warning, "A rule member that nothing reads where it stands",
     "Move it to where it is read, or remove it."},
    {"duplicate-key", Severity::Warning,
     "Two items of a page, or two values of an item, with one Key",
     "Give each item of a page, and each value of an item, its own Key."},
    {"default-not-in-values", Severity::Warning, "A DefaultValue that is none of its Values' keys",
     "Make the DefaultValue the Key of one of the Values."},
    {"unreached-page", Severity::Warning, "A sub-page that no page path reaches",
     "Give the item of the sub-page a Key of its own, without \"/\"."},
    {"empty-page", Severity::Warning, "A page that shows none of its items on some platform",
     "Check the Enabled, version and flag rules of the page's items."},
    {"missing-translation", Severity::Warning,
     "Texts that other languages translate and this one does not",
     "Add the texts to that language in strings.json."},
    {"unused-string", Severity::Note, "A translation that no template uses",
     "Remove it, or use its key in a template."},
    {"min-above-max", Severity::Warning,
     "A MinVersion above the MaxVersion: every version up to the maximum sees the item",
     "Swap the bounds, or drop one."},
    {"empty-group", Severity::Warning,
     "A sub-page with no sections or no items: the TV opens an empty page",
     "Give the sub-page its items, or remove its Group."},
    {"no-focusable-item", Severity::Warning,
     "A page none of whose shown items can take the TV focus on some platform",
     "Let one item of the page take the focus there."},
    {"flag-text", Severity::Warning,
     "A UseGrid, Focusable or DefaultFocus that is neither \"true\" nor \"false\": it reads as "
     "false",
     "Write \"true\" or \"false\"."},
    {"default-focus-twice", Severity::Warning,
     "More than one focusable item of a page marked DefaultFocus for one platform",
     "Keep DefaultFocus on the one item meant to have the first focus."},
    {"column-count", Severity::Warning,
     "A SuggestColumnCount the engine reads otherwise than written",
     "Write a whole number from 1 to 32."},
    {"undeclared-flag", Severity::Warning,
     "A FeatureFlag that no ffqo.json declares: the item is hidden",
     "Declare the flag in ffqo.json, or use the declared flag meant."},
    {"nested-language", Severity::Warning,
     "A language block nested inside another in strings.json: it is lost",
     "Move the block to the top level of strings.json."},
    {"non-text-translation", Severity::Warning, "A translation that is not a text",
     "Write the translation as a string."},
    {"key-near-miss", Severity::Warning,
     "An unused translation key that differs from a used one in case or one letter",
     "Spell the key as the template uses it."},
    {"json-comment", Severity::Note,
     "A comment, which the engine accepts and strict JSON tools refuse",
     "Remove it if strict JSON tools read the file."},
    {"trailing-comma", Severity::Note,
     "A comma before ] or }, which the engine accepts and strict JSON tools refuse",
     "Remove it if strict JSON tools read the file."},
    {"lint-config", Severity::Warning, "The lint configuration cannot be used as written",
     "Mend the configuration as the finding says."},
    {"unknown-rule", Severity::Warning, "The lint configuration names a rule lint does not have",
     "Use an id that qorel lint --list-rules lists."},
    {"unused-disable", Severity::Warning,
     "A silencer in the lint configuration that silences nothing",
     "Remove it, or give it the line that lint reports now."},
};

}  // namespace

// A quoted text runs to its closing quote (escapes skipped), on one line.
size_t token_length(std::string_view text, size_t pos) {
  // A finding may stand at the very end of the text, where there is no token. Length 0 then gives
  // an empty range and keeps text[pos] in bounds.
  if (pos >= text.size()) return 0;
  char quote = text[pos];
  // Single quotes open a string as well as double ones, and only the same quote closes it. For
  // "a\"b" the escaped quote is stepped over and the length is 6, both outer quotes and the
  // backslash included.
  if (quote == '"' || quote == '\'') {
    for (size_t i = pos + 1; i < text.size() && text[i] != '\n'; ++i) {
      // The character after a backslash is skipped unread, so an escaped quote does not end the
      // string.
      if (text[i] == '\\') {
        ++i;
        continue;
      }
      if (text[i] == quote) return i + 1 - pos;
    }
    // Without a closing quote only the opening one is marked, since where the string was meant to
    // end is not known.
    return 1;
  }
  // Anything unquoted is taken as a run of word characters, which covers literals, bare names and
  // numbers such as -1.5e+3.
  size_t i = pos;
  // The cast matters for bytes above 127: isalnum is undefined for a negative char.
  while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_' ||
                             text[i] == '-' || text[i] == '+' || text[i] == '.' || text[i] == '$'))
    ++i;
  // Punctuation such as { or , is no word character and leaves i at pos; it counts as one byte so
  // that the range is not empty.
  return i == pos ? 1 : i - pos;
}

namespace {

// The library's messages name standard input by the entry it was given.
void name_stdin(std::string &message) {
  std::string_view entry = kStdinEntry;
  // The search resumes behind the name just put in. Starting again at the same place could loop
  // forever if that name contained the entry's name.
  for (size_t at = message.find(entry); at != std::string::npos;
       at = message.find(entry, at + std::string_view(kStdinName).size()))
    message.replace(at, entry.size(), kStdinName);
}

// Findings that went through settle_findings carry a file; for others the label is worked out from
// the entry here, so the writers can call this for either.
std::string file_of(const Finding &f) {
  return f.file.empty() ? entry_label(f.entry) : f.file;
}

// ---- text ---------------------------------------------------------------------

std::string plural(int n, const char *noun) {
  // Only 1 takes the singular: 0 gives "0 errors", 1 gives "1 error".
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// The summary line is written even when nothing is shown. Its totals come from the report and not
// from the list, so with errors_only the warnings left out above are still counted.
void print_text(const LintReport &r, const std::vector<Finding> &shown, std::ostream &out) {
  for (const auto &f : shown) print_finding(f, out);
  // A refused template counts as checked too, so the parsed number is the difference: 5 checked
  // with 2 refused gives 3 parsed.
  out << "lint: " << r.checked << " checked, " << r.checked - r.refused << " parsed, " << r.refused
      << " refused, " << plural(r.count(Severity::Error), "error") << ", "
      << plural(r.count(Severity::Warning), "warning") << ", "
      << plural(r.count(Severity::Note), "note") << "\n";
}

// ---- JSON ---------------------------------------------------------------------

// The edits of --fix, as byte ranges of the entry's text.
std::string fix_json(const std::vector<FixEdit> &edits) {
  // Edits keep their order, and no edits give []. The separator is wrapped in std::string because
  // two plain character pointers cannot be joined with +.
  std::string out = "[";
  for (size_t i = 0; i < edits.size(); ++i)
    out += std::string(i ? "," : "") + "{\"offset\":" + std::to_string(edits[i].offset) +
           ",\"length\":" + std::to_string(edits[i].length) +
           ",\"replacement\":" + json_quote(edits[i].text) + "}";
  return out + "]";
}

// Builds one object by hand in a fixed member order. Position, key, hint and fix are left out when
// the finding has none, so a reader has to test for them; entry, file, path, severity, id and
// message are there in any case, though the path may be empty.
std::string finding_json(const Finding &f) {
  std::string out = "{\"entry\":" + json_quote(f.entry) + ",\"file\":" + json_quote(file_of(f));
  if (f.has_pos) {
    out += ",\"line\":" + std::to_string(f.line) + ",\"column\":" + std::to_string(f.column);
    // Zero means that no end was measured, for example because the entry's text could not be
    // fetched in settle_findings.
    if (f.end_column > 0) out += ",\"end_column\":" + std::to_string(f.end_column);
  }
  out += ",\"path\":" + json_quote(f.path);
  if (!f.key.empty()) out += ",\"key\":" + json_quote(f.key);
  out += ",\"severity\":" + json_quote(severity_name(f.severity)) + ",\"id\":" + json_quote(f.id) +
         ",\"message\":" + json_quote(f.message);
  if (!f.hint.empty()) out += ",\"hint\":" + json_quote(f.hint);
  if (!f.fix.empty()) out += ",\"fix\":" + fix_json(f.fix);
  return out + "}";
}

// Writes the whole report as one line of JSON. As in the text form, the totals describe the full
// report, so they can exceed the number of findings listed when only errors are shown.
void print_json(const std::vector<std::string> &inputs, const LintReport &r,
                const std::vector<Finding> &shown, std::ostream &out) {
  // The first input is given twice, once as the bundle and once at the head of inputs. With no
  // inputs the bundle is an empty text and inputs is [].
  std::string text = "{\"bundle\":" + json_quote(inputs.empty() ? "" : inputs[0]) + ",\"inputs\":[";
  for (size_t i = 0; i < inputs.size(); ++i) text += (i ? "," : "") + json_quote(inputs[i]);
  text += "],\"findings\":[";
  for (size_t i = 0; i < shown.size(); ++i) text += (i ? "," : "") + finding_json(shown[i]);
  text += "],\"checked\":" + std::to_string(r.checked) +
          ",\"refused\":" + std::to_string(r.refused) +
          ",\"errors\":" + std::to_string(r.count(Severity::Error)) +
          ",\"warnings\":" + std::to_string(r.count(Severity::Warning)) +
          ",\"notes\":" + std::to_string(r.count(Severity::Note)) + "}";
  out << text << "\n";
}

// ---- GitHub annotations ---------------------------------------------------------

// Workflow commands end their data at a line break and their properties at
// "," and ":"; each is written percent-encoded.
std::string annotation_escape(std::string_view s, bool property) {
  // One pass over the original characters keeps the percent signs added here from being escaped
  // again. The text "a:b, 50%" becomes "a%3Ab%2C 50%25" as a property and "a:b, 50%25" as data.
  std::string out;
  for (char c : s) {
    // The percent sign has to be escaped in both uses: a message holding the literal characters
    // %0A would otherwise be read back as a line break.
    if (c == '%')
      out += "%25";
    else if (c == '\r')
      out += "%0D";
    else if (c == '\n')
      out += "%0A";
    else if (property && c == ':')
      out += "%3A";
    else if (property && c == ',')
      out += "%2C";
    else
      out += c;
  }
  return out;
}

// GitHub's lowest level is called notice, where SARIF says note; that is why the two formats have
// separate mappings.
const char *annotation_level(Severity s) {
  return s == Severity::Error ? "error" : s == Severity::Warning ? "warning" : "notice";
}

// Writes one command line per finding and no summary, so an empty list prints nothing.
void print_github(const std::vector<Finding> &shown, std::ostream &out) {
  for (const auto &f : shown) {
    out << "::" << annotation_level(f.severity) << " file=" << annotation_escape(file_of(f), true);
    // A finding without a position is attached to the file as a whole, so line and column are left
    // out rather than written as zero.
    if (f.has_pos) {
      out << ",line=" << f.line << ",col=" << f.column;
      if (f.end_column > 0) out << ",endColumn=" << f.end_column;
    }
    // The hint goes on a second line of the annotation. The line break joined in here survives
    // because annotation_escape turns it into %0A, which keeps the command on one output line.
    std::string message = f.message + (f.hint.empty() ? "" : "\n" + f.hint);
    out << ",title=" << annotation_escape(f.id, true) << "::" << annotation_escape(message, false)
        << "\n";
  }
}

// ---- SARIF ----------------------------------------------------------------------

const char *sarif_level(Severity s) {
  // These are SARIF's own level words, written into the JSON without quoting, so they must stay
  // free of characters that need an escape.
  return s == Severity::Error ? "error" : s == Severity::Warning ? "warning" : "note";
}

// A relative URI reference: path characters kept, everything else escaped.
std::string uri_escape(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : path) {
    // Without the cast a byte above 127 could be negative, and the shift below would then index
    // outside kHex.
    auto c = static_cast<unsigned char>(ch);
    // The slash is kept so that the path stays split into its folders: "a b/c.json" becomes
    // "a%20b/c.json". Bytes of a multi-byte character are escaped one by one, so é is written
    // %C3%A9.
    if (std::isalnum(c) || std::string_view("-._~/").find(ch) != std::string_view::npos) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// SARIF wraps its messages and descriptions in an object with a text member; quoting is done here,
// so callers pass raw text.
std::string text_object(const std::string &text) {
  return "{\"text\":" + json_quote(text) + "}";
}

// One rule entry per finding id the run reports, in order of first report.
std::vector<std::string> reported_ids(const std::vector<Finding> &shown) {
  // An id's place in this list is the ruleIndex that print_sarif gives its results, so the list
  // must not be sorted or filtered after the indexes are taken.
  std::vector<std::string> ids;
  for (const auto &f : shown)
    if (std::find(ids.begin(), ids.end(), f.id) == ids.end()) ids.push_back(f.id);
  return ids;
}

// An id that the table lacks still gets a valid rule object, with the id itself standing in for
// both texts.
std::string sarif_rule(const std::string &id) {
  const LintRule *rule = find_rule(id);
  return "{\"id\":" + json_quote(id) +
         ",\"shortDescription\":" + text_object(rule ? rule->summary : id) +
         ",\"help\":" + text_object(rule ? rule->help : id) + "}";
}

// The rule_index must be the place of f.id in the rules array of the same run, because a reader
// may look the rule up by either of the two.
std::string sarif_result(const Finding &f, size_t rule_index) {
  // SARIF gets message and hint as one sentence run, joined by a full stop, where the GitHub form
  // uses a line break.
  std::string message = f.message + (f.hint.empty() ? "" : ". " + f.hint);
  std::string out = "{\"ruleId\":" + json_quote(f.id) +
                    ",\"ruleIndex\":" + std::to_string(rule_index) + ",\"level\":\"" +
                    sarif_level(f.severity) + "\",\"message\":" + text_object(message) +
                    ",\"locations\":[{\"physicalLocation\":{\"artifactLocation\":{\"uri\":" +
                    json_quote(uri_escape(file_of(f))) + "}";
  // Code scanning wants a line: a finding about the whole file takes its first.
  int line = f.has_pos ? f.line : 1;
  out += ",\"region\":{\"startLine\":" + std::to_string(line);
  if (f.has_pos) out += ",\"startColumn\":" + std::to_string(f.column);
  // The end column is exclusive, so it has to lie beyond the start. This drops both the unmeasured
  // 0 and the empty range of a finding at the end of the text.
  if (f.has_pos && f.end_column > f.column) out += ",\"endColumn\":" + std::to_string(f.end_column);
  // Closes, in this order, the region, the physical location, the location and the list of
  // locations.
  out += "}}}]";
  // SARIF has no field for a member path, so it goes into the free-form properties. The key is
  // written only along with a path.
  if (!f.path.empty())
    out += ",\"properties\":{\"memberPath\":" + json_quote(f.path) +
           (f.key.empty() ? "" : ",\"key\":" + json_quote(f.key)) + "}";
  return out + "}";
}

// The rules stand before the results in the document, so the ids are gathered first and the
// results then refer back to them by index.
void print_sarif(const std::vector<Finding> &shown, std::ostream &out) {
  std::vector<std::string> ids = reported_ids(shown);
  std::string text =
      "{\"version\":\"2.1.0\",\"runs\":[{\"tool\":{\"driver\":{\"name\":\"qorel lint\","
      "\"version\":" +
      json_quote(QOREL_PACKAGE_VERSION) + ",\"rules\":[";
  for (size_t i = 0; i < ids.size(); ++i) text += (i ? "," : "") + sarif_rule(ids[i]);
  // This tells readers to count columns in code points, not in SARIF's other unit of UTF-16 code
  // units. The columns in the findings have to be counted the same way, or marks shift on lines
  // with characters above U+FFFF.
  text += "]}},\"columnKind\":\"unicodeCodePoints\",\"results\":[";
  for (size_t i = 0; i < shown.size(); ++i) {
    // The search cannot fail, because ids was built from the same list of findings. For reported
    // ids A, B, A the indexes are 0, 1, 0.
    auto index = static_cast<size_t>(std::find(ids.begin(), ids.end(), shown[i].id) - ids.begin());
    text += (i ? "," : "") + sarif_result(shown[i], index);
  }
  // Closes the results, the run, the list of runs and the document.
  out << text << "]}]}\n";
}

}  // namespace

// Null means that no rule has the id, so callers have to test for it. A pointer that is returned
// stays valid for the whole run, as the table is static.
const LintRule *find_rule(std::string_view id) {
  for (const auto &rule : kRules)
    if (id == rule.id) return &rule;
  return nullptr;
}

std::vector<std::string> lint_rule_ids() {
  std::vector<std::string> ids;
  for (const auto &rule : kRules) ids.emplace_back(rule.id);
  return ids;
}

void print_rules(std::ostream &out) {
  size_t width = 0;
  // A first pass finds the longest id, so the columns fit the table without a width to maintain by
  // hand.
  for (const auto &rule : kRules) width = std::max(width, std::string_view(rule.id).size());
  for (const auto &rule : kRules) {
    std::string_view severity = severity_name(rule.severity);
    // With the longest id at 21 characters, "refused" with its 7 gets 16 spaces and the severity
    // starts at column 24.
    out << rule.id << std::string(width + 2 - std::string_view(rule.id).size(), ' ') << severity
        << std::string(9 - severity.size(), ' ') << rule.summary << "\n";
  }
}

// Completes the findings from index `from` on, so a caller can settle each batch as it is added.
// It gives them their file and, where the text is at hand, an end column. A finding that already
// has a file is left alone, so a second call over the same range changes nothing.
void settle_findings(LintReport &r, size_t from) {
  // The order of the two members matters: they are initialised as declared, and lines is built
  // from text, which must be filled by then.
  struct Source {
    std::string text;
    LineMap lines;
    explicit Source(std::string t) : text(std::move(t)), lines(text) {}
  };
  // Texts are kept by entry for the length of the call, so many findings in one entry fetch and
  // index its text once.
  std::map<std::string, std::unique_ptr<Source>> sources;
  for (size_t i = from; i < r.findings.size(); ++i) {
    Finding &f = r.findings[i];
    if (!f.file.empty()) continue;
    f.file = entry_label(f.entry);
    // Only findings about standard input are reworded; in other findings the entry's name is left
    // as it is.
    if (f.file == kStdinName) name_stdin(f.message);
    // An end column needs a start and a text to measure in. Without either, end_column stays as it
    // was and the file name alone is settled.
    if (!f.has_pos || !qorel_has_template(f.entry.c_str())) continue;
    auto &source = sources[f.entry];
    if (!source) source = std::make_unique<Source>(str(qorel_entry_text(f.entry.c_str())));
    // The clamp covers a position beyond the text: token_length returns 0 there, and the end falls
    // back to the text's size.
    size_t end = std::min(source->text.size(), f.pos + token_length(source->text, f.pos));
    // The end is the column just behind the token, so "Key" with its quotes, starting at column 3,
    // ends at column 8.
    f.end_column = source->lines.column(end);
  }
}

void print_report(LintFormat format, const std::vector<std::string> &inputs, const LintReport &r,
                  bool errors_only, std::ostream &out) {
  // The filter works on a copy and leaves the report whole, which is what lets the text and JSON
  // writers print full totals.
  std::vector<Finding> shown;
  for (const auto &f : r.findings)
    if (!errors_only || f.severity == Severity::Error) shown.push_back(f);
  switch (format) {
    case LintFormat::Text:
      return print_text(r, shown, out);
    case LintFormat::Json:
      return print_json(inputs, r, shown, out);
    case LintFormat::Github:
      return print_github(shown, out);
    case LintFormat::Sarif:
      return print_sarif(shown, out);
  }
}

}  // namespace qt
