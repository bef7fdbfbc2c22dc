/*
 * Serves an editor over the Language Server Protocol: it holds the open documents in memory, lints
 * them as they change and answers completion, hover, definition and quick-fix requests. run()
 * reads one message at a time and dispatch() hands it to its handler, so handlers never overlap.
 * Opening, changing or saving a document ends in changed(), which rebuilds its entries and then
 * publishes findings; the request handlers only read that state. Places come as line and
 * character, become a byte offset of the document, then an offset in one entry's text, and take
 * the same way back in an answer.
 */
#include <qorel.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "common.h"
#include "input.h"
#include "lint.h"
#include "lsp.h"
#include "lsp_context.h"
#include "lsp_entries.h"
#include "lsp_rpc.h"
#include "schema.h"
#include "text.h"

namespace qt {

namespace fs = std::filesystem;

namespace {

#include "templates_doc.inc"

// LSP's DiagnosticSeverity and CompletionItemKind values.
const int kSeverityError = 1, kSeverityWarning = 2, kSeverityInformation = 3;
const int kCompletionProperty = 10, kCompletionValue = 12, kCompletionConstant = 21;
const char *const kStrings = "strings.json";
const char *const kFlags = "ffqo.json";

// ---- JSON pieces ---------------------------------------------------------------

std::string position_json(const LspPosition &p) {
  return "{\"line\":" + std::to_string(p.line) + ",\"character\":" + std::to_string(p.character) +
         "}";
}

// Both offsets must belong to `text`. For a bundle member that means the whole document and
// offsets already mapped by to_document(), not the member's decoded text.
std::string range_json(std::string_view text, size_t begin, size_t end) {
  return "{\"start\":" + position_json(position_of(text, begin)) +
         ",\"end\":" + position_json(position_of(text, end)) + "}";
}

std::string location_json(const std::string &path, std::string_view text, size_t begin,
                          size_t end) {
  return "{\"uri\":" + json_quote(path_uri(path)) + ",\"range\":" + range_json(text, begin, end) +
         "}";
}

std::string markdown_json(const std::string &text) {
  return "{\"kind\":\"markdown\",\"value\":" + json_quote(text) + "}";
}

// Takes plain digits only, so -1, 1.5 and 1e3 all give the fallback. The limit of nine digits
// keeps the value at or below 999999999, which std::stoi can return without throwing.
int number_of(const JsonValue *v, int fallback) {
  if (v == nullptr || v->kind != JsonValue::Kind::Number || v->text.empty() || v->text.size() > 9 ||
      v->text.find_first_not_of("0123456789") != std::string::npos)
    return fallback;
  return std::stoi(v->text);
}

// Follows the names down one object at a time and gives nullptr as soon as a step is missing or is
// not an object, so callers need no check of the levels between.
const JsonValue *path_get(const JsonValue &v, std::initializer_list<const char *> names) {
  const JsonValue *at = &v;
  for (const char *n : names) {
    at = at->is_object() ? at->get_exact(n) : nullptr;
    if (at == nullptr) return nullptr;
  }
  return at;
}

// A missing member and one that is not a string both read as "", so a malformed request ends up as
// a failed lookup in the handlers.
std::string text_at(const JsonValue &v, std::initializer_list<const char *> names) {
  const JsonValue *at = path_get(v, names);
  return at != nullptr && at->kind == JsonValue::Kind::String ? at->text : "";
}

// ---- the template reference ----------------------------------------------------

struct MemberDoc {
  std::string type, meaning;
};

// The row of `member` in the table under the heading of `kind`.
std::optional<MemberDoc> member_doc(ObjKind kind, const std::string &member) {
  std::string_view doc(kTemplatesDoc);
  // The line breaks on both sides make the match cover a whole heading line, so a kind whose name
  // merely begins another heading is not confused with it.
  std::string heading = std::string("\n### ") + kind_def(kind) + "\n";
  size_t at = doc.find(heading);
  if (at == std::string_view::npos) return std::nullopt;
  // The section stops at the next heading of any level; without this bound a member missing here
  // could be found in a later kind's table.
  size_t end = doc.find("\n#", at + heading.size());
  std::string_view section = doc.substr(at, end == std::string_view::npos ? end : end - at);
  // For the row "| `Key` | string | The name. |" the search ends just before "string"; the next "
  // | " splits off the type, and cutting the closing " |" leaves "The name." as the meaning.
  std::string row = "\n| `" + member + "` | ";
  size_t r = section.find(row);
  if (r == std::string_view::npos) return std::nullopt;
  size_t from = r + row.size(), eol = section.find('\n', from);
  std::string_view rest = section.substr(from, eol == std::string_view::npos ? eol : eol - from);
  size_t bar = rest.find(" | ");
  if (bar == std::string_view::npos) return std::nullopt;
  std::string_view meaning = rest.substr(bar + 3);
  if (meaning.size() >= 2 && meaning.substr(meaning.size() - 2) == " |") meaning.remove_suffix(2);
  return MemberDoc{std::string(rest.substr(0, bar)), std::string(meaning)};
}

// ---- the server ----------------------------------------------------------------

struct Document {
  // The entries and findings carry offsets that fit only the present `text`, so whoever alters
  // `text` must call changed() before anything reads them.
  std::string path, text;
  bool bundle = false;             // a bundle file, not a file of a template folder
  std::vector<EntryView> entries;  // what `text` holds
  std::vector<Finding> findings;   // of `text`, as last published
};

// One of the tables (strings.json, ffqo.json) that a template goes with: a
// file of its folder or a member of its bundle.
struct Table {
  std::string path, document;  // the file it is in, and that file's text
  EntryView entry;
};

// A translation key or flag name and where its entry stands in the table.
struct TableEntry {
  std::string name;
  // Offsets of the table entry's own text. They need the entry's to_document() before they can be
  // used as a place in the file.
  size_t begin = 0, end = 0;
  std::string lang, text;  // translations only
};

// Holds references to both streams, which must outlive it. All state lives in the flags and docs_,
// and is touched only from the loop in run().
class Server {
 public:
  Server(std::istream &in, std::ostream &out) : in_(in), out_(out) {}

