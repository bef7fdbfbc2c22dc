// Helpers shared by the test programs.
#pragma once
#include <string>

#include <gtest/gtest.h>

extern "C" {
#include "qorel.h"
}

// Path of a file in the source tree.
std::string source_path(const std::string &rel);
std::string read_file(const std::string &path);
// zlib stream of the bytes (default compression).
std::string zlib_compress(const std::string &bytes);

// Every test starts from a freshly initialised library and leaves nothing.
class QorelTest : public ::testing::Test {
 protected:
  void SetUp() override { qorel_init(); }
  void TearDown() override { qorel_cleanup(); }
};
