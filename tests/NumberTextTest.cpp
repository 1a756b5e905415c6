// The integer text rule, the real text rule and the writing of reals with any number of
// decimals, 6 for the dialogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "carter/NumberText.hpp"

namespace carter {
namespace {

TEST(IntegerText, AcceptsTheRule) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {
      {"42", 42},
      {" 42", 42},
      {"+7", 7},
      {"-0012", -12},
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"32767", 32767},
      {"-32768", -32768},
      {"$7FFF", 32767},
      {"   0", 0},
      {"-0", 0},
      {"000000000000000000012", 12},
  };
  for (const auto& c : cases) {
    const auto value = ParseIntegerText(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(*value, c.value) << c.text;
  }
}

TEST(IntegerText, RefusesTheRest) {
  const char* cases[] = {
      "",                         // empty
      "   ",                      // spaces only
      "-",                        // a sign alone
      "$",                        // a dollar sign alone
      "-$",                       // sign and dollar sign, no digits
      "42 ",                      // a trailing space
      "4 2",                      // a space inside
      "4.0",                      // a point
      "- 5",                      // a space after the sign
      "+-5",                      // two signs
      "40000",                    // out of range
      "32768",                    // one past the top
      "-32769",                   // one past the bottom
      "$8000",                    // hex out of range
      "\t5",                      // a tab is not skipped
      "12a",                      // a letter after the digits
      "$1G",                      // not a hex digit
      "99999999999999999999999",  // far out of range without overflow
  };
  for (const char* text : cases) EXPECT_FALSE(ParseIntegerText(text).has_value()) << text;
}

TEST(RealText, AcceptsTheRule) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"37.5", 37.5},         {"-85", -85.0},        {"+.5", 0.5},     {"5.", 5.0},
      {"1.5E1", 15.0},        {" 2e-3", 0.002},      {".", 0.0},       {"0", 0.0},
      {"1.7e38", 1.7e38},     {"-1.7E+38", -1.7e38}, {"1e-63", 1e-63}, {"007.25", 7.25},
      {"0.000001e+43", 1e37},
  };
  for (const auto& c : cases) {
    const auto value = ParseRealText(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(*value, c.value) << c.text;
  }
}

// Plain decimal texts, read exactly up to 2^53 and by the correctly rounding path beyond, have
// the correctly rounded value of their digits on both sides of that limit.
TEST(RealText, PlainDecimalsAreCorrectlyRoundedAtEveryLength) {
  const char* cases[] = {
      "37.123456",
      "-85.654321",
      " 39.166667",
      "123456789012345",
      "1234567890123456",
      "12345678901234567",
      "0.1",
      "-0.3",
      "9.99999999999999",
      "9.999999999999999",
      "4503599627370497",
      "0.000000000000001",
      "00000000000000037.5",
      "18446744073709551617",    // 2^64 + 1: more digits than 64 bits hold
      "0.18446744073709551617",  //
      "0000000000000000000001.5",
      "0.000000000000000000000",
      "1.",
      "-.25",
      "+36.5",
  };
  for (const char* text : cases) {
    std::string plain(text);
    while (plain.front() == ' ') plain.erase(0, 1);
    if (plain.front() == '+') plain.erase(0, 1);
    double expected = 0;
    std::from_chars(plain.data(), plain.data() + plain.size(), expected);
    const auto value = ParseRealText(text);
    ASSERT_TRUE(value.has_value()) << text;
    EXPECT_EQ(*value, expected) << text;
  }
  EXPECT_TRUE(std::signbit(*ParseRealText("-0.000")));  // a zero keeps its sign
  EXPECT_TRUE(std::signbit(*ParseRealText("-0.000000000000000000000")));
  EXPECT_FALSE(ParseRealText("1.2.3").has_value());
  EXPECT_FALSE(ParseRealText("37.5 ").has_value());
}

