// Arena, slices, warning list and the allocation hook under them.
#include <stdint.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "model/model.h"
#include "support.h"

namespace {

// The payload starts right after the header, so stepping one ArenaBlock past b gives its first
// byte. The tests compare returned pointers with this address.
unsigned char *data_of(ArenaBlock *b) {
  return reinterpret_cast<unsigned char *>(b + 1);
}

int block_count(const Arena &a) {
  int n = 0;
  for (const ArenaBlock *b = a.head; b; b = b->next) n++;
  return n;
}

// Each test starts with an empty arena. TearDown disarms the allocation hook first, because its
// setting is global and an armed failure would carry over into the next test.
struct ArenaTest : ::testing::Test {
  Arena a{};
  void TearDown() override {
    q_alloc_fail_at(0, 0);
    ar_free(&a);
  }
};

TEST_F(ArenaTest, RequestSizesRoundUpToSixteen) {
  // A request for 0 bytes still reserves 16, so it returns a real pointer. 16 stays at 16, while
  // 17 moves up to 32.
  struct {
    size_t ask, reserved;
  } const cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {100, 112}, {65536, 65536}};
  for (const auto &c : cases) {
    Arena fresh{};
    ASSERT_NE(ar_alloc(&fresh, c.ask), nullptr) << c.ask;
    EXPECT_EQ(fresh.head->used, c.reserved) << "request of " << c.ask;
    ASSERT_NE(ar_alloc(&fresh, 1), nullptr);
    // A request of 65536 fills the first block exactly, so the 1-byte request after it opens a new
    // head and the sum would not hold. That case is left out.
    if (c.reserved < 65536) EXPECT_EQ(fresh.head->used, c.reserved + 16) << "after " << c.ask;
    ar_free(&fresh);
  }
}

