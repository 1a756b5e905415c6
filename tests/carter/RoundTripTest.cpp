// Whole-state round trip: points in every 1-minute section of every 5-minute section in the state
// are written as Carter text, read back and converted back to latitude and longitude. The points
// come from the grid's own constants, so this proves that both directions agree; the grid itself
// is checked against points worked out by hand in GridTest and CarterTextTest.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "carter/CarterText.hpp"
#include "carter/Grid.hpp"
#include "carter/Parser.hpp"
#include "carter/RecordingSink.hpp"

namespace carter {
namespace {

using test::RecordingSink;

// A point of a 1-minute section, in feet north of its south line and west of its east line,
// each given as a whole number of feet plus a fraction of the section's size.
struct PointInSection {
  double feetNorth;
  double sizeFractionNorth;
  double feetWest;
  double sizeFractionWest;
};

// clang-format off
constexpr PointInSection Points[] = {
    { 0.2, 0.0,  0.2, 0.0},  // south-east corner: footages 0
    {25.0, 0.0,  7.0, 0.0},  // small footages, which could pass for 1-minute sections
    { 0.0, 0.5,  0.0, 0.5},  // the middle
    {-0.6, 0.5,  0.6, 0.5},  // around the middle
    {-0.2, 1.0, -0.2, 1.0},  // north-west corner
    { 0.0, 0.3,  0.0, 0.8},  // inside
};
// clang-format on

// East line of the 1-minute column that the accepted area leaves out, in minutes west.
constexpr int EasternmostColumnEastLine = NumberZeroEastLine - 5 * LastNumber;

// Reads text back in a fresh layout, where it must be decided feet first, and converts it back
// in a feet-first run.
void ExpectReadBack(const std::string& text, const CarterLocation& expected, double latitude,
                    double longitude, double feetNorthSouth, double feetEastWest) {
  RecordingSink sink;
  CarterLocation location;
  CarterTextLayout fresh;
  ResetCarterFormat(fresh);
  ASSERT_TRUE(ParseCarterText(fresh, sink, "1", text, location)) << text;
  EXPECT_EQ(fresh.format, Layout::FeetFirst) << text;
  EXPECT_EQ(location, expected) << text;

  CarterTextLayout feetFirst;
  feetFirst.format = Layout::FeetFirst;
  double backLatitude = 0.0;
  double backLongitude = 0.0;
  ASSERT_TRUE(CarterToLatLong(feetFirst, sink, "7", text, backLatitude, backLongitude)) << text;
  // Footages are whole feet: back within half a foot of the point.
  EXPECT_LE(std::fabs(backLatitude - latitude) * 60.0 * feetNorthSouth, 0.5 + 1e-6) << text;
  EXPECT_LE(std::fabs(backLongitude - longitude) * 60.0 * feetEastWest, 0.5 + 1e-6) << text;
  EXPECT_TRUE(sink.lines.empty()) << text;
}

TEST(RoundTrip, EveryOneMinuteSectionOfTheState) {
  int sectionsVisited = 0;
  for (int letterIndex = 0; letterIndex <= LastLetterIndex; ++letterIndex) {
    for (int number = 0; number <= LastNumber; ++number) {
      if (!detail::IsSectionInState(letterIndex, number)) continue;
      for (std::size_t section = 1; section <= 25; ++section) {
        ++sectionsVisited;
        const int southLine = RowASouthLine + 5 * letterIndex + OneMinuteRowOffset[section];
        const int eastLine = NumberZeroEastLine - 5 * number + OneMinuteColumnOffset[section];
        const auto k = static_cast<std::size_t>(southLine - FeetTableBase);
        const double feetNorthSouth = FeetPerMinuteOfLatitude[k];
        const double feetEastWest = FeetPerMinuteOfLongitude[k];
        for (const PointInSection& point : Points) {
          const double north = point.feetNorth + point.sizeFractionNorth * feetNorthSouth;
          const double west = point.feetWest + point.sizeFractionWest * feetEastWest;
          const double latitude = (southLine + north / feetNorthSouth) / 60.0;
          const double longitude = -(eastLine + west / feetEastWest) / 60.0;

          RecordingSink sink;
          CarterLocation location;
          // The accepted area leaves out the easternmost 1-minute column of number 91.
          if (eastLine == EasternmostColumnEastLine) {
            EXPECT_FALSE(test::LocationOf(sink, "9", latitude, longitude, location));
            ASSERT_EQ(sink.lines.size(), 1U);
            EXPECT_EQ(sink.lines[0].rfind("Longitude ", 0), 0U) << sink.lines[0];
            continue;
          }
          ASSERT_TRUE(test::LocationOf(sink, "9", latitude, longitude, location))
              << SectionLetters[static_cast<std::size_t>(letterIndex)] << "-" << number
              << " section " << section;
          EXPECT_EQ(location.letterIndex, letterIndex);
          EXPECT_EQ(location.number, number);
          EXPECT_EQ(location.section, static_cast<int>(section));

          std::string normal;
          std::string expanded;
          ASSERT_TRUE(test::CarterTextOf(sink, "9", latitude, longitude, false, normal));
          ASSERT_TRUE(test::CarterTextOf(sink, "9", latitude, longitude, true, expanded));
          ASSERT_EQ(normal.size(), 20U) << normal;
          ASSERT_EQ(expanded.size(), 28U) << expanded;
          ExpectReadBack(normal, location, latitude, longitude, feetNorthSouth, feetEastWest);
          ExpectReadBack(expanded, location, latitude, longitude, feetNorthSouth, feetEastWest);
          ASSERT_FALSE(testing::Test::HasFailure());
        }
      }
    }
  }
  EXPECT_EQ(sectionsVisited, 1704 * 25);
}

}  // namespace
}  // namespace carter
