// What a command's BUNDLE argument may name: a bundle file (plain JSON or a
// zlib stream), a folder of entry files, or a single template file (with
// the strings.json and ffqo.json beside it, when there are). Folders and
// single files are packed in memory and loaded like a bundle.
#ifndef QOREL_TOOL_INPUT_H
#define QOREL_TOOL_INPUT_H

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qt {

using Entries = std::vector<std::pair<std::string, std::string>>;

bool read_file(const std::filesystem::path &path, std::string &text);
// Regular files of the folder, without hidden ones, in byte order of names.
std::vector<std::filesystem::path> folder_files(const std::filesystem::path &dir);
// The bundle text of named entries, one member per line, so that a bundle
// under version control diffs well.
std::string bundle_text(const Entries &entries);

enum class InputKind { Bundle, Folder, Template };

// Reads `path` into entries without loading them; on failure `error` says
// why. A bundle file gives its raw bytes as the single element of `bytes`.
struct Input {
  InputKind kind = InputKind::Bundle;
  std::string path;
  std::string bytes;  // what goes to the library
};
// "-" reads standard input: a bundle, or a template (entry kStdinEntry,
// labelled kStdinName) with the tables of the current folder.
bool read_input(const std::string &path, Input &in, std::string &error);
extern const char *const kStdinName;
extern const char *const kStdinEntry;

// Where an entry's text came from, for messages: the file of a folder or of
// a single template, or "bundle:entry" inside a bundle file.
std::string entry_label(const std::string &entry);
// Names entries as files of `dir` (for a bundle packed from it).
void use_folder_labels(const std::string &dir);
// True when the loaded input was one template file (with the tables beside it).
bool loaded_single_template();

}  // namespace qt

#endif