TEST_F(ArenaTest, AllocationsAreZeroFilledAndAligned) {
  ASSERT_NE(ar_alloc(&a, 8), nullptr);
  // dirty the rest of the block as an earlier use of the memory would have
  ArenaBlock *b = a.head;
  // Only the bytes past used are dirtied, so the earlier allocation stays intact. Zeros read below
  // must then come from ar_alloc itself and not from a fresh block.
  memset(data_of(b) + b->used, 0xAB, b->capacity - b->used);
  for (size_t size : {size_t(0), size_t(5), size_t(40), size_t(333)}) {
    auto *p = static_cast<unsigned char *>(ar_alloc(&a, size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(void *), 0u);
    // The whole reserved span must be zero, padding included: 333 gives 348 / 16 = 21, so 336
    // bytes are checked, and 0 gives 16.
    size_t rounded = size ? (size + 15) / 16 * 16 : 16;
    for (size_t i = 0; i < rounded; i++) ASSERT_EQ(p[i], 0) << "size " << size << " byte " << i;
  }
}

TEST_F(ArenaTest, FirstBlockIsSixtyFourKiB) {
  EXPECT_EQ(a.head, nullptr);
  EXPECT_EQ(ar_bytes(&a), 0u);
  void *p = ar_alloc(&a, 10);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(a.head, nullptr);
  EXPECT_EQ(a.head->capacity, 65536u);
  EXPECT_EQ(a.head->used, 16u);
  EXPECT_EQ(a.head->next, nullptr);
  EXPECT_EQ(p, data_of(a.head));
}

TEST_F(ArenaTest, LargeRequestGetsItsOwnBlockAndTheOldRemainderIsAbandoned) {
  ASSERT_NE(ar_alloc(&a, 100), nullptr);
  ArenaBlock *first = a.head;
  size_t first_used = first->used;

  // 100000 is already a multiple of 16 (6250 * 16), so capacity and used both equal the request
  // with no padding.
  void *big = ar_alloc(&a, 100000);
  ASSERT_NE(big, nullptr);
  ArenaBlock *large = a.head;
  EXPECT_NE(large, first);
  EXPECT_EQ(large->capacity, 100000u);
  EXPECT_EQ(large->used, 100000u);
  EXPECT_EQ(large->next, first);
  EXPECT_EQ(big, data_of(large));

  // the large block is full, so the next small request opens a further block
  void *small = ar_alloc(&a, 32);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(a.head->capacity, 65536u);
  EXPECT_EQ(a.head->next, large);
  EXPECT_EQ(small, data_of(a.head));
  EXPECT_EQ(first->used, first_used);  // never used again
  // ar_bytes adds up block capacities, not used bytes, so the abandoned remainder of the first
  // block still counts.
  EXPECT_EQ(ar_bytes(&a), 65536u + 100000u + 65536u);
}

TEST_F(ArenaTest, LargeRequestWithRoomLeftIsServedFromItsBlock) {
  // 100008 rounds to 100016: the block holds exactly that, no room after it
  ASSERT_NE(ar_alloc(&a, 100008), nullptr);
  EXPECT_EQ(a.head->capacity, 100016u);
  // a block that is not full keeps serving small requests
  Arena b{};
  // 65000 rounds to 65008, and 500 to 512, which brings used to 65520. The 16 bytes left cannot
  // hold the 112 that a request of 100 needs, so a new head appears.
  ASSERT_NE(ar_alloc(&b, 65000), nullptr);
  ArenaBlock *blk = b.head;
  ASSERT_NE(ar_alloc(&b, 500), nullptr);
  EXPECT_EQ(b.head, blk);
  ASSERT_NE(ar_alloc(&b, 100), nullptr);  // 65000+512+112 > 65536
  EXPECT_NE(b.head, blk);
  ar_free(&b);
}

TEST_F(ArenaTest, StrndupReservesRoomForTheTerminator) {
  // The terminator is added before rounding: length 15 needs 16 bytes and fits in 16, while length
  // 16 needs 17 and takes 32.
  struct {
    size_t len, reserved;
  } const cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {31, 32}, {32, 48}};
  const char src[] = "0123456789abcdefghijklmnopqrstuvwxyz0123456789";
  for (const auto &c : cases) {
    Arena fresh{};
    char *p = ar_strndup(&fresh, src, c.len);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(fresh.head->used, c.reserved) << "length " << c.len;
    EXPECT_EQ(memcmp(p, src, c.len), 0);
    EXPECT_EQ(p[c.len], '\0');
    ar_free(&fresh);
  }
}