  // Runs until an exit message or the end of the stream. The result is 0 only if a shutdown
  // request was handled before that, otherwise 1.
  int run() {
    std::string body;
    while (!exit_) {
      ReadStatus s = read_frame(in_, body);
      if (s == ReadStatus::End) break;
      if (s == ReadStatus::BadFrame) {
        send(rpc_error("", kParseError, "a message needs a Content-Length header"));
        // After a body cut short the stream has failed and there is nothing more to read. If the
        // stream is still good, the error has been reported and the loop goes on.
        if (!in_) break;
        continue;
      }
      RpcMessage msg;
      if (!parse_message(body, msg)) {
        send(rpc_error("", kParseError, "the message is not a JSON object"));
        continue;
      }
      dispatch(msg);
    }
    return shutdown_ ? 0 : 1;
  }

 private:
  std::istream &in_;
  std::ostream &out_;
  bool initialized_ = false, shutdown_ = false, exit_ = false;
  std::map<std::string, Document> docs_;  // by URI

  void send(const std::string &body) { write_frame(out_, body); }
  // A message without an id is a notification, which must not be answered, so its result is
  // dropped.
  void reply(const RpcMessage &m, const std::string &result) {
    if (!m.id.empty()) send(rpc_result(m.id, result));
  }

  // The order of the tests matters: exit is obeyed even before initialize, initialize has to pass
  // ahead of the check that it has happened, and the rest is reached only after it. Until then
  // requests get an error and notifications are dropped in silence.
  void dispatch(const RpcMessage &m) {
    if (m.method.empty()) return;  // a response to nothing we asked
    if (m.method == "exit") {
      exit_ = true;
      return;
    }
    if (m.method == "initialize") return initialize(m);
    if (!initialized_) {
      if (!m.id.empty()) send(rpc_error(m.id, kServerNotInitialized, "initialize first"));
      return;
    }
    if (m.method == "shutdown") {
      shutdown_ = true;
      return reply(m, "null");
    }
    if (m.method == "textDocument/didOpen") return did_open(m.params);
    if (m.method == "textDocument/didChange") return did_change(m.params);
    if (m.method == "textDocument/didSave") return did_save(m.params);
    if (m.method == "textDocument/didClose") return did_close(m.params);
    if (m.method == "textDocument/completion") return reply(m, completion(m.params));
    if (m.method == "textDocument/hover") return reply(m, hover(m.params));
    if (m.method == "textDocument/definition") return reply(m, definition(m.params));
    if (m.method == "textDocument/codeAction") return reply(m, code_actions(m.params));
    // An unknown notification is ignored, since only a request may be answered, even with an
    // error.
    if (!m.id.empty()) send(rpc_error(m.id, kMethodNotFound, "no method " + m.method));
  }

