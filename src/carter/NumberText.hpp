// Number texts: reading integers and reals from text and writing them, the same in every
// locale. Every integer and real the system reads or writes goes through these functions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "carter/carter.hpp"

namespace carter {

// Helpers of the integer text rule.
namespace detail {

inline constexpr std::int64_t IntegerLow = -32768;
inline constexpr std::int64_t IntegerHigh = 32767;

constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

constexpr int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr std::size_t SkipSpaces(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] == ' ') ++at;
  return at;
}

// "00", "01", ..., "99" one after the other: numbers are written two digits at a time.
inline constexpr std::array<char, 200> DigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes value (0..99) as two digits at out, both in one move.
inline void WriteTwoDigits(char* out, unsigned value) {
  std::memcpy(out, &DigitPairs[2 * value], 2);
}

}  // namespace detail

// Integer text: leading spaces (code 32 only), one optional sign, then decimal digits or "$"
// and hexadecimal digits, nothing after; the value must lie within -32768..32767.
// Examples: " 42" -> 42, "-0012" -> -12, "$1F" -> 31; "42 ", "4.0", "- 5", "40000" -> nothing.
inline std::optional<std::int16_t> ParseIntegerText(std::string_view text) {
  std::size_t at = detail::SkipSpaces(text, 0);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  const bool hex = at < text.size() && text[at] == '$';
  if (hex) ++at;
  const int base = hex ? 16 : 10;
  const std::size_t firstDigit = at;
  std::int64_t value = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    const int digit = hex ? detail::HexValue(c) : (detail::IsDigit(c) ? c - '0' : -1);
    if (digit < 0) return std::nullopt;  // nothing may follow the digits
    // Past the range the value only has to stay out of it.
    if (value <= detail::IntegerHigh + 1) value = value * base + digit;
  }
  if (at == firstDigit) return std::nullopt;
  if (negative) value = -value;
  if (value < detail::IntegerLow || value > detail::IntegerHigh) return std::nullopt;
  return static_cast<std::int16_t>(value);
}

// Real text: leading spaces, one optional sign, digits with at most one point (a point alone
// reads as zero), an optional exponent within -63..63, nothing after, magnitude <= 1.7e38; the
// value is the nearest double. Examples: "37.5", "+.5", "5.", " 2e-3" are reals; "37.5 ",
// "37,5", "1e", "--5" are not (nothing).
std::optional<double> ParseRealText(std::string_view text);

// An integer in decimal: "-" when negative, no "+", no leading zeros, no padding.
std::string IntegerText(long long value);

// A real as the dialogue writes it: FormatDegrees with 6 decimals, right-aligned in 10 columns (a
// longer text is written whole).
std::string RealText(double value);

// Appends RealText(value) to out, without building a string of its own.
void AppendRealText(std::string& out, double value);

// The longest RealText: a sign, the 309 digits of the largest double's whole part, the point
// and 6 decimals.
inline constexpr std::size_t MaxRealTextLength = 1 + 309 + 1 + 6;

// Writes RealText(value) at out, which has room for MaxRealTextLength characters; returns the
// end of the text.
char* WriteRealText(char* out, double value);

// Appends text right-aligned in width with fill in front; a longer text is appended whole, never
// cut.
void AppendPadLeft(std::string& out, std::string_view text, std::size_t width, char fill = ' ');

}  // namespace carter