TEST(RealText, RefusesTheRest) {
  const char* cases[] = {
      "",       // empty
      "  ",     // spaces only
      "+",      // a sign alone
      "37.5 ",  // a trailing space
      "37,5",   // a comma is no point
      "1.5D1",  // D is no exponent
      "1e",     // an exponent without digits
      "1e+",    // an exponent sign without digits
      "--5",    // two signs
      "1.2.3",  // two points
      "1e64",   // exponent above 63
      "1e-64",  // exponent below -63
      "2e38",   // magnitude above 1.7e38
      "1E063",  // exponent within range, magnitude not
      "\t1",    // a tab is not skipped
      "e5",     // an exponent alone
      "1 e5",   // a space before the exponent
      "0x10",   // no hex reals
      "inf",    // words are no numbers
      "nan",    //
  };
  for (const char* text : cases) EXPECT_FALSE(ParseRealText(text).has_value()) << text;
}

TEST(RealText, TooSmallForADoubleReadsAsZero) {
  // Far below the smallest double, whatever the exponent's sign; only longer texts reach here.
  const std::string zeros(330, '0');
  EXPECT_EQ(ParseRealText("." + zeros + "1e7"), std::optional<double>(0.0));
  EXPECT_EQ(ParseRealText("." + zeros + "1e-7"), std::optional<double>(0.0));
  EXPECT_EQ(ParseRealText("-0." + zeros + "1"), std::optional<double>(-0.0));
  EXPECT_FALSE(ParseRealText("1" + zeros).has_value());  // far above the limit
}

// The real text rule read independently, for the texts of the test below: the form checked
// character by character, the value by from_chars. Those texts stay far from a double's limits,
// so a value out of range can only be too large.
std::optional<double> ReferenceRealText(std::string_view text) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  const std::size_t mantissaStart = at;
  while (at < text.size() && isDigit(text[at])) ++at;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && isDigit(text[at])) ++at;
  }
  const std::string mantissa(text.substr(mantissaStart, at - mantissaStart));
  if (mantissa.empty()) return std::nullopt;
  long exponent = 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    bool negativeExponent = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      negativeExponent = text[at++] == '-';
    }
    const std::size_t exponentStart = at;
    for (; at < text.size() && isDigit(text[at]); ++at) {
      exponent = std::min(exponent * 10 + (text[at] - '0'), 1000L);
    }
    if (at == exponentStart || exponent > 63) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  if (at != text.size()) return std::nullopt;
  if (mantissa.find_first_not_of("0.") == std::string::npos) return negative ? -0.0 : 0.0;
  const std::string number =
      (mantissa.front() == '.' ? "0" : "") + mantissa + "e" + std::to_string(exponent);
  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec != std::errc() || result.ptr != number.data() + number.size()) return std::nullopt;
  if (value > 1.7e38) return std::nullopt;
  return negative ? -value : value;
}

// Reproducible texts near the real text rule: spaces, a sign, whole digits, a point, decimals and
// an exponent, each there or not, up to 18 digits (across the 2^53 of a value read exactly), and
// one text in three with a character changed, added or taken away (characters just beside the
// digits, and bytes above 0x7F). Each text lies in a
// heap block of its own length, so a sanitizer build sees a read past its end. The same
// acceptance as the reference, and the same bits of the value, zeros' signs included.
TEST(RealText, AgreesWithFromCharsOnManyTexts) {
  std::mt19937_64 random(20261222);
  const auto below = [&random](std::size_t limit) {
    return static_cast<std::size_t>(random() % limit);
  };
  const auto digits = [&](std::string& text, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('0' + below(10));
  };
  constexpr std::string_view Changes = "0123456789.+-eE /:\x7f\xb0\xb9\xff";
  for (int i = 0; i < 300000; ++i) {
    std::string text(below(4) == 0 ? below(3) : 0, ' ');
    if (const std::size_t sign = below(3); sign > 0) text += sign == 1 ? '-' : '+';
    digits(text, below(4) == 0 ? below(19) : below(4));
    if (below(5) != 0) text += '.';
    digits(text, below(4) == 0 ? below(19) : below(11));
    if (below(6) == 0) {
      text += below(2) == 0 ? 'e' : 'E';
      if (const std::size_t sign = below(3); sign > 0) text += sign == 1 ? '-' : '+';
      digits(text, below(4));
    }
    if (below(3) == 0) {
      const char change = Changes[below(Changes.size())];
      const std::size_t at = below(text.size() + 1);
      switch (below(3)) {
        case 0:
          if (at < text.size()) text[at] = change;
          break;
        case 1:
          text.insert(at, 1, change);
          break;
        default:
          if (at < text.size()) text.erase(at, 1);
      }
    }
    const auto exact = std::make_unique<char[]>(text.size() + (text.empty() ? 1 : 0));
    std::copy(text.begin(), text.end(), exact.get());
    const std::string_view view(exact.get(), text.size());
    const std::optional<double> value = ParseRealText(view);
    const std::optional<double> expected = ReferenceRealText(text);
    ASSERT_EQ(value.has_value(), expected.has_value()) << '"' << text << '"';
    if (value) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(*value), std::bit_cast<std::uint64_t>(*expected))
          << '"' << text << "\" read as " << *value << ", not " << *expected;
    }
  }
}

