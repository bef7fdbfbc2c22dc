// The growable text and the JSON writer on it: growth, escapes in each
// view's style, failed growth.
#include <limits.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <utility>

#include "model/model.h"
#include "support.h"
#include "tv/tv.h"

namespace {

// A buffer that is always released, whatever the test does with it.
class DynBufTest : public ::testing::Test {
 protected:
  DynBuf b = DYN_INIT;
  void TearDown() override {
    q_alloc_fail_at(0, 0);
    q_free(dyn_take(&b));
  }
  std::string text() const { return b.data ? std::string(b.data, b.len) : "<none>"; }
};

TEST_F(DynBufTest, StringEscapes) {
  struct Case {
    const char *in;
    const char *out;
  } cases[] = {
      {nullptr, "\"\""},
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"\"\\\t\n\r", "\"\\\"\\\\\\t\\n\\r\""},
      {"\x01", "\"\\u0001\""},
      {"\b", "\"\\u0008\""},
      {"\f", "\"\\u000c\""},
      {"\x0b", "\"\\u000b\""},
      {"\x1f", "\"\\u001f\""},
      {"a\x1b[0m", "\"a\\u001b[0m\""},
      {" ", "\" \""},
      {"\x7f", "\"\x7f\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"\xff\x80", "\"\xff\x80\""},
      {"a/b", "\"a/b\""},
      {"</script>", "\"</script>\""},
      {"x\ty\"z", "\"x\\ty\\\"z\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.out);
    DynBuf one = DYN_INIT;
    tv_json_str(&one, c.in);
    char *s = dyn_take(&one);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s), c.out);
    q_free(s);
  }
}

TEST_F(DynBufTest, StringEndsAtAZeroByte) {
  const std::string with_zero("ab\0cd", 5);
  tv_json_str(&b, with_zero.c_str());
  EXPECT_EQ(text(), "\"ab\"");
}

TEST_F(DynBufTest, Integers) {
  struct Case {
    int32_t v;
    const char *out;
  } cases[] = {
      {0, "0"}, {-1, "-1"}, {42, "42"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"},
  };
  for (const Case &c : cases) {
    DynBuf one = DYN_INIT;
    json_int(&one, c.v);
    char *s = dyn_take(&one);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, c.out);
    q_free(s);
  }
}

TEST_F(DynBufTest, PiecesJoinInOrder) {
  dyn_append_z(&b, "{\"k\":");
  tv_json_str(&b, "v\n");
  dyn_append(&b, ",\"n\":xyz", 5);
  json_int(&b, -7);
  dyn_append_z(&b, nullptr);
  dyn_append_z(&b, "}");
  EXPECT_EQ(text(), "{\"k\":\"v\\n\",\"n\":-7}");
  EXPECT_EQ(b.data[b.len], 0);
}

TEST_F(DynBufTest, CapacityDoublesFrom256) {
  struct Case {
    size_t bytes;  // written in one append; the need is one more
    size_t cap;
  } cases[] = {
      {0, 256},   {1, 256},    {255, 256},   {256, 512},   {299, 512},
      {511, 512}, {512, 1024}, {1099, 2048}, {5000, 8192},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bytes);
    DynBuf one = DYN_INIT;
    std::string bytes(c.bytes, 'x');
    dyn_append(&one, bytes.data(), bytes.size());
    EXPECT_EQ(one.cap, c.cap);
    EXPECT_EQ(one.len, c.bytes);
    q_free(dyn_take(&one));
  }
}

TEST_F(DynBufTest, SmallAppendsOnlyEverDouble) {
  size_t last = 0;
  for (int i = 0; i < 1099; i++) {
    dyn_append(&b, "y", 1);
    if (b.cap != last) {
      EXPECT_TRUE(last == 0 ? b.cap == 256 : b.cap == 2 * last) << b.cap << " after " << last;
      last = b.cap;
    }
  }
  EXPECT_EQ(b.cap, 2048u);
  EXPECT_EQ(b.len, 1099u);
}

TEST_F(DynBufTest, EscapesCountTowardsGrowth) {
  // 200 control bytes become 1200 characters, plus quotes and terminator.
  std::string controls(200, '\x01');
  tv_json_str(&b, controls.c_str());
  EXPECT_EQ(b.len, 1202u);
  EXPECT_EQ(b.cap, 2048u);
}

