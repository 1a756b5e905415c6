// Tests of the conversion of latitude and longitude into a Carter location and of the normal and
// expanded Carter texts written for it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "CaseNames.hpp"
#include "carter/CarterText.hpp"
#include "carter/Grid.hpp"
#include "carter/RecordingSink.hpp"

namespace carter {
namespace {

using test::RecordingSink;
using Lines = std::vector<std::string>;

TEST(SplitMinutes, TruncatesTheMinutes) {
  const MinutesAndFraction split = SplitMinutes(37.123456);
  EXPECT_EQ(split.wholeMinutes, 2227);
  EXPECT_NEAR(split.fraction, 0.40736, 1e-9);
  EXPECT_EQ(SplitMinutes(37.0).wholeMinutes, 2220);
  EXPECT_EQ(SplitMinutes(37.0).fraction, 0.0);
  EXPECT_EQ(SplitMinutes(36.99999999).wholeMinutes, 2219);
  // Negative values are truncated toward zero as well, the fraction keeping the sign.
  EXPECT_EQ(SplitMinutes(-85.51).wholeMinutes, -5130);
  EXPECT_EQ(SplitMinutes(-85.51).fraction, -85.51 * 60.0 + 5130.0);
  EXPECT_EQ(SplitMinutes(-0.01).wholeMinutes, 0);
  EXPECT_EQ(SplitMinutes(-0.01).fraction, -0.01 * 60.0);
}

// Fields: nsFootage, nsLine, ewFootage, ewLine, section, letterIndex, number.
struct GoodCase {
  double latitude;
  double longitude;
  CarterLocation expected;
  std::string_view name;
};

class ToLocationGood : public testing::TestWithParam<GoodCase> {};

TEST_P(ToLocationGood, FindsTheLocation) {
  const GoodCase& row = GetParam();
  RecordingSink sink;
  CarterLocation location;
  EXPECT_TRUE(test::LocationOf(sink, "9", row.latitude, row.longitude, location));
  EXPECT_EQ(sink.lines, Lines{});
  EXPECT_EQ(location, row.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Points, ToLocationGood, testing::Values(
    GoodCase{37.123456, -85.654321, {2472, 'S', 1260, 'E', 15,  7, 47}, "H-47"},
    GoodCase{37.0,      -85.0,      {   0, 'S',    0, 'E', 21,  6, 54}, "corner of G-54"},
    GoodCase{37.0,       85.0,      {   0, 'S',    0, 'E', 21,  6, 54}, "positive longitude is west"},
    GoodCase{36.75,     -88.5,      {   0, 'S',    0, 'E', 21,  3, 12}, "lines belong north and west"},
    GoodCase{36.5,      -89.5,      {   0, 'S',    0, 'E', 21,  0,  0}, "corner of A-0"},
    GoodCase{36.625,    -88.625,    {3034, 'N', 2446, 'W', 13,  1, 11}, "halves go north and west"},
    GoodCase{36.546704, -88.709861, {1200, 'N', 2000, 'W', 13,  0, 10}, "back from A-10"},
    GoodCase{37.51,     -85.03,     {2427, 'N',  967, 'W', 22, 12, 54}, "M-54"},
    GoodCase{37.5,      -85.0,      {   0, 'S',    0, 'E', 21, 12, 54}, "corner of M-54"},
    GoodCase{36.52,     -89.58333333, {1214, 'S',  0, 'W', 16,  0,  0}, "west bound"},
    GoodCase{37.52,     -81.93333333, {1214, 'S',  0, 'W', 20, 12, 91}, "east bound, in M-91"}
), test::NamedCase{});

// Centres of 5-minute sections near both ends of the grid and in its middle, as a user would
// type them, worked out by hand: 1-minute section 13, whose south line lies 2 minutes above the
// 5-minute row's and whose east line 2 minutes west of the column's; the footage from the nearer
// line is the fraction of the minute times F or G, rounded (a half is measured from N or W).
INSTANTIATE_TEST_SUITE_P(WorkedByHand, ToLocationGood, testing::Values(
    // 2192.50002 minutes north, 5347.5 west; F = 6067.72 x 0.49998, G = 4897.97 x 0.5
    GoodCase{36.541667, -89.125,     {3034, 'N', 2449, 'W', 13,  0,  5}, "A-5 centre"},
    // 2257.5 minutes north, 5172.49998 west; F = 6068.90 x 0.5, G = 4828.81 x 0.49998
    GoodCase{37.625,    -86.208333,  {3034, 'N', 2414, 'E', 13, 13, 40}, "N-40 centre"},
    // 2347.5 minutes north, 5082.49998 west; F = 6070.47 x 0.5, G = 4730.25 x 0.49998
    GoodCase{39.125,    -84.708333,  {3035, 'N', 2365, 'E', 13, 31, 58}, "FF-58 centre"}
), test::NamedCase{});
// clang-format on

struct BadCase {
  double latitude;
  double longitude;
  std::string_view line;
  std::string_view name;
};

class ToLocationBad : public testing::TestWithParam<BadCase> {};

TEST_P(ToLocationBad, WritesOneLine) {
  const BadCase& row = GetParam();
  RecordingSink sink;
  CarterLocation location;
  EXPECT_FALSE(test::LocationOf(sink, "9", row.latitude, row.longitude, location));
  EXPECT_EQ(sink.lines, Lines{std::string(row.line)});
}

// The public call refuses the point with the line's words, without its identifier.
TEST_P(ToLocationBad, PublicCallGivesTheSameWords) {
  const BadCase& row = GetParam();
  const Result<CarterLocation> location = ToCarterLocation({row.latitude, row.longitude});
  ASSERT_FALSE(location.ok());
  std::string_view words = row.line;
  for (const std::string_view suffix : {" for identifier = 9", " at id 9"}) {
    if (words.size() > suffix.size() && words.substr(words.size() - suffix.size()) == suffix) {
      words.remove_suffix(suffix.size());
    }
  }
  EXPECT_EQ(location.error().message, words);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Points, ToLocationBad, testing::Values(
    BadCase{37.0,        -90.0,         "Longitude  90.000000 is outside of Kentucky for identifier = 9", "west of the state"},
    BadCase{37.0,        -89.58333334,  "Longitude  89.583333 is outside of Kentucky for identifier = 9", "just west of the west bound"},
    BadCase{37.52,       -81.925,       "Longitude  81.925000 is outside of Kentucky for identifier = 9", "number 91's easternmost 1-minute column"},
    BadCase{40.0,         90.0,         "Longitude  90.000000 is outside of Kentucky for identifier = 9", "both outside: the longitude is tested first"},
    BadCase{39.2,        -85.0,         "Latitude  39.200000 is outside of Kentucky for identifier = 9", "north of the north bound"},
    BadCase{36.4,        -85.0,         "Latitude  36.400000 is outside of Kentucky for identifier = 9", "south of the south bound"},
    BadCase{36.48333333, -88.0,         "Latitude  36.483333 is outside of Kentucky for identifier = 9", "south of row A, on the south bound"},
    BadCase{36.49,       -88.0,         "Latitude  36.490000 is outside of Kentucky for identifier = 9", "south of row A"},
    BadCase{36.49999999, -88.0,         "Latitude  36.500000 is outside of Kentucky for identifier = 9", "south of row A, just below its south line"},
    BadCase{39.16666667, -84.5,         "5-minute section, \"GG-60\", is not in Kentucky at id 9", "the north bound lies in row GG"},
    BadCase{36.55,       -87.5,         "5-minute section, \"A-24\", is not in Kentucky at id 9", "gap inside row A"},
    BadCase{37.0,        -0.0,          "Longitude   0.000000 is outside of Kentucky for identifier = 9", "a longitude of -0 is a zero: its magnitude has no minus sign"},
    BadCase{-0.0,        -85.0,         "Latitude   0.000000 is outside of Kentucky for identifier = 9", "a latitude of -0 is a zero too"},
    BadCase{-0.0000001,  -85.0,         "Latitude  -0.000000 is outside of Kentucky for identifier = 9", "a negative latitude that rounds to zero keeps its sign"}
), test::NamedCase{});
// clang-format on

TEST(LatLongToLocation, RefusesValuesThatAreNoNumbers) {
  const double notANumber = std::numeric_limits<double>::quiet_NaN();
  RecordingSink sink;
  CarterLocation location;
  EXPECT_FALSE(test::LocationOf(sink, "9", notANumber, -85.0, location));
  EXPECT_FALSE(test::LocationOf(sink, "9", 37.0, notANumber, location));
  ASSERT_EQ(sink.lines.size(), 2U);
  EXPECT_EQ(sink.lines[0].rfind("Latitude ", 0), 0U);
  EXPECT_EQ(sink.lines[1].rfind("Longitude ", 0), 0U);
}

struct TextCase {
  double latitude;
  double longitude;
  std::string_view normal;
  std::string_view expanded;
};

class ToText : public testing::TestWithParam<TextCase> {};

TEST_P(ToText, WritesBothForms) {
  const TextCase& row = GetParam();
  RecordingSink sink;
  std::string text;
  EXPECT_TRUE(test::CarterTextOf(sink, "9", row.latitude, row.longitude, false, text));
  EXPECT_EQ(text, row.normal);
  EXPECT_EQ(text.size(), 20U);
  EXPECT_TRUE(test::CarterTextOf(sink, "9", row.latitude, row.longitude, true, text));
  EXPECT_EQ(text, row.expanded);
  EXPECT_EQ(text.size(), 28U);
  // Written at a pointer: the text and its end, nothing past it.
  for (const TextForm form : {TextForm::Normal, TextForm::Expanded}) {
    std::string buffer(MaxCarterTextLength, '#');
    const char* const end =
        LatLongToCarter(sink, "9", row.latitude, row.longitude, form, buffer.data());
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())),
              form == TextForm::Expanded ? row.expanded : row.normal);
    EXPECT_EQ(buffer.find_first_not_of('#', static_cast<std::size_t>(end - buffer.data())),
              std::string::npos);
  }
  EXPECT_EQ(sink.lines, Lines{});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Points, ToText, testing::Values(
    TextCase{37.51,     -85.03,     "2427FNL0967FWL22 M54", "2427 FNL x 0967 FWL 22- M-54"},
    TextCase{37.5,      -85.0,      "0000FSL0000FEL21 M54", "0000 FSL x 0000 FEL 21- M-54"},
    TextCase{36.5,      -89.5,      "0000FSL0000FEL21 A00", "0000 FSL x 0000 FEL 21- A-00"},
    TextCase{37.123456, -85.654321, "2472FSL1260FEL15 H47", "2472 FSL x 1260 FEL 15- H-47"},
    TextCase{36.625,    -88.625,    "3034FNL2446FWL13 B11", "3034 FNL x 2446 FWL 13- B-11"}
), test::CaseByField<&TextCase::normal>{});
// clang-format on

