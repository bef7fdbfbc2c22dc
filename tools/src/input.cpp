/*
 * Turns the path a command was given into one bundle text and hands it to the library. read_input
 * tells a folder, a bundle file and a lone template apart; the first and last are packed by
 * bundle_text into the same form as a bundle file. load_bundle records the kind and path in
 * g_loaded, which entry_label reads later to turn entry names back into file names, so labels
 * follow the latest load_bundle or use_folder_labels call.
 */
#include "input.h"

#include <qorel.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "common.h"
#include "json.h"
#include "text.h"

namespace qt {

namespace fs = std::filesystem;

namespace {

// Only kind and path are kept here; bytes stays empty because the text goes straight to the
// library.
Input g_loaded;

// The header test the library applies to a zlib bundle.
bool looks_zlib(const std::string &b) {
  // The low four bits of the first byte must be 8 (deflate), and the two bytes read big-endian
  // must divide by 31: 0x78 0x9C is 30876 = 31 * 996.
  return b.size() >= 2 && (static_cast<unsigned char>(b[0]) & 0x0f) == 8 &&
         (static_cast<unsigned>(static_cast<unsigned char>(b[0])) * 256u +
          static_cast<unsigned char>(b[1])) %
                 31u ==
             0;
}

// A bundle maps every name to a text; an object with any other member is a
// template written out on its own.
bool is_bundle_object(const JsonValue &root) {
  if (!root.is_object()) return true;  // the library explains what is wrong
  for (const auto &m : root.members)
    if (m.value.kind != JsonValue::Kind::String) return false;
  // An empty object passes as a bundle.
  return true;
}

// Not JSON at all: a template being edited unless the name says bundle.
bool single_template(const std::string &path, const std::string &bytes) {
  if (looks_zlib(bytes)) return false;
  // The strict dialect comes first; a template with comments or unquoted keys fails it and is then
  // judged by the lenient one.
  JsonRead read = read_json(bytes, Dialect::Bundle);
  if (read.root) return !is_bundle_object(*read.root);
  JsonRead lenient = read_json(bytes, Dialect::Template);
  if (lenient.root) return !is_bundle_object(*lenient.root);
  return fs::path(path).filename().string().find("bundle") == std::string::npos;
}

bool read_stdin(std::string &bytes) {
  std::ostringstream buf;
  buf << std::cin.rdbuf();
  bytes = buf.str();
  return !std::cin.bad();
}

bool read_folder(const std::string &dir, Entries &entries, std::string &error) {
  for (const auto &path : folder_files(dir)) {
    std::string text;
    if (!read_file(path, text)) {
      error = "cannot read " + path.string();
      return false;
    }
    entries.emplace_back(path.filename().string(), std::move(text));
  }
  if (entries.empty()) error = dir + " holds no entry files";
  return !entries.empty();
}

// The template, and the tables it is translated and flagged with.
void read_template(const std::string &path, std::string bytes, Entries &entries) {
  fs::path p(path);
  std::string name = path == "-" ? kStdinEntry : p.filename().string();
  for (const char *side : {"ffqo.json", "strings.json"}) {
    std::string text;
    // A lone strings.json or ffqo.json must not be added a second time as its own side table. A
    // table that cannot be read is left out without an error.
    if (name != side && read_file(p.parent_path() / side, text)) entries.emplace_back(side, text);
  }
  entries.emplace_back(name, std::move(bytes));
  std::sort(entries.begin(), entries.end());
}

}  // namespace

const char *const kStdinName = "<stdin>";
const char *const kStdinEntry = "stdin.json";

bool read_file(const fs::path &path, std::string &text) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  // An empty file sets a failure state on buf alone, not on in, so it counts as read and gives an
  // empty text.
  text = buf.str();
  return !in.bad();
}

std::vector<fs::path> folder_files(const fs::path &dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto &e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file() && !e.path().filename().string().starts_with("."))
      files.push_back(e.path());
  // Directory order is unspecified; sorting makes the packed text the same on every run.
  std::sort(files.begin(), files.end(),
            [](const fs::path &a, const fs::path &b) { return a.filename() < b.filename(); });
  return files;
}

std::string bundle_text(const Entries &entries) {
  std::string out = "{\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    out += json_quote(entries[i].first) + ": " + json_quote(entries[i].second);
    out += i + 1 < entries.size() ? ",\n" : "\n";
  }
  return out + "}\n";
}

bool read_input(const std::string &path, Input &in, std::string &error) {
  in.path = path;
  std::error_code ec;
  Entries entries;
  if (fs::is_directory(path, ec)) {
    in.kind = InputKind::Folder;
    if (!read_folder(path, entries, error)) return false;
    in.bytes = bundle_text(entries);
    return true;
  }
  std::string bytes;
  if (path == "-" ? !read_stdin(bytes) : !read_file(path, bytes)) {
    error = "cannot open " + path;
    return false;
  }
  if (!single_template(path, bytes)) {
    in.kind = InputKind::Bundle;
    in.bytes = std::move(bytes);
    return true;
  }
  in.kind = InputKind::Template;
  read_template(path, std::move(bytes), entries);
  in.bytes = bundle_text(entries);
  return true;
}

std::string entry_label(const std::string &entry) {
  switch (g_loaded.kind) {
    case InputKind::Folder:
      return (fs::path(g_loaded.path) / entry).string();
    case InputKind::Template:
      if (g_loaded.path == "-" && entry == kStdinEntry) return kStdinName;
      return (fs::path(g_loaded.path).parent_path() / entry).string();
    case InputKind::Bundle:
      break;
  }
  return entry;
}

bool loaded_single_template() {
  return g_loaded.kind == InputKind::Template;
}

void use_folder_labels(const std::string &dir) {
  g_loaded.kind = InputKind::Folder;
  g_loaded.path = dir;
}

bool load_bundle(const std::string &path, bool print_load_warnings) {
  Input in;
  std::string error;
  if (!read_input(path, in, error)) {
    std::cerr << "qorel: cannot load " << path << ": " << error << "\n";
    return false;
  }
  // Set before the library sees the bytes, so labels name this input even when it is refused. When
  // read_input fails, the previous labels stay.
  g_loaded.kind = in.kind;
  g_loaded.path = in.path;
  if (qorel_load_bundle_bytes(in.bytes.data(), in.bytes.size()) != 0) {
    std::string why = str(qorel_last_error());
    // Byte offsets of a compressed stream have no lines, so only plain text gets line and column
    // added.
    if (!looks_zlib(in.bytes)) why = with_line_column(why, in.bytes);
    std::cerr << "qorel: cannot load " << path << ": " << why << "\n";
    return false;
  }
  if (print_load_warnings) print_warnings(path);
  return true;
}

}  // namespace qt