// A string goes out whole or piece by piece (with escapes); either way the
// buffer grows as appending every piece on its own would, also when a prefix
// already fills part of it.
TEST_F(DynBufTest, StringsGrowAsTheirPiecesWould) {
  struct Case {
    size_t prefix, plain;
    const char *escaped;  // appended after the plain bytes
    size_t cap;
  } cases[] = {
      {0, 253, "", 256},       {0, 254, "", 512},        {10, 243, "", 256}, {10, 244, "", 512},
      {0, 252, "\n", 512},     {0, 250, "\n", 256},      {0, 509, "", 512},  {0, 510, "", 1024},
      {100, 400, "\x01", 512}, {100, 405, "\x01", 1024},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.prefix) + " + " + std::to_string(c.plain));
    DynBuf one = DYN_INIT;
    std::string prefix(c.prefix, 'p'), text = std::string(c.plain, 's') + c.escaped;
    if (c.prefix) dyn_append(&one, prefix.data(), prefix.size());
    tv_json_str(&one, text.c_str());
    EXPECT_EQ(one.cap, c.cap);
    EXPECT_EQ(one.data[one.len], 0);
    q_free(dyn_take(&one));
  }
}

TEST_F(DynBufTest, FailedFirstGrowthKeepsTheBufferEmpty) {
  q_alloc_fail_at(1, 0);  // only the first allocation fails
  dyn_append_z(&b, "{\"a\":");
  json_int(&b, 1);
  dyn_append_z(&b, "}");
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.cap, 0u);
  // A later append that could allocate must not start a text with a gap.
  EXPECT_EQ(dyn_take(&b), nullptr);
}

TEST_F(DynBufTest, FailedGrowthStopsLaterAppends) {
  std::string head(200, 'h');
  dyn_append(&b, head.data(), head.size());
  ASSERT_EQ(b.cap, 256u);
  q_alloc_fail_at(1, 0);
  std::string more(100, 'm');
  dyn_append(&b, more.data(), more.size());
  EXPECT_TRUE(b.failed);
  EXPECT_EQ(b.cap, 256u);
  EXPECT_EQ(b.len, 200u);
  // Fits in the old storage, yet the text already lacks a piece.
  dyn_append(&b, "z", 1);
  tv_json_str(&b, "s");
  json_int(&b, 5);
  EXPECT_EQ(b.len, 200u);
  EXPECT_EQ(text(), head);
  EXPECT_EQ(dyn_take(&b), nullptr);
  EXPECT_EQ(b.data, nullptr);
  // The buffer is reusable after the hand-over.
  dyn_append_z(&b, "ok");
  EXPECT_EQ(text(), "ok");
}

TEST_F(DynBufTest, StringFailingMidwayFailsTheBuffer) {
  dyn_append_z(&b, "[");
  std::string tabs(300, '\t');
  q_alloc_fail_at(1, 0);
  tv_json_str(&b, tabs.c_str());
  EXPECT_TRUE(b.failed);
  EXPECT_LE(b.len, b.cap);
  EXPECT_EQ(dyn_take(&b), nullptr);
}

TEST_F(DynBufTest, SizesThatWouldWrapFailInsteadOfWriting) {
  dyn_append_z(&b, "abc");
  // len + n + 1 wraps: nothing may be read from the source or written.
  dyn_append(&b, "x", SIZE_MAX);
  EXPECT_TRUE(b.failed);
  EXPECT_EQ(b.len, 3u);
  EXPECT_EQ(b.cap, 256u);
  EXPECT_EQ(dyn_take(&b), nullptr);

  // The need fits, but doubling up to it would wrap.
  dyn_append(&b, "x", SIZE_MAX / 2 + 2);
  EXPECT_TRUE(b.failed);
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(dyn_take(&b), nullptr);
}

TEST_F(DynBufTest, TakeHandsOverAndResets) {
  dyn_append_z(&b, "x");
  char *s = dyn_take(&b);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "x");
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.cap, 0u);
  EXPECT_EQ(b.len, 0u);
  q_free(s);
  EXPECT_EQ(dyn_take(&b), nullptr);  // never had storage
}

// The escape of one byte in each view's style, written out by hand.
std::string expected_escape(unsigned char c, bool result_style) {
  static const char *const HEX[2] = {"0123456789abcdef", "0123456789ABCDEF"};
  const std::string shorts = result_style ? "\b\t\n\f\r" : "\t\n\r";
  const std::string letters = result_style ? "btnfr" : "tnr";
  if (c == '"' || c == '\\') return std::string("\\") + (char)c;
  if (c >= 32) return std::string(1, (char)c);
  size_t at = shorts.find((char)c);
  if (at != std::string::npos) return std::string("\\") + letters[at];
  return std::string("\\u00") + HEX[result_style][c >> 4] + HEX[result_style][c & 15];
}

