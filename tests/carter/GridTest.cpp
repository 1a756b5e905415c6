// Tests of the grid tables, the in-state test of 5-minute sections and the conversion of a Carter
// location into latitude and longitude.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CaseNames.hpp"
#include "carter/Grid.hpp"
#include "carter/NumberText.hpp"
#include "carter/RecordingSink.hpp"

namespace carter {
namespace {

using test::RecordingSink;
using Lines = std::vector<std::string>;

TEST(GridTables, SectionLettersAreSingleThenDoubledLetters) {
  for (std::size_t index = 0; index < 26; ++index) {
    EXPECT_EQ(SectionLetters[index], std::string(1, static_cast<char>('A' + index)));
  }
  for (std::size_t index = 26; index < 33; ++index) {
    EXPECT_EQ(SectionLetters[index], std::string(2, static_cast<char>('A' + index - 26)));
  }
}

TEST(GridTables, OneMinuteTablesAgree) {
  for (std::size_t section = 1; section <= 25; ++section) {
    const auto row = static_cast<std::size_t>(OneMinuteRowOffset[section]);
    const auto column = static_cast<std::size_t>(4 - OneMinuteColumnOffset[section]);
    ASSERT_LT(row, 5U);
    ASSERT_LT(column, 5U);
    EXPECT_EQ(OneMinuteSectionMap[row][column], static_cast<int>(section)) << "section " << section;
  }
}

TEST(GridTables, OneMinuteSectionsRunInASerpentineFromTheNorthEast) {
  EXPECT_EQ(OneMinuteSectionMap[4][4], 1);   // north-east corner
  EXPECT_EQ(OneMinuteSectionMap[4][0], 5);   // first row runs east to west
  EXPECT_EQ(OneMinuteSectionMap[3][0], 6);   // second row runs west to east
  EXPECT_EQ(OneMinuteSectionMap[0][4], 21);  // south-east corner
  EXPECT_EQ(OneMinuteSectionMap[0][0], 25);  // south-west corner
}

// Whether a table value has exactly two decimals.
bool HasTwoDecimals(double value) {
  const double hundredths = value * 100.0;
  return std::fabs(hundredths - std::round(hundredths)) < 1e-6;
}

TEST(GridTables, FeetPerMinuteOfLatitudeHoldsItsRuns) {
  struct Run {
    int first;
    int last;
    double value;
  };
  // clang-format off
  constexpr Run runs[] = {
      {  1,   4, 6067.13}, {  5,  16, 6067.32}, { 17,  27, 6067.52}, { 28,  39, 6067.72},
      { 40,  50, 6067.91}, { 51,  62, 6068.11}, { 63,  73, 6068.31}, { 74,  84, 6068.50},
      { 85,  96, 6068.70}, { 97, 107, 6068.90}, {108, 118, 6069.09}, {119, 130, 6069.29},
      {131, 141, 6069.49}, {142, 152, 6069.69}, {153, 163, 6069.88}, {164, 175, 6070.08},
      {176, 186, 6070.28}, {187, 197, 6070.47}, {198, 208, 6070.67}, {209, 219, 6070.87},
      {220, 230, 6071.06}, {231, 240, 6071.26},
  };
  // clang-format on
  ASSERT_EQ(FeetPerMinuteOfLatitude.size(), 241U);
  int expectedFirst = 1;
  for (const Run& run : runs) {
    EXPECT_EQ(run.first, expectedFirst);
    for (int k = run.first; k <= run.last; ++k) {
      EXPECT_EQ(FeetPerMinuteOfLatitude[static_cast<std::size_t>(k)], run.value) << "k " << k;
    }
    expectedFirst = run.last + 1;
  }
  EXPECT_EQ(expectedFirst, 241);
  for (std::size_t k = 2; k <= 240; ++k) {
    EXPECT_LE(FeetPerMinuteOfLatitude[k - 1], FeetPerMinuteOfLatitude[k]) << "k " << k;
  }
}

TEST(GridTables, FeetPerMinuteOfLongitudeFallsStrictly) {
  ASSERT_EQ(FeetPerMinuteOfLongitude.size(), 241U);
  for (std::size_t k = 2; k <= 240; ++k) {
    EXPECT_GT(FeetPerMinuteOfLongitude[k - 1], FeetPerMinuteOfLongitude[k]) << "k " << k;
  }
  for (std::size_t k = 1; k <= 240; ++k) {
    EXPECT_TRUE(HasTwoDecimals(FeetPerMinuteOfLongitude[k])) << "k " << k;
  }
  // A few entries by hand, from both ends and from the rows typed in between.
  EXPECT_EQ(FeetPerMinuteOfLongitude[1], 4930.31);
  EXPECT_EQ(FeetPerMinuteOfLongitude[32], 4897.97);
  EXPECT_EQ(FeetPerMinuteOfLongitude[50], 4879.00);
  EXPECT_EQ(FeetPerMinuteOfLongitude[121], 4802.89);
  EXPECT_EQ(FeetPerMinuteOfLongitude[189], 4728.02);
  EXPECT_EQ(FeetPerMinuteOfLongitude[240], 4670.67);
}

// The in-state test of a 5-minute section, and the line the dialogue writes for one outside.
bool SectionInState(RecordingSink& sink, std::string_view identifier, int letterIndex, int number) {
  if (detail::IsSectionInState(letterIndex, number)) return true;
  detail::Report(sink, identifier, detail::NotInStateFailure(letterIndex, number));
  return false;
}

TEST(SectionInState, HoldsSeventeenHundredAndFourSections) {
  int inState = 0;
  for (int letterIndex = 0; letterIndex <= 32; ++letterIndex) {
    for (int number = -1; number <= 92; ++number) {
      if (detail::IsSectionInState(letterIndex, number)) ++inState;
    }
  }
  EXPECT_EQ(inState, 1704);
}

struct InStateCase {
  std::string_view section;  // for the failure message of the test
  int letterIndex;
  int number;
  bool isInState;
};

class SectionInStateRows : public testing::TestWithParam<InStateCase> {};

TEST_P(SectionInStateRows, AcceptsExactlyTheListedNumbers) {
  const InStateCase& row = GetParam();
  RecordingSink sink;
  EXPECT_EQ(SectionInState(sink, "7", row.letterIndex, row.number), row.isInState) << row.section;
  EXPECT_EQ(sink.lines.size(), row.isInState ? 0U : 1U);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Bounds, SectionInStateRows, testing::Values(
    InStateCase{"A-0",    0,  0, true},
    InStateCase{"A-18",   0, 18, true},
    InStateCase{"A-69",   0, 69, true},
    InStateCase{"A-70",   0, 70, true},
    InStateCase{"B-0",    1,  0, true},
    InStateCase{"M-91",  12, 91, true},
    InStateCase{"R-26",  17, 26, true},
    InStateCase{"R-30",  17, 30, true},
    InStateCase{"U-38",  20, 38, true},
    InStateCase{"BB-68", 27, 68, true},
    InStateCase{"BB-79", 27, 79, true},
    InStateCase{"FF-61", 31, 61, true},
    InStateCase{"A-19",   0, 19, false},   // gap inside row A
    InStateCase{"A-68",   0, 68, false},   // gap inside row A
    InStateCase{"A-71",   0, 71, false},   // east of row A
    InStateCase{"A--1",   0, -1, false},   // negative number
    InStateCase{"C-3",    2,  3, false},   // west of row C
    InStateCase{"L-91",  11, 91, false},   // only M has number 91
    InStateCase{"N-91",  13, 91, false},   // only M has number 91
    InStateCase{"R-27",  17, 27, false},   // gap inside row R
    InStateCase{"R-29",  17, 29, false},   // gap inside row R
    InStateCase{"T-40",  19, 40, false},   // gap inside row T
    InStateCase{"T-43",  19, 43, false},   // gap inside row T
    InStateCase{"U-37",  20, 37, false},   // west of row U
    InStateCase{"U-43",  20, 43, false},   // gap inside row U
    InStateCase{"BB-69", 27, 69, false},   // gap inside row BB
    InStateCase{"BB-78", 27, 78, false},   // gap inside row BB
    InStateCase{"FF-62", 31, 62, false},   // east of row FF
    InStateCase{"GG-60", 32, 60, false}    // row GG holds nothing
), test::CaseByField<&InStateCase::section>{});
// clang-format on

TEST(SectionInState, RowGGHoldsNoNumber) {
  RecordingSink sink;
  for (int number = 0; number <= 91; ++number) {
    EXPECT_FALSE(SectionInState(sink, "7", 32, number));
  }
  EXPECT_EQ(sink.lines.size(), 92U);
}

TEST(SectionInState, NamesTheSectionInItsLine) {
  RecordingSink sink;
  EXPECT_FALSE(SectionInState(sink, "7", 2, 3));
  EXPECT_FALSE(SectionInState(sink, "id 12", 27, 70));
  EXPECT_EQ(sink.lines, (Lines{"5-minute section, \"C-3\", is not in Kentucky at id 7",
                               "5-minute section, \"BB-70\", is not in Kentucky at id id 12"}));
}

TEST(SectionInState, RowOutsideTheGridIsRefusedSafely) {
  RecordingSink sink;
  EXPECT_FALSE(SectionInState(sink, "7", 33, 60));
  EXPECT_FALSE(SectionInState(sink, "7", -1, 10));
  EXPECT_FALSE(SectionInState(sink, "7", 127, 10));
  EXPECT_EQ(sink.lines, (Lines{"5-minute section, \"?-60\", is not in Kentucky at id 7",
                               "5-minute section, \"?-10\", is not in Kentucky at id 7",
                               "5-minute section, \"?-10\", is not in Kentucky at id 7"}));
}

// Fields: nsFootage, nsLine, ewFootage, ewLine, section, letterIndex, number.
struct ToLatLongCase {
  CarterLocation location;
  const char* latitude;   // RealText of the latitude left in the output
  const char* longitude;  // RealText of the longitude left in the output
  std::string_view name;
};

class ToLatLongGood : public testing::TestWithParam<ToLatLongCase> {};

TEST_P(ToLatLongGood, Converts) {
  const ToLatLongCase& row = GetParam();
  RecordingSink sink;
  double latitude = 1.0;
  double longitude = 1.0;
  EXPECT_TRUE(CarterLocationToLatLong(sink, "7", row.location, latitude, longitude));
  EXPECT_TRUE(sink.lines.empty());
  EXPECT_EQ(RealText(latitude), row.latitude);
  EXPECT_EQ(RealText(longitude), row.longitude);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Examples, ToLatLongGood, testing::Values(
    ToLatLongCase{{1200, 'N', 2000, 'W', 13,  0, 10}, " 36.546704", "-88.709861", "worked example"},
    ToLatLongCase{{   0, 'S',    0, 'E',  1,  0, 10}, " 36.566667", "-88.666667", "south-east corner"},
    ToLatLongCase{{   0, 'N',    0, 'W',  1,  0, 10}, " 36.583333", "-88.683333", "north-west corner"},
    ToLatLongCase{{   0, 'S', 4879, 'E', 21,  4, 10}, " 36.833333", "-88.683333", "footage equal to G"},
    ToLatLongCase{{6067, 'S',    0, 'E', 21,  4, 10}, " 36.849998", "-88.666667", "just below F"},
    ToLatLongCase{{   0, 'X',    0, '?', 21,  4, 10}, " 36.833333", "-88.666667", "other letters are S and E"}
), test::NamedCase{});

// Corners and centres of 5-minute sections in rows near both ends of the grid and in its
// middle. Worked out by hand: a corner lies on whole minutes (south line 2190 + 5 x row
// minutes, east line 5370 - 5 x number minutes west, each 1-minute section 1 minute on), and a
// centre is the middle of 1-minute section 13 with whole footages from the tables' F and G:
// latitude = south line / 60 + (feet north of it / F) / 60, and the longitude likewise.
INSTANTIATE_TEST_SUITE_P(WorkedByHand, ToLatLongGood, testing::Values(
    // south line 2190, east line 5345; section 13: k = 32, F = 6067.72, G = 4897.97
    ToLatLongCase{{   0, 'N',    0, 'E',  1,  0,  5}, " 36.583333", "-89.083333", "A-5 north-east corner"},
    ToLatLongCase{{   0, 'S',    0, 'W', 25,  0,  5}, " 36.500000", "-89.166667", "A-5 south-west corner"},
    ToLatLongCase{{3034, 'N', 2449, 'W', 13,  0,  5}, " 36.541666", "-89.125000", "A-5 centre"},
    // N-40: south line 2255, east line 5170; section 13: k = 97, F = 6068.90, G = 4828.81
    ToLatLongCase{{   0, 'N',    0, 'E',  1, 13, 40}, " 37.666667", "-86.166667", "N-40 north-east corner"},
    ToLatLongCase{{   0, 'S',    0, 'W', 25, 13, 40}, " 37.583333", "-86.250000", "N-40 south-west corner"},
    ToLatLongCase{{3034, 'N', 2414, 'W', 13, 13, 40}, " 37.625001", "-86.208335", "N-40 centre"},
    // FF-58: south line 2345, east line 5080; section 13: k = 187, F = 6070.47, G = 4730.25
    ToLatLongCase{{   0, 'N',    0, 'E',  1, 31, 58}, " 39.166667", "-84.666667", "FF-58 north-east corner"},
    ToLatLongCase{{   0, 'S',    0, 'W', 25, 31, 58}, " 39.083333", "-84.750000", "FF-58 south-west corner"},
    ToLatLongCase{{3035, 'N', 2365, 'W', 13, 31, 58}, " 39.125001", "-84.708334", "FF-58 centre"}
), test::NamedCase{});
// clang-format on

struct ToLatLongBadCase {
  CarterLocation location;
  const char* latitude;  // RealText of the latitude left in the output
  const char* line;
  std::string_view name;
};

class ToLatLongBad : public testing::TestWithParam<ToLatLongBadCase> {};

TEST_P(ToLatLongBad, RefusesWithOneLine) {
  const ToLatLongBadCase& row = GetParam();
  RecordingSink sink;
  double latitude = 1.0;
  double longitude = 1.0;
  EXPECT_FALSE(CarterLocationToLatLong(sink, "7", row.location, latitude, longitude));
  EXPECT_EQ(sink.lines, Lines{row.line});
  EXPECT_EQ(RealText(latitude), row.latitude);
  EXPECT_EQ(longitude, 0.0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Failures, ToLatLongBad, testing::Values(
    // east/west beyond G = 4879.00 leaves the latitude
    ToLatLongBadCase{{   0, 'S', 4880, 'E', 21,  4, 10}, " 36.833333",
                     "Footage from east/west line is out of range at id 7", "east/west beyond G leaves the latitude"},
    // north/south beyond F = 6067.91
    ToLatLongBadCase{{6068, 'N',    0, 'E', 21,  4, 10}, "  0.000000",
                     "Footage from north/south line is out of range at id 7", "north/south beyond F"},
    // both footages too big: north/south is tested first
    ToLatLongBadCase{{9000, 'N', 9000, 'E', 21,  4, 10}, "  0.000000",
                     "Footage from north/south line is out of range at id 7", "both footages too big"},
    // not in the state, footages not looked at
    ToLatLongBadCase{{9000, 'N',    0, 'E', 10,  2,  3}, "  0.000000",
                     "5-minute section, \"C-3\", is not in Kentucky at id 7", "not in the state"},
    // 1-minute section outside the offset tables
    ToLatLongBadCase{{   0, 'S',    0, 'E', 26,  2, 23}, "  0.000000",
                     "Error: 1-minute section number out of range at id 7", "1-minute section above 25"},
    ToLatLongBadCase{{   0, 'S',    0, 'E',  0,  2, 23}, "  0.000000",
                     "Error: 1-minute section number out of range at id 7", "1-minute section 0"}
), test::NamedCase{});
// clang-format on

}  // namespace
}  // namespace carter