  // The capabilities decide what the client sends: change 1 asks for the whole text at each edit,
  // and the quote as trigger character brings a completion request as soon as a string is begun.
  void initialize(const RpcMessage &m) {
    initialized_ = true;
    reply(m,
          "{\"capabilities\":{\"textDocumentSync\":{\"openClose\":true,\"change\":1,\"save\":true},"
          "\"completionProvider\":{\"triggerCharacters\":[\"\\\"\"]},\"hoverProvider\":true,"
          "\"definitionProvider\":true,\"codeActionProvider\":{\"codeActionKinds\":[\"quickfix\"]}}"
          ",\"serverInfo\":{\"name\":\"qorel\",\"version\":" +
              json_quote(qorel_version()) + "}}");
  }

  // ---- documents ----------------------------------------------------------------

  void did_open(const JsonValue &p) {
    std::string uri = text_at(p, {"textDocument", "uri"}), path = uri_path(uri);
    const JsonValue *text = path_get(p, {"textDocument", "text"});
    // Nothing is stored without a file path and a string text, and documents are added nowhere
    // else, so each one in docs_ has a path that is not empty.
    if (path.empty() || text == nullptr || text->kind != JsonValue::Kind::String) return;
    Document &d = docs_[uri];
    d.path = path;
    d.text = text->text;
    // Decided once: a bundle stays one while a half-typed edit breaks its JSON.
    d.bundle = is_bundle_text(d.text) || name_of(path).ends_with(".bundle.json");
    changed(uri, d);
  }

  void did_change(const JsonValue &p) {
    // Looked up with find() rather than [], so that a change to a document that was never opened
    // does not create an empty one.
    auto it = docs_.find(text_at(p, {"textDocument", "uri"}));
    const JsonValue *changes = path_get(p, {"contentChanges"});
    if (it == docs_.end() || changes == nullptr || !changes->is_array()) return;
    // Each change applies to the text left by the one before it, so the order of the list must be
    // kept. The entries are rebuilt and linted once, after the last.
    for (const auto &c : changes->items) apply_change(it->second.text, c);
    changed(it->first, it->second);
  }

  // A whole new text, or (from a client that sends them anyway) a range.
  static void apply_change(std::string &text, const JsonValue &change) {
    const JsonValue *t = path_get(change, {"text"});
    if (t == nullptr || t->kind != JsonValue::Kind::String) return;
    const JsonValue *range = path_get(change, {"range"});
    if (range == nullptr) {
      text = t->text;
      return;
    }
    size_t begin = offset_of(text, position(*range, "start"));
    // An end before the start is raised to the start, so the unsigned length below cannot wrap.
    // With a start at 5 and an end at 3, the new text is inserted at 5 and nothing is removed.
    size_t end = std::max(begin, offset_of(text, position(*range, "end")));
    text.replace(begin, end - begin, t->text);
  }

  // The entries must be rebuilt before publishing, because span_of() looks a finding's entry up in
  // them to place its mark. A bundle affects only itself; a folder file has its whole folder
  // linted again.
  void changed(const std::string &uri, Document &d) {
    d.entries =
        d.bundle ? bundle_entries(d.text) : std::vector{file_entry(name_of(d.path), d.text)};
    if (d.bundle)
      publish_bundle(uri, d);
    else
      publish_folder(d.path);
  }