TEST_F(ArenaTest, StrndupKeepsEmbeddedNulAndGivesEmptyNotNull) {
  char *e = ar_strndup(&a, nullptr, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e, "");
  // The X sits just past the requested length. Seeing a zero at index 3 shows that the copy stops
  // at the length and not at the embedded zero or the end of the array.
  const char src[] = {'a', '\0', 'b', 'X'};
  char *p = ar_strndup(&a, src, 3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(memcmp(p, "a\0b\0", 4), 0);
}

TEST_F(ArenaTest, FreeEmptiesAndTheArenaIsReusable) {
  ar_free(&a);  // on an empty arena
  EXPECT_EQ(a.head, nullptr);
  // Two requests of 40000 do not fit together in 65536 bytes, so each one opens its own block.
  for (int i = 0; i < 5; i++) ASSERT_NE(ar_alloc(&a, 40000), nullptr);
  EXPECT_EQ(block_count(a), 5);
  ar_free(&a);
  EXPECT_EQ(a.head, nullptr);
  EXPECT_EQ(ar_bytes(&a), 0u);
  ASSERT_NE(ar_alloc(&a, 1), nullptr);
  EXPECT_EQ(block_count(a), 1);
  EXPECT_EQ(a.head->used, 16u);
}

TEST_F(ArenaTest, FailedBlockAllocationAddsNoBlock) {
  ASSERT_NE(ar_alloc(&a, 65000), nullptr);
  ArenaBlock *head = a.head;
  // The hook is armed to fail the next system allocation once. Requests that fit the current block
  // never reach it, so the failure stays pending until the request for 1000, which exceeds the 528
  // bytes left before it.
  q_alloc_fail_at(1, 0);
  EXPECT_NE(ar_alloc(&a, 16), nullptr);  // room left: no system allocation
  EXPECT_EQ(q_alloc_failures(), 0);
  EXPECT_EQ(ar_alloc(&a, 1000), nullptr);
  EXPECT_NE(ar_strndup(&a, "x", 1), nullptr);  // fits the block: no system allocation
  // The one-shot failure is used up by now, so it is armed again, this time to keep failing.
  q_alloc_fail_at(1, 1);
  EXPECT_EQ(ar_strndup(&a, "abc", 3000), nullptr);
  EXPECT_EQ(a.head, head);
  EXPECT_EQ(a.head->next, nullptr);
}

TEST_F(ArenaTest, SizesThatOverflowAreRefused) {
  // Rounding up wraps here: SIZE_MAX - 8 plus 15 would come out as 6. A wrapped size would give a
  // tiny block for a huge request.
  EXPECT_EQ(ar_alloc(&a, SIZE_MAX), nullptr);
  EXPECT_EQ(ar_alloc(&a, SIZE_MAX - 8), nullptr);
  // Here the header is what overflows: the rounded size plus sizeof(ArenaBlock) no longer fits in
  // size_t.
  EXPECT_EQ(ar_alloc(&a, SIZE_MAX - sizeof(ArenaBlock)), nullptr);
  EXPECT_EQ(ar_strndup(&a, "x", SIZE_MAX - 3), nullptr);
  EXPECT_EQ(a.head, nullptr);
}

// ---- Slices ----------------------------------------------------------------

TEST(Slices, Equality) {
  // Equal texts sit in separate arrays, so a comparison of addresses instead of bytes would fail
  // these cases.
  char a1[] = "True", a2[] = "True", e1[] = "", e2[] = "";
  StrSlice null = ss_null(), empty1 = {e1, 0}, empty2 = {e2, 0};
  StrSlice t1 = {a1, 4}, t2 = {a2, 4}, lower = {"true", 4}, prefix = {a1, 3};
  StrSlice nul_in = {"a\0b", 3}, nul_in2 = {"a\0c", 3};
  struct {
    StrSlice x, y;
    int eq;
  } const cases[] = {
      {null, null, 1},     {null, empty1, 0},       {empty1, null, 0},     {empty1, empty2, 1},
      {t1, t2, 1},         {t1, lower, 0},          {t1, prefix, 0},       {nul_in, nul_in2, 0},
      {nul_in, nul_in, 1}, {{nullptr, 5}, null, 1}, {{e1, 0}, {a1, 0}, 1},
  };
  // A null slice differs from an empty one, and a null pointer counts as null whatever its length,
  // as {nullptr, 5} shows. Swapping the operands must not change the answer.
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    EXPECT_EQ(ss_eq(cases[i].x, cases[i].y), cases[i].eq) << "case " << i;
    EXPECT_EQ(ss_eq(cases[i].y, cases[i].x), cases[i].eq) << "case " << i << " swapped";
  }
}

TEST(Slices, EqualityWithCString) {
  char e[] = "";
  // The slice length decides, not a terminator: the first 3 bytes of "abcd" equal "abc", while
  // "a\0b" with length 3 differs from "a" although strcmp would stop at the zero.
  struct {
    StrSlice s;
    const char *z;
    int eq;
  } const cases[] = {
      {ss_null(), nullptr, 1}, {{e, 0}, "", 1},        {ss_null(), "", 0},
      {{e, 0}, nullptr, 0},    {{"abc", 3}, "abc", 1}, {{"abcd", 3}, "abc", 1},
      {{"abc", 3}, "ab", 0},   {{"a\0b", 3}, "a", 0},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++)
    EXPECT_EQ(ss_eqz(cases[i].s, cases[i].z), cases[i].eq) << "case " << i;
}

