// Number texts: the one implementation of the integer text rule, the real text rule and the
// writing of reals in fixed notation. Nothing here looks at the locale: digits and the decimal
// point are always the ASCII ones.
#include "carter/NumberText.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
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

// Decimal digits that a whole number of 64 bits always holds.
constexpr std::size_t MaxGatheredDigits = 19;

// Reads the digits from text[at] on into whole, ten times it plus each digit; returns the
// position after them. Past MaxGatheredDigits digits whole wraps: the caller counts them.
std::size_t ReadDigits(std::string_view text, std::size_t at, std::uint64_t& whole) {
  for (; at < text.size(); ++at) {
    const unsigned digit = static_cast<unsigned char>(text[at]) - unsigned{'0'};
    if (digit > 9) break;
    whole = whole * 10 + digit;
  }
  return at;
}

// The value of whole * 10^scale, when it can be had exactly and quickly: a whole number of at
// most 2^53 and a power of ten of at most 10^22 are both exact doubles, so one multiplication or
// division rounds the value correctly, the same as from_chars. Nothing when the text is beyond
// that.
std::optional<double> QuickDecimal(std::uint64_t whole, long scale) {
  constexpr std::uint64_t ExactLimit = std::uint64_t{1} << 53;
  const auto limit = static_cast<long>(ExactPowersOfTen.size()) - 1;
  if (whole > ExactLimit || scale < -limit || scale > limit) return std::nullopt;
  const double value = static_cast<double>(whole);
  if (scale < 0) return value / ExactPowersOfTen[static_cast<std::size_t>(-scale)];
  return value * ExactPowersOfTen[static_cast<std::size_t>(scale)];
}

// The value of a real text's mantissa (its digits and point, no sign) and exponent, correctly
// rounded, for the texts QuickDecimal cannot read; all zeros read as zero. Where the standard
// library has no from_chars for doubles (or CARTER_PLAIN_DECIMAL_READING asks for it), strtod
// reads the digits, without a point so that the locale has no say; the two give the same bits.
[[gnu::noinline, gnu::cold]] std::optional<double> SlowDecimal(std::string_view mantissa,
                                                               long exponent, bool negative) {
  const double zero = negative ? -0.0 : 0.0;
  const std::size_t significant = mantissa.find_first_not_of("0.");
  if (significant == std::string_view::npos) return zero;
  const bool significantBeforePoint = significant < mantissa.find('.');
  // The digits, without the point, and the exponent of their last digit.
  std::string number;
  number.reserve(mantissa.size() + 24);
  for (std::size_t at = 0; at < mantissa.size(); ++at) {
    if (mantissa[at] == '.') {
      exponent -= static_cast<long>(mantissa.size() - 1 - at);
    } else {
      number += mantissa[at];
    }
  }
  number += 'e';
  number += std::to_string(exponent);
  double value = 0;
#if defined(__cpp_lib_to_chars) && !defined(CARTER_PLAIN_DECIMAL_READING)
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range) return std::nullopt;
  if (result.ptr != number.data() + number.size()) return std::nullopt;
  const bool outOfRange = result.ec == std::errc::result_out_of_range;
#else
  char* end = nullptr;
  value = std::strtod(number.c_str(), &end);
  if (end != number.data() + number.size()) return std::nullopt;
  // The text has a digit other than 0: a zero is a value too small for a double (subnormal
  // values are values), an infinity one too large.
  const bool outOfRange = value == 0.0 || std::isinf(value);
#endif
  if (outOfRange) {
    // Without a significant digit before the point the value is below 10^63: out of range can
    // only mean too small for a double, which reads as zero. Too large is above the limit anyway.
    if (!significantBeforePoint) return zero;
    return std::nullopt;
  }
  if (value > RealLimit) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace

