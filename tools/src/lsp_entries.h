// The documents of the editor: where a document's URI puts it on disk, and
// the entries it holds. A folder's file is one entry, its own text; a bundle
// file holds one entry per member, each a JSON string whose escapes put the
// entry's bytes at other offsets of the document.
#ifndef QOREL_TOOL_LSP_ENTRIES_H
#define QOREL_TOOL_LSP_ENTRIES_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qt {

// The path of a file: URI; "" for any other scheme.
std::string uri_path(const std::string &uri);
std::string path_uri(const std::string &path);

struct EntryView {
  std::string name;
  std::string text;    // the entry as the library reads it
  size_t key_pos = 0;  // a bundle member's name in the document
  size_t begin = 0;    // where `text` starts in the document
  std::vector<size_t>
      at;  // a bundle member's: document offset of each byte of `text`, and of its end

  bool escaped() const { return !at.empty(); }
  // The document offset of an offset of `text`.
  size_t to_document(size_t offset) const;
  // The offset of `text` at a document offset inside the entry, or nullopt.
  std::optional<size_t> from_document(size_t offset) const;
  // `replacement` as it must be written in the document.
  std::string written(const std::string &replacement) const;
};

// A plain bundle file: an object all of whose members are strings, at least
// one named like an entry file (`*.json`).
bool is_bundle_text(std::string_view text);
// The members of a bundle text, decoded; empty when it is not JSON.
std::vector<EntryView> bundle_entries(std::string_view text);
// The whole text as one entry.
EntryView file_entry(const std::string &name, const std::string &text);

}  // namespace qt

#endif