TEST(RealText, IgnoresTheLocale) {
  // A locale with a decimal comma must change nothing. The build makes de_DE.UTF-8 in its own
  // tree and names that folder in LOCPATH; where it could not, it says why in
  // CARTER_TEST_LOCALE_MISSING, and the test skips, or fails when CARTER_REQUIRE_TEST_LOCALE is
  // set (as in CI), since without the locale it would prove nothing.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    const char* why = std::getenv("CARTER_TEST_LOCALE_MISSING");
    const char* made = std::getenv("LOCPATH");
    ASSERT_FALSE(why == nullptr && made != nullptr && *made != '\0')
        << "the locale de_DE.UTF-8 made in " << made << " cannot be loaded";
    const std::string reason =
        std::string("no locale de_DE.UTF-8 on the system, and none made by the build: ") +
        (why != nullptr ? why : "no LOCPATH names the build's (ctest sets it)");
    if (std::getenv("CARTER_REQUIRE_TEST_LOCALE") != nullptr) FAIL() << reason;
    GTEST_SKIP() << reason;
  }
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  EXPECT_EQ(ParseRealText("37.5"), std::optional<double>(37.5));
  EXPECT_FALSE(ParseRealText("37,5").has_value());
  EXPECT_EQ(RealText(37.5), " 37.500000");
  EXPECT_EQ(RealText(-88.709861), "-88.709861");
  EXPECT_EQ(RealText(1e20), "100000000000000000000.000000");
  EXPECT_EQ(ParseRealText("1.5E1"), std::optional<double>(15.0));
  EXPECT_EQ(ParseRealText("." + std::string(330, '0') + "1e7"), std::optional<double>(0.0));
  EXPECT_EQ(ParseIntegerText("-0012"), std::optional<std::int16_t>(-12));
  EXPECT_EQ(IntegerText(-12345), "-12345");
  std::setlocale(LC_ALL, "C");
}

TEST(RealWriting, WidthSixDecimalsHalvesAwayFromZero) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {37.5, " 37.500000"},
      {-85.25, "-85.250000"},
      {-85.0000004, "-85.000000"},
      {0.0, "  0.000000"},
      {-0.0, "  0.000000"},        // a zero with its sign bit set is not negative
      {-0.0000001, " -0.000000"},  // negative and rounds to zero: keeps its sign
      {0.0000004, "  0.000000"},
      {0.0078125, "  0.007813"},  // exact tie (1/128): away from zero, where printf gives 0.007812
      {-0.0078125, " -0.007813"},
      {2.5e-6 + 0.0, "  0.000003"},   // 2.5e-6 is not exactly a tie: judged on its binary value
      {1234567.0, "1234567.000000"},  // a longer text is written whole
      {-88.709861, "-88.709861"},
      {1e20, "100000000000000000000.000000"},
      {4294967296.0078125, "4294967296.007813"},  // the large path rounds a tie away too
      {999999.99999951, "1000000.000000"},
      {-4294967295.5, "-4294967295.500000"},  // the longest text below 2^32
      {-4294967296.0, "-4294967296.000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RealText(c.value), c.text) << c.value;
    // Appended after what the string holds, the same text.
    std::string line = "at ";
    AppendRealText(line, c.value);
    EXPECT_EQ(line, "at " + std::string(c.text)) << c.value;
  }
}

