// Conversion of latitude and longitude into a Carter location on the grid of Grid.hpp, and the
// normal and expanded Carter texts of that location.
#include "carter/CarterText.hpp"

#include <cmath>
#include <cstdint>
#include <utility>

#include "carter/Grid.hpp"
#include "carter/NumberText.hpp"

namespace carter {

namespace {

// Accepted area in degrees, bounds included: 36 deg 29 min to 39 deg 10 min north, and
// 81 deg 56 min to 89 deg 35 min west.
constexpr double SouthBound = 36.48333333;
constexpr double NorthBound = 39.16666667;
constexpr double EastBound = 81.93333333;
constexpr double WestBound = 89.58333333;
// East line of the westernmost 1-minute column of number 0, in minutes west (89 deg 34 min).
constexpr int WestColumnEastLine = 5374;

void ReportOutside(MessageSink& messages, std::string_view what, double value,
                   std::string_view identifier) {
  std::string line(what);
  AppendRealText(line, value);
  line += " is outside of Kentucky for identifier = ";
  line += identifier;
  messages.Line(line);
}

// Nearest whole number, halves up; the footages rounded here are never negative.
std::int16_t RoundFeet(double feet) {
  return static_cast<std::int16_t>(std::round(feet));
}

// Footage from the nearer line: from the first line below one half, from the second from then on.
void NearerLine(double feet, double fraction, char firstLine, char secondLine,
                std::int16_t& footage, char& line) {
  if (fraction < 0.5) {
    line = firstLine;
    footage = RoundFeet(feet * fraction);
  } else {
    line = secondLine;
    footage = RoundFeet(feet - feet * fraction);
  }
}

void AppendNumber(std::string& out, int value, std::size_t width) {
  AppendPadLeft(out, IntegerText(value), width, '0');
}

}  // namespace

MinutesAndFraction SplitMinutes(double degrees) {
  const double minutes = degrees * 60.0;
  const double wholeMinutes = std::trunc(minutes);
  return {static_cast<int>(wholeMinutes), minutes - wholeMinutes};
}

bool LatLongToCarterLocation(MessageSink& messages, std::string_view identifier, double latitude,
                             double longitude, CarterLocation& location) {
  if (longitude < 0.0) longitude = -longitude;
  // Written as "not inside" so that a value that is not a number is refused too.
  if (!(longitude >= EastBound && longitude <= WestBound)) {
    ReportOutside(messages, "Longitude ", longitude, identifier);
    return false;
  }
  if (!(latitude >= SouthBound && latitude <= NorthBound)) {
    ReportOutside(messages, "Latitude ", latitude, identifier);
    return false;
  }
  const MinutesAndFraction latitudeMinutes = SplitMinutes(latitude);
  // South of row A the grid has no 1-minute section: refused like a latitude out of bounds.
  if (latitudeMinutes.wholeMinutes < RowASouthLine) {
    ReportOutside(messages, "Latitude ", latitude, identifier);
    return false;
  }
  const MinutesAndFraction longitudeMinutes = SplitMinutes(longitude);
  const int minutesNorthOfRowA = latitudeMinutes.wholeMinutes - RowASouthLine;
  const int minutesWestOfColumn = WestColumnEastLine - longitudeMinutes.wholeMinutes;

  const int letterIndex = minutesNorthOfRowA / 5;
  const int number = minutesWestOfColumn / 5;
  if (!SectionInState(messages, identifier, letterIndex, number)) return false;

  location.letterIndex = static_cast<std::int8_t>(letterIndex);
  location.number = static_cast<std::int8_t>(number);
  location.section = OneMinuteSectionMap[static_cast<std::size_t>(minutesNorthOfRowA % 5)]
                                        [static_cast<std::size_t>(minutesWestOfColumn % 5)];

  const auto k = static_cast<std::size_t>(latitudeMinutes.wholeMinutes - FeetTableBase);
  NearerLine(FeetPerMinuteOfLatitude[k], latitudeMinutes.fraction, 'S', 'N', location.nsFootage,
             location.nsLine);
  NearerLine(FeetPerMinuteOfLongitude[k], longitudeMinutes.fraction, 'E', 'W', location.ewFootage,
             location.ewLine);
  return true;
}

bool LatLongToCarter(MessageSink& messages, std::string_view identifier, double latitude,
                     double longitude, bool expanded, std::string& carterText) {
  carterText.clear();
  CarterLocation location;
  if (!LatLongToCarterLocation(messages, identifier, latitude, longitude, location)) return false;

  const std::string_view footSeparator = expanded ? " F" : "F";
  const std::string_view pairSeparator = expanded ? "L x " : "L";
  const std::string_view sectionSeparator = expanded ? "L " : "L";
  const std::string_view rowSeparator = expanded ? "-" : "";
  const std::string_view rowLetters =
      SectionLetters[static_cast<std::size_t>(location.letterIndex)];

  std::string text;
  AppendNumber(text, location.nsFootage, 4);
  text += footSeparator;
  text += location.nsLine;
  text += pairSeparator;
  AppendNumber(text, location.ewFootage, 4);
  text += footSeparator;
  text += location.ewLine;
  text += sectionSeparator;
  AppendNumber(text, location.section, 2);
  text += rowSeparator;
  AppendPadLeft(text, rowLetters, 2, ' ');
  text += rowSeparator;
  AppendNumber(text, location.number, 2);
  carterText = std::move(text);
  return true;
}

}  // namespace carter