// A string written into a fresh buffer (measured, then written) and into
// one with room for its worst case (a word at a time).
std::pair<std::string, std::string> both_paths(const std::string &in, const JsonEscape *e) {
  DynBuf fresh = DYN_INIT, roomy = DYN_INIT;
  json_str(&fresh, in.data(), in.size(), e);
  EXPECT_TRUE(dyn_reserve(&roomy, json_str_room(in.size()) + 64));
  dyn_append(&roomy, "[", 1);
  json_str(&roomy, in.data(), in.size(), e);
  std::string a = fresh.data ? fresh.data : "<none>", b = roomy.data ? roomy.data + 1 : "<none>";
  EXPECT_EQ(fresh.data[fresh.len], 0);
  EXPECT_EQ(roomy.data[roomy.len], 0);
  dyn_free(&fresh);
  dyn_free(&roomy);
  return {a, b};
}

TEST_F(DynBufTest, EveryByteInEachStyleOnBothPaths) {
  struct Style {
    const JsonEscape *e;
    bool result_style;
  } styles[] = {{&JSON_ESC_RESULT, true}, {&JSON_ESC_TV, false}};
  for (const Style &st : styles) {
    for (int c = 1; c < 256; c++) {
      // The byte at every place of texts up to two words long, so that it
      // falls in a whole word and in the tail alike.
      for (size_t len = 1; len <= 17; len++) {
        for (size_t at = 0; at < len; at++) {
          std::string in(len, 'x');
          in[at] = (char)c;
          std::string want = "\"" + in.substr(0, at) +
                             expected_escape((unsigned char)c, st.result_style) +
                             in.substr(at + 1) + "\"";
          auto got = both_paths(in, st.e);
          ASSERT_EQ(got.first, want) << c << " at " << at << " of " << len;
          ASSERT_EQ(got.second, want) << c << " at " << at << " of " << len;
        }
      }
    }
  }
}

TEST_F(DynBufTest, BothPathsEndAtTheFirstZeroByte) {
  for (size_t len = 1; len <= 17; len++) {
    for (size_t at = 0; at < len; at++) {
      std::string in(len, 'y');
      in[at] = 0;
      if (at + 1 < len) in[at + 1] = '\n';  // an escape after the end is not written
      auto got = both_paths(in, &JSON_ESC_RESULT);
      std::string want = "\"" + std::string(at, 'y') + "\"";
      EXPECT_EQ(got.first, want) << at << " of " << len;
      EXPECT_EQ(got.second, want) << at << " of " << len;
    }
  }
}

TEST_F(DynBufTest, FittedGrowth) {
  static const DynGrowth AT_LEAST_256 = {0, 256, 0}, WITH_SLACK = {0, 0, 127};
  struct Case {
    const DynGrowth *growth;
    size_t bytes;
    size_t cap;
  } cases[] = {
      {&AT_LEAST_256, 0, 256},   {&AT_LEAST_256, 255, 256}, {&AT_LEAST_256, 256, 257},
      {&AT_LEAST_256, 300, 301}, {&WITH_SLACK, 0, 128},     {&WITH_SLACK, 3, 131},
      {&WITH_SLACK, 500, 628},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bytes);
    DynBuf one;
    dyn_init(&one, c.growth);
    std::string bytes(c.bytes, 'f');
    ASSERT_NE(dyn_set(&one, bytes.data(), bytes.size()), nullptr);
    EXPECT_EQ(one.cap, c.cap);
    // A shorter text that fits stays where it is.
    const char *before = one.data;
    EXPECT_EQ(dyn_set(&one, "ab", 2), before);
    EXPECT_EQ(one.cap, c.cap);
    dyn_free(&one);
    EXPECT_EQ(one.growth, c.growth);  // kept for the next use
  }
}

TEST_F(DynBufTest, SetReadsBackItsOwnTextAndKeepsItWhenItCannotGrow) {
  ASSERT_STREQ(dyn_set(&b, "hello world", 11), "hello world");
  EXPECT_STREQ(dyn_set(&b, b.data + 6, 5), "world");  // a text read back from the buffer
  EXPECT_EQ(b.len, 5u);
  std::string big(1000, 'z');
  q_alloc_fail_at(1, 0);
  EXPECT_EQ(dyn_set(&b, big.data(), big.size()), nullptr);
  q_alloc_fail_at(0, 0);
  EXPECT_STREQ(b.data, "world");  // an earlier result stays readable
  // The failure does not stick: the next text goes in.
  EXPECT_STREQ(dyn_set(&b, big.data(), big.size()), big.c_str());
}

}  // namespace
