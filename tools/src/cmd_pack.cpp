// qorel pack / unpack: a folder of JSON files to a bundle and back, byte for
// byte. The bundle is a JSON object of file name -> file text, optionally as
// a zlib stream; unpacking reads it through the library.
#include <qorel.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "commands.h"
#include "input.h"
#include "lint.h"
#include "text.h"

namespace qt {

namespace fs = std::filesystem;

namespace {

struct PackOptions {
  std::string dir, out;
  bool zlib = false;
  bool force = false;
};

// Findings that make a bundle unusable: entries that are not JSON at all.
bool blocks_pack(const Finding &f) {
  return f.severity == Severity::Error &&
         (f.id == "json-syntax" || f.id == "broken-strings" || f.id == "broken-ffqo");
}

// The checks of lint on the loaded folder; false when broken JSON blocks.
bool pack_checks(const PackOptions &o) {
  LintReport r = lint_loaded(template_names());
  int blocking = 0;
  for (const auto &f : r.findings) {
    if (f.severity == Severity::Note) continue;
    print_finding(f, std::cerr);
    blocking += blocks_pack(f) ? 1 : 0;
  }
  if (blocking == 0) return true;
  std::cerr << "qorel: " << blocking << (blocking == 1 ? " entry is" : " entries are")
            << " not valid JSON"
            << (o.force ? "; packed anyway (--force)" : "; nothing written (--force packs anyway)")
            << "\n";
  return o.force;
}

struct UnpackOptions {
  std::string bundle, out;
};

// The whole bundle as one zlib stream, at the best compression.
bool zlib_compress(const std::string &data, std::string &out) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  out.resize(size);
  int rc = compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                     reinterpret_cast<const Bytef *>(data.data()), static_cast<uLong>(data.size()),
                     Z_BEST_COMPRESSION);
  out.resize(size);
  return rc == Z_OK;
}

int run_pack(const PackOptions &o) {
  std::error_code ec;
  if (!fs::is_directory(o.dir, ec)) return usage_error(o.dir + " is not a folder");
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto &path : folder_files(o.dir)) {
    std::string text;
    if (!read_file(path, text)) return usage_error("cannot read " + path.string());
    std::string name = path.filename().string();
    if (text.find('\0') != std::string::npos)
      std::cerr << "qorel: warning: " << name
                << " holds a zero byte; the library hands entry texts out as C strings, so "
                   "they end there\n";
    entries.emplace_back(name, text);
  }
  std::string data = bundle_text(entries);
  if (qorel_load_bundle_bytes(data.data(), data.size()) != 0)
    return fail("the folder does not make a bundle");
  use_folder_labels(o.dir);
  if (!pack_checks(o)) return kProblem;
  if (o.zlib) {
    std::string packed;
    if (!zlib_compress(data, packed)) {
      std::cerr << "qorel: cannot compress the bundle\n";
      return kProblem;
    }
    data = std::move(packed);
  }
  if (qorel_load_bundle_bytes(data.data(), data.size()) != 0)
    return fail("the packed bundle does not load");
  if (!write_output(o.out, data)) {
    std::cerr << "qorel: cannot write " << o.out << "\n";
    return kProblem;
  }
  // With the bundle on standard output the report goes to stderr.
  (o.out == "-" ? std::cerr : std::cout)
      << "packed " << entries.size() << " entries into " << o.out << " (" << data.size() << " bytes"
      << (o.zlib ? ", zlib" : "") << ")\n";
  return kOk;
}

// Entry names become file names: refuse what would leave the folder.
bool safe_name(const std::string &name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string::npos;
}

int run_unpack(const UnpackOptions &o) {
  if (!load_bundle(o.bundle)) return kProblem;
  std::error_code ec;
  fs::create_directories(o.out, ec);
  if (!fs::is_directory(o.out, ec)) {
    std::cerr << "qorel: cannot create " << o.out << "\n";
    return kProblem;
  }
  int count = qorel_entry_count(), written = 0;
  for (int i = 0; i < count; ++i) {
    std::string name = str(qorel_entry_name(i));
    if (!safe_name(name)) {
      std::cerr << "qorel: entry \"" << name << "\" is not a plain file name; skipped\n";
      continue;
    }
    const char *text = qorel_entry_text(name.c_str());
    if (!write_output((fs::path(o.out) / name).string(), std::string(text, std::strlen(text)))) {
      std::cerr << "qorel: cannot write " << name << "\n";
      return kProblem;
    }
    ++written;
  }
  std::cout << "unpacked " << written << " entries into " << o.out << "\n";
  return written == count ? kOk : kProblem;
}

}  // namespace

Command make_pack(CLI::App &parent) {
  auto o = std::make_shared<PackOptions>();
  CLI::App *app = parent.add_subcommand("pack", "Make a bundle from a folder of JSON files");
  app->add_option("DIR", o->dir, "folder whose files become the entries")->required();
  app->add_option("-o,--output", o->out, "bundle file to write, - for standard output")->required();
  app->add_flag("--zlib", o->zlib, "write the bundle as a zlib stream");
  app->add_flag("--force", o->force, "pack even entries that are not valid JSON");
  app->footer("Runs the checks of lint first; entries that are not valid JSON stop it.");
  add_memory_limit(*app);  // for the check that the packed bundle loads
  return {app, [o] { return run_pack(*o); }};
}

Command make_unpack(CLI::App &parent) {
  auto o = std::make_shared<UnpackOptions>();
  CLI::App *app = parent.add_subcommand("unpack", "Write the entries of a bundle as files");
  app->footer(
      "Entry texts come from the library as C strings: a text holding a zero byte is written "
      "up to that byte.");
  add_bundle_arg(*app, o->bundle);
  app->add_option("-o,--output", o->out, "folder to write into (created when missing)")->required();
  return {app, [o] { return run_unpack(*o); }};
}

}  // namespace qt
