// What the public header promises a host, one claim per row: the header's
// wording is executed here so that it cannot drift from the library.
#include <string.h>

#include <string>

#include "support.h"
#include "qorel/qorel_int.h"

namespace {

using Contract = QorelTest;

// ---- Release ------------------------------------------------------------------

TEST(Release, LibraryVersionIsTheHeadersRelease) {
  qorel_cleanup();
  const char *release = qorel_library_version();
  EXPECT_STREQ(release, QOREL_RELEASE);
  EXPECT_EQ(G.initialized, 0) << "it touches no state";
  EXPECT_EQ(qorel_library_version(), release) << "static text";
  const std::string parts = std::to_string(QOREL_VERSION_MAJOR) + "." +
                            std::to_string(QOREL_VERSION_MINOR) + "." +
                            std::to_string(QOREL_VERSION_PATCH);
  EXPECT_EQ(parts, release);
  EXPECT_EQ(QOREL_VERSION_NUMBER,
            QOREL_VERSION_MAJOR * 10000 + QOREL_VERSION_MINOR * 100 + QOREL_VERSION_PATCH);
  EXPECT_EQ(QOREL_VERSION_NUMBER, 10200);
  EXPECT_STREQ(qorel_version(), "1.1.1") << "the 1.1 interface keeps its answer";
}

}  // namespace