// The digits, the point and the exponent, each checked, then the value: read at once from the
// digits gathered when they are few, else from the text's mantissa.
std::optional<double> ParseRealText(std::string_view text) {
  std::size_t at = SkipSpaces(text, 0);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  const std::size_t mantissaStart = at;
  std::uint64_t whole = 0;
  at = ReadDigits(text, at, whole);
  std::size_t digits = at - mantissaStart;
  std::size_t decimals = 0;
  const bool point = at < text.size() && text[at] == '.';
  if (point) {
    const std::size_t fractionStart = at + 1;
    at = ReadDigits(text, fractionStart, whole);
    decimals = at - fractionStart;
    digits += decimals;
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
  if (digits <= MaxGatheredDigits) {
    // "." and all-zero texts read as zero.
    if (whole == 0) return negative ? -0.0 : 0.0;
    if (const auto quick = QuickDecimal(whole, exponent - static_cast<long>(decimals))) {
      if (*quick > RealLimit) return std::nullopt;
      return negative ? -*quick : *quick;
    }
  }
  return SlowDecimal(text.substr(mantissaStart, mantissaEnd - mantissaStart), exponent, negative);
}

std::string IntegerText(long long value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

namespace {

// Columns a written real is right-aligned in.
constexpr std::size_t RealTextWidth = 10;

// 10^n as integers, n 0..19.
constexpr std::array<std::uint64_t, 20> IntegerPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();
static_assert(MaxDegreesDecimals < static_cast<int>(IntegerPowersOfTen.size()));

// Digits of value, at least one: about log10(2) (1233 / 4096) times its bits, one more when it
// reaches the next power of ten.
std::size_t DigitCount(std::uint64_t value) {
  const auto bits = static_cast<std::size_t>(64 - __builtin_clzll(value | 1));
  const std::size_t below = (bits * 1233) >> 12;
  return below + ((value | 1) >= IntegerPowersOfTen[below] ? 1 : 0);
}

// Writes count digits (up to 17) of the binary fraction fraction / 2^Bits, below 1, from the
// left: each comes to the top of it times 10 (the first, for an odd count) or 100. 100 times the
// fraction must fit in 64 bits.
template <int Bits>
char* WriteFractionDigits(char* out, std::uint64_t fraction, std::size_t count) {
  constexpr std::uint64_t Below = (std::uint64_t{1} << Bits) - 1;
  if (count % 2 != 0) {
    fraction *= 10;
    *out++ = static_cast<char>('0' + (fraction >> Bits));
    fraction &= Below;
  }
  for (std::size_t pairs = count / 2; pairs > 0; --pairs) {
    fraction *= 100;
    detail::WriteTwoDigits(out, static_cast<unsigned>(fraction >> Bits));
    fraction &= Below;
    out += 2;
  }
  return out;
}

// value / 10^count, for a value below 10^count (count up to 8), as a binary fraction of 57
// places: value times ceil(2^57 / 10^count). The excess over the exact fraction, below 10^8,
// never reaches the next digit, and 100 times the fraction still fits in 64 bits.
constexpr int DigitFractionBits = 57;
constexpr std::array<std::uint64_t, 9> DigitFractionScales = [] {
  std::array<std::uint64_t, 9> scales{};
  std::uint64_t power = 1;
  for (std::uint64_t& scale : scales) {
    scale = (std::uint64_t{1} << DigitFractionBits) / power + 1;
    power *= 10;
  }
  return scales;
}();

// Writes value, below 10^count (count up to 8), as exactly count digits (zeros in front) at out;
// returns the end.
char* WriteDigitBlock(char* out, std::uint64_t value, std::size_t count) {
  return WriteFractionDigits<DigitFractionBits>(out, value * DigitFractionScales[count], count);
}

// Writes value, below 10^count, as exactly count digits (zeros in front) at out, 8 at a time;
// returns the end.
char* WriteDigits(char* out, std::uint64_t value, std::size_t count) {
  constexpr std::uint64_t Block = 100000000;
  if (count > 16) {
    out = WriteDigitBlock(out, value / (Block * Block), count - 16);
    value %= Block * Block;
    count = 16;
  }
  if (count > 8) {
    out = WriteDigitBlock(out, value / Block, count - 8);
    value %= Block;
    count = 8;
  }
  return WriteDigitBlock(out, value, count);
}

// A finite, non-negative double as its exact value mantissa * 2^exponent.
struct BinaryValue {
  std::uint64_t mantissa = 0;
  int exponent = 0;
};

BinaryValue ExactValue(double magnitude) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const auto biasedExponent = static_cast<int>(bits >> 52);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biasedExponent == 0) return {fraction, -1074};  // subnormal
  return {fraction | (std::uint64_t{1} << 52), biasedExponent - 1075};
}

// A magnitude below 2^63 rounded to places decimals: the whole part, and the decimals as a whole
// number below 10^places. Halves go up, judged on the exact value of the double.
struct FixedValue {
  std::uint64_t whole = 0;
  std::uint64_t decimals = 0;
};

// The rounding from the exact value, with 128-bit integers: for the few products in double that
// lie on a half, and for magnitudes too large for RoundQuickly.
[[gnu::noinline, gnu::cold]] FixedValue RoundExactly(BinaryValue value, std::size_t places) {
  if (value.exponent >= 0) return {value.mantissa << value.exponent, 0};
  const int shift = -value.exponent;
  // Below 2^-64 even the most decimals leave less than half of their last place.
  static_assert(MaxDegreesDecimals <= 17, "10^decimals times 2^-64 must stay below one half");
  if (shift > 64 + 52) return {};
  const std::uint64_t scale = IntegerPowersOfTen[places];
  const std::uint64_t whole = shift < 64 ? value.mantissa >> shift : 0;
  const std::uint64_t fraction =
      shift < 64 ? value.mantissa & ((std::uint64_t{1} << shift) - 1) : value.mantissa;
  // The fraction, fraction / 2^shift, times 10^places (below 2^53 * 10^17 < 2^110), and half of
  // 2^shift: the whole part of the sum is the decimals rounded half up.
  const Uint128 scaled = static_cast<Uint128>(fraction) * scale;
  const auto decimals =
      static_cast<std::uint64_t>((scaled + (static_cast<Uint128>(1) << (shift - 1))) >> shift);
  if (decimals == scale) return {whole + 1, 0};
  return {whole, decimals};
}

// magnitude * 10^places rounded half up, judged on the exact value, when that product in double
// is below 2^52 and not on a half; else false. Below 2^52 the product in double is correctly
// rounded, every half is a double, and rounding keeps the order of values: a product less than
// one half from its nearest whole number means the exact product is too, and both round to it.
// Adding 2^52 makes the nearest whole number the sum's bits less those of 2^52.
bool RoundQuickly(double magnitude, std::size_t places, std::uint64_t& rounded) {
  const double scaled = magnitude * ExactPowersOfTen[places];
  if (!(scaled < 0x1p52)) return false;
  const double shifted = scaled + 0x1p52;
  if (!(std::fabs(scaled - (shifted - 0x1p52)) < 0.5)) return false;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &shifted, sizeof bits);
  rounded = bits - (std::uint64_t{0x433} << 52);
  return true;
}

