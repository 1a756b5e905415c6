// Number texts: the one implementation of the integer text rule, the real text rule and the
// writing of reals with 6 decimals. Nothing here looks at the locale: digits and the decimal
// point are always the ASCII ones.
#include "carter/NumberText.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace carter {
namespace {

// The bits of a double. Standard libraries without std::bit_cast (libc++ 13) copy them.
std::uint64_t BitsOf(double value) {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<std::uint64_t>(value);
#else
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
#endif
}

using detail::IsDigit;
using detail::SkipSpaces;

__extension__ typedef unsigned __int128 Uint128;

// Columns a written real is right-aligned in.
constexpr std::size_t RealTextWidth = 10;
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
  std::uint64_t whole = 0;  // past ExactLimit no more digits are gathered
  long decimals = 0;        // digits gathered after the point

  bool IsExact() const { return whole <= ExactLimit; }

  // Reads the digits from text[at] on; returns the position after them.
  std::size_t Read(std::string_view text, std::size_t at, bool afterPoint) {
    for (; at < text.size(); ++at) {
      const auto digit = static_cast<unsigned char>(text[at] - '0');
      if (digit > 9) break;
      if (IsExact()) {
        whole = whole * 10 + digit;
        if (afterPoint) ++decimals;
      }
    }
    return at;
  }
};

// The value of the digits times 10^exponent, when it can be had exactly and quickly: a whole
// number of at most 2^53 and a power of ten of at most 10^22 are both exact doubles, so one
// multiplication or division rounds the value correctly, the same as from_chars. Nothing when
// the text is beyond that.
std::optional<double> QuickDecimal(const DecimalDigits& digits, long exponent) {
  if (!digits.IsExact()) return std::nullopt;
  const long scale = exponent - digits.decimals;
  const auto limit = static_cast<long>(ExactPowersOfTen.size()) - 1;
  if (scale < -limit || scale > limit) return std::nullopt;
  const double value = static_cast<double>(digits.whole);
  if (scale < 0) return value / ExactPowersOfTen[static_cast<std::size_t>(-scale)];
  return value * ExactPowersOfTen[static_cast<std::size_t>(scale)];
}

// Two digits a time, backwards from last: the digits of value, at least one. Returns the first.
char* WriteDigitsBackwards(char* last, std::uint64_t value) {
  while (value >= 100) {
    last -= 2;
    detail::WriteTwoDigits(last, static_cast<unsigned>(value % 100));
    value /= 100;
  }
  if (value >= 10) {
    last -= 2;
    detail::WriteTwoDigits(last, static_cast<unsigned>(value));
  } else {
    *--last = static_cast<char>('0' + value);
  }
  return last;
}

// Writes a magnitude of 2^32 or more, or a value that is not finite, with 6 decimals. From 2^32
// on a double has at most 20 binary places, so 30 decimals are its exact expansion.
std::size_t WriteLargeMagnitude(char* first, char* last, double magnitude) {
#if defined(__cpp_lib_to_chars)
  auto result = std::to_chars(first, last, magnitude, std::chars_format::fixed, 30);
  std::size_t length = static_cast<std::size_t>(result.ptr - first);
#else
  // Standard libraries without floating-point to_chars (libc++ 13): the C library's exact
  // expansion; the text holds no decimal point of a locale, only digits, '.', inf or nan.
  const int written =
      std::snprintf(first, static_cast<std::size_t>(last - first), "%.30f", magnitude);
  std::size_t length = written < 0 ? 0 : static_cast<std::size_t>(written);
#endif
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

// The value of a real text's mantissa (its digits and point, no sign) and exponent, by
// from_chars, for the texts QuickDecimal cannot read; kept out of ParseRealText, which reads
// the common texts without it.
[[gnu::noinline]] std::optional<double> SlowDecimal(std::string_view mantissa, long exponent,
                                                    bool negative, bool significantBeforePoint) {
  // The digits and the exponent, in the form from_chars reads.
  std::string number(mantissa);
  if (number.back() == '.') number.pop_back();
  if (number.front() == '.') number.insert(number.begin(), '0');
  number += 'e';
  number += std::to_string(exponent);
  double value = 0;
#if defined(__cpp_lib_to_chars)
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  const bool outOfRange = result.ec == std::errc::result_out_of_range;
  const bool whole = result.ec == std::errc() && result.ptr == number.data() + number.size();
#else
  // Standard libraries without floating-point from_chars (libc++ 13): strtod, correctly rounded
  // there; the text is digits, '.', 'e' and the exponent, read alike in every locale that
  // programs of this engine run in (the C locale of WebAssembly).
  char* end = nullptr;
  errno = 0;
  value = std::strtod(number.c_str(), &end);
  const bool outOfRange = errno == ERANGE;
  const bool whole = end == number.data() + number.size();
#endif
  if (outOfRange) {
    // Without a significant digit before the point the value is below 10^63: out of range can
    // only mean too small for a double, which reads as zero. Too large is above the limit anyway.
    if (!significantBeforePoint) return negative ? -0.0 : 0.0;
    return std::nullopt;
  }
  if (!whole) return std::nullopt;
  if (value > RealLimit) return std::nullopt;
  return negative ? -value : value;
}

// WriteRealText of a magnitude of 2^32 or more, or of a value that is not finite; kept out of
// WriteRealText with its large buffer.
[[gnu::noinline]] char* WriteLargeRealText(char* out, bool negative, double magnitude,
                                           std::size_t width) {
  char buffer[400];
  std::size_t length = 0;
  if (negative) buffer[length++] = '-';
  length += WriteLargeMagnitude(buffer + length, buffer + sizeof buffer, magnitude);
  if (length < width) out = std::fill_n(out, width - length, ' ');
  return std::copy_n(buffer, length, out);
}

}  // namespace

