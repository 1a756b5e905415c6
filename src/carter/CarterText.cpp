// Conversion of latitude and longitude into a Carter location on the grid of Grid.hpp, and the
// normal and expanded Carter texts of that location.
#include "carter/CarterText.hpp"

#include <algorithm>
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

// Fills failure with the line of a latitude or longitude outside the state and returns false.
[[gnu::noinline, gnu::cold]] bool FailOutside(detail::Failure& failure, ErrorCode code,
                                              std::string_view what, double value) {
  std::string text(what);
  AppendRealText(text, value);
  text += " is outside of Kentucky";
  failure = {code, std::move(text), {}};
  return false;
}

[[gnu::noinline, gnu::cold]] bool FailNotInState(detail::Failure& failure, int letterIndex,
                                                 int number) {
  failure = detail::NotInStateFailure(letterIndex, number);
  return false;
}

// Nearest whole number, halves up; the footages rounded here are never negative. The same as
// std::round without its call: from 1 on the fraction left by the whole part is exact (Sterbenz's
// lemma), and below 1 it is the value itself.
std::int16_t RoundFeet(double feet) {
  if (!(feet >= 0.0 && feet < 32768.0)) return static_cast<std::int16_t>(std::round(feet));
  const auto whole = static_cast<int>(feet);
  return static_cast<std::int16_t>(whole + (feet - static_cast<double>(whole) >= 0.5 ? 1 : 0));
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

// The Carter text of a location whose fields are in range, at out; returns the end. Normal
// "2427FNL0967FWL22 M54"; the expanded form has a space in front of each "F", " x " between the
// pairs, a space after the second "L" and hyphens around the row letters: "2427 FNL x 0967 FWL
// 22- M-54". A footage of 10000 feet or more has five digits, and pushes what follows along.
char* WriteTwoDigitsAt(char* out, int value) {
  detail::WriteTwoDigits(out, static_cast<unsigned>(value));
  return out + 2;
}

// A footage pair: "0823FNL", expanded "0823 FNL".
char* WritePair(char* out, int footage, char line, bool expanded) {
  if (footage >= 10000) {
    *out++ = static_cast<char>('0' + footage / 10000);
    footage %= 10000;
  }
  out = WriteTwoDigitsAt(out, footage / 100);
  out = WriteTwoDigitsAt(out, footage % 100);
  if (expanded) *out++ = ' ';
  out[0] = 'F';
  out[1] = line;
  out[2] = 'L';
  return out + 3;
}

char* WriteCarterText(char* out, const CarterLocation& location, TextForm form) {
  const bool expanded = form == TextForm::Expanded;
  out = WritePair(out, location.nsFootage, location.nsLine, expanded);
  if (expanded) {
    out[0] = ' ';
    out[1] = 'x';
    out[2] = ' ';
    out += 3;
  }
  out = WritePair(out, location.ewFootage, location.ewLine, expanded);
  if (expanded) *out++ = ' ';
  out = WriteTwoDigitsAt(out, location.section);
  if (expanded) *out++ = '-';
  const std::string_view letters = SectionLetters[static_cast<std::size_t>(location.letterIndex)];
  out[0] = letters.size() == 2 ? letters.front() : ' ';
  out[1] = letters.back();
  out += 2;
  if (expanded) *out++ = '-';
  return WriteTwoDigitsAt(out, location.number);
}

bool FailInvalid(detail::Failure& failure, std::string_view what) {
  failure = {ErrorCode::InvalidLocation, "Invalid Carter location: " + std::string(what), {}};
  return false;
}

// The longest text, the expanded form with a five-digit footage in each pair: 5 + 4 + 3 + 5 + 5
// + 2 + 1 + 2 + 1 + 2 characters.
static_assert(MaxCarterTextLength >= 30);

}  // namespace

MinutesAndFraction SplitMinutes(double degrees) {
  const double minutes = degrees * 60.0;
  // Every point of the state: the conversion to int truncates toward zero.
  if (minutes >= 0.0 && minutes < 0x1p31) {
    const auto wholeMinutes = static_cast<int>(minutes);
    return {wholeMinutes, minutes - static_cast<double>(wholeMinutes)};
  }
  const double wholeMinutes = std::trunc(minutes);
  return {static_cast<int>(wholeMinutes), minutes - wholeMinutes};
}

namespace detail {

bool LatLongToLocation(double latitude, double longitude, CarterLocation& location,
                       Failure& failure) {
  // The magnitude: west longitudes may come negative or positive, and -0 is a zero as well.
  longitude = std::fabs(longitude);
  // Written as "not inside" so that a value that is not a number is refused too.
  if (!(longitude >= EastBound && longitude <= WestBound)) {
    return FailOutside(failure, ErrorCode::LongitudeOutside, "Longitude ", longitude);
  }
  if (!(latitude >= SouthBound && latitude <= NorthBound)) {
    return FailOutside(failure, ErrorCode::LatitudeOutside, "Latitude ", latitude);
  }
  const MinutesAndFraction latitudeMinutes = SplitMinutes(latitude);
  // South of row A the grid has no 1-minute section: refused like a latitude out of bounds.
  if (latitudeMinutes.wholeMinutes < RowASouthLine) {
    return FailOutside(failure, ErrorCode::LatitudeOutside, "Latitude ", latitude);
  }
  const MinutesAndFraction longitudeMinutes = SplitMinutes(longitude);
  const int minutesNorthOfRowA = latitudeMinutes.wholeMinutes - RowASouthLine;
  const int minutesWestOfColumn = WestColumnEastLine - longitudeMinutes.wholeMinutes;

  const int letterIndex = minutesNorthOfRowA / 5;
  const int number = minutesWestOfColumn / 5;
  if (!IsSectionInState(letterIndex, number)) return FailNotInState(failure, letterIndex, number);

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

const char* LocationFault(const CarterLocation& location) {
  if (location.nsFootage < 0) return "nsFootage below 0";
  if (location.nsLine != 'N' && location.nsLine != 'S') return "nsLine neither 'N' nor 'S'";
  if (location.ewFootage < 0) return "ewFootage below 0";
  if (location.ewLine != 'E' && location.ewLine != 'W') return "ewLine neither 'E' nor 'W'";
  if (location.section < 1 || location.section > 25) return "section outside 1..25";
  if (location.letterIndex < 0 || location.letterIndex > LastLetterIndex) {
    return "letterIndex outside 0..32";
  }
  if (location.number < 0 || location.number > LastNumber) return "number outside 0..91";
  return nullptr;
}

bool CheckLocation(const CarterLocation& location, Failure& failure) {
  const char* const fault = LocationFault(location);
  return fault == nullptr || FailInvalid(failure, fault);
}

}  // namespace detail

char* WriteCarter(char* out, const CarterLocation& location, TextForm form) {
  if (detail::LocationFault(location) != nullptr) return nullptr;
  return WriteCarterText(out, location, form);
}

char* LatLongToCarter(MessageSink& messages, std::string_view identifier, double latitude,
                      double longitude, TextForm form, char* out) {
  CarterLocation location;
  detail::Failure failure;
  if (!detail::LatLongToLocation(latitude, longitude, location, failure)) {
    detail::Report(messages, identifier, failure);
    return nullptr;
  }
  return WriteCarterText(out, location, form);
}

}  // namespace carter