TEST(Slices, FromCString) {
  StrSlice n = ss_z(nullptr);
  EXPECT_TRUE(ss_is_null(n));
  EXPECT_EQ(n.len, 0u);
  StrSlice e = ss_z("");
  EXPECT_FALSE(ss_is_null(e));
  EXPECT_EQ(e.len, 0u);
  EXPECT_EQ(ss_z("abc").len, 3u);
}

TEST(Slices, AsciiCaseFolding) {
  // Only A to Z may fold. The pairs '[' and '{', '@' and '`', '_' and 0x7F, and 0xC4 and 0xE4
  // differ just in bit 0x20, as letter cases do, so blindly setting that bit would match them.
  struct {
    const char *a, *b;
    int eq;
  } const cases[] = {
      {"Key", "key", 1}, {"KEY", "kEy", 1}, {"", "", 1},         {"Key", "Keys", 0},
      {"a[", "A{", 0},   {"@", "`", 0},     {"\xC4", "\xE4", 0}, {"iOS", "IOS", 1},
      {"Z", "z", 1},     {"_", "\x7f", 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ascii_ieq_n(c.a, strlen(c.a), c.b, strlen(c.b)), c.eq) << c.a << " / " << c.b;
}

// ---- Warnings ----------------------------------------------------------------

struct WarnTest : ::testing::Test {
  WarnList w{};
  void TearDown() override {
    q_alloc_fail_at(0, 0);
    warn_clear(&w);
  }
};

TEST_F(WarnTest, FormatsAndKeepsOrder) {
  warn_add(&w, WARN_INVALID_JSON, "%s: '%s' at %d", "template", "Key", 7);
  warn_add(&w, WARN_HIDDEN_PAGE, "plain");
  ASSERT_EQ(w.count, 2);
  EXPECT_STREQ(w.items[0].text, "template: 'Key' at 7");
  EXPECT_STREQ(w.items[1].text, "plain");
  EXPECT_EQ(w.items[0].id, WARN_INVALID_JSON);
  EXPECT_EQ(w.items[1].id, WARN_HIDDEN_PAGE);
  EXPECT_EQ(w.capacity, 16);
}

TEST_F(WarnTest, LongMessageIsCutTo511) {
  std::string msg(600, 'm');
  warn_add(&w, WARN_INVALID_JSON, "%s", msg.c_str());
  ASSERT_EQ(w.count, 1);
  EXPECT_EQ(strlen(w.items[0].text), 511u);
  EXPECT_EQ(std::string(w.items[0].text), msg.substr(0, 511));
  // A text of exactly 511 characters is the longest that survives whole, which pins the limit from
  // the other side.
  std::string exact(511, 'e');
  warn_add(&w, WARN_INVALID_JSON, "%s", exact.c_str());
  EXPECT_EQ(std::string(w.items[1].text), exact);
}

TEST_F(WarnTest, ListStopsAtTenThousand) {
  // The indexes run to 10000, so the last of these 10001 calls already meets the full list and is
  // dropped, leaving w9999 as the final entry.
  for (int i = 0; i < 10001; i++) warn_add(&w, WARN_INVALID_JSON, "w%d", i);
  EXPECT_EQ(w.count, 10000);
  EXPECT_STREQ(w.items[9999].text, "w9999");
  warn_add(&w, WARN_INVALID_JSON, "more");
  EXPECT_EQ(w.count, 10000);
  // Ten doublings of 16 give 16384, the first capacity that holds 10000, since 8192 is too small.
  EXPECT_EQ(w.capacity, 16384);  // doubled from 16
}

TEST_F(WarnTest, NullListIsIgnored) {
  warn_add(nullptr, WARN_INVALID_JSON, "x %d", 1);
  SUCCEED();
}

TEST_F(WarnTest, GrowthFailureDropsTheWarning) {
  // Sixteen entries fill the first array exactly, so the next warning must grow it before copying
  // its text.
  for (int i = 0; i < 16; i++) warn_add(&w, WARN_INVALID_JSON, "w%d", i);
  q_alloc_fail_at(1, 0);  // the array growth
  warn_add(&w, WARN_INVALID_JSON, "dropped");
  EXPECT_EQ(w.count, 16);
  EXPECT_EQ(w.capacity, 16);
  // The failure was one-shot, so this call grows the array and lands at index 16, right after the
  // old entries.
  warn_add(&w, WARN_INVALID_JSON, "kept");
  ASSERT_EQ(w.count, 17);
  EXPECT_STREQ(w.items[16].text, "kept");
}

TEST_F(WarnTest, CopyFailureDropsTheWarningButKeepsTheGrownArray) {
  // Growing comes before copying the text, so the array is already in place when the copy fails.
  // The capacity stays 16 while count stays 0, and the next warning reuses slot 0.
  q_alloc_fail_at(2, 0);  // 1: the first array, 2: the text copy
  warn_add(&w, WARN_INVALID_JSON, "dropped");
  EXPECT_EQ(w.count, 0);
  EXPECT_EQ(w.capacity, 16);
  warn_add(&w, WARN_INVALID_JSON, "kept");
  ASSERT_EQ(w.count, 1);
  EXPECT_STREQ(w.items[0].text, "kept");
}

TEST_F(WarnTest, ClearEmptiesAndAllowsReuse) {
  for (int i = 0; i < 40; i++) warn_add(&w, WARN_INVALID_JSON, "w%d", i);
  warn_clear(&w);
  EXPECT_EQ(w.items, nullptr);
  EXPECT_EQ(w.count, 0);
  EXPECT_EQ(w.capacity, 0);
  warn_add(&w, WARN_INVALID_JSON, "again");
  EXPECT_EQ(w.count, 1);
  warn_clear(&w);
  // Clearing a list that is already empty must be harmless, and TearDown does it once more.
  warn_clear(&w);
}

// ---- Allocation hook -------------------------------------------------------

TEST(AllocHook, FailsTheNthAllocationOnceOrFromThenOn) {
  // With 0 as the second argument only the second allocation fails. Calls through q_malloc and
  // q_calloc share one count, so p3 is the third.
  q_alloc_fail_at(2, 0);
  void *p1 = q_malloc(8), *p2 = q_malloc(8), *p3 = q_calloc(2, 8);
  EXPECT_NE(p1, nullptr);
  EXPECT_EQ(p2, nullptr);
  EXPECT_NE(p3, nullptr);
  EXPECT_EQ(q_alloc_calls(), 3);
  EXPECT_EQ(q_alloc_failures(), 1);
  q_free(p1);
  q_free(p3);

  // Arming restarts the counts: the 3 failures expected below are this round's malloc, strdup and
  // realloc, without the one from before.
  q_alloc_fail_at(1, 1);
  EXPECT_EQ(q_malloc(1), nullptr);
  EXPECT_EQ(q_strdup("x"), nullptr);
  // This block comes from plain malloc because the hook is now failing every allocation made
  // through it.
  void *keep = malloc(4);
  EXPECT_EQ(q_realloc(keep, 64), nullptr);  // the old block stays valid
  free(keep);
  EXPECT_EQ(q_alloc_failures(), 3);

  q_alloc_fail_at(0, 0);
  char *s = q_strndup("abcdef", 3);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "abc");
  q_free(s);
  EXPECT_EQ(q_strdup(nullptr), nullptr);
  // Room for the terminator would wrap SIZE_MAX to 0, so the call returns null with the hook
  // disarmed.
  EXPECT_EQ(q_strndup("x", SIZE_MAX), nullptr);
}

}  // namespace