  // Takes no text from the message: the text already held is split and linted once more.
  void did_save(const JsonValue &p) {
    auto it = docs_.find(text_at(p, {"textDocument", "uri"}));
    if (it != docs_.end()) changed(it->first, it->second);
  }

  void did_close(const JsonValue &p) {
    std::string uri = text_at(p, {"textDocument", "uri"});
    auto it = docs_.find(uri);
    if (it == docs_.end()) return;
    // Copied out first, because erasing the document ends the life of what the iterator points to.
    std::string path = it->second.path;
    bool bundle = it->second.bundle;
    docs_.erase(it);
    // An empty list removes the marks the editor still shows for this document.
    send(rpc_notification("textDocument/publishDiagnostics",
                          "{\"uri\":" + json_quote(uri) + ",\"diagnostics\":[]}"));
    // Has to follow the erase, so that open_texts() no longer offers the closed file's unsaved
    // text when the others are linted.
    if (!bundle) publish_folder(path);
  }

  // A missing or malformed line or character counts as 0, so a bad request points to the start
  // instead of failing.
  static LspPosition position(const JsonValue &v, const char *name) {
    const JsonValue *p = path_get(v, {name});
    if (p == nullptr) return {};
    return {number_of(path_get(*p, {"line"}), 0), number_of(path_get(*p, {"character"}), 0)};
  }

  static std::string folder_of(const std::string &path) {
    return fs::path(path).parent_path().string();
  }
  static std::string name_of(const std::string &path) { return fs::path(path).filename().string(); }

  // A bundle lying in the same directory is not one of the folder's files; its text must not reach
  // the folder's lint. Directories are compared as plain strings.
  bool in_folder(const Document &d, const std::string &dir) const {
    return !d.bundle && folder_of(d.path) == dir;
  }

  // The unsaved texts of the folder's open files.
  Entries open_texts(const std::string &dir) const {
    Entries out;
    for (const auto &[uri, d] : docs_)
      if (in_folder(d, dir)) out.emplace_back(name_of(d.path), d.text);
    return out;
  }

  // A file of the folder as the editor has it, else as it is on disk.
  std::optional<std::string> folder_text(const std::string &dir, const std::string &name) const {
    // The open documents are searched first, so an unsaved edit wins over the file on disk.
    for (const auto &[uri, d] : docs_)
      if (in_folder(d, dir) && name_of(d.path) == name) return d.text;
    std::string text;
    if (read_file(fs::path(dir) / name, text)) return text;
    return std::nullopt;
  }

  // ---- diagnostics --------------------------------------------------------------

  // A change to one file can change the findings of the others (a key
  // translated, a flag declared): every open file of the folder is linted.
  void publish_folder(const std::string &path) {
    std::string dir = folder_of(path);
    // Gathered once before the loop, so every file is linted against the same set of texts.
    Entries texts = open_texts(dir);
    for (auto &[uri, d] : docs_) {
      if (!in_folder(d, dir)) continue;
      std::string name = name_of(d.path);
      LintReport r = lint_in_folder(dir, texts, name);
      d.findings.clear();
      // A report may hold findings of other entries. Only those of this file are kept, since their
      // offsets fit its text; the others are shown when their own document's turn comes.
      for (auto &f : r.findings)
        if (f.entry == name) d.findings.push_back(std::move(f));
      publish(uri, d);
    }
  }