TEST(RealWriting, ZeroTextsWithAMinusSignAreWrittenAsZero) {
  for (const char* text : {"-0", "-0.0", "-0e5", "-.0", "-000.000e-3", "-."}) {
    const auto value = ParseRealText(text);
    ASSERT_TRUE(value.has_value()) << text;
    EXPECT_EQ(RealText(*value), "  0.000000") << text;
  }
  EXPECT_EQ(RealText(*ParseRealText("-0.0000001")), " -0.000000");
}

TEST(RealWriting, NearHalfOnBothSides) {
  // The doubles just below and above an exact tie round down and up.
  const double tie = 0.0078125;
  EXPECT_EQ(RealText(std::nextafter(tie, 0.0)), "  0.007812");
  EXPECT_EQ(RealText(std::nextafter(tie, 1.0)), "  0.007813");
}

// The text a real must have with that many decimals, built apart from the writer: the exact
// decimal expansion of the double (printf in the C locale writes every digit of it, given as
// many decimals as the double has binary places), cut after the decimals and rounded up when the
// first digit cut is 5 or more.
std::string ReferenceDegrees(double value, int decimals) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  int exponent = 0;
  std::frexp(value, &exponent);
  const int places = std::max(decimals + 1, 53 - exponent);
  std::string exact(1500, '\0');
  exact.resize(static_cast<std::size_t>(
      std::snprintf(exact.data(), exact.size(), "%.*f", places, std::fabs(value))));
  const std::size_t point = exact.find('.');
  std::string digits =
      exact.substr(0, point) + exact.substr(point + 1, static_cast<std::size_t>(decimals));
  if (exact[point + 1 + static_cast<std::size_t>(decimals)] >= '5') {
    std::size_t at = digits.size();
    while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
    if (at == 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[at - 1];
    }
  }
  const std::size_t wholeDigits = digits.size() - static_cast<std::size_t>(decimals);
  std::string text = std::signbit(value) && value != 0.0 ? "-" : "";
  text += digits.substr(0, wholeDigits);
  if (decimals > 0) {
    text += '.';
    text.append(digits, wholeDigits);
  }
  return text;
}

// Whether every way of writing value with decimals gives the reference text: WriteDegrees and
// FormatDegrees, and with 6 decimals the dialogue's text, padded to 10 columns, and appended.
testing::AssertionResult WritesTheReference(double value, int decimals) {
  const std::string expected = ReferenceDegrees(value, decimals);
  char buffer[MaxDegreesTextLength];
  const std::string_view written(buffer, WriteDegrees(buffer, value, decimals));
  if (written != expected || FormatDegrees(value, decimals) != expected) {
    return testing::AssertionFailure() << value << " with " << decimals << " decimals: \""
                                       << written << "\" for \"" << expected << "\"";
  }
  if (decimals != 6) return testing::AssertionSuccess();
  const std::string padded =
      std::string(expected.size() < 10 ? 10 - expected.size() : 0, ' ') + expected;
  std::string line = "at ";
  AppendRealText(line, value);
  if (RealText(value) != padded || line != "at " + padded) {
    return testing::AssertionFailure()
           << value << ": \"" << RealText(value) << "\" for \"" << padded << "\"";
  }
  return testing::AssertionSuccess();
}

TEST(RealWriting, EveryDecimalsTextIsTheReference) {
  // Every count of millionths in runs that cross each change in the whole part's length, both
  // signs: the doubles nearest those counts, which lie on either side.
  struct Run {
    std::uint64_t first;  // millionths
    std::uint64_t count;
  };
  const Run runs[] = {
      {0, 200001},         {9900000, 200000},     {38000000, 100000},         {99900000, 200000},
      {999900000, 200000}, {65535000000, 100000}, {4294967294000000, 100000},
  };
  for (const Run& run : runs) {
    for (std::uint64_t millionths = run.first; millionths < run.first + run.count; ++millionths) {
      const double value = static_cast<double>(millionths) / 1e6;
      ASSERT_TRUE(WritesTheReference(value, 6));
      ASSERT_TRUE(WritesTheReference(-value, 6));
    }
  }
}