// A rounded magnitude, N = magnitude * 10^places, below 2^52 / 10^places and with a whole part
// below 2^12 (every latitude and longitude with 6 decimals) splits into its whole part and its
// decimals with one product: N times ceil(2^52 / 10^places) is N / 10^places in binary with 52
// places, a little above, in 64 bits. Below that limit the excess stays below the distance of the
// exact value to its next decimal, at every digit taken from it.
constexpr int SplitBits = 52;
constexpr std::array<std::uint64_t, MaxDegreesDecimals + 1> SplitScales = [] {
  std::array<std::uint64_t, MaxDegreesDecimals + 1> scales{};
  std::uint64_t power = 1;
  for (std::uint64_t& scale : scales) {
    scale = (std::uint64_t{1} << SplitBits) / power + 1;
    power *= 10;
  }
  return scales;
}();
constexpr std::array<std::uint64_t, MaxDegreesDecimals + 1> SplitLimits = [] {
  std::array<std::uint64_t, MaxDegreesDecimals + 1> limits{};
  std::uint64_t power = 1;
  for (std::uint64_t& limit : limits) {
    limit = std::min((std::uint64_t{1} << SplitBits) / power,
                     (std::uint64_t{1} << (64 - SplitBits)) * power);
    power *= 10;
  }
  return limits;
}();

// The decimal digits of a whole number m * 2^exponent of 2^63 or more (up to the largest
// double), most significant first, at out; returns the end.
char* WriteLargeWhole(char* out, BinaryValue value) {
  // Base 10^9, least significant limb first: the largest double has 309 digits.
  constexpr std::uint64_t Base = 1000000000;
  std::array<std::uint64_t, 36> limbs{};
  std::size_t used = 0;
  for (std::uint64_t rest = value.mantissa; rest != 0; rest /= Base) limbs[used++] = rest % Base;
  // Doubled 30 bits at a time at most: a limb below 10^9 times 2^30, plus a carry, fits.
  for (int left = value.exponent; left > 0;) {
    const int step = left < 30 ? left : 30;
    left -= step;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < used; ++i) {
      const std::uint64_t product = (limbs[i] << step) + carry;
      limbs[i] = product % Base;
      carry = product / Base;
    }
    while (carry != 0) {
      limbs[used++] = carry % Base;
      carry /= Base;
    }
  }
  out = WriteDigits(out, limbs[used - 1], DigitCount(limbs[used - 1]));
  for (std::size_t i = used - 1; i > 0; --i) out = WriteDigits(out, limbs[i - 1], 9);
  return out;
}

// The sign, then text, right-aligned in width (a longer text is written whole); returns the end.
char* WriteSignedText(char* out, bool negative, std::string_view text, std::size_t width) {
  const std::size_t length = (negative ? 1 : 0) + text.size();
  if (length < width) out = std::fill_n(out, width - length, ' ');
  if (negative) *out++ = '-';
  return std::copy(text.begin(), text.end(), out);
}

