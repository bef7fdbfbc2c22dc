/*
 * Checks entries of the bundle loaded in the library and collects the findings in a LintReport.
 * lint_loaded drives one Linter: entry() for each name, then strings(), bundle_checks(),
 * device_findings() and finish(); the later steps need the keys, Types and versions the earlier
 * ones gathered. A template is read by the tool's own JSON reader, which gives places in the text,
 * and by the engine, which decides whether it is refused. The page checks render through the
 * library and leave its context changed, and lint_in_folder replaces the loaded bundle.
 */
#include "lint.h"

#include <qorel.h>

#include <algorithm>
#include <map>
#include <set>

#include "common.h"
#include "input.h"
#include "schema.h"
#include "text.h"

namespace qt {

namespace {

// The engine reads nothing deeper than this many levels.
const int kParseDepth = 256;
// Members the verdict reads from a platform object.
const char *const kVerdictMembers[] = {"Enabled", "MinVersion", "MaxVersion", "Plat",
                                       "PlatEdition"};

// Ids of the parser warnings that lint reports itself, with the member's place.
const char *const kCoveredWarnings[] = {
    "member-not-scalar",        "member-not-object", "member-not-array", "element-not-object",
    "runtime-value-not-scalar", "metadata-ignored",  "invalid-json",     "trailing-data",
    "strings-invalid",
};

std::string in_quotes(const std::string &s) {
  return "\"" + s + "\"";
}
std::string code(const std::string &s) {
  return "`" + s + "`";
}
std::string lower(std::string s) {
  for (auto &c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}
bool is_verdict_member(const std::string &name) {
  for (const char *m : kVerdictMembers)
    if (name == m) return true;
  return false;
}
// The type checks treat null and the empty string as nothing given, so neither is reported as a
// wrong type.
bool blank(const JsonValue &v) {
  return v.kind == JsonValue::Kind::Null || (v.kind == JsonValue::Kind::String && v.text.empty());
}
const char *type_noun(const JsonValue &v) {
  switch (v.kind) {
    case JsonValue::Kind::Object:
      return "an object";
    case JsonValue::Kind::Array:
      return "an array";
    case JsonValue::Kind::String:
      return "a string";
    case JsonValue::Kind::Number:
      return "a number";
    case JsonValue::Kind::Bool:
      return "a boolean";
    case JsonValue::Kind::Null:
      return "null";
  }
  return "a value";
}
std::string join_path(const std::string &path, const std::string &name) {
  return path.empty() ? name : path + "." + name;
}

// Returns 0 for a text the library does not accept as a version, else the dots plus one: "2.5.0"
// gives 3.
int version_components(const std::string &text) {
  if (qorel_version_parse(text.c_str()) != 0) return 0;
  return static_cast<int>(std::count(text.begin(), text.end(), '.')) + 1;
}

// Where a finding points and what it is about.
struct Where {
  std::string entry;
  size_t pos = 0;
  // path is a dotted member path such as Settings[0].Items[2].Type; key is the Key of the nearest
  // enclosing group, setting or item that has one.
  std::string path, key;
};

// One use of a Type value. A flagged use still counts towards how often the Type occurs, but
// type_near_misses does not report it again.
struct TypeUse {
  Where where;
  bool flagged = false;  // already reported for its form
};

// A valid MaxVersion, held back until every entry is read, because only then is the widest version
// known.
struct MaxVersionUse {
  Where where;
  std::string text;
  int components = 0;
  std::optional<FixEdit> value;  // the span of its value, for the padded text
};

// Everything one lint run collects across the entries of the bundle.
class Linter {
 public:
  LintReport report;

  // Checks one entry. The order matters: text_ must be set before read_template, whose fixes are
  // measured in it, and the engine's parse must come before parser_warnings, which reads the
  // warnings it left.
  void entry(const std::string &name, bool is_ffqo) {
    entry_ = name;
    ffqo_ = is_ffqo;
    checked_.push_back(name);
    ++report.checked;
    // An absent name counts as refused but is not put in unparsed_, so it does not stop the
    // unused-string check.
    if (!qorel_has_template(name.c_str())) {
      add({name, 0, "", ""}, Severity::Error, "missing-entry", "no entry of that name",
          "check the name: `qorel ls` lists the entries", false);
      ++report.refused;
      return;
    }
    text_ = str(qorel_entry_text(name.c_str()));
    // On a syntax error read_template adds exactly one finding, so this index is where that
    // finding lands.
    size_t before = report.findings.size();
    bool syntax_error = read_template(text_);
    int rc = qorel_parse_template(name.c_str());
    if (syntax_error && rc == 0) {
      // The engine read more than the C string the tool is handed: a zero byte.
      Finding &f = report.findings[before];
      f.severity = Severity::Warning;
      f.id = "zero-byte";
      f.message = "the text holds a zero byte; lint sees only the part before it";
      f.hint = "remove the zero byte";
    }
    parser_warnings();
    if (rc != 0) {
      ++report.refused;
      // Remembered because the keys of a refused template are not reliably known;
      // every_template_checked and device_findings both look here.
      unparsed_.insert(name);
      // A syntax error already has its finding with a place, so the engine's refusal would only
      // repeat it.
      if (!syntax_error)
        add({name, 0, "", ""}, Severity::Error, ffqo_ ? "broken-ffqo" : "refused",
            str(qorel_last_error()), "write the template as one JSON object: { \"Settings\": [ ] }",
            false);
      return;
    }
    // ffqo.json is not rendered as pages. source_ is empty after a syntax error, even if the
    // engine accepted the entry.
    if (!ffqo_ && source_) page_checks(*source_);
  }

  // Runs after the entries, since it compares the table with the keys they use. A table that is
  // broken as a whole gives one finding and ends the check.
  void strings() {
    if (!qorel_has_template("strings.json")) return;
    entry_ = "strings.json";
    std::string text = str(qorel_entry_text("strings.json"));
    JsonRead read = read_json(text, Dialect::Strings);
    if (!read.root) {
      size_t place = syntax_error_place(text, read.error.pos);
      add({entry_, place, "", ""}, Severity::Error, "broken-strings",
          "strings.json is not valid JSON (" + unclosed(place, read.error) + read.error.message +
              "): no text is translated",
          syntax_hint(text, place, read.error.pos, read.error.message), true);
      return;
    }
    if (!read.root->is_object()) {
      add({entry_, 0, "", ""}, Severity::Error, "broken-strings",
          std::string("strings.json is ") + type_noun(*read.root) +
              ", not an object of languages: no text is translated",
          "write it as { \"en\": { \"key\": \"text\" } }", true);
      return;
    }
    translations(*read.root);
  }

  // Both checks compare values across all entries, so they give full results only after the last
  // entry() call.
  void bundle_checks() {
    type_near_misses();
    short_max_versions();
  }

  // The checks of lint_checks.cpp; what they say of a strings.json member
  // replaces its unused-string note.
  void device_findings() {
    CheckInput in;
    for (const auto &name : checked_)
      if (name != "ffqo.json" && !unparsed_.count(name) && qorel_has_template(name.c_str()))
        in.templates.push_back(name);
    // Only the offset of the first use is handed on, not the entry it was found in.
    for (const auto &[k, w] : used_keys_) in.used_keys.emplace(k, w.pos);
    in.all_keys_known = every_template_checked();
    std::set<size_t> superseded;
    for (auto &f : device_checks(in)) {
      if (f.entry == "strings.json") superseded.insert(f.pos);
      // device_checks gives byte offsets; the line and column are filled in here from the entry's
      // own text.
      const LineMap &map = line_map(f.entry);
      f.line = map.line(f.pos);
      f.column = map.column(f.pos);
      report.findings.push_back(std::move(f));
    }
    // A strings.json key is recognised by its offset, which both findings share. strings() must
    // therefore have run already.
    std::erase_if(report.findings, [&](const Finding &f) {
      return f.id == "unused-string" && f.entry == "strings.json" && superseded.count(f.pos);
    });
  }

  // Findings by entry, in the order checked, then by place.
  void finish() {
    // With entries a and b checked, a gets 0, b gets 1 and strings.json 2. emplace keeps the first
    // number, so a strings.json that was checked by name stays in its own place.
    std::map<std::string, size_t> order;
    for (const auto &name : checked_) order.emplace(name, order.size());
    order.emplace("strings.json", order.size());
    // Findings without a place carry offset 0 and so come at the head of their entry; the stable
    // sort keeps findings at one offset in the order they were added.
    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [&](const Finding &a, const Finding &b) {
                       if (a.entry != b.entry) return order[a.entry] < order[b.entry];
                       return a.pos < b.pos;
                     });
  }

 private:
  // The entry now being walked; at() stamps it on each place it makes.
  std::string entry_;
  std::string text_;  // the entry's text, for the spans of fix edits
  // Every name given to entry(), the absent and refused ones too.
  std::vector<std::string> checked_;
  bool ffqo_ = false;
  std::optional<LineMap> lines_;
  std::optional<JsonValue> source_;
  // Built on demand and kept, since one entry may have many findings. References into a std::map
  // stay valid as it grows.
  std::map<std::string, std::optional<LineMap>> line_maps_;
  // Uses by the exact spelling of the Type, gathered from all templates but not from ffqo.json.
  std::map<std::string, std::vector<TypeUse>> types_;
  std::map<std::string, Where> used_keys_;  // translation keys, first use
  std::vector<MaxVersionUse> max_versions_;
  std::set<std::string> unparsed_;  // checked templates the engine refuses
  // Starts at three, so a two-part MaxVersion is short even when no other version stands in the
  // bundle. A four-part version anywhere raises it to four.
  int widest_version_ = 3;

  // The returned reference lets the caller attach a fix. It is valid only until the next add,
  // which may move the vector's elements.
  Finding &add(const Where &w, Severity s, const std::string &id, const std::string &message,
               const std::string &hint, bool has_pos = true) {
    Finding f;
    f.entry = w.entry;
    f.has_pos = has_pos;
    f.pos = w.pos;
    f.path = w.path;
    f.key = w.key;
    f.severity = s;
    f.id = id;
    f.message = message;
    f.hint = hint;
    // Without a place, line and column keep their defaults and print_finding leaves them out.
    if (has_pos) {
      const LineMap &map = line_map(w.entry);
      f.line = map.line(w.pos);
      f.column = map.column(w.pos);
    }
    report.findings.push_back(std::move(f));
    return report.findings.back();
  }

  const LineMap &line_map(const std::string &entry) {
    auto &slot = line_maps_[entry];
    if (!slot) slot.emplace(str(qorel_entry_text(entry.c_str())));
    return *slot;
  }

  Where at(size_t pos, const std::string &path, const std::string &key) const {
    return {entry_, pos, path, key};
  }

  // Names the string that runs on when the error lies past its line.
  std::string unclosed(size_t place, const JsonError &error) {
    // The same offset means the error lies where the reader stopped, so there is no runaway string
    // to explain.
    if (place == error.pos) return "";
    const LineMap &map = line_map(entry_);
    return "this string is not closed on its line; the reader stopped at line " +
           std::to_string(map.line(error.pos)) + ", column " +
           std::to_string(map.column(error.pos)) + ": ";
  }

  // ---- JSON ----------------------------------------------------------------

  // Reads the entry as the parser does; true when it is not JSON.
  bool read_template(const std::string &text) {
    // Dropped first, so that an entry that fails below does not leave the previous entry's tree
    // for page_checks.
    source_.reset();
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return false;  // refused as empty
    JsonRead read = read_json(text, Dialect::Template);
    if (!read.root) {
      size_t place = syntax_error_place(text, read.error.pos);
      add(at(place, "", ""), Severity::Error, ffqo_ ? "broken-ffqo" : "json-syntax",
          "not valid JSON: " + unclosed(place, read.error) + read.error.message,
          syntax_hint(text, place, read.error.pos, read.error.message), true);
      return true;
    }
    // The explicit length 5 keeps the zero character in the set; built from the literal alone, the
    // string would end before it.
    size_t rest = text.find_first_not_of(std::string(" \t\r\n\0", 5), read.end);
    if (rest != std::string::npos)
      add(at(rest, "", ""), Severity::Warning, "json-syntax",
          "text after the end of the JSON value is ignored", "remove it, or join it to the value",
          true);
    source_ = std::move(read.root);
    // A root that is no object has no members to walk; entry() reports what the engine says of it.
    if (!source_->is_object()) return false;
    if (schema_loaded())
      walk_object(*source_, ObjKind::Group, "", "", 0, false);
    else
      add(at(0, "", ""), Severity::Error, "no-schema",
          "the library gave no template schema (" + str(qorel_last_error()) +
              "); members were not checked",
          "run lint with a library that has qorel_schema_json (1.2)", false);
    return false;
  }

  void parser_warnings() {
    for (int i = 0; i < qorel_warning_count(); ++i) {
      const std::string id = str(qorel_warning_id(i));
      bool covered = false;
      // The covered ids are skipped because lint finds the same mistakes itself, with line and
      // column, and would otherwise list them twice.
      for (const char *c : kCoveredWarnings) covered = covered || id == c;
      if (covered) continue;
      std::string w = str(qorel_warning(i));
      // "template: " is ten characters; the entry's name is printed in front of the finding
      // instead.
      if (w.starts_with("template: ")) w.erase(0, 10);
      add({entry_, 0, "", ""}, Severity::Warning, "parser-warning", w,
          "change the member it names; the engine goes on without it", false);
    }
  }

  // ---- members -------------------------------------------------------------

  // `judged`: the verdict reads this object (an item of a page, and the
  // Extension and platform objects of one).
  void walk_object(const JsonValue &obj, ObjKind kind, const std::string &path, std::string key,
                   int depth, bool judged, const std::string &platform = "") {
    if (depth > kParseDepth) return;
    if (kind == ObjKind::Dict) return dict(obj, path, key);
    bool keyed = kind == ObjKind::Group || kind == ObjKind::Setting || kind == ObjKind::Item;
    // Other kinds, such as Extension and platform objects, keep the Key of the object around them,
    // so their findings still name the item.
    if (auto k = obj.scalar("Key"); k && keyed) key = *k;
    duplicate_members(obj, kind, path, key);
    for (const auto &m : obj.members) {
      std::string mpath = join_path(path, m.name);
      // w points at the member's name, not its value; the fixes start from this offset too.
      Where w = at(m.pos, mpath, key);
      if (m.name.starts_with("$")) {
        // A group's "$schema" attaches the schema for editors, which the schema allows.
        if (kind != ObjKind::Group || m.name != "$schema")
          add(w, Severity::Note, "metadata-member",
              code(m.name) + " is skipped (names starting with $ are metadata)",
              "drop the $ if the engine is meant to read it");
        continue;
      }
      const SchemaMember *row = find_member(kind, m.name);
      // row is null for a name the schema does not give this kind; unknown() then decides between
      // misplaced, misspelled and custom.
      if (row == nullptr) {
        unknown(obj, m, kind, w, platform);
        continue;
      }
      // The flag starts at an element of Items and is passed on only by an item and its Extension.
      // An item's own platform objects are thus judged, while those of a group, setting, value or
      // advance menu are not.
      bool next_judged = judged && (kind == ObjKind::Item || kind == ObjKind::Extension);
      if (kind == ObjKind::Platform)
        platform_member(*row, m.value, w, platform, judged);
      else
        typed_member(*row, m.value, w, depth, next_judged);
    }
    // These checks need the whole object and run after its members. Sub-pages have then been
    // walked already, so their findings are added first.
    if (kind == ObjKind::Item) item_checks(obj, path, key);
    if (kind == ObjKind::Group) group_checks(obj, path, key);
    if (kind == ObjKind::Platform && judged) version_pair(obj, path, key, platform);
  }

  void dict(const JsonValue &obj, const std::string &path, const std::string &key) {
    // Any name is allowed here, so only a nested object or list is reported.
    for (const auto &m : obj.members)
      if (m.value.is_object() || m.value.is_array())
        add(at(m.pos, join_path(path, m.name), key), Severity::Warning, "wrong-type",
            code(m.name) + " is " + type_noun(m.value) +
                "; runtime settings and flags hold only scalars, so it is ignored",
            "give it a string, number or boolean");
  }

  void duplicate_members(const JsonValue &obj, ObjKind kind, const std::string &path,
                         const std::string &key) {
    std::map<std::string, const JsonMember *> seen;
    for (const auto &m : obj.members) {
      // Names are compared in lower case, so "Key" and "key" count as the same member given twice.
      std::string norm = lower(m.name);
      auto [it, fresh] = seen.emplace(norm, &m);
      if (fresh || m.name.starts_with("$")) continue;
      const SchemaMember *row = find_member(kind, m.name);
      // The effect follows the member's type in the schema; an unknown name is treated like a
      // scalar.
      const char *effect = row == nullptr || row->type == MemberType::Scalar
                               ? "the later value wins"
                           : row->type == MemberType::List ? "the elements of both are kept"
                                                           : "the two objects are merged";
      add(at(m.pos, join_path(path, m.name), key), Severity::Warning, "duplicate-member",
          code(m.name) + " is given twice in this object; " + effect,
          "keep one " + code(it->second->name));
    }
  }

  // A member the kind's table does not name.
  void unknown(const JsonValue &obj, const JsonMember &m, ObjKind kind, const Where &w,
               const std::string &platform) {
    std::vector<std::string> names;
    for (const auto &row : members_of(kind)) names.push_back(row.name);
    // Inside Extension an object or list under an unknown name is taken for a misspelled platform;
    // a scalar goes through the checks below.
    if (kind == ObjKind::Extension && (m.value.is_object() || m.value.is_array()))
      return unknown_platform(obj, m, w);
    if (kind == ObjKind::Dict) return;
    // Tested before spelling, so a correct name in the wrong object is told where it belongs
    // rather than matched to a similar name.
    std::string elsewhere = read_elsewhere(m.name, kind);
    if (!elsewhere.empty()) {
      add(w, Severity::Warning, "misplaced-member",
          code(m.name) + " is not read in " + kind_noun(kind) + "; the engine reads it " +
              elsewhere,
          "move it there");
      return;
    }
    std::string near = nearest(m.name, names);
    if (is_open(kind)) {
      // Open objects keep any scalar for the host; only a near miss of a
      // member the engine reads is a mistake worth naming.
      if (near.empty()) return;
      if (m.value.is_object() || m.value.is_array()) return;
      Finding &f = add(w, Severity::Warning, "unknown-member",
                       code(m.name) + " is kept as a custom member of " + kind_noun(kind) +
                           (platform.empty() ? "" : " (" + platform + ")") +
                           ", which the engine does not read",
                       "did you mean " + code(near) + "?");
      rename_fix(f, obj, m, near, names);
      return;
    }
    std::string list;
    for (const auto &n : names) list += (list.empty() ? "" : ", ") + n;
    Finding &f = add(w, Severity::Warning, "unknown-member",
                     code(m.name) + " is not a member of " + kind_noun(kind) + "; it is ignored",
                     near.empty() ? "members here: " + list : "did you mean " + code(near) + "?");
    rename_fix(f, obj, m, near, names);
  }

  // Renames a misspelled member when one name alone is that near, and the
  // object neither has that name already nor another slip of it (either
  // would make it given twice).
  void rename_fix(Finding &f, const JsonValue &obj, const JsonMember &m, const std::string &near,
                  const std::vector<std::string> &names) {
    // get() ignores case, so a member that differs from the right name only in its capitals also
    // blocks the rename.
    if (!only_nearest(m.name, near, names) || obj.get(near) != nullptr) return;
    // With "Enabeld" and "Enabledd" in one object both are near "Enabled", so neither is renamed.
    for (const auto &other : obj.members)
      if (&other != &m && nearest(other.name, names) == near) return;
    if (auto e = rename_member(text_, m.pos, near)) f.fix.push_back(*e);
  }

  void unknown_platform(const JsonValue &obj, const JsonMember &m, const Where &w) {
    std::vector<std::string> platforms = platform_names();
    std::string near = nearest(m.name, platforms);
    std::string list;
    for (const auto &p : platforms) list += (list.empty() ? "" : ", ") + p;
    Finding &f = add(w, Severity::Warning, "unknown-platform",
                     code(m.name) + " is not a platform; its object is dropped",
                     near.empty() ? "platforms: " + list : "did you mean " + code(near) + "?");
    rename_fix(f, obj, m, near, platforms);
  }

  // Where the engine reads a name that is out of place here, or "".
  static std::string read_elsewhere(const std::string &name, ObjKind kind) {
    if (kind != ObjKind::Platform && kind != ObjKind::Extension &&
        find_member(ObjKind::Platform, name) != nullptr)
      return "inside a platform object of `Extension`, e.g. `Extension.iOS." +
             find_member(ObjKind::Platform, name)->name + "`";
    if (kind == ObjKind::Extension && find_member(ObjKind::Platform, name) != nullptr)
      return "inside a platform object, e.g. `Extension.iOS." +
             find_member(ObjKind::Platform, name)->name + "`";
    if (kind != ObjKind::Extension &&
        (iequal(name, "FeatureFlag") || iequal(name, "FallbackIconUrl")))
      return "from `Extension` itself, e.g. `Extension." +
             find_member(ObjKind::Extension, name)->name + "`";
    if (kind != ObjKind::AdvanceMenu && (iequal(name, "Url") || iequal(name, "NativeHandlerCode")))
      return "from `AdvanceMenu`";
    return "";
  }

  // A member named by a table row: its JSON type, then its contents.
  void typed_member(const SchemaMember &row, const JsonValue &v, const Where &w, int depth,
                    bool judged) {
    // For objects and lists a null or empty string passes silently as absent, while any other
    // wrong type is reported with what the engine makes of it.
    switch (row.type) {
      case MemberType::Scalar:
        if (v.is_object() || v.is_array())
          add(w, Severity::Warning, "wrong-type",
              code(row.name) + " is " + type_noun(v) + "; the engine reads it as null",
              "give it a string");
        else
          scalar_member(row, v, w);
        return;
      case MemberType::Object:
      case MemberType::Dict:
        // For a platform object the schema's spelling of its name is passed down; the later
        // comparisons with "iOS", "UWP" and "Common" depend on it.
        if (v.is_object())
          walk_object(v, row.child, w.path, w.key, depth + 1, judged,
                      row.child == ObjKind::Platform ? row.name : "");
        else if (!blank(v))
          add(w, Severity::Warning, "wrong-type",
              code(row.name) + " is " + type_noun(v) +
                  ", not an object; the engine reads it as null",
              "give it an object { }, or remove it");
        return;
      case MemberType::List:
        if (v.is_array())
          elements(row, v, w, depth);
        else if (!blank(v))
          add(w, Severity::Warning, "wrong-type",
              code(row.name) + " is " + type_noun(v) +
                  ", not an array; the engine reads it as null (no elements)",
              v.is_object() ? "wrap it in [ ]" : "give it a list [ ], or remove it");
        return;
    }
  }

  void elements(const SchemaMember &row, const JsonValue &list, const Where &w, int depth) {
    for (size_t i = 0; i < list.items.size(); ++i) {
      const JsonValue &e = list.items[i];
      std::string path = w.path + "[" + std::to_string(i) + "]";
      if (e.is_object()) {
        // Only elements of Items start out judged, which is how the visibility checks tell items
        // from settings and values.
        walk_object(e, row.child, path, w.key, depth + 1, row.name == "Items");
      } else if (!blank(e)) {
        add(at(e.pos, path, w.key), Severity::Warning, "wrong-type",
            "element of " + code(row.name) + " is " + type_noun(e) +
                ", not an object; it is kept as null",
            "write the element as an object { }");
      } else if (row.name != "Values") {
        // A null has no text of its own, so this points at the list's member name; the index in
        // the path tells which element it is.
        add(at(e.pos, path, w.key), Severity::Warning, "null-element",
            "null element of " + code(row.name) + "; rendering skips it with a warning",
            "remove the null");
      }
    }
  }

  void scalar_member(const SchemaMember &row, const JsonValue &v, const Where &w) {
    if (row.name == "Type" && v.kind == JsonValue::Kind::String) type_form(v.text, w);
    // A Key written as a number counts by its source text. emplace keeps the first use, so later
    // uses of the same Key do not move its place.
    if (row.name == "Key" && v.is_scalar_text() && !v.text.empty() && !ffqo_)
      used_keys_.emplace(v.text, w);
  }

  // ---- item Types ------------------------------------------------------------

  void type_form(const std::string &type, const Where &w) {
    // The two tests are independent, so one Type can get a finding for its beginning and another
    // for its end.
    bool flagged = false;
    if (!type.starts_with("NativeHandler") && near_prefix(type, "nativehandler")) {
      add(w, Severity::Warning, "type-near-miss",
          "Type " + in_quotes(type) +
              " does not begin with \"NativeHandler\" (case-sensitive), so its DefaultValue is "
              "not its handler code",
          "write it as NativeHandler...");
      flagged = true;
    }
    if (!type.ends_with("PreProcess") && near_suffix(type, "preprocess")) {
      add(w, Severity::Warning, "type-near-miss",
          "Type " + in_quotes(type) +
              " does not end in \"PreProcess\" (case-sensitive), so the TV focus list keeps it",
          "write it as ...PreProcess");
      flagged = true;
    }
    // Stored even when flagged, so that the count of uses stays right.
    if (!ffqo_) types_[type].push_back({w, flagged});
  }

  static bool near_prefix(const std::string &type, const std::string &form) {
    // Tries beginnings one shorter, equal and one longer than the form, for a missing, wrong or
    // extra letter. "NativHandlerUrl" matches at length 12 with one edit; a slip in case alone
    // costs none.
    for (size_t n = form.size() - 1; n <= form.size() + 1 && n <= type.size(); ++n)
      if (edit_distance(type.substr(0, n), form) <= 1) return true;
    return false;
  }
  static bool near_suffix(const std::string &type, const std::string &form) {
    // The same from the end: the last 9 characters of "UrlPreProces" are one edit from
    // "preprocess".
    for (size_t n = form.size() - 1; n <= form.size() + 1 && n <= type.size(); ++n)
      if (edit_distance(type.substr(type.size() - n), form) <= 1) return true;
    return false;
  }

  void type_near_misses() {
    std::vector<std::string> common;
    // A Type is taken as established once it occurs twice. With "Toggle" used often, a single
    // "Togle" is one edit away and is reported; two Types used once each are not compared with
    // each other.
    for (const auto &[type, uses] : types_)
      if (uses.size() >= 2) common.push_back(type);
    for (const auto &[type, uses] : types_) {
      if (uses.size() != 1 || uses[0].flagged) continue;
      std::string near = nearest(type, common);
      if (near.empty()) continue;
      entry_ = uses[0].where.entry;
      add(uses[0].where, Severity::Warning, "type-near-miss",
          "Type " + in_quotes(type) + " is used once in the bundle; " + in_quotes(near) +
              " is used " + std::to_string(types_[near].size()) + " times",
          "did you mean " + code(near) + "?");
    }
  }

  // ---- platform objects -------------------------------------------------------

  void platform_member(const SchemaMember &row, const JsonValue &v, const Where &w,
                       const std::string &platform, bool judged) {
    // The tests below return at the first that applies, so a member gets at most one finding here.
    // The wrong type is tested first because such a member is dropped whatever its name.
    if (v.is_object() || v.is_array()) {
      add(w, Severity::Warning, "wrong-type",
          code(row.name) + " is " + type_noun(v) +
              "; a platform object keeps only scalars, so it is dropped",
          "give it a string");
      return;
    }
    if (platform != "iOS" && (row.name == "SuggestColumnCount" || row.name == "FakeButton")) {
      add(w, Severity::Warning, "unread-member",
          code(platform + "." + row.name) + " is not what the TV reads: it takes " +
              code("iOS." + row.name) + " on every platform",
          "move it to `iOS`, or remove it");
      return;
    }
    // The other scalars play no part in visibility, and the tests from here on are about
    // visibility alone.
    if (!is_verdict_member(row.name)) return;
    // Tested before the platform, since outside an item the member decides nothing on any of them.
    if (!judged) {
      add(w, Severity::Warning, "unread-member",
          code(row.name) +
              " here decides nothing: only the items of a page are judged for visibility, "
              "not groups, settings, values or advance menus",
          "move it to the Extension of the items");
      return;
    }
    if (platform == "Common") {
      add(w, Severity::Warning, row.name == "Enabled" ? "common-enabled" : "unread-member",
          code("Common." + row.name) +
              " decides nothing: the visibility rules read each platform's own object (and "
              "every platform starts from `iOS.Enabled`)",
          "set " + code(row.name) + " under each platform it should act on");
      return;
    }
    if (row.name == "Enabled") return enabled(v, w, platform);
    if ((row.name == "Plat" || row.name == "PlatEdition") && platform != "UWP") {
      add(w, Severity::Warning, "unread-member",
          code(platform + "." + row.name) + " decides nothing: only `UWP` checks " + code(row.name),
          "move it to `UWP` or remove it");
      return;
    }
    // Plat and PlatEdition of UWP reach this point and need no check of their form.
    if (row.name == "MinVersion" || row.name == "MaxVersion") version_text(row.name, v, w);
  }

  void enabled(const JsonValue &v, const Where &w, const std::string &platform) {
    if (v.kind == JsonValue::Kind::Null) return;
    const std::string &t = v.text;
    // The comparison is exact. A JSON boolean carries the text "true" or "false" in lower case, so
    // it never matches and goes on to the warning below.
    if (t == "True" || t == "False") {
      if (platform != "iOS" && platform != "UWP" && t == "True")
        add(w, Severity::Note, "enabled-true",
            code(platform + ".Enabled") + " \"True\" does nothing: " + platform +
                " acts only on \"False\"",
            "remove it, or write \"False\" to hide the item there");
      return;
    }
    bool boolean = v.kind == JsonValue::Kind::Bool;
    // Blanks around a "True" or "False" are a slip with one meaning.
    size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
    // A text that is empty or all blanks gives an empty word, which is near neither value. The
    // view points into v.text, so nothing is copied.
    std::string_view word = a == std::string::npos ? "" : std::string_view(t).substr(a, b - a + 1);
    bool near = iequal(word, "true") || iequal(word, "false");
    bool cased = iequal(t, "true") || iequal(t, "false");
    // " true " gets the id enabled-text because the blanks make cased false, yet near is true and
    // it still gets a fix. "yes" gets the same id without a fix.
    std::string id = boolean ? "bool-enabled" : cased ? "lowercase-true" : "enabled-text";
    std::string what = boolean ? "the JSON boolean " + t + ", read as the text " + in_quotes(t)
                               : "the text " + in_quotes(t);
    std::string acts = platform == "UWP" ? "UWP acts only on \"True\" and \"False\""
                                         : platform + " acts only on \"False\"";
    std::string effect =
        platform == "iOS"
            ? "every platform starts from `iOS.Enabled`, and any text but \"True\" hides, so the "
              "item is hidden on every platform unless a later rule shows it"
            : "it does nothing: " + acts;
    std::string fix =
        near ? (iequal(word, "true") ? "\"True\"" : "\"False\"") : "\"True\" or \"False\"";
    Finding &f = add(w, Severity::Warning, id,
                     code(platform + ".Enabled") + " is " + what + "; " + effect, "write " + fix);
    // An edit is attached only when the intended value is clear. The new text brings its own
    // quotes, so the boolean true turns into the string "True".
    if (near)
      if (auto e = replace_value(text_, w.pos, fix)) f.fix.push_back(*e);
  }

  void version_text(const std::string &name, const JsonValue &v, const Where &w) {
    if (v.kind == JsonValue::Kind::Null || v.text.empty()) return;
    int n = version_components(v.text);
    if (n == 0) {
      add(w, Severity::Warning, "invalid-version",
          code(name) + " " + in_quotes(v.text) + " is not a version, so it is ignored",
          "write two to four numbers joined by dots, e.g. 2.5.0");
      return;
    }
    // Both MinVersion and MaxVersion count here, whichever entry and platform they come from.
    widest_version_ = std::max(widest_version_, n);
    // The empty replacement serves only to find the value's span. The padded text is not known
    // yet, and text_ holds this entry only now.
    if (name == "MaxVersion")
      max_versions_.push_back({w, v.text, n, replace_value(text_, w.pos, "")});
  }

  void version_pair(const JsonValue &obj, const std::string &path, const std::string &key,
                    const std::string &platform) {
    // Common decides nothing for visibility and platform_member has already said so.
    if (platform == "Common") return;
    auto min = obj.scalar("MinVersion"), max = obj.scalar("MaxVersion");
    if (!min || !max || version_components(*min) == 0 || version_components(*max) == 0) return;
    // Upside down, it is a finding of its own (min-above-max).
    if (qorel_version_compare(min->c_str(), max->c_str()) > 0) return;
    // Takes the last match, as scalar() does, so the place belongs to the value compared. It
    // cannot stay null, because scalar() found the member by the same comparison.
    const JsonMember *m = nullptr;
    for (const auto &member : obj.members)
      if (iequal(member.name, "MinVersion")) m = &member;
    add(at(m->pos, join_path(path, m->name), key), Severity::Warning, "min-and-max",
        "with both bounds only MaxVersion " + *max + " decides: versions below MinVersion " + *min +
            " are shown too",
        "split the range over two items, or drop one bound");
  }

  void short_max_versions() {
    for (const auto &use : max_versions_) {
      if (use.components >= widest_version_) continue;
      std::string full = use.text;
      // With a widest version of three parts, "2.5" becomes "2.5.2147483647"; with four it gets
      // that part twice. The number is the largest signed 32-bit integer, so a later 2.5.x does
      // not exceed the bound.
      for (int i = use.components; i < widest_version_; ++i) full += ".2147483647";
      Finding &f = add(use.where, Severity::Warning, "short-max-version",
                       "MaxVersion " + use.text + " has " + std::to_string(use.components) +
                           " parts: missing parts count as -1, so " + use.text +
                           ".0 and every later " + use.text + ".x is hidden",
                       "write " + full + " to include them");
      // Uses the span saved by version_text, since text_ may belong to another entry by now.
      if (use.value) f.fix.push_back({use.value->offset, use.value->length, json_quote(full)});
    }
  }

  // ---- items and pages ---------------------------------------------------------

  void item_checks(const JsonValue &item, const std::string &path, const std::string &key) {
    const JsonValue *values = item.get("Values");
    if (values == nullptr || !values->is_array()) return;
    std::vector<std::string> keys;
    std::map<std::string, size_t> seen;
    for (size_t i = 0; i < values->items.size(); ++i) {
      const JsonValue &v = values->items[i];
      auto k = v.is_object() ? v.scalar("Key") : std::nullopt;
      if (!k) continue;
      // seen keeps the index of the first value with a Key, which the message names. An element
      // that is no object, or has no scalar Key, is skipped but still counts in the index.
      if (!seen.emplace(*k, i).second)
        add(at(v.pos, path + ".Values[" + std::to_string(i) + "]", key), Severity::Warning,
            "duplicate-key",
            "value Key " + in_quotes(*k) + " is also Values[" + std::to_string(seen[*k]) + "]",
            "give each value of an item its own Key");
      keys.push_back(*k);
    }
    auto def = item.scalar("DefaultValue");
    auto type = item.scalar("Type");
    // A NativeHandler Type is left out because its DefaultValue is handler code, not one of the
    // keys. An absent or empty default is no mistake either.
    if (keys.empty() || !def || def->empty() || (type && type->starts_with("NativeHandler")))
      return;
    if (std::find(keys.begin(), keys.end(), *def) != keys.end()) return;
    const JsonMember *m = nullptr;
    for (const auto &member : item.members)
      if (iequal(member.name, "DefaultValue")) m = &member;
    std::string near = nearest(*def, keys);
    std::string list;
    for (const auto &k : keys) list += (list.empty() ? "" : ", ") + k;
    add(at(m->pos, join_path(path, m->name), key), Severity::Warning, "default-not-in-values",
        "DefaultValue " + in_quotes(*def) + " is none of the Values' keys (" + list + ")",
        near.empty() ? "use one of those keys" : "did you mean " + code(near) + "?");
  }

  // Items of every Setting of one page: Keys repeated, sub-pages no path reaches.
  void group_checks(const JsonValue &group, const std::string &path, const std::string &key) {
    // seen holds the first path of each Key on the page, with_group the first path of each Key
    // whose item has a sub-page. A Key may thus be repeated without making a sub-page unreachable.
    std::map<std::string, std::string> seen, with_group;
    for_each_page_item(group, path, [&](const JsonValue &it, const std::string &ipath) {
      auto k = it.scalar("Key");
      const JsonValue *sub = it.get("Group");
      bool has_sub = sub != nullptr && sub->is_object();
      Where w = at(key_pos(it), ipath, k.value_or(""));
      if (k && !k->empty()) {
        auto [prev, fresh] = seen.emplace(*k, ipath);
        if (!fresh)
          add(w, Severity::Warning, "duplicate-key",
              "Key " + in_quotes(*k) + " is also the Key of " + prev->second + " on this page",
              "give each item of a page its own Key");
      }
      // The rest concerns only items with a sub-page, as no other item needs to be found by a page
      // path.
      if (!has_sub) return;
      std::string why;
      if (!k)
        why = "it has no Key";
      else if (k->find('/') != std::string::npos)
        why = "its Key holds \"/\", which separates page path segments";
      else if (!k->empty() && with_group.count(*k))
        why = "page paths take the first item of that Key with a sub-page, " + with_group[*k];
      // Recorded after the test above, so that an item is not taken for its own predecessor.
      if (k && !with_group.count(*k)) with_group.emplace(*k, ipath);
      if (!why.empty())
        add(w, Severity::Warning, "unreached-page",
            "no page path reaches this item's sub-page: " + why +
                " (it still shows inline in its parent page)",
            "give the item a Key of its own");
    });
  }

  static size_t key_pos(const JsonValue &obj) {
    for (const auto &m : obj.members)
      if (iequal(m.name, "Key")) return m.pos;
    // Without a Key the finding points at the object itself, whose place is that of its first
    // member.
    return obj.pos;
  }

  void page_checks(const JsonValue &root) {
    // Explaining must be on before the renders, because hidden_reasons reads what they record; it
    // is switched off again at the end.
    qorel_set_explain(1);
    for (const auto &page : reachable_pages(root)) {
      // A page without items would otherwise count as empty on every platform.
      if (page.items == 0) continue;
      std::string empty_on, why;
      int empty = 0;
      for (const char *platform : device_platforms()) {
        // A failed render gives -1 and so counts as showing nothing.
        if (items_shown(page.path, platform) > 0) continue;
        empty_on += (empty_on.empty() ? "" : ", ") + std::string(platform);
        ++empty;
        // Must follow the render for this platform directly, since hidden_reasons reads the last
        // one. The first platform with a reason supplies the hint for all.
        if (why.empty()) why = hidden_reasons(platform);
      }
      if (empty == 0) continue;
      std::string name = page.path.empty() ? "the root page" : "page " + in_quotes(page.path);
      // The message says "any platform" when the count reaches 5, so that number has to match the
      // length of device_platforms().
      add(at(page.pos, page.member, ""), Severity::Warning, "empty-page",
          name + " shows none of its " + std::to_string(page.items) +
              (page.items == 1 ? " item on " : " items on ") +
              (empty == 5 ? "any platform" : empty_on) +
              " (no version, device, edition or runtime flag set)",
          why.empty() ? "check the Enabled, version and flag rules of its items" : why);
    }
    qorel_set_explain(0);
  }

  // The library's reasons for the page items the last render hid.
  static std::string hidden_reasons(const char *platform) {
    std::string out;
    int listed = 0, count = qorel_hidden_count();
    for (int i = 0; i < count; ++i) {
      // Depth "0" limits the list to the page's own items.
      if (str(qorel_hidden_field(i, "depth")) != "0") continue;
      // Three reasons are written out; the fourth only adds the dots and ends the loop.
      if (listed++ == 3) {
        out += ", ...";
        break;
      }
      out += (out.empty() ? std::string("on ") + platform + ": " : ", ") +
             code(str(qorel_hidden_field(i, "path"))) + " hidden by " +
             str(qorel_hidden_field(i, "reason"));
    }
    return out;
  }

  // Items of the page itself on the platform, in the default context.
  int items_shown(const std::string &page, const char *platform) {
    // Set anew for each render, so the result does not depend on the platform or page rendered
    // before.
    lint_context(platform);
    if (qorel_render(entry_.c_str(), page.c_str()) != 0) return -1;
    int shown = 0;
    for (int i = 0; i < qorel_node_count(); ++i)
      shown += str(qorel_node_field(i, "kind")) == "item" ? 1 : 0;
    return shown;
  }

  // ---- translations --------------------------------------------------------------

  void translations(const JsonValue &table) {
    std::map<std::string, std::set<std::string>> has;  // language -> translated keys
    std::map<std::string, size_t> lang_pos, key_pos;
    std::vector<std::string> langs;
    for (const auto &lang : table.members) {
      // One bad language is reported and skipped; the others are still compared.
      if (!lang.value.is_object()) {
        add(at(lang.pos, lang.name, ""), Severity::Warning, "broken-strings",
            "language " + in_quotes(lang.name) + " is " + type_noun(lang.value) +
                ", not an object of texts; it is ignored",
            "write it as " + in_quotes(lang.name) + ": { \"key\": \"text\" }");
        continue;
      }
      // Keeps the languages in document order and lists a repeated one only once.
      if (!lang_pos.count(lang.name)) langs.push_back(lang.name);
      lang_pos.emplace(lang.name, lang.pos);
      for (const auto &t : lang.value.members) {
        key_pos.emplace(t.name, t.pos);
        bool text =
            t.value.kind == JsonValue::Kind::String || t.value.kind == JsonValue::Kind::Number;
        // An empty text, or one equal to its key, does not count as translated. The erase lets a
        // later duplicate win: after "a": "x" a second "a": "" leaves a untranslated.
        if (text && !t.value.text.empty() && t.value.text != t.name)
          has[lang.name].insert(t.name);
        else
          has[lang.name].erase(t.name);
      }
    }
    missing_translations(langs, has, lang_pos);
    // Missing texts can be judged from the checked templates alone, but a key is unused only if no
    // template at all uses it.
    if (!every_template_checked()) return;
    for (const auto &[k, pos] : key_pos)
      if (!used_keys_.count(k))
        add(at(pos, "", ""), Severity::Note, "unused-string",
            "translation key " + in_quotes(k) + " is used by no template",
            "remove it from strings.json, or give an item that Key");
  }

  // Keys of templates left unchecked, or of the files beside a single
  // template (which share its strings.json), are unknown here.
  bool every_template_checked() const {
    if (loaded_single_template()) return false;
    // A refused ffqo.json does not matter here, as its Keys are never added to used_keys_.
    for (const auto &name : unparsed_)
      if (name != "ffqo.json") return false;
    for (const auto &name : template_names())
      if (std::find(checked_.begin(), checked_.end(), name) == checked_.end()) return false;
    return true;
  }

  void missing_translations(const std::vector<std::string> &langs,
                            std::map<std::string, std::set<std::string>> &has,
                            const std::map<std::string, size_t> &lang_pos) {
    // A key no language translates is left out, so a text meant to show as written is not reported
    // for every language.
    std::set<std::string> translated;  // used keys that some language translates
    for (const auto &[lang, keys] : has)
      for (const auto &k : keys)
        if (used_keys_.count(k)) translated.insert(k);
    for (const auto &lang : langs) {
      // "de-CH" gives "de". Without a hyphen find returns npos and substr the whole name, so a
      // base language equals its own base.
      std::string base = lang.substr(0, lang.find('-'));
      // A regional language falls back to its base, whose gaps are reported there.
      if (base != lang && has.count(base)) continue;
      std::vector<std::string> missing;
      for (const auto &[k, w] : used_keys_)
        if (translated.count(k) && !has[lang].count(k)) missing.push_back(k);
      if (missing.empty()) continue;
      std::string list;
      // At most five keys are listed; the message still gives the full count.
      for (size_t i = 0; i < missing.size() && i < 5; ++i) list += (i ? ", " : "") + missing[i];
      if (missing.size() > 5) list += ", ...";
      add(at(lang_pos.at(lang), lang, ""), Severity::Warning, "missing-translation",
          lang + ": " + std::to_string(missing.size()) + " of " +
              std::to_string(translated.size()) + " translated texts have no " + lang + " text (" +
              list + ")",
          "add them to " + in_quotes(lang) + " in strings.json");
    }
  }
};

void collect_pages(const JsonValue &group, const std::string &path, const std::string &member,
                   size_t pos, int depth, std::vector<PageRef> &out) {
  if (depth > kParseDepth) return;
  // The page keeps a pointer to its group, so the tree passed in must outlive the list.
  PageRef page{path, member, pos, 0, &group};
  // An index, not a reference: the recursive calls append to out and may move its elements.
  size_t at = out.size();
  out.push_back(page);
  const JsonValue *settings = group.get("Settings");
  if (settings == nullptr || !settings->is_array()) return;
  std::set<std::string> taken;
  for (size_t si = 0; si < settings->items.size(); ++si) {
    const JsonValue &s = settings->items[si];
    const JsonValue *items = s.is_object() ? s.get("Items") : nullptr;
    if (items == nullptr || !items->is_array()) continue;
    for (size_t ii = 0; ii < items->items.size(); ++ii) {
      const JsonValue &it = items->items[ii];
      if (!it.is_object()) continue;
      // Counts every item object, with or without a Key; page_checks compares what is shown with
      // this total.
      ++out[at].items;
      auto k = it.scalar("Key");
      const JsonValue *sub = it.get("Group");
      // The insert stands last, so only an item with a usable sub-page claims its Key. An item
      // "wifi" without a Group does not block a later "wifi" that has one.
      if (sub == nullptr || !sub->is_object() || !k || k->empty() ||
          k->find('/') != std::string::npos || !taken.insert(*k).second)
        continue;
      const JsonMember *g = nullptr;
      for (const auto &m : it.members)
        if (iequal(m.name, "Group")) g = &m;
      std::string gpath = (member.empty() ? "" : member + ".") + "Settings[" + std::to_string(si) +
                          "].Items[" + std::to_string(ii) + "]." + g->name;
      // An item "dns" on page "wifi" gives the path "wifi/dns". The depth grows by 3 for the
      // setting, the item and its group, the same count walk_object arrives at.
      collect_pages(*sub, path.empty() ? *k : path + "/" + *k, gpath, g->pos, depth + 3, out);
    }
  }
}

}  // namespace

// Every part of the context is set or cleared, so nothing from an earlier command or render can
// change a result. ffqo.json's flags are applied only when the bundle has that entry.
void lint_context(const char *platform) {
  qorel_set_platform(platform);
  qorel_set_device(nullptr);
  qorel_set_edition(nullptr);
  qorel_set_app_version(nullptr);
  qorel_clear_flags();
  qorel_clear_global_flags();
  if (qorel_has_template("ffqo.json")) qorel_use_bundle_feature_flags();
  qorel_set_global_flags_enabled(1);
  qorel_set_max_depth(0);
  qorel_set_clean_empty(1);
}

std::vector<std::string> template_names() {
  std::vector<std::string> names;
  for (int i = 0;; ++i) {
    const char *name = qorel_template_name(i);
    if (name == nullptr) break;
    // ffqo.json stays in the list, and lint_loaded checks it under its own rules.
    if (std::string(name) != "strings.json") names.emplace_back(name);
  }
  return names;
}

void print_finding(const Finding &f, std::ostream &out) {
  // A finding that names a file is shown under that name; otherwise the label comes from how the
  // input was loaded.
  out << (f.file.empty() ? entry_label(f.entry) : f.file);
  if (f.has_pos) out << ":" << f.line << ":" << f.column;
  out << ": " << severity_name(f.severity) << ": " << f.message << " [" << f.id << "]\n";
  if (!f.path.empty() || !f.key.empty()) {
    out << "    at " << (f.path.empty() ? "(top)" : f.path);
    if (!f.key.empty()) out << ", Key " << json_quote(f.key);
    out << "\n";
  }
  if (!f.hint.empty()) out << "    " << f.hint << "\n";
}

const char *severity_name(Severity s) {
  switch (s) {
    case Severity::Error:
      return "error";
    case Severity::Warning:
      return "warning";
    case Severity::Note:
      return "note";
  }
  return "warning";
}

int LintReport::count(Severity s) const {
  return static_cast<int>(std::count_if(findings.begin(), findings.end(),
                                        [s](const Finding &f) { return f.severity == s; }));
}

std::vector<PageRef> reachable_pages(const JsonValue &root) {
  std::vector<PageRef> out;
  // The root page has an empty path and comes first; each page stands before its sub-pages. A root
  // that is no object gives no pages.
  if (root.is_object()) collect_pages(root, "", "", 0, 0, out);
  return out;
}

// Counts inserted, deleted, replaced and swapped neighbouring letters, ignoring ASCII case.
// d[i][j] is the cost between the first i letters of one and the first j of the other.
size_t edit_distance(std::string_view a, std::string_view b) {
  std::string x = lower(std::string(a)), y = lower(std::string(b));
  std::vector<std::vector<size_t>> d(x.size() + 1, std::vector<size_t>(y.size() + 1));
  for (size_t i = 0; i <= x.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= y.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= x.size(); ++i)
    for (size_t j = 1; j <= y.size(); ++j) {
      size_t cost = x[i - 1] == y[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two swapped neighbours cost one edit instead of two: "Tpye" is at distance 1 from "Type".
      if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[x.size()][y.size()];
}

std::string nearest(std::string_view name, const std::vector<std::string> &candidates) {
  // A typo's reach: one edit for short names, a third of the length at most 3.
  size_t reach = std::clamp<size_t>(name.size() / 3, 1, 3);
  std::string best;
  // Starts one past the reach, so the strict comparison below accepts only candidates within it.
  // On a tie the earlier candidate stays, and with none the result is empty.
  size_t best_d = reach + 1;
  for (const auto &c : candidates) {
    // A name is not a slip of itself. One that differs only in case is kept and has distance 0.
    if (c == name) continue;
    size_t d = edit_distance(name, c);
    if (d < best_d) {
      best = c;
      best_d = d;
    }
  }
  return best;
}

LintReport lint_loaded(const std::vector<std::string> &names,
                       const std::function<void(size_t, const std::string &)> &progress) {
  Linter lint;
  for (size_t i = 0; i < names.size(); ++i) {
    // Progress is counted from 1 and called before the entry is checked; an empty function is
    // allowed.
    if (progress) progress(i + 1, names[i]);
    lint.entry(names[i], names[i] == "ffqo.json");
  }
  lint.strings();
  lint.bundle_checks();
  lint.device_findings();
  lint.finish();
  // report is a member of a local object, so it is not moved out on return unless this says so.
  return std::move(lint.report);
}

LintReport lint_in_folder(const std::string &dir, const Entries &texts, const std::string &entry) {
  Entries entries;
  for (const auto &path : folder_files(dir)) {
    std::string name = path.filename().string(), text;
    // A file that cannot be read is left out, and the rest of the folder is still linted.
    if (read_file(path, text)) entries.emplace_back(name, std::move(text));
  }
  for (const auto &t : texts) {
    // The given texts take the place of files of the same name, and new names are added. The
    // folder on disk is not written to.
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const auto &e) { return e.first == t.first; });
    if (it != entries.end())
      it->second = t.second;
    else
      entries.push_back(t);
  }
  std::sort(entries.begin(), entries.end());
  std::string bytes = bundle_text(entries);
  // This replaces whatever bundle the library held. The labels in g_loaded are not touched, so
  // they still follow the last load_bundle or use_folder_labels call.
  if (qorel_load_bundle_bytes(bytes.data(), bytes.size()) != 0) {
    LintReport r;
    Finding f;
    f.entry = entry;
    f.severity = Severity::Error;
    f.id = "refused";
    f.message = "the folder cannot be loaded: " + str(qorel_last_error());
    r.findings.push_back(std::move(f));
    return r;
  }
  // The strings table can be judged only against the keys of all templates, so all of them are
  // linted. Any other entry is linted alone, together with the table.
  if (entry == "strings.json") return lint_loaded(template_names());
  return lint_loaded({entry});
}

}  // namespace qt