namespace detail {

// Out of line: rarely needed, and its 128-bit work would have RoundToMillionths' callers save
// registers.
[[gnu::noinline]] std::uint64_t RoundToMillionthsExactly(double magnitude) {
  // Below 2^-30 the value is far below half a millionth.
  if (magnitude < 0x1p-30) return 0;
  // A normal double: magnitude = mantissa / 2^shift, read straight from its bits.
  const auto bits = BitsOf(magnitude);
  const auto biasedExponent = static_cast<int>(bits >> 52);
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int shift = 1075 - biasedExponent;  // shift in 21..82
  const Uint128 scaled = static_cast<Uint128>(mantissa) * 1000000u;
  const Uint128 whole = scaled >> shift;
  const Uint128 rest = scaled - (whole << shift);
  const Uint128 half = static_cast<Uint128>(1) << (shift - 1);
  return static_cast<std::uint64_t>(whole) + (rest >= half ? 1u : 0u);
}

std::uint64_t RoundToMillionths(double magnitude) {
  // Below 2^52, adding 2^52 leaves an integer near the product in its low bits (the nearest one
  // when rounding to nearest), and the distance to it is exact while below one half (Sterbenz's
  // lemma). Rounding keeps the order of values and every half below 2^52 is a double, so a
  // product in double less than one half from that integer means the exact product is too: both
  // round to it. Only a product in double lying on a half needs the exact test. The integer comes
  // from the sum at once, while the test, which rarely fails, runs beside it.
  const double scaled = magnitude * 1e6;  // below 2^32 * 10^6 < 2^52
  const double shifted = scaled + 0x1p52;
  const double nearest = shifted - 0x1p52;
  if (std::fabs(scaled - nearest) < 0.5) {
    return BitsOf(shifted) - BitsOf(0x1p52);
  }
  return RoundToMillionthsExactly(magnitude);
}

}  // namespace detail

