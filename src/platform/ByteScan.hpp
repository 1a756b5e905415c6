// Finding the first of a few byte values in a text: the one scan of text for its delimiters, line
// ends and quotes. Records and lines are mostly short runs of plain characters between such
// bytes, so the scan looks at eight bytes at a time, without a call.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace carter::platform {

// Up to four byte values that a scan stops at.
class ByteSet {
 public:
  constexpr ByteSet(std::initializer_list<char> bytes) {
    for (const char c : bytes) {
      if (count_ < 4) values_[count_++] = static_cast<unsigned char>(c);
    }
    // The unused places repeat the first value, which changes nothing.
    for (std::size_t i = count_; i < 4; ++i) values_[i] = values_[0];
  }

  constexpr bool Holds(char c) const {
    const auto byte = static_cast<unsigned char>(c);
    return byte == values_[0] || byte == values_[1] || byte == values_[2] || byte == values_[3];
  }

  // The high bit of each byte of word (eight bytes in memory order) that is one of the values;
  // only the lowest mark is sure, a byte above it may be marked as well.
  constexpr std::uint64_t Marks(std::uint64_t word) const {
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    constexpr std::uint64_t Highs = 0x8080808080808080u;
    std::uint64_t marks = 0;
    for (const unsigned char value : values_) {
      const std::uint64_t x = word ^ (Ones * value);
      marks |= (x - Ones) & ~x & Highs;
    }
    return marks;
  }

 private:
  unsigned char values_[4] = {};
  std::size_t count_ = 0;
};

// The position of the first byte of text, from from on, that is in stops; text.size() when
// there is none.
inline std::size_t FindFirstOf(std::string_view text, std::size_t from, const ByteSet& stops) {
  std::size_t at = from;
  if constexpr (std::endian::native == std::endian::little) {
    for (; text.size() - at >= 8; at += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + at, sizeof word);
      const std::uint64_t marks = stops.Marks(word);
      if (marks != 0) return at + static_cast<std::size_t>(std::countr_zero(marks) / 8);
    }
  }
  while (at < text.size() && !stops.Holds(text[at])) ++at;
  return at;
}

}  // namespace carter::platform
