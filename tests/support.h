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