  // A bundle is linted whole, each finding shown inside its member's string.
  void publish_bundle(const std::string &uri, Document &d) {
    d.findings.clear();
    // A result of 0 means the bundle is now loaded in the library, which is what lint_loaded()
    // works on, so the load must come first.
    if (qorel_load_bundle_bytes(d.text.data(), d.text.size()) == 0) {
      d.findings = lint_loaded(template_names()).findings;
    } else {
      Finding f;
      // Parsed again only to learn where the JSON breaks. If it parses and the library still
      // refused it, the finding has no position and marks the start. The finding names no entry,
      // so span_of() treats the position as one in the whole document.
      JsonRead read = read_json(d.text, Dialect::Bundle);
      f.has_pos = !read.root;
      f.pos = read.error.pos;
      f.severity = Severity::Error;
      f.id = "refused";
      f.message = "the bundle cannot be loaded: " + str(qorel_last_error());
      d.findings.push_back(std::move(f));
    }
    publish(uri, d);
  }

  void publish(const std::string &uri, const Document &d) {
    std::string list;
    // An empty result is published as well, because each notification replaces the earlier list
    // and that is how mended findings vanish.
    for (const auto &f : d.findings) list += (list.empty() ? "" : ",") + diagnostic(d, f);
    send(rpc_notification("textDocument/publishDiagnostics",
                          "{\"uri\":" + json_quote(uri) + ",\"diagnostics\":[" + list + "]}"));
  }

  static const EntryView *entry_named(const Document &d, const std::string &name) {
    for (const auto &e : d.entries)
      if (e.name == name) return &e;
    return nullptr;
  }

  // The document span a finding marks: the token at its place; a finding
  // about a whole entry marks the bundle member's name, or the start of a file.
  static std::pair<size_t, size_t> span_of(const Document &d, const Finding &f) {
    const EntryView *e = entry_named(d, f.entry);
    if (e == nullptr) {
      // Without an entry the position counts in the document itself. It is capped at the text's
      // size, as a parse error may lie at the very end.
      size_t at = f.has_pos ? std::min(f.pos, d.text.size()) : 0;
      return {at, f.has_pos ? token_end(d.text, at) : at};
    }
    // A bundle member's `at` also holds the offset of its end, so escaped() is true even for an
    // empty member. A folder file gets the empty span 0 to 0.
    if (!f.has_pos) return {e->key_pos, e->escaped() ? token_end(d.text, e->key_pos) : 0};
    // The token's end is found in the decoded text and only then mapped, since escapes shift it.
    // If the text starts with {"Key", the token runs from 1 to 6; in the bundle each quote takes
    // two bytes, so it runs from 1 to 8 past the entry's start.
    size_t begin = std::min(f.pos, e->text.size());
    return {e->to_document(begin), e->to_document(token_end(e->text, begin))};
  }

  static std::string diagnostic(const Document &d, const Finding &f) {
    auto [begin, end] = span_of(d, f);
    int severity = f.severity == Severity::Error     ? kSeverityError
                   : f.severity == Severity::Warning ? kSeverityWarning
                                                     : kSeverityInformation;
    std::string message = f.message + (f.hint.empty() ? "" : "\n" + f.hint);
    return "{\"range\":" + range_json(d.text, begin, end) +
           ",\"severity\":" + std::to_string(severity) + ",\"code\":" + json_quote(f.id) +
           ",\"source\":\"qorel\",\"message\":" + json_quote(message) + "}";
  }

  // ---- the place asked about ----------------------------------------------------

  struct Asked {
    // Both pointers lead into docs_, so they hold only until that document is next changed or
    // closed; an Asked must not be kept beyond its request.
    const Document *doc = nullptr;
    const EntryView *entry = nullptr;
    size_t offset = 0;  // in the entry's text
    CursorPlace place;
  };

  std::optional<Asked> asked(const JsonValue &p) const {
    auto it = docs_.find(text_at(p, {"textDocument", "uri"}));
    if (it == docs_.end()) return std::nullopt;
    const Document &d = it->second;
    size_t at = offset_of(d.text, position(p, "position"));
    for (const auto &e : d.entries) {
      auto local = e.from_document(at);
      // Skips entries the cursor is not in, and the two tables, which are looked up but offer no
      // completion, hover or definition of their own. A cursor between a bundle's members finds no
      // entry.
      if (!local || e.name == kStrings || e.name == kFlags) continue;
      return Asked{&d, &e, *local, place_at(e.text, *local)};
    }
    return std::nullopt;
  }

