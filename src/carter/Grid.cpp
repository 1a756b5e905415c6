// The in-state test of 5-minute sections and the conversion of a Carter location into latitude
// and longitude on the constant grid of Grid.hpp.
#include "carter/Grid.hpp"

#include <string>

#include "carter/NumberText.hpp"

namespace carter {

namespace {

bool InRange(NumberRange range, int number) {
  // The empty range {1, 0} fails here for every number, so rows with one range or none need no
  // special case.
  return range.first <= number && number <= range.last;
}

// The failures of LocationToPoint, rare.
[[gnu::noinline, gnu::cold]] void Fail(detail::Failure& failure, ErrorCode code,
                                       std::string_view text) {
  // The empty third member clears moreText, so a failure object that is used again keeps no
  // earlier second line.
  failure = {code, std::string(text), {}};
}

[[gnu::noinline, gnu::cold]] void FailNotInState(detail::Failure& failure, int letterIndex,
                                                 int number) {
  failure = detail::NotInStateFailure(letterIndex, number);
}

}  // namespace

namespace detail {

bool IsSectionInState(int letterIndex, int number) {
  // This must come before the lookup: a negative index cast to size_t would become huge and read
  // outside the table.
  if (letterIndex < 0 || letterIndex > LastLetterIndex) return false;
  // A number in the gap between a row's two ranges is out of the state: in row R, 28 misses both
  // 19..26 and 30..85.
  for (const NumberRange range : NumbersInState[static_cast<std::size_t>(letterIndex)]) {
    if (InRange(range, number)) return true;
  }
  return false;
}

Failure NotInStateFailure(int letterIndex, int number) {
  const bool isKnownRow = letterIndex >= 0 && letterIndex <= LastLetterIndex;
  // No row letter exists for an index outside the grid, so the message names it "?".
  const std::string_view rowText =
      isKnownRow ? SectionLetters[static_cast<std::size_t>(letterIndex)] : std::string_view("?");
  std::string section(rowText);
  section += '-';
  section += IntegerText(number);
  return {
      ErrorCode::NotInState, QuotedText("5-minute section, ", section, ", is not in Kentucky"), {}};
}

LatLong LocationToPoint(const CarterLocation& location, Failure& failure, bool& isConverted) {
  // Cleared first and set only after the last check, so each early return counts as a failure.
  isConverted = false;
  if (!IsSectionInState(location.letterIndex, location.number)) {
    FailNotInState(failure, location.letterIndex, location.number);
    return {};
  }
  // The offset tables hold sections 1..25 only; anything else would read past them.
  if (location.section < 1 || location.section > 25) {
    Fail(failure, ErrorCode::SectionOutOfRange, "Error: 1-minute section number out of range");
    return {};
  }
  const auto section = static_cast<std::size_t>(location.section);

  // Row C (index 2), section 7: 2190 + 10 + 3 = 2203 minutes north, which gives k = 43.
  const int southLine = RowASouthLine + 5 * location.letterIndex + OneMinuteRowOffset[section];
  // The in-state test limits the row and the section check the offset, so k stays within the 241
  // entries of both feet tables.
  const auto k = static_cast<std::size_t>(southLine - FeetTableBase);
  const double feetNorthSouth = FeetPerMinuteOfLatitude[k];
  // A footage equal to the full size passes and puts the point on the opposite line.
  if (static_cast<double>(location.nsFootage) > feetNorthSouth) {
    Fail(failure, ErrorCode::NorthSouthFootageOutOfRange,
         "Footage from north/south line is out of range");
    return {};
  }
  // Any letter other than 'N' counts as measured from the south line. With k = 43, 1000 feet from
  // the north line leaves 5067.91 of 6067.91 feet, a latitude of about 36.73059.
  const double northOfSouthLine = location.nsLine == 'N' ? feetNorthSouth - location.nsFootage
                                                         : static_cast<double>(location.nsFootage);
  // The fraction of the minute becomes seconds of arc, and the seconds become degrees.
  const double latitude =
      static_cast<double>(southLine) / 60.0 + ((northOfSouthLine / feetNorthSouth) * 60.0) / 3600.0;

  // Numbers grow eastward while minutes west shrink, hence the minus: number 10, section 7 gives
  // 5370 - 50 + 3 = 5323.
  const int eastLine = NumberZeroEastLine - 5 * location.number + OneMinuteColumnOffset[section];
  // The row's k serves here too, because a minute of longitude gets shorter toward the north.
  const double feetEastWest = FeetPerMinuteOfLongitude[k];
  if (static_cast<double>(location.ewFootage) > feetEastWest) {
    Fail(failure, ErrorCode::EastWestFootageOutOfRange,
         "Footage from east/west line is out of range");
    // The latitude found stays.
    return {latitude, 0.0};
  }
  const double westOfEastLine = location.ewLine == 'W' ? feetEastWest - location.ewFootage
                                                       : static_cast<double>(location.ewFootage);
  isConverted = true;
  // The sum is in degrees west, and the minus sign makes it a west-negative longitude.
  return {latitude, -(static_cast<double>(eastLine) / 60.0 +
                      ((westOfEastLine / feetEastWest) * 60.0) / 3600.0)};
}

bool ConvertLocation(MessageSink& messages, std::string_view identifier,
                     const CarterLocation& location, Failure& failure, double& latitude,
                     double& longitude) {
  bool isConverted = false;
  const LatLong point = LocationToPoint(location, failure, isConverted);
  // Both values are copied before the result is tested, so the latitude kept after an east/west
  // failure reaches the caller.
  latitude = point.latitude;
  longitude = point.longitude;
  if (isConverted) return true;
  Report(messages, identifier, failure);
  return false;
}

}  // namespace detail

bool CarterLocationToLatLong(MessageSink& messages, std::string_view identifier,
                             const CarterLocation& location, double& latitude, double& longitude) {
  // This failure is dropped on return; the caller learns the reason only from the lines written to
  // messages.
  detail::Failure failure;
  return detail::ConvertLocation(messages, identifier, location, failure, latitude, longitude);
}

}  // namespace carter
