// Number texts: the one implementation of the integer text rule, the real text rule and the
// writing of reals with 6 decimals. Nothing here looks at the locale: digits and the decimal
// point are always the ASCII ones.
#include "carter/NumberText.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace carter {
namespace {

__extension__ typedef unsigned __int128 Uint128;

constexpr std::int64_t IntegerLow = -32768;
constexpr std::int64_t IntegerHigh = 32767;
// Largest magnitude a real text may have.
constexpr double RealLimit = 1.7e38;
// Exponents of a real text lie within -RealExponentLimit..RealExponentLimit.
constexpr int RealExponentLimit = 63;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::size_t SkipSpaces(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] == ' ') ++at;
  return at;
}

// The value of a magnitude below 2^32 in whole millionths, halves rounded up, computed exactly
// on the binary value of the double.
std::uint64_t RoundToMillionths(double magnitude) {
  // Below 2^-30 the value is far below half a millionth.
  if (magnitude < 0x1p-30) return 0;
  int exponent = 0;
  const double fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2^exponent
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int shift = 53 - exponent;  // magnitude = mantissa / 2^shift, shift in 21..82
  const Uint128 scaled = static_cast<Uint128>(mantissa) * 1000000u;
  const Uint128 whole = scaled >> shift;
  const Uint128 rest = scaled - (whole << shift);
  const Uint128 half = static_cast<Uint128>(1) << (shift - 1);
  return static_cast<std::uint64_t>(whole) + (rest >= half ? 1u : 0u);
}

// Writes a magnitude of 2^32 or more, or a value that is not finite, with 6 decimals. From 2^32
// on a double has at most 20 binary places, so 30 decimals are its exact expansion.
std::size_t WriteLargeMagnitude(char* first, char* last, double magnitude) {
  auto result = std::to_chars(first, last, magnitude, std::chars_format::fixed, 30);
  std::size_t length = static_cast<std::size_t>(result.ptr - first);
  std::string_view text(first, length);
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return length;  // inf or nan
  const bool roundUp = text[point + 7] >= '5';
  length = point + 7;
  if (roundUp) {
    std::size_t at = length;
    while (at > 0) {
      --at;
      if (first[at] == '.') continue;
      if (first[at] != '9') {
        ++first[at];
        return length;
      }
      first[at] = '0';
    }
    // Every digit was a 9: one more digit in front.
    for (std::size_t i = length; i > 0; --i) first[i] = first[i - 1];
    first[0] = '1';
    ++length;
  }
  return length;
}

}  // namespace

std::optional<std::int16_t> ParseIntegerText(std::string_view text) {
  std::size_t at = SkipSpaces(text, 0);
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
    const int digit = hex ? HexValue(text[at]) : (IsDigit(text[at]) ? text[at] - '0' : -1);
    if (digit < 0) return std::nullopt;  // nothing may follow the digits
    // Past the range the value only has to stay out of it.
    if (value <= IntegerHigh + 1) value = value * base + digit;
  }
  if (at == firstDigit) return std::nullopt;
  if (negative) value = -value;
  if (value < IntegerLow || value > IntegerHigh) return std::nullopt;
  return static_cast<std::int16_t>(value);
}

std::optional<double> ParseRealText(std::string_view text) {
  std::size_t at = SkipSpaces(text, 0);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  const std::size_t mantissaStart = at;
  std::size_t digits = 0;
  bool point = false;
  bool significantSeen = false;  // a digit other than 0
  bool significantBeforePoint = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (IsDigit(c)) {
      ++digits;
      if (c != '0') {
        significantSeen = true;
        if (!point) significantBeforePoint = true;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  const std::size_t mantissaEnd = at;
  if (digits == 0 && !point) return std::nullopt;  // empty, spaces only or a sign alone
  long exponent = 0;
  if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
    ++at;
    bool negativeExponent = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      negativeExponent = text[at] == '-';
      ++at;
    }
    const std::size_t exponentStart = at;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
      if (exponent <= RealExponentLimit) exponent = exponent * 10 + (text[at] - '0');
    }
    if (at == exponentStart) return std::nullopt;
    if (exponent > RealExponentLimit) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  if (at != text.size()) return std::nullopt;  // nothing may follow
  const double zero = negative ? -0.0 : 0.0;
  if (digits == 0 || !significantSeen) return zero;  // "." and all-zero texts read as zero

  // The digits and the exponent without the sign, in the form from_chars reads.
  std::string number(text.substr(mantissaStart, mantissaEnd - mantissaStart));
  if (number.back() == '.') number.pop_back();
  if (number.front() == '.') number.insert(number.begin(), '0');
  number += 'e';
  number += std::to_string(exponent);
  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too small for a double reads as zero; too large is above the limit anyway.
    if (!significantBeforePoint && exponent <= 0) return zero;
    return std::nullopt;
  }
  if (result.ec != std::errc() || result.ptr != number.data() + number.size()) return std::nullopt;
  if (value > RealLimit) return std::nullopt;
  return negative ? -value : value;
}

std::string IntegerText(long long value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

void AppendRealText(std::string& out, double value) {
  constexpr std::size_t Width = 10;
  char buffer[400];
  std::size_t length = 0;
  // A negative value keeps its sign, also when it rounds to zero.
  if (std::signbit(value)) buffer[length++] = '-';
  const double magnitude = std::fabs(value);
  if (magnitude < 0x1p32) {
    const std::uint64_t millionths = RoundToMillionths(magnitude);
    auto result = std::to_chars(buffer + length, buffer + sizeof buffer, millionths / 1000000u);
    length = static_cast<std::size_t>(result.ptr - buffer);
    buffer[length++] = '.';
    std::uint64_t fraction = millionths % 1000000u;
    for (std::size_t i = 6; i > 0; --i) {
      buffer[length + i - 1] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    length += 6;
  } else {
    length += WriteLargeMagnitude(buffer + length, buffer + sizeof buffer, magnitude);
  }
  if (length < Width) out.append(Width - length, ' ');
  out.append(buffer, length);
}

std::string RealText(double value) {
  std::string text;
  AppendRealText(text, value);
  return text;
}

void AppendPadLeft(std::string& out, std::string_view text, std::size_t width, char fill) {
  if (text.size() < width) out.append(width - text.size(), fill);
  out.append(text);
}

std::string PadLeft(std::string_view text, std::size_t width, char fill) {
  std::string padded;
  AppendPadLeft(padded, text, width, fill);
  return padded;
}

}  // namespace carter
