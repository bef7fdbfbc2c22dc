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

// ---- URIs ----------------------------------------------------------------------

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of a file: URI; "" for any other scheme.
std::string uri_path(const std::string &uri) {
  const std::string scheme = "file://";
  if (uri.compare(0, scheme.size(), scheme) != 0) return "";
  std::string out;
  for (size_t i = scheme.size(); i < uri.size(); ++i) {
    int hi = i + 2 < uri.size() ? hex_digit(uri[i + 1]) : -1;
    int lo = i + 2 < uri.size() ? hex_digit(uri[i + 2]) : -1;
    if (uri[i] == '%' && hi >= 0 && lo >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += uri[i];
    }
  }
#ifdef _WIN32
  if (out.size() > 2 && out[0] == '/' && out[2] == ':') out.erase(0, 1);  // /C:/x
#endif
  return out;
}

std::string path_uri(const std::string &path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  if (!path.empty() && path[0] != '/') out += '/';
  for (unsigned char c : path) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// ---- JSON pieces ---------------------------------------------------------------

std::string position_json(const LspPosition &p) {
  return "{\"line\":" + std::to_string(p.line) + ",\"character\":" + std::to_string(p.character) +
         "}";
}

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

int number_of(const JsonValue *v, int fallback) {
  if (v == nullptr || v->kind != JsonValue::Kind::Number || v->text.empty() || v->text.size() > 9 ||
      v->text.find_first_not_of("0123456789") != std::string::npos)
    return fallback;
  return std::stoi(v->text);
}

const JsonValue *path_get(const JsonValue &v, std::initializer_list<const char *> names) {
  const JsonValue *at = &v;
  for (const char *n : names) {
    at = at->is_object() ? at->get_exact(n) : nullptr;
    if (at == nullptr) return nullptr;
  }
  return at;
}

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
  std::string heading = std::string("\n### ") + kind_def(kind) + "\n";
  size_t at = doc.find(heading);
  if (at == std::string_view::npos) return std::nullopt;
  size_t end = doc.find("\n#", at + heading.size());
  std::string_view section = doc.substr(at, end == std::string_view::npos ? end : end - at);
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
  std::string path, text;
  std::vector<Finding> findings;  // of `text`, as last published
};

// A translation key or flag name and where its entry stands.
struct TableEntry {
  std::string name;
  size_t begin = 0, end = 0;
  std::string lang, text;  // translations only
};

class Server {
 public:
  Server(std::istream &in, std::ostream &out) : in_(in), out_(out) {}