  // A range of the entry's text, in the document.
  static std::string entry_range(const Asked &a, size_t begin, size_t end) {
    return range_json(a.doc->text, a.entry->to_document(begin), a.entry->to_document(end));
  }

  // Settles for completion, hover and definition alike whether a value is looked up in
  // strings.json. A Key in an Extension or Platform object is left out.
  static bool is_key_value(const CursorPlace &c) {
    return c.role == Role::MemberValue && c.known && iequal(c.member, "Key") &&
           c.kind != ObjKind::Extension && c.kind != ObjKind::Platform;
  }
  static bool is_flag_value(const CursorPlace &c) {
    return c.role == Role::MemberValue && c.known && c.kind == ObjKind::Extension &&
           iequal(c.member, "FeatureFlag");
  }

  // Gives copies, with `document` and `entry` matched so that entry.to_document() yields offsets
  // of `document`. For a bundle that is the whole bundle text; for a folder the two are the same
  // file, which need not be open.
  std::optional<Table> table(const Document &d, const char *name) const {
    if (d.bundle) {
      const EntryView *e = entry_named(d, name);
      if (e == nullptr) return std::nullopt;
      return Table{d.path, d.text, *e};
    }
    std::string dir = folder_of(d.path);
    auto text = folder_text(dir, name);
    if (!text) return std::nullopt;
    return Table{(fs::path(dir) / name).string(), *text, file_entry(name, *text)};
  }

  // Every translation of the strings table, in document order.
  static std::vector<TableEntry> translations(const Table &t) {
    std::vector<TableEntry> out;
    const std::string &text = t.entry.text;
    JsonRead read = read_json(text, Dialect::Strings);
    if (!read.root || !read.root->is_object()) return out;
    for (const auto &lang : read.root->members) {
      if (!lang.value.is_object()) continue;
      // The place is that of the key, not of its translation, so a definition jumps to the name. A
      // key translated into two languages gives two entries.
      for (const auto &m : lang.value.members)
        out.push_back({m.name, m.pos, token_end(text, m.pos), lang.name, m.value.text});
    }
    return out;
  }

  // The flags ffqo.json declares: the Key of each root setting.
  static std::vector<TableEntry> flags(const Table &t) {
    std::vector<TableEntry> out;
    const std::string &text = t.entry.text;
    JsonRead read = read_json(text, Dialect::Template);
    const JsonValue *settings = read.root ? read.root->get("Settings") : nullptr;
    if (settings == nullptr || !settings->is_array()) return out;
    for (const auto &s : settings->items) {
      // Here the name is a value, so the place is that of the Key's string. Settings without a
      // usable Key are skipped and the others still count.
      const JsonValue *k = s.is_object() ? s.get("Key") : nullptr;
      if (k != nullptr && k->kind == JsonValue::Kind::String && !k->text.empty())
        out.push_back({k->text, k->pos, token_end(text, k->pos), "", ""});
    }
    return out;
  }

  std::vector<TableEntry> table_entries(const Document &d, const char *name) const {
    auto t = table(d, name);
    if (!t) return {};
    // Compared as a string_view to compare characters; == on two char pointers would compare
    // addresses.
    return std::string_view(name) == kStrings ? translations(*t) : flags(*t);
  }

  // ---- completion ---------------------------------------------------------------

  std::string completion(const JsonValue &p) const {
    auto a = asked(p);
    if (!a || !a->place.known) return "[]";
    const CursorPlace &c = a->place;
    std::vector<std::string> items;
    if (c.role == Role::MemberName) {
      for (const auto &m : members_of(c.kind)) {
        std::string detail = m.type == MemberType::Scalar ? "scalar" : kind_def(m.child);
        // The type from the template reference is preferred; the schema's own kind stays as the
        // detail when the reference has no row for the member.
        if (auto doc = member_doc(c.kind, m.name)) detail = doc->type;
        items.push_back(item(*a, m.name, kCompletionProperty, detail));
      }
    } else if (is_key_value(c)) {
      // A key is offered once however many languages have it. With Title under en and then fr, the
      // one item shows the en text, as the first in document order.
      std::set<std::string> seen;
      for (const auto &t : table_entries(*a->doc, kStrings))
        if (seen.insert(t.name).second)
          items.push_back(item(*a, t.name, kCompletionValue, t.lang + ": " + t.text));
    } else if (is_flag_value(c)) {
      for (const auto &f : table_entries(*a->doc, kFlags))
        items.push_back(item(*a, f.name, kCompletionConstant, "flag of ffqo.json"));
    }
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out + "]";
  }