// WriteFixed of a value that is no number, an infinity, or a whole number of 2^63 or more.
[[gnu::noinline, gnu::cold]] char* WriteUnusual(char* out, bool negative, double magnitude,
                                                std::size_t places, std::size_t width) {
  if (std::isnan(magnitude)) return WriteSignedText(out, negative, "nan", width);
  if (std::isinf(magnitude)) return WriteSignedText(out, negative, "inf", width);
  // The digits of the whole number, then zeros.
  char digits[MaxDegreesTextLength];
  char* end = WriteLargeWhole(digits, ExactValue(magnitude));
  if (places > 0) {
    *end++ = '.';
    end = std::fill_n(end, places, '0');
  }
  return WriteSignedText(out, negative,
                         std::string_view(digits, static_cast<std::size_t>(end - digits)), width);
}

// The real in fixed notation with places decimals (0..MaxDegreesDecimals), right-aligned in width
// columns; a longer text is written whole. Its digits are those of the exact value of the double,
// rounded half away from zero. A zero is not negative, whatever its sign bit; a negative value
// that rounds to zero keeps its sign.
char* WriteFixed(char* out, double value, std::size_t places, std::size_t width) {
  const bool negative = std::signbit(value) && value != 0.0;
  const double magnitude = std::fabs(value);
  // Also NaN, which compares false.
  if (!(magnitude < 0x1p63)) return WriteUnusual(out, negative, magnitude, places, width);
  // The whole part, and the decimals: the digits of a binary fraction (most texts), or a whole
  // number below 10^places.
  std::uint64_t whole = 0;
  std::uint64_t decimals = 0;
  std::uint64_t fraction = 0;
  std::uint64_t rounded = 0;
  const bool isQuick = RoundQuickly(magnitude, places, rounded);
  const bool isSplit = isQuick && rounded < SplitLimits[places];
  if (isSplit) {
    const std::uint64_t split = rounded * SplitScales[places];
    whole = split >> SplitBits;
    fraction = split & ((std::uint64_t{1} << SplitBits) - 1);
  } else {
    const std::uint64_t scale = IntegerPowersOfTen[places];
    const FixedValue fixed = isQuick ? FixedValue{rounded / scale, rounded % scale}
                                     : RoundExactly(ExactValue(magnitude), places);
    whole = fixed.whole;
    decimals = fixed.decimals;
  }
  // Degrees have at most three digits; a whole part below 100 is written by itself.
  const std::size_t wholeDigits = whole < 10 ? 1 : whole < 100 ? 2 : DigitCount(whole);
  const std::size_t length = (negative ? 1 : 0) + wholeDigits + (places > 0 ? places + 1 : 0);
  if (length < width) out = std::fill_n(out, width - length, ' ');
  if (negative) *out++ = '-';
  if (wholeDigits == 1) {
    *out++ = static_cast<char>('0' + whole);
  } else if (wholeDigits == 2) {
    detail::WriteTwoDigits(out, static_cast<unsigned>(whole));
    out += 2;
  } else {
    out = WriteDigits(out, whole, wholeDigits);
  }
  if (places == 0) return out;
  *out++ = '.';
  if (isSplit) return WriteFractionDigits<SplitBits>(out, fraction, places);
  return WriteDigits(out, decimals, places);
}

int ClampedDecimals(int decimals) {
  return decimals < 0 ? 0 : decimals > MaxDegreesDecimals ? MaxDegreesDecimals : decimals;
}

}  // namespace

char* WriteDegrees(char* out, double degrees, int decimals) {
  return WriteFixed(out, degrees, static_cast<std::size_t>(ClampedDecimals(decimals)), 0);
}

std::string FormatDegrees(double degrees, int decimals) {
  char buffer[MaxDegreesTextLength];
  return std::string(buffer, WriteDegrees(buffer, degrees, decimals));
}

char* WriteRealText(char* out, double value) {
  return WriteFixed(out, value, 6, RealTextWidth);
}

void AppendRealText(std::string& out, double value) {
  char buffer[MaxRealTextLength];
  out.append(buffer, WriteRealText(buffer, value));
}

std::string RealText(double value) {
  char buffer[MaxRealTextLength];
  return std::string(buffer, WriteRealText(buffer, value));
}

void AppendPadLeft(std::string& out, std::string_view text, std::size_t width, char fill) {
  if (text.size() < width) out.append(width - text.size(), fill);
  out.append(text);
}

}  // namespace carter
