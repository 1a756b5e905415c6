// Number texts: the one implementation of the integer text rule, the real text rule and the
// writing of reals with 6 decimals. Nothing here looks at the locale: digits and the decimal
// point are always the ASCII ones.
#include "carter/NumberText.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace carter {
namespace {

using detail::IsDigit;
using detail::SkipSpaces;

__extension__ typedef unsigned __int128 Uint128;

// Largest magnitude a real text may have.
constexpr double RealLimit = 1.7e38;
// Exponents of a real text lie within -RealExponentLimit..RealExponentLimit.
constexpr int RealExponentLimit = 63;

// The powers of ten that a double holds exactly.
constexpr std::array<double, 23> ExactPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Digits as a whole number, gathered while a real text is read, as long as it stays exact.
struct DecimalDigits {
  static constexpr std::uint64_t ExactLimit = std::uint64_t{1} << 53;
  std::uint64_t whole = 0;
  long decimals = 0;  // digits after the point
  bool isExact = true;

  void Add(char digit, bool afterPoint) {
    if (!isExact) return;
    whole = whole * 10 + static_cast<std::uint64_t>(digit - '0');
    if (whole > ExactLimit) isExact = false;
    if (afterPoint) ++decimals;
  }
};

// The value of the digits times 10^exponent, when it can be had exactly and quickly: a whole
// number of at most 2^53 and a power of ten of at most 10^22 are both exact doubles, so one
// multiplication or division rounds the value correctly, the same as from_chars. Nothing when
// the text is beyond that.
std::optional<double> QuickDecimal(const DecimalDigits& digits, long exponent) {
  if (!digits.isExact) return std::nullopt;
  const long scale = exponent - digits.decimals;
  const auto limit = static_cast<long>(ExactPowersOfTen.size()) - 1;
  if (scale < -limit || scale > limit) return std::nullopt;
  const double value = static_cast<double>(digits.whole);
  if (scale < 0) return value / ExactPowersOfTen[static_cast<std::size_t>(-scale)];
  return value * ExactPowersOfTen[static_cast<std::size_t>(scale)];
}

// The value of a magnitude below 2^32 in whole millionths, halves rounded up, computed exactly
// on the binary value of the double.
std::uint64_t RoundToMillionths(double magnitude) {
  // Below 2^-30 the value is far below half a millionth.
  if (magnitude < 0x1p-30) return 0;
  // A normal double: magnitude = mantissa / 2^shift, read straight from its bits.
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const auto biasedExponent = static_cast<int>(bits >> 52);
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int shift = 1075 - biasedExponent;  // shift in 21..82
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
  DecimalDigits decimalDigits;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (IsDigit(c)) {
      ++digits;
      decimalDigits.Add(c, point);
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

  if (const auto quick = QuickDecimal(decimalDigits, exponent)) {
    if (*quick > RealLimit) return std::nullopt;
    return negative ? -*quick : *quick;
  }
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
  // Room for the padding in front, so that the whole text goes out in one append.
  char buffer[Width + 400];
  char* const text = buffer + Width;
  std::size_t length = 0;
  // A negative value keeps its sign, also when it rounds to zero.
  if (std::signbit(value)) text[length++] = '-';
  const double magnitude = std::fabs(value);
  if (magnitude < 0x1p32) {
    const std::uint64_t millionths = RoundToMillionths(magnitude);
    auto result = std::to_chars(text + length, buffer + sizeof buffer, millionths / 1000000u);
    length = static_cast<std::size_t>(result.ptr - text);
    text[length++] = '.';
    // The six decimals, two at a time.
    auto fraction = static_cast<std::uint32_t>(millionths % 1000000u);
    for (std::size_t i = 6; i > 0; i -= 2) {
      const std::uint32_t pair = fraction % 100u;
      fraction /= 100u;
      text[length + i - 2] = static_cast<char>('0' + pair / 10u);
      text[length + i - 1] = static_cast<char>('0' + pair % 10u);
    }
    length += 6;
  } else {
    length += WriteLargeMagnitude(text + length, buffer + sizeof buffer, magnitude);
  }
  const std::size_t padding = length < Width ? Width - length : 0;
  char* const first = text - padding;
  for (std::size_t i = 0; i < padding; ++i) first[i] = ' ';
  out.append(first, length + padding);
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