  // Inside quotes the name replaces what they hold; elsewhere it comes quoted.
  static std::string item(const Asked &a, const std::string &name, int kind,
                          const std::string &detail) {
    const CursorPlace &c = a.place;
    // For a closed "Ke" at 10 to 14 the range becomes 11 to 13; left open at 10 to 13 it is also
    // 11 to 13, as there is no closing quote to spare. The name then loses its own quotes too, or
    // they would be doubled.
    size_t begin = c.begin, end = c.end;
    std::string text = json_quote(name);
    if (c.quoted) {
      begin = c.begin + 1;
      end = c.closed ? c.end - 1 : c.end;
      text = text.substr(1, text.size() - 2);
    }
    // The new text is escaped twice for different readers: written() fits it to the document,
    // where a bundle member needs its quotes escaped, and json_quote() fits that to this message.
    // The filter text has quotes only when the replaced range includes them.
    return "{\"label\":" + json_quote(name) + ",\"kind\":" + std::to_string(kind) +
           ",\"detail\":" + json_quote(detail) +
           ",\"filterText\":" + json_quote(c.quoted ? name : json_quote(name)) +
           ",\"textEdit\":{\"range\":" + entry_range(a, begin, end) +
           ",\"newText\":" + json_quote(a.entry->written(text)) + "}}";
  }

  // ---- hover --------------------------------------------------------------------

  std::string hover(const JsonValue &p) const {
    auto a = asked(p);
    // With an empty token there is nothing under the cursor to describe.
    if (!a || !a->place.known || a->place.begin == a->place.end) return "null";
    const CursorPlace &c = a->place;
    std::string text;
    if (c.role == Role::MemberName) text = member_hover(c);
    if (is_key_value(c)) text = key_hover(*a->doc, c.text);
    if (text.empty()) return "null";
    return "{\"contents\":" + markdown_json(text) +
           ",\"range\":" + entry_range(*a, c.begin, c.end) + "}";
  }

  // An unknown member gives "", which hover() turns into null. A known one that the reference does
  // not describe still gets its name and kind.
  static std::string member_hover(const CursorPlace &c) {
    const SchemaMember *m = find_member(c.kind, c.text);
    if (m == nullptr) return "";
    auto doc = member_doc(c.kind, m->name);
    if (!doc) return "`" + m->name + "` of " + kind_def(c.kind);
    return "`" + m->name + "` (" + kind_def(c.kind) + ", " + doc->type + "): " + doc->meaning;
  }

  std::string key_hover(const Document &d, const std::string &key) const {
    std::string out;
    // Keys are compared exactly, unlike member names, so a key in other letter case is reported as
    // having no translation.
    for (const auto &t : table_entries(d, kStrings))
      if (t.name == key) out += "\n- " + t.lang + ": " + t.text;
    if (out.empty()) return "`" + key + "`: no translation in strings.json";
    return "`" + key + "` in strings.json:\n" + out;
  }

  // ---- code actions -------------------------------------------------------------

