/*
 * Compresses a text into a zlib stream made of one deflate block with the fixed Huffman codes, so
 * no code tables have to be built or stored. At each position zlib_compress asks the Matcher for
 * an earlier copy, writes either a literal or a length and distance pair through the BitWriter,
 * and then enters the positions it passed into the Matcher. Lookup has to come before insertion,
 * and the bits have to be flushed before the checksum is appended.
 */
#include "deflate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace qt {
namespace {

// Fewer than 8 bits wait in acc_ between calls, so adding up to 32 more cannot overflow its 64
// bits.
class BitWriter {
 public:
  explicit BitWriter(std::string &out) : out_(out) {}
  // Writes the low `count` bits of `value`, least significant first.
  void bits(uint32_t value, int count) {
    acc_ |= static_cast<uint64_t>(value) << fill_;
    fill_ += count;
    while (fill_ >= 8) {
      out_ += static_cast<char>(acc_ & 0xFF);
      acc_ >>= 8;
      fill_ -= 8;
    }
  }
  // Huffman codes go most significant bit first.
  void code(uint32_t value, int count) {
    // Reverses the code, because bits() sends the lowest bit first: the 3-bit code 110 is passed
    // on as 011.
    uint32_t reversed = 0;
    for (int i = 0; i < count; ++i) reversed |= ((value >> i) & 1u) << (count - 1 - i);
    bits(reversed, count);
  }
  void flush() {
    // Pads the last byte with zero bits; without it, up to 7 bits would be lost.
    if (fill_ > 0) bits(0, 8 - fill_);
  }

 private:
  std::string &out_;
  uint64_t acc_ = 0;
  int fill_ = 0;
};

constexpr std::array<int, 29> kLenBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                          15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                          67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLenExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The four ranges are deflate's fixed code: literal 65 becomes 0x71 in 8 bits, and the end mark
// 256 becomes seven zero bits.
void put_symbol(BitWriter &w, int sym) {
  if (sym < 144)
    w.code(static_cast<uint32_t>(0x30 + sym), 8);
  else if (sym < 256)
    w.code(static_cast<uint32_t>(0x190 + sym - 144), 9);
  else if (sym < 280)
    w.code(static_cast<uint32_t>(sym - 256), 7);
  else
    w.code(static_cast<uint32_t>(0xC0 + sym - 280), 8);
}

// Needs a length of 3 to 258 and a distance of 1 to 32768, or the searches would leave the tables.
// Length 20 takes base 19 at index 12, so symbol 269 and a 1 in 2 extra bits; distance 10 takes
// base 9 at index 6 and a 1 in 2 extra bits.
void put_match(BitWriter &w, int length, int distance) {
  int li = 28;
  while (kLenBase[static_cast<size_t>(li)] > length) --li;
  put_symbol(w, 257 + li);
  w.bits(static_cast<uint32_t>(length - kLenBase[static_cast<size_t>(li)]),
         kLenExtra[static_cast<size_t>(li)]);
  int di = 29;
  while (kDistBase[static_cast<size_t>(di)] > distance) --di;
  w.code(static_cast<uint32_t>(di), 5);
  w.bits(static_cast<uint32_t>(distance - kDistBase[static_cast<size_t>(di)]),
         kDistExtra[static_cast<size_t>(di)]);
}

constexpr size_t kWindow = 32768;
constexpr size_t kHashSize = 1 << 15;
// Bounds the work on repetitive data, at the cost of sometimes missing a longer match.
constexpr int kMaxChain = 128;
constexpr size_t kMaxMatch = 258;

// Different triples can share a hash, so a candidate still has to be compared byte by byte.
uint32_t hash3(const unsigned char *p) {
  return ((static_cast<uint32_t>(p[0]) << 10) ^ (static_cast<uint32_t>(p[1]) << 5) ^ p[2]) &
         (kHashSize - 1);
}

uint32_t adler32(std::string_view data) {
  uint32_t a = 1, b = 0;
  for (char c : data) {
    a = (a + static_cast<unsigned char>(c)) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// head_ holds the newest position for each hash, and prev_ links a position to the one before it
// with the same hash. prev_ is reused in a circle of kWindow slots, and -1 ends a chain.
class Matcher {
 public:
  explicit Matcher(std::string_view data)
      : p_(reinterpret_cast<const unsigned char *>(data.data())),
        n_(data.size()),
        head_(kHashSize, -1),
        prev_(kWindow, -1) {}

  // Longest earlier match at `pos` (length 0 when shorter than 3).
  std::pair<size_t, size_t> longest(size_t pos) const {
    size_t best = 0, dist = 0;
    if (pos + 3 > n_) return {0, 0};
    long cand = head_[hash3(p_ + pos)];
    size_t limit = std::min(kMaxMatch, n_ - pos);
    for (int chain = 0; cand >= 0 && chain < kMaxChain; ++chain) {
      auto c = static_cast<size_t>(cand);
      // Chains run from newest to oldest, so everything after this candidate is too far away as
      // well.
      if (pos - c > kWindow) break;
      // The copy may overlap the current position: in "aaaa" at position 1, candidate 0 matches 3
      // bytes at distance 1.
      size_t len = 0;
      while (len < limit && p_[c + len] == p_[pos + len]) ++len;
      // Only a longer match replaces the best, so equal lengths keep the nearest one, which needs
      // no more distance bits.
      if (len > best) {
        best = len;
        dist = pos - c;
        if (len == limit) break;
      }
      cand = prev_[c % kWindow];
    }
    return best >= 3 ? std::make_pair(best, dist) : std::make_pair(size_t{0}, size_t{0});
  }

  void insert(size_t pos) {
    if (pos + 3 > n_) return;
    uint32_t h = hash3(p_ + pos);
    prev_[pos % kWindow] = head_[h];
    head_[h] = static_cast<long>(pos);
  }

 private:
  const unsigned char *p_;
  size_t n_;
  std::vector<long> head_;
  std::vector<long> prev_;
};

}  // namespace

std::string zlib_compress(std::string_view data) {
  std::string out = "\x78\x01";
  BitWriter w(out);
  w.bits(1, 1);  // final block
  w.bits(1, 2);  // fixed Huffman codes
  Matcher matcher(data);
  size_t pos = 0;
  while (pos < data.size()) {
    auto [len, dist] = matcher.longest(pos);
    if (len == 0) {
      put_symbol(w, static_cast<unsigned char>(data[pos]));
      matcher.insert(pos++);
      continue;
    }
    put_match(w, static_cast<int>(len), static_cast<int>(dist));
    // Positions inside the match are entered too, so later matches can start there.
    for (size_t end = pos + len; pos < end; ++pos) matcher.insert(pos);
  }
  put_symbol(w, 256);
  w.flush();
  // The checksum covers the uncompressed data and is stored highest byte first, as zlib requires.
  uint32_t sum = adler32(data);
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((sum >> shift) & 0xFF);
  return out;
}

}  // namespace qt
