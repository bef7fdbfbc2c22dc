// Version texts: parsing, normalised form and ordering.
#include <string>

#include "support.h"
#include "qorel/qorel_int.h"
#include "rules/rules.h"

namespace {

// Pairs an input with its normal form, which has four parts whatever was written; a part left out
// is shown as -1, so "1.2" becomes "1.2.-1.-1".
struct ParseCase {
  const char *text;
  const char *normalized;  // nullptr: invalid
};

// Two to four parts are accepted, each with optional blanks around it, a sign and leading zeros,
// as long as the value lies between 0 and 2147483647. So "-0" passes as 0 while "-1" is refused,
// and a blank may not stand between sign and digits. 0.4294967296 is there because 2 to the power
// 32 would wrap to 0 in 32 bits and look valid.
const ParseCase kParse[] = {
    {"1.2", "1.2.-1.-1"},
    {"1.2.3", "1.2.3.-1"},
    {"1.2.3.4", "1.2.3.4"},
    {"0.0", "0.0.-1.-1"},
    {"01.002", "1.2.-1.-1"},
    {" 1 . 2\t", "1.2.-1.-1"},
    {"\n\v\f\r1.2\r\n", "1.2.-1.-1"},
    {"+1.-0", "1.0.-1.-1"},
    {"-0.-0", "0.0.-1.-1"},
    {"2147483647.0", "2147483647.0.-1.-1"},
    {"2147483647.2147483647.2147483647.2147483647", "2147483647.2147483647.2147483647.2147483647"},
    {"0002147483647.1", "2147483647.1.-1.-1"},
    // refused
    {"", nullptr},
    {"1", nullptr},
    {"1.2.3.4.5", nullptr},
    {"1.2.3.4.", nullptr},
    {"1..2", nullptr},
    {"1.2.", nullptr},
    {".1.2", nullptr},
    {".", nullptr},
    {" . ", nullptr},
    {"1. .2", nullptr},
    {"1a.2", nullptr},
    {"0x1.2", nullptr},
    {"1,2", nullptr},
    {"1.-1", nullptr},
    {"-1.0", nullptr},
    {"+-1.2", nullptr},
    {"++1.2", nullptr},
    {"1.+", nullptr},
    {"1.2-", nullptr},
    {"+ 5.1", nullptr},
    {"5 6.1", nullptr},
    {"1.2 x", nullptr},
    {"2147483648.0", nullptr},
    {"-2147483648.0", nullptr},
    {"0.4294967296", nullptr},
    {"99999999999999999999999.1", nullptr},
};

TEST_F(QorelTest, VersionParseTable) {
  for (const ParseCase &c : kParse) {
    SCOPED_TRACE(std::string("text '") + c.text + "'");
    // The exported function returns 0 for a valid text and 1 for an invalid one, the reverse of
    // ver_parse, which returns 1 for valid.
    EXPECT_EQ(qorel_version_parse(c.text), c.normalized ? 0 : 1);
    EXPECT_STREQ(qorel_version_normalized(), c.normalized ? c.normalized : "");
  }
}

// Texts with NUL bytes only reach the parser with an explicit length.
struct RawCase {
  // A std::string built with its length, since a NUL would end a plain C string early.
  std::string text;
  int valid;
};

TEST(VersionRaw, NulPaddingAfterDigits) {
  // NULs may follow the digits of a part, even before a dot, but not precede them, and a blank
  // after a NUL is refused. The last text is split in two literals because "\01" would be read as
  // a single octal escape.
  const RawCase cases[] = {
      {std::string("1.2\0\0", 5), 1},
      {std::string("1.2 \0", 5), 1},
      {std::string("1\0.2", 4), 1},
      {std::string("1.2\0 ", 5), 0},
      {std::string("1.\0002", 4), 0},
      {std::string("\0"
                   "1.2",
                   4),
       0},
  };
  for (const RawCase &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    Version v{};
    EXPECT_EQ(ver_parse(c.text.data(), c.text.size(), &v), c.valid);
    if (c.valid) {
      EXPECT_EQ(v.major, 1);
      EXPECT_EQ(v.minor, 2);
      // The part left out is stored as -1, and count holds the number of parts written.
      EXPECT_EQ(v.build, -1);
      EXPECT_EQ(v.count, 2);
    }
  }
  // Null text is refused whatever its length. The output pointer may be null too, which makes the
  // call a plain validity check.
  EXPECT_EQ(ver_parse(nullptr, 3, nullptr), 0);
  EXPECT_EQ(ver_parse("1.2", 3, nullptr), 1);
  // Only the given length is read.
  EXPECT_EQ(ver_parse("1.2.x", 3, nullptr), 1);
}

struct CompareCase {
  const char *a;
  const char *b;
  int expected;
};

// Results are -1, 0 or 1, and -2 when either side is null or invalid, even if both are. A missing
// part counts as -1, so 1.2 < 1.2.0 < 1.2.0.0. Parts compare as numbers, which puts 1.10 above
// 1.9.
const CompareCase kCompare[] = {
    {"1.2", "1.2.0", -1},
    {"1.2.0", "1.2.0.0", -1},
    {"1.2.0.0", "1.2", 1},
    {"1.10", "1.9", 1},
    {"01.2", "1.2", 0},
    {" 1.2", "1.2\t", 0},
    {"-0.0", "0.0", 0},
    {"1.2.3.4", "1.2.3.5", -1},
    {"2.0", "1.99.99.99", 1},
    {"2147483647.0", "2147483646.2147483647", 1},
    {"0.0.0.0", "0.0.0", 1},
    {nullptr, "1.2", -2},
    {"1.2", nullptr, -2},
    {nullptr, nullptr, -2},
    {"x", "1.2", -2},
    {"1.2", "1", -2},
    {"1.2", "2147483648.0", -2},
    {"", "", -2},
};

TEST_F(QorelTest, VersionCompareTable) {
  for (const CompareCase &c : kCompare) {
    // Null inputs are replaced before the strings are joined, as std::string cannot take a null
    // pointer.
    SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " vs " + (c.b ? c.b : "(null)"));
    EXPECT_EQ(qorel_version_compare(c.a, c.b), c.expected);
  }
}

// A failed parse must not leave the previous normal form readable, so a good parse goes before
// each bad one.
TEST_F(QorelTest, FailedParseEmptiesNormalizedText) {
  EXPECT_STREQ(qorel_version_normalized(), "");
  ASSERT_EQ(qorel_version_parse("3.4.5"), 0);
  EXPECT_STREQ(qorel_version_normalized(), "3.4.5.-1");
  EXPECT_EQ(qorel_version_parse("3..4"), 1);
  EXPECT_STREQ(qorel_version_normalized(), "");
  ASSERT_EQ(qorel_version_parse("3.4"), 0);
  EXPECT_EQ(qorel_version_parse(nullptr), 1);
  EXPECT_STREQ(qorel_version_normalized(), "");
  // Invalid versions are not errors.
  EXPECT_STREQ(qorel_last_error(), "");
}

TEST(VersionState, CompareNeedsNoState) {
  // Starts from a torn-down library, so that the checks of G.initialized show what each call does:
  // comparing leaves it at 0, parsing sets it to 1.
  qorel_cleanup();
  EXPECT_EQ(qorel_version_compare("1.2", "1.3"), -1);
  EXPECT_EQ(G.initialized, 0);
  EXPECT_EQ(qorel_version_parse("1.2"), 0);
  EXPECT_EQ(G.initialized, 1);
  qorel_cleanup();
}

}  // namespace