  // One quick fix for each finding in the range that lint can mend.
  std::string code_actions(const JsonValue &p) const {
    auto it = docs_.find(text_at(p, {"textDocument", "uri"}));
    const JsonValue *range = path_get(p, {"range"});
    if (it == docs_.end() || range == nullptr) return "[]";
    const Document &d = it->second;
    size_t from = offset_of(d.text, position(*range, "start"));
    size_t to = offset_of(d.text, position(*range, "end"));
    std::string out;
    // These are the findings last published, which belong to the present text because changed()
    // renews both together.
    for (const auto &f : d.findings) {
      const EntryView *e = entry_named(d, f.entry);
      // The tests depend on their order: code_action() needs a first edit, and touches() maps the
      // edits' offsets, which must first be known to lie within the entry.
      if (e != nullptr && !f.fix.empty() && fits(e->text, f.fix) && touches(d, *e, f, from, to))
        out += (out.empty() ? "" : ",") + code_action(it->first, d, *e, f);
    }
    return "[" + out + "]";
  }

  static bool fits(std::string_view text, const std::vector<FixEdit> &edits) {
    // Testing the offset first keeps the subtraction from wrapping, and subtracting avoids a sum
    // that could. In a text of 10 bytes, offset 8 with length 3 fails, since only 2 are left.
    for (const auto &e : edits)
      if (e.offset > text.size() || e.length > text.size() - e.offset) return false;
    return true;
  }

  // The range meets the finding's mark or a span its fix rewrites (the
  // value of a member whose finding marks the name).
  static bool touches(const Document &d, const EntryView &e, const Finding &f, size_t from,
                      size_t to) {
    auto [begin, end] = span_of(d, f);
    // Both ends count as inside, so a bare cursor, where `from` equals `to`, meets a mark from 10
    // to 15 at 10 as well as at 15.
    if (begin <= to && from <= end) return true;
    for (const auto &x : f.fix)
      if (e.to_document(x.offset) <= to && from <= e.to_document(x.offset + x.length)) return true;
    return false;
  }

  static std::string code_action(const std::string &uri, const Document &d, const EntryView &e,
                                 const Finding &f) {
    // Relies on the caller's checks: front() needs at least one edit, and substr() below throws if
    // the offset lies past the text.
    const FixEdit &first = f.fix.front();
    std::string title =
        "Replace `" + e.text.substr(first.offset, first.length) + "` with `" + first.text + "`";
    if (f.fix.size() > 1) title += " (and " + std::to_string(f.fix.size() - 1) + " more)";
    std::string edits;
    // The ranges all refer to the text before any edit, as the protocol wants, so none is shifted
    // for the length of an earlier one.
    for (const auto &x : f.fix)
      edits += (edits.empty() ? "" : ",") + std::string("{\"range\":") +
               range_json(d.text, e.to_document(x.offset), e.to_document(x.offset + x.length)) +
               ",\"newText\":" + json_quote(e.written(x.text)) + "}";
    return "{\"title\":" + json_quote(title) +
           ",\"kind\":\"quickfix\",\"isPreferred\":true,\"diagnostics\":[" + diagnostic(d, f) +
           "],\"edit\":{\"changes\":{" + json_quote(uri) + ":[" + edits + "]}}}";
  }

  // ---- definition ---------------------------------------------------------------

  std::string definition(const JsonValue &p) const {
    auto a = asked(p);
    // No test of `known` is needed here, because both value checks below include it.
    if (!a || a->place.begin == a->place.end) return "null";
    const CursorPlace &c = a->place;
    const char *name = is_key_value(c) ? kStrings : is_flag_value(c) ? kFlags : nullptr;
    auto t = name ? table(*a->doc, name) : std::nullopt;
    if (!t) return "null";
    std::string out;
    // Each match is listed, so a key in three languages offers three places to go to. `name`
    // cannot be null here, since a table was found by it.
    for (const auto &x : std::string_view(name) == kStrings ? translations(*t) : flags(*t))
      if (x.name == c.text)
        out += (out.empty() ? "" : ",") + location_json(t->path, t->document,
                                                        t->entry.to_document(x.begin),
                                                        t->entry.to_document(x.end));
    return out.empty() ? "null" : "[" + out + "]";
  }
};

}  // namespace

// Blocks until the session ends and returns the status from run(). Each call starts with no
// documents and must be initialized anew.
int serve_lsp(std::istream &in, std::ostream &out) {
  return Server(in, out).run();
}

}  // namespace qt