  int run() {
    std::string body;
    while (!exit_) {
      ReadStatus s = read_frame(in_, body);
      if (s == ReadStatus::End) break;
      if (s == ReadStatus::BadFrame) {
        send(rpc_error("", kParseError, "a message needs a Content-Length header"));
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
  void reply(const RpcMessage &m, const std::string &result) {
    if (!m.id.empty()) send(rpc_result(m.id, result));
  }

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
    if (!m.id.empty()) send(rpc_error(m.id, kMethodNotFound, "no method " + m.method));
  }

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
    if (path.empty() || text == nullptr || text->kind != JsonValue::Kind::String) return;
    docs_[uri] = {path, text->text, {}};
    publish_folder(path);
  }

  void did_change(const JsonValue &p) {
    auto it = docs_.find(text_at(p, {"textDocument", "uri"}));
    const JsonValue *changes = path_get(p, {"contentChanges"});
    if (it == docs_.end() || changes == nullptr || !changes->is_array()) return;
    for (const auto &c : changes->items) apply_change(it->second.text, c);
    publish_folder(it->second.path);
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
    size_t end = std::max(begin, offset_of(text, position(*range, "end")));
    text.replace(begin, end - begin, t->text);
  }

  void did_save(const JsonValue &p) {
    auto it = docs_.find(text_at(p, {"textDocument", "uri"}));
    if (it != docs_.end()) publish_folder(it->second.path);
  }

  void did_close(const JsonValue &p) {
    std::string uri = text_at(p, {"textDocument", "uri"});
    auto it = docs_.find(uri);
    if (it == docs_.end()) return;
    std::string path = it->second.path;
    docs_.erase(it);
    send(rpc_notification("textDocument/publishDiagnostics",
                          "{\"uri\":" + json_quote(uri) + ",\"diagnostics\":[]}"));
    publish_folder(path);
  }

  static LspPosition position(const JsonValue &v, const char *name) {
    const JsonValue *p = path_get(v, {name});
    if (p == nullptr) return {};
    return {number_of(path_get(*p, {"line"}), 0), number_of(path_get(*p, {"character"}), 0)};
  }

  static std::string folder_of(const std::string &path) {
    return fs::path(path).parent_path().string();
  }
  static std::string name_of(const std::string &path) { return fs::path(path).filename().string(); }

  // The unsaved texts of the folder's open files.
  Entries open_texts(const std::string &dir) const {
    Entries out;
    for (const auto &[uri, d] : docs_)
      if (folder_of(d.path) == dir) out.emplace_back(name_of(d.path), d.text);
    return out;
  }

  // A file of the folder as the editor has it, else as it is on disk.
  std::optional<std::string> folder_text(const std::string &dir, const std::string &name) const {
    for (const auto &[uri, d] : docs_)
      if (folder_of(d.path) == dir && name_of(d.path) == name) return d.text;
    std::string text;
    if (read_file(fs::path(dir) / name, text)) return text;
    return std::nullopt;
  }

  // A change to one file can change the findings of the others (a key
  // translated, a flag declared): every open file of the folder is linted.
  void publish_folder(const std::string &path) {
    std::string dir = folder_of(path);
    Entries texts = open_texts(dir);
    for (auto &[uri, d] : docs_)
      if (folder_of(d.path) == dir) publish(uri, d, texts);
  }

  void publish(const std::string &uri, Document &d, const Entries &texts) {
    std::string name = name_of(d.path);
    LintReport r = lint_in_folder(folder_of(d.path), texts, name);
    d.findings.clear();
    for (auto &f : r.findings)
      if (f.entry == name) d.findings.push_back(std::move(f));
    std::string list;
    for (const auto &f : d.findings) list += (list.empty() ? "" : ",") + diagnostic(d.text, f);
    send(rpc_notification("textDocument/publishDiagnostics",
                          "{\"uri\":" + json_quote(uri) + ",\"diagnostics\":[" + list + "]}"));
  }

  // The span a finding marks: the token at its place, or the start of the
  // file for findings about the whole file.
  static std::pair<size_t, size_t> span_of(std::string_view text, const Finding &f) {
    size_t begin = f.has_pos ? std::min(f.pos, text.size()) : 0;
    return {begin, f.has_pos ? token_end(text, begin) : 0};
  }

  static std::string diagnostic(std::string_view text, const Finding &f) {
    auto [begin, end] = span_of(text, f);
    int severity = f.severity == Severity::Error     ? kSeverityError
                   : f.severity == Severity::Warning ? kSeverityWarning
                                                     : kSeverityInformation;
    std::string message = f.message + (f.hint.empty() ? "" : "\n" + f.hint);
    return "{\"range\":" + range_json(text, begin, end) +
           ",\"severity\":" + std::to_string(severity) + ",\"code\":" + json_quote(f.id) +
           ",\"source\":\"qorel\",\"message\":" + json_quote(message) + "}";
  }

  // ---- the place asked about ----------------------------------------------------

  struct Asked {
    const Document *doc = nullptr;
    size_t offset = 0;
    CursorPlace place;
  };

  std::optional<Asked> asked(const JsonValue &p) const {
    auto it = docs_.find(text_at(p, {"textDocument", "uri"}));
    if (it == docs_.end()) return std::nullopt;
    Asked a;
    a.doc = &it->second;
    a.offset = offset_of(a.doc->text, position(p, "position"));
    a.place = place_at(a.doc->text, a.offset);
    return a;
  }

  static bool is_key_value(const CursorPlace &c) {
    return c.role == Role::MemberValue && c.known && iequal(c.member, "Key") &&
           c.kind != ObjKind::Extension && c.kind != ObjKind::Platform;
  }
  static bool is_flag_value(const CursorPlace &c) {
    return c.role == Role::MemberValue && c.known && c.kind == ObjKind::Extension &&
           iequal(c.member, "FeatureFlag");
  }
  // The file is one of the folder's tables, not a template.
  static bool is_table(const Document &d) {
    std::string name = name_of(d.path);
    return name == kStrings || name == kFlags;
  }

  // Every translation of the folder's strings.json, in document order.
  std::vector<TableEntry> translations(const std::string &dir, std::string &text) const {
    std::vector<TableEntry> out;
    text = folder_text(dir, kStrings).value_or("");
    JsonRead read = read_json(text, Dialect::Strings);
    if (!read.root || !read.root->is_object()) return out;
    for (const auto &lang : read.root->members) {
      if (!lang.value.is_object()) continue;
      for (const auto &t : lang.value.members)
        out.push_back({t.name, t.pos, token_end(text, t.pos), lang.name, t.value.text});
    }
    return out;
  }

  // The flags ffqo.json declares: the Key of each root setting.
  std::vector<TableEntry> flags(const std::string &dir, std::string &text) const {
    std::vector<TableEntry> out;
    text = folder_text(dir, kFlags).value_or("");
    JsonRead read = read_json(text, Dialect::Template);
    const JsonValue *settings = read.root ? read.root->get("Settings") : nullptr;
    if (settings == nullptr || !settings->is_array()) return out;
    for (const auto &s : settings->items) {
      const JsonValue *k = s.is_object() ? s.get("Key") : nullptr;
      if (k != nullptr && k->kind == JsonValue::Kind::String && !k->text.empty())
        out.push_back({k->text, k->pos, token_end(text, k->pos), "", ""});
    }
    return out;
  }

  // ---- completion ---------------------------------------------------------------

  std::string completion(const JsonValue &p) const {
    auto a = asked(p);
    if (!a || is_table(*a->doc) || !a->place.known) return "[]";
    const CursorPlace &c = a->place;
    std::string dir = folder_of(a->doc->path), table;
    std::vector<std::string> items;
    if (c.role == Role::MemberName) {
      for (const auto &m : members_of(c.kind)) {
        std::string detail = m.type == MemberType::Scalar ? "scalar" : kind_def(m.child);
        if (auto doc = member_doc(c.kind, m.name)) detail = doc->type;
        items.push_back(item(*a, m.name, kCompletionProperty, detail));
      }
    } else if (is_key_value(c)) {
      std::set<std::string> seen;
      for (const auto &t : translations(dir, table))
        if (seen.insert(t.name).second)
          items.push_back(item(*a, t.name, kCompletionValue, t.lang + ": " + t.text));
    } else if (is_flag_value(c)) {
      for (const auto &f : flags(dir, table))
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
    size_t begin = c.begin, end = c.end;
    std::string text = json_quote(name);
    if (c.quoted) {
      begin = c.begin + 1;
      end = c.closed ? c.end - 1 : c.end;
      text = text.substr(1, text.size() - 2);
    }
    return "{\"label\":" + json_quote(name) + ",\"kind\":" + std::to_string(kind) +
           ",\"detail\":" + json_quote(detail) +
           ",\"filterText\":" + json_quote(c.quoted ? name : json_quote(name)) +
           ",\"textEdit\":{\"range\":" + range_json(a.doc->text, begin, end) +
           ",\"newText\":" + json_quote(text) + "}}";
  }

  // ---- hover --------------------------------------------------------------------

  std::string hover(const JsonValue &p) const {
    auto a = asked(p);
    if (!a || is_table(*a->doc) || !a->place.known || a->place.begin == a->place.end) return "null";
    const CursorPlace &c = a->place;
    std::string text;
    if (c.role == Role::MemberName) text = member_hover(c);
    if (is_key_value(c)) text = key_hover(folder_of(a->doc->path), c.text);
    if (text.empty()) return "null";
    return "{\"contents\":" + markdown_json(text) +
           ",\"range\":" + range_json(a->doc->text, c.begin, c.end) + "}";
  }

  static std::string member_hover(const CursorPlace &c) {
    const SchemaMember *m = find_member(c.kind, c.text);
    if (m == nullptr) return "";
    auto doc = member_doc(c.kind, m->name);
    if (!doc) return "`" + m->name + "` of " + kind_def(c.kind);
    return "`" + m->name + "` (" + kind_def(c.kind) + ", " + doc->type + "): " + doc->meaning;
  }

  std::string key_hover(const std::string &dir, const std::string &key) const {
    std::string table, out;
    for (const auto &t : translations(dir, table))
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
    for (const auto &f : d.findings)
      if (!f.fix.empty() && fits(d.text, f.fix) && touches(d.text, f, from, to))
        out += (out.empty() ? "" : ",") + code_action(it->first, d.text, f);
    return "[" + out + "]";
  }

  // The range meets the finding's mark or a span its fix rewrites (the
  // value of a member whose finding marks the name).
  static bool touches(std::string_view text, const Finding &f, size_t from, size_t to) {
    auto [begin, end] = span_of(text, f);
    if (begin <= to && from <= end) return true;
    for (const auto &e : f.fix)
      if (e.offset <= to && from <= e.offset + e.length) return true;
    return false;
  }

  static bool fits(std::string_view text, const std::vector<FixEdit> &edits) {
    for (const auto &e : edits)
      if (e.offset > text.size() || e.length > text.size() - e.offset) return false;
    return true;
  }

  static std::string code_action(const std::string &uri, std::string_view text, const Finding &f) {
    const FixEdit &first = f.fix.front();
    std::string title = "Replace `" + std::string(text.substr(first.offset, first.length)) +
                        "` with `" + first.text + "`";
    if (f.fix.size() > 1) title += " (and " + std::to_string(f.fix.size() - 1) + " more)";
    std::string edits;
    for (const auto &e : f.fix)
      edits += (edits.empty() ? "" : ",") + std::string("{\"range\":") +
               range_json(text, e.offset, e.offset + e.length) +
               ",\"newText\":" + json_quote(e.text) + "}";
    return "{\"title\":" + json_quote(title) +
           ",\"kind\":\"quickfix\",\"isPreferred\":true,\"diagnostics\":[" + diagnostic(text, f) +
           "],\"edit\":{\"changes\":{" + json_quote(uri) + ":[" + edits + "]}}}";
  }

  // ---- definition ---------------------------------------------------------------

  std::string definition(const JsonValue &p) const {
    auto a = asked(p);
    if (!a || is_table(*a->doc) || a->place.begin == a->place.end) return "null";
    const CursorPlace &c = a->place;
    std::string dir = folder_of(a->doc->path), table, out;
    std::vector<TableEntry> found;
    const char *file = kStrings;
    if (is_key_value(c)) {
      for (auto &t : translations(dir, table))
        if (t.name == c.text) found.push_back(t);
    } else if (is_flag_value(c)) {
      file = kFlags;
      for (auto &f : flags(dir, table))
        if (f.name == c.text) found.push_back(f);
    }
    std::string path = (fs::path(dir) / file).string();
    for (const auto &f : found)
      out += (out.empty() ? "" : ",") + location_json(path, table, f.begin, f.end);
    return found.empty() ? "null" : "[" + out + "]";
  }
};

}  // namespace

int serve_lsp(std::istream &in, std::ostream &out) {
  return Server(in, out).run();
}

}  // namespace qt
