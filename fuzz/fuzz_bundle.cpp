// Bundle loading from bytes: as given, and (first byte odd) as a zlib stream
// of the rest, so the JSON checks behind the inflater are reached too; under
// a memory budget the second byte chooses.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include <zlib.h>

#include "qorel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char *>(data + 1), size - 1);
  if (data[0] & 1) {
    uLongf n = compressBound(bytes.size());
    std::string z(n, '\0');
    compress(reinterpret_cast<Bytef *>(z.data()), &n, reinterpret_cast<const Bytef *>(bytes.data()),
             bytes.size());
    z.resize(n);
    if (data[0] & 2 && !z.empty()) z.resize(z.size() - (data[0] >> 2) % z.size());
    bytes.swap(z);
  }
  // Bits 2-7 of the second byte: a budget from what is held now to far more.
  uint8_t budget = size > 1 ? data[1] >> 2 : 0;
  if (budget) qorel_set_memory_limit(qorel_memory_used() + (uint64_t(1) << (budget % 40)));
  if (qorel_load_bundle_bytes(bytes.data(), bytes.size()) == 0) {
    for (int i = 0; i < qorel_entry_count(); i++) {
      const char *name = qorel_entry_name(i);
      std::string copy = name ? name : "";
      qorel_entry_text(copy.c_str());
      qorel_parse_template(copy.c_str());
      qorel_render(copy.c_str(), nullptr);
    }
    qorel_use_bundle_feature_flags();
  }
  qorel_set_memory_limit(0);
  qorel_cleanup();
  return 0;
}