TEST(LatLongToCarter, FillsTwoLetterRows) {
  // Row AA, number 60, section 3, 45 feet from the south line, 1210 from the east line.
  const CarterLocation location{45, 'S', 1210, 'E', 3, 26, 60};
  RecordingSink sink;
  double latitude = 0.0;
  double longitude = 0.0;
  ASSERT_TRUE(CarterLocationToLatLong(sink, "9", location, latitude, longitude));
  std::string text;
  EXPECT_TRUE(test::CarterTextOf(sink, "9", latitude, longitude, false, text));
  EXPECT_EQ(text, "0045FSL1210FEL03AA60");
  EXPECT_TRUE(test::CarterTextOf(sink, "9", latitude, longitude, true, text));
  EXPECT_EQ(text, "0045 FSL x 1210 FEL 03-AA-60");
}

// Footages of five digits push the pieces after them along.
TEST(WriteCarter, FiveDigitFootagesPushThePiecesAlong) {
  struct Case {
    CarterLocation location;
    std::string_view normal;
    std::string_view expanded;
  };
  // clang-format off
  const Case cases[] = {
      {{10823, 'N', 250,   'W', 6,  20, 38}, "10823FNL0250FWL06 U38",  "10823 FNL x 0250 FWL 06- U-38"},
      {{250,   'S', 32767, 'E', 6,  20, 38}, "0250FSL32767FEL06 U38",  "0250 FSL x 32767 FEL 06- U-38"},
      {{32767, 'S', 10000, 'E', 25, 32, 91}, "32767FSL10000FEL25GG91", "32767 FSL x 10000 FEL 25-GG-91"},
      {{9999,  'S', 9999,  'E', 1,  0,  0},  "9999FSL9999FEL01 A00",   "9999 FSL x 9999 FEL 01- A-00"},
  };
  // clang-format on
  for (const Case& c : cases) {
    for (const TextForm form : {TextForm::Normal, TextForm::Expanded}) {
      char buffer[MaxCarterTextLength];
      const char* end = WriteCarter(buffer, c.location, form);
      ASSERT_NE(end, nullptr);
      EXPECT_EQ(std::string_view(buffer, static_cast<std::size_t>(end - buffer)),
                form == TextForm::Normal ? c.normal : c.expanded);
    }
  }
}

TEST(LatLongToCarter, FailureEmptiesTheText) {
  RecordingSink sink;
  std::string text = "left over";
  EXPECT_FALSE(test::CarterTextOf(sink, "9", 39.2, -85.0, false, text));
  EXPECT_EQ(text, "");
  text = "left over";
  EXPECT_FALSE(test::CarterTextOf(sink, "9", 36.55, -87.5, true, text));
  EXPECT_EQ(text, "");
  EXPECT_EQ(sink.lines, (Lines{"Latitude  39.200000 is outside of Kentucky for identifier = 9",
                               "5-minute section, \"A-24\", is not in Kentucky at id 9"}));
  // Written at a pointer: no end, and the same line.
  char buffer[MaxCarterTextLength];
  sink.lines.clear();
  EXPECT_EQ(LatLongToCarter(sink, "9", 39.2, -85.0, TextForm::Normal, buffer), nullptr);
  EXPECT_EQ(sink.lines, Lines{"Latitude  39.200000 is outside of Kentucky for identifier = 9"});
}

}  // namespace
}  // namespace carter
