// Helpers shared by the test programs.
#pragma once
#include <string>

#include <gtest/gtest.h>

extern "C" {
#include "qorel.h"
}

// The tests that reach the internals name them without the prefix.
namespace qorel {}
using namespace qorel;

// A case that needs yyjson 0.12's read flags (byte-order marks, single
// quotes, unquoted keys) or its messages is skipped, with the reason, in a
// test build against an older yyjson; it runs everywhere else.
#ifdef QOREL_YYJSON_TEST_STANDIN
#include <yyjson.h>
#define QOREL_SKIP_WITHOUT_YYJSON_012()                                                        \
  GTEST_SKIP()                                                                                 \
      << "needs yyjson 0.12 (its read flags for byte-order marks, single quotes and unquoted " \
         "keys, and its messages); this test build has yyjson " YYJSON_VERSION_STRING
#else
#define QOREL_SKIP_WITHOUT_YYJSON_012() static_cast<void>(0)
#endif

// Path of a file in the source tree.
std::string source_path(const std::string &rel);
std::string read_file(const std::string &path);
// zlib stream of the bytes (default compression).
std::string zlib_compress(const std::string &bytes);

// The text members of a node and of a value element in the result JSON, in
// its order (the numbers and flags around them are spelled out where used).
inline const char *const NODE_MEMBERS[] = {
    "key",     "type", "display",           "text",       "subtitle",      "placeholder",
    "default", "icon", "fallback_icon_url", "handler",    "url",           "feature_flag",
    "section", "path", "group_key",         "group_type", "group_use_grid"};
inline const char *const VALUE_MEMBERS[] = {"key",     "type",    "display", "text",
                                            "default", "enabled", "icon"};

// Every test starts from a freshly initialised library and leaves nothing.
class QorelTest : public ::testing::Test {
 protected:
  void SetUp() override { qorel_init(); }
  void TearDown() override { qorel_cleanup(); }
};
