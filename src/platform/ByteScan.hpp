// Finding the first of a few byte values in a text, or its first byte beyond ASCII: the one scan
// of text for its delimiters, line ends, quotes and UTF-8 sequences. Records and lines are mostly
// short runs of plain characters between such bytes, so the scan looks at eight bytes at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace carter::platform {

// The byte values that a scan stops at: ByteSet stops('\r', '\n'). Any byte may be one. The scan
// is quick for control codes, blanks and punctuation below '0' and one value from '0' up (a csv
// delimiter such as a semicolon or a byte above 0x7F); with a second such value it tests every
// byte.
template <std::size_t Count>
class ByteSet {
 public:
  template <typename... Chars>
  constexpr explicit ByteSet(Chars... bytes) : values_{static_cast<unsigned char>(bytes)...} {
    for (const unsigned char value : values_) {
      if (value < '0') {
        if (value >= bound_) bound_ = value + 1u;
      } else if (!hasAlone_) {
        alone_ = value;
        hasAlone_ = true;
      } else {
        everyByte_ = true;
      }
    }
  }

  constexpr bool Holds(char c) const {
    const auto byte = static_cast<unsigned char>(c);
    for (const unsigned char value : values_) {
      if (byte == value) return true;
    }
    return false;
  }

  // The high bit of each byte of word (eight bytes in memory order) that may be a stop: each
  // byte below the highest value under '0' (control codes, blanks and punctuation, of which text
  // mostly has few), and each byte equal to the value from '0' up, tested by itself since
  // digits and letters would pass a test below it. Only the lowest mark is sure, a byte above
  // it may be marked as well.
  constexpr std::uint64_t Candidates(std::uint64_t word) const {
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    constexpr std::uint64_t Highs = 0x8080808080808080u;
    if (everyByte_) return Highs;
    const std::uint64_t below = (word - Ones * bound_) & ~word;
    if (!hasAlone_) return below & Highs;
    const std::uint64_t same = word ^ (Ones * alone_);
    return (below | ((same - Ones) & ~same)) & Highs;
  }

 private:
  unsigned char values_[Count];
  unsigned bound_ = 0;  // one above the highest value under '0'
  unsigned char alone_ = 0;
  bool hasAlone_ = false;
  bool everyByte_ = false;  // a second value from '0' up
};

template <typename... Chars>
ByteSet(Chars...) -> ByteSet<sizeof...(Chars)>;

// The position of the first byte of text, from from on, that is in stops; text.size() when
// there is none. Eight bytes at a time; a byte that may be a stop is tested by itself, and the
// scan goes on after it when it is none.
template <std::size_t Count>
std::size_t FindFirstOf(std::string_view text, std::size_t from, const ByteSet<Count>& stops) {
  std::size_t at = from;
  if constexpr (std::endian::native == std::endian::little) {
    while (text.size() - at >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + at, sizeof word);
      const std::uint64_t candidates = stops.Candidates(word);
      if (candidates == 0) {
        at += 8;
        continue;
      }
      at += static_cast<std::size_t>(std::countr_zero(candidates) / 8);
      if (stops.Holds(text[at])) return at;
      ++at;
    }
  }
  while (at < text.size() && !stops.Holds(text[at])) ++at;
  return at;
}

// The position of the first byte of text, from from on, above 0x7F; text.size() when there is
// none.
inline std::size_t FindFirstBeyondAscii(std::string_view text, std::size_t from) {
  constexpr std::uint64_t Highs = 0x8080808080808080u;
  std::size_t at = from;
  for (; text.size() - at >= 8; at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    if ((word & Highs) != 0) break;
  }
  while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
  return at;
}

}  // namespace carter::platform