TEST(RealWriting, RandomRealsAndNearHalvesAreTheReferenceWithAnyDecimals) {
  // Reproducible doubles of every size and sign from their bits, with every count of decimals;
  // then the doubles around exact halves of a last decimal place (odd multiples of 1/128, which
  // are halves from 7 decimals on, and of 1/2 and 1/8 for fewer).
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 60000; ++i) {
    const std::uint64_t bits = random();
    const double value = std::bit_cast<double>(bits);
    ASSERT_TRUE(WritesTheReference(value, static_cast<int>(i % (MaxDegreesDecimals + 1))));
  }
  for (int i = 0; i < 60000; ++i) {
    // Mostly below 2^32, where latitudes and longitudes lie.
    const std::uint64_t bits = random();
    const std::uint64_t exponent = (bits >> 52) % (1023 + 32);
    const double value = std::bit_cast<double>((exponent << 52) | (bits & ((1ull << 52) - 1)));
    ASSERT_TRUE(WritesTheReference(i % 2 == 0 ? value : -value, 6));
  }
  std::uniform_int_distribution<std::uint64_t> wholes(0, 0xFFFFFFFE);
  for (int i = 0; i < 20000; ++i) {
    const double whole = static_cast<double>(i < 10000 ? wholes(random) % 1000 : wholes(random));
    // A denominator and the decimals for which its odd multiples are exact halves.
    const std::pair<std::uint64_t, int> halves[] = {{2, 0}, {8, 2}, {128, 6}};
    const auto [denominator, decimals] = halves[i % 3];
    const std::uint64_t numerator = 2 * (random() % (denominator / 2)) + 1;
    double below = whole + static_cast<double>(numerator) / static_cast<double>(denominator);
    double above = below;
    for (int step = 0; step < 4; ++step) {
      ASSERT_TRUE(WritesTheReference(below, decimals));
      ASSERT_TRUE(WritesTheReference(-above, decimals));
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, 0x1p32);
    }
  }
  for (const double value : {0.0,
                             0x1p-1074,
                             4.9999999e-7,
                             5e-7,
                             999.9999995,
                             999.999999,
                             99.9999995,
                             9.9999995,
                             0x1p32 - 0x1p-20,
                             0x1p53,
                             0x1p63 - 1024.0,
                             0x1p63,
                             0x1p64,
                             1.7976931348623157e308,
                             0.5,
                             1.5,
                             2.5,
                             9.99999951,
                             99.99999951,
                             0.99999999999999994,
                             9.5,
                             99.5,
                             0.03125,
                             0.0312}) {
    for (int decimals = 0; decimals <= MaxDegreesDecimals; ++decimals) {
      EXPECT_TRUE(WritesTheReference(value, decimals));
      EXPECT_TRUE(WritesTheReference(-value, decimals));
    }
  }
}

TEST(RealWriting, AroundTheEndOfTheQuickRounding) {
  // Values whose product by 10^decimals lies near 2^52, on both sides.
  for (int decimals = 0; decimals <= MaxDegreesDecimals; ++decimals) {
    double value = 0x1p52 / std::pow(10.0, decimals);
    for (int step = 0; step < 40; ++step) value = std::nextafter(value, 0.0);
    for (int step = 0; step < 80; ++step) {
      ASSERT_TRUE(WritesTheReference(value, decimals));
      value = std::nextafter(value, 0x1p63);
    }
  }
}

TEST(RealWriting, DecimalsOutsideTheRangeAreTheNearestCount) {
  EXPECT_EQ(FormatDegrees(36.730037, -3), "37");
  EXPECT_EQ(FormatDegrees(0.1, 40), FormatDegrees(0.1, MaxDegreesDecimals));
  EXPECT_EQ(FormatDegrees(0.1, MaxDegreesDecimals), "0.10000000000000001");
}

TEST(Padding, RightAlignsAndNeverCuts) {
  const auto padded = [](std::string_view text, std::size_t width, char fill = ' ') {
    std::string out = "at ";
    AppendPadLeft(out, text, width, fill);
    return out;
  };
  EXPECT_EQ(padded("1", 5), "at     1");
  EXPECT_EQ(padded("123456", 5), "at 123456");
  EXPECT_EQ(padded("7", 4, '0'), "at 0007");
  EXPECT_EQ(padded("", 2), "at   ");
  EXPECT_EQ(IntegerText(-12), "-12");
  EXPECT_EQ(IntegerText(40000), "40000");
}

}  // namespace
}  // namespace carter