namespace {

// 10^count as integers, count 0..8: the factor that makes room for count decimals.
constexpr std::array<std::uint64_t, 9> DecimalShifts = {1,      10,      100,      1000,     10000,
                                                        100000, 1000000, 10000000, 100000000};

// The value of 8 digits, each a byte of 0..9, the first in the lowest: pairs, then fours, then
// all eight, each step one multiplication.
constexpr std::uint64_t EightDigitsValue(std::uint64_t digits) {
  digits = (digits * (10 * 256 + 1)) >> 8;
  digits = ((digits & 0x00FF00FF00FF00FF) * (100 * 65536 + 1)) >> 16;
  return ((digits & 0x0000FFFF0000FFFF) * (10000 * (std::uint64_t{1} << 32) + 1)) >> 32;
}

// The decimals of a text, the last count (1..8) of its at least 8 characters, read at once from
// the 8 characters at its end. Each byte xor '0' is 0..9 just for a digit; the bytes in front of
// the decimals are cleared, to read as leading zeros. Nothing when one of the decimals is no digit.
std::optional<std::uint64_t> LastDecimals(std::string_view text, std::size_t count) {
  std::uint64_t word;
  std::memcpy(&word, text.data() + text.size() - 8, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  const std::uint64_t digits =
      (word ^ 0x3030303030303030) & (~std::uint64_t{0} << (8 * (8 - count)));
  // A byte above 9 has its top bit set, or gets it with 0x76 added.
  if (((digits | (digits + 0x7676767676767676)) & 0x8080808080808080) != 0) return std::nullopt;
  return EightDigitsValue(digits);
}

// The usual real text, digits with at most one point and at most 15 digits in all, nothing
// else after the sign: read in one pass, the whole digits, then the point, then the decimals (at
// most 8 of them, in a text of 8 characters or more, all at once). Its value is exact in a double
// before the one division by a power of ten, so it is rounded once, as QuickDecimal rounds it.
// The value into value; false for every other text, which the full reading then takes.
bool QuickRealText(std::string_view text, std::size_t at, bool negative, double& value) {
  constexpr std::size_t MaxDigits = 15;
  std::uint64_t whole = 0;
  const std::size_t first = at;
  for (; at < text.size(); ++at) {
    const auto digit = static_cast<unsigned char>(text[at] - '0');
    if (digit > 9) break;
    whole = whole * 10 + digit;
  }
  const std::size_t wholeDigits = at - first;
  std::size_t decimals = 0;
  if (at < text.size()) {
    if (text[at] != '.') return false;
    ++at;
    decimals = text.size() - at;
    if (wholeDigits + decimals > MaxDigits) return false;
    if (decimals >= 1 && decimals <= 8 && text.size() >= 8) {
      const std::optional<std::uint64_t> fraction = LastDecimals(text, decimals);
      if (!fraction) return false;
      whole = whole * DecimalShifts[decimals] + *fraction;
    } else {
      for (; at < text.size(); ++at) {
        const auto digit = static_cast<unsigned char>(text[at] - '0');
        if (digit > 9) return false;
        whole = whole * 10 + digit;
      }
    }
  }
  const std::size_t digits = wholeDigits + decimals;
  if (digits == 0 || digits > MaxDigits || whole == 0) return false;
  const double magnitude = static_cast<double>(whole) / ExactPowersOfTen[decimals];
  value = negative ? -magnitude : magnitude;
  return true;
}

// Every real text from at on, after the sign: the digits, the point and the exponent, each
// checked, then the value.
std::optional<double> FullRealText(std::string_view text, std::size_t at, bool negative) {
  const std::size_t mantissaStart = at;
  DecimalDigits decimalDigits;
  at = decimalDigits.Read(text, at, false);
  std::size_t digits = at - mantissaStart;
  // The digits gathered stay above zero once a digit other than 0 has come.
  const bool significantBeforePoint = decimalDigits.whole != 0;
  const bool point = at < text.size() && text[at] == '.';
  if (point) {
    const std::size_t fractionStart = at + 1;
    at = decimalDigits.Read(text, fractionStart, true);
    digits += at - fractionStart;
  }
  const bool significantSeen = decimalDigits.whole != 0;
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
  return SlowDecimal(text.substr(mantissaStart, mantissaEnd - mantissaStart), exponent, negative,
                     significantBeforePoint);
}

// FullRealText as ReadRealText gives its result. Kept apart: ReadRealText ends with a jump here
// and needs no frame of its own for the common texts.
[[gnu::noinline]] bool ReadFullRealText(std::string_view text, std::size_t at, bool negative,
                                        double& value) {
  const std::optional<double> read = FullRealText(text, at, negative);
  if (read) value = *read;
  return read.has_value();
}

}  // namespace

bool ReadRealText(std::string_view text, double& value) {
  std::size_t at = SkipSpaces(text, 0);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  if (QuickRealText(text, at, negative, value)) return true;
  return ReadFullRealText(text, at, negative, value);
}

std::string IntegerText(long long value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

namespace {

// Millionths below this have a whole part of at most 3 digits: every latitude and longitude.
constexpr std::uint64_t UsualMillionthsLimit = 1000000000;

// The whole part and the decimals of millionths below 10^9 from one product: times
// FixedPointScale, the whole part lies above bit FixedPointBits and the decimals, as a binary
// fraction, below it; times 100, that fraction brings the next two decimals above the bit. The
// scale is 2^52 / 10^6 rounded up: the excess this adds, below 10^9, grows 100 times a step, as
// does the room the digits leave below the next whole number (2^52 / 10^6 at first), so it never
// reaches a digit. Every product stays below 2^64.
constexpr int FixedPointBits = 52;
constexpr std::uint64_t FixedPointMask = (std::uint64_t{1} << FixedPointBits) - 1;
constexpr std::uint64_t FixedPointScale = (std::uint64_t{1} << FixedPointBits) / 1000000 + 1;

// WriteRealTextIn of millionths below UsualMillionthsLimit, for a width of at most 10. Without
// loops or divisions: the digits counted by comparisons, the whole part and the three pairs of
// decimals from one product.
char* WriteUsualRealText(char* out, bool negative, std::uint32_t millionths, std::size_t width) {
  const std::size_t digits = millionths < 10000000 ? 1 : millionths < 100000000 ? 2 : 3;
  const std::size_t length = (negative ? 1 : 0) + digits + 7;
  std::uint64_t fixed = millionths * FixedPointScale;
  const auto whole = static_cast<std::uint32_t>(fixed >> FixedPointBits);
  // At most two spaces, the text having at least 8 characters: both written, the text then
  // written over those not needed.
  std::memcpy(out, "  ", 2);
  out += width > length ? width - length : 0;
  *out = '-';
  out += negative ? 1 : 0;
  if (digits == 3) {
    *out = static_cast<char>('0' + whole / 100u);
    detail::WriteTwoDigits(out + 1, whole % 100u);
  } else if (digits == 2) {
    detail::WriteTwoDigits(out, whole);
  } else {
    *out = static_cast<char>('0' + whole);
  }
  char* const point = out + digits;
  *point = '.';
  for (int at = 1; at < 7; at += 2) {
    fixed = (fixed & FixedPointMask) * 100;
    detail::WriteTwoDigits(point + at, static_cast<unsigned>(fixed >> FixedPointBits));
  }
  return point + 7;
}

// WriteRealTextIn of millionths of UsualMillionthsLimit or more; kept out of WriteRealTextIn,
// whose usual path then has fewer registers to save.
[[gnu::noinline]] char* WriteLongRealText(char* out, bool negative, std::uint64_t millionths,
                                          std::size_t width) {
  const std::uint64_t whole = millionths / 1000000u;
  std::size_t length = (negative ? 1 : 0) + 8;  // sign, a digit, the point, six decimals
  for (std::uint64_t rest = whole; rest >= 10; rest /= 10) ++length;
  for (std::size_t padding = length; padding < width; ++padding) *out++ = ' ';
  if (negative) *out++ = '-';
  // From the end backwards: six decimals, the point, the whole part.
  char* const last = out + (length - (negative ? 1 : 0));
  auto fraction = static_cast<unsigned>(millionths % 1000000u);
  for (char* at = last - 2; at >= last - 6; at -= 2) {
    detail::WriteTwoDigits(at, fraction % 100u);
    fraction /= 100u;
  }
  last[-7] = '.';
  WriteDigitsBackwards(last - 7, whole);
  return last;
}

// The real text at out, with spaces in front up to Width (at most 10) characters.
template <std::size_t Width>
char* WriteRealTextIn(char* out, double value) {
  static_assert(Width <= 10, "the usual path writes at most two spaces");
  // A zero is not negative, whatever its sign bit ("-0" reads as a zero with the bit set).
  const bool negative = std::signbit(value) && value != 0.0;
  const double magnitude = std::fabs(value);
  // From 2^32 on, and infinities and NaN (which compare false).
  if (!(magnitude < 0x1p32)) return WriteLargeRealText(out, negative, magnitude, Width);
  // A negative value keeps its sign, also when it rounds to zero.
  const std::uint64_t millionths = detail::RoundToMillionths(magnitude);
  if (millionths < UsualMillionthsLimit) {
    return WriteUsualRealText(out, negative, static_cast<std::uint32_t>(millionths), Width);
  }
  return WriteLongRealText(out, negative, millionths, Width);
}

}  // namespace

char* WriteRealText(char* out, double value) {
  return WriteRealTextIn<RealTextWidth>(out, value);
}

char* WriteBareRealText(char* out, double value) {
  return WriteRealTextIn<0>(out, value);
}

void AppendRealText(std::string& out, double value) {
  if (!(std::fabs(value) < 0x1p32)) {
    char buffer[MaxRealTextLength];
    out.append(buffer, WriteRealText(buffer, value));
    return;
  }
  // Below 2^32 the text is written straight into out: a copy from a buffer would read back at
  // once the small pieces just stored there, and wait for them. At most a sign, 10 digits, the
  // point and 6 decimals.
  constexpr std::size_t MaxLength = 18;
  const std::size_t start = out.size();
  out.resize(start + MaxLength);
  const char* end = WriteRealText(out.data() + start, value);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string RealText(double value) {
  // From a buffer: the usual text of 10 characters fits in the string itself, while
  // AppendRealText's room for the longest would have it allocate.
  char buffer[MaxRealTextLength];
  return std::string(buffer, WriteRealText(buffer, value));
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
