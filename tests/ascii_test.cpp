// The shared text helpers: case folding, the "true" test of template flags
// and FNV-1a.
#include <cstdint>

#include "support.h"
#include "tv_fixture.h"
#include "model/ascii.h"

namespace {

// Table tests for three text helpers, each a pure call on its input. Text with an explicit length
// may hold zero bytes or be null, while the other two helpers take C strings.
TEST(Ascii, TrueText) {
  // Whitespace and zero bytes around the word are ignored, but not inside it. The length decides
  // where the text ends: "truetrue" with length 4 counts as true.
  struct Case {
    const char *text;
    size_t len;
    int want;
  } cases[] = {
      {"true", 4, 1},   {"TRUE", 4, 1},   {"True", 4, 1},     {" \t\ntrue\r\v\f", 10, 1},
      {"true\0", 5, 1}, {"\0true", 5, 1}, {"1", 1, 0},        {"yes", 3, 0},
      {"truex", 5, 0},  {"true x", 6, 0}, {"tru", 3, 0},      {"", 0, 0},
      {nullptr, 0, 0},  {"false", 5, 0},  {"truetrue", 4, 1}, {"t rue", 5, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << tv_str(c.text) << "/" << c.len);
    EXPECT_EQ(c.want, ascii_is_true(c.text, c.len));
  }
}

TEST(Ascii, CaseFoldedEquality) {
  // Two null pointers do not compare equal, unlike two null slices under ss_eq.
  struct Case {
    const char *a, *b;
    int want;
  } cases[] = {
      {"nav_up", "NAV_UP", 1},
      {"Up", "uP", 1},
      {"", "", 1},
      {"up", "up ", 0},
      {"up", nullptr, 0},
      {nullptr, nullptr, 0},
      {"\xc3\x89", "\xc3\xa9", 0},
      {"[", "{", 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.want, ascii_ieq(c.a, c.b)) << tv_str(c.a) << " " << tv_str(c.b);
}

// Published FNV-1a 64-bit values: a wrong offset or prime changes them all.
TEST(Ascii, Fnv1aKnownValues) {
  // The empty text hashes to the offset basis itself, so that row tests the offset without the
  // prime.
  struct Case {
    const char *text;
    uint64_t want;
  } cases[] = {
      {"", 0xcbf29ce484222325ull},
      {"a", 0xaf63dc4c8601ec8cull},
      {"foobar", 0x85944171f73967e8ull},
  };
  for (const Case &c : cases) EXPECT_EQ(c.want, fnv1a_z(c.text)) << c.text;
}

}  // namespace
