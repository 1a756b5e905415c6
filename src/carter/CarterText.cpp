// Conversion of latitude and longitude into a Carter location on the grid of Grid.hpp, and the
// normal and expanded Carter texts of that location.
#include "carter/CarterText.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>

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

// The Carter text is put together in a small buffer and handed over in one piece.
class TextBuilder {
 public:
  // The texts added are a few characters long: a loop costs less than a call of memcpy.
  void Add(std::string_view text) {
    for (const char c : text) buffer_[length_++] = c;
  }
  void Add(char c) { buffer_[length_++] = c; }
  // Right-aligned in width with fill in front; a longer text is added whole.
  void AddPadded(std::string_view text, std::size_t width, char fill) {
    for (std::size_t i = text.size(); i < width; ++i) Add(fill);
    Add(text);
  }
  // A number in decimal, zero-filled to width; a longer one is added whole.
  void AddNumber(int value, std::size_t width) {
    if (width == 2 && value >= 0 && value < 100) {
      AddTwoDigits(value);
      return;
    }
    if (width == 4 && value >= 0 && value < 10000) {
      AddTwoDigits(value / 100);
      AddTwoDigits(value % 100);
      return;
    }
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    AddPadded(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)), width, '0');
  }
  std::string_view Text() const { return {buffer_, length_}; }

 private:
  void AddTwoDigits(int value) {
    detail::WriteTwoDigits(buffer_ + length_, static_cast<unsigned>(value));
    length_ += 2;
  }

  // The longest text: two footages and three section parts of at most 6 characters each (a
  // 16-bit footage, an 8-bit number) and 14 characters of letters and separators.
  char buffer_[64];
  std::size_t length_ = 0;
};

}  // namespace

MinutesAndFraction SplitMinutes(double degrees) {
  const double minutes = degrees * 60.0;
  const double wholeMinutes = std::trunc(minutes);
  return {static_cast<int>(wholeMinutes), minutes - wholeMinutes};
}

bool LatLongToCarterLocation(MessageSink& messages, std::string_view identifier, double latitude,
                             double longitude, CarterLocation& location) {
  // The magnitude: west longitudes may come negative or positive, and -0 is a zero as well.
  longitude = std::fabs(longitude);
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

  const std::string_view rowLetters =
      SectionLetters[static_cast<std::size_t>(location.letterIndex)];

  // Normal form "0823FNL0250FWL06 U38"; the expanded form has a space in front of each "F",
  // " x " between the pairs, a space after the second "L" and hyphens around the row letters:
  // "0823 FNL x 0250 FWL 06- U-38". The separators go in a character at a time.
  TextBuilder text;
  text.AddNumber(location.nsFootage, 4);
  if (expanded) text.Add(' ');
  text.Add('F');
  text.Add(location.nsLine);
  text.Add('L');
  if (expanded) text.Add(" x ");
  text.AddNumber(location.ewFootage, 4);
  if (expanded) text.Add(' ');
  text.Add('F');
  text.Add(location.ewLine);
  text.Add('L');
  if (expanded) text.Add(' ');
  text.AddNumber(location.section, 2);
  if (expanded) text.Add('-');
  text.AddPadded(rowLetters, 2, ' ');
  if (expanded) text.Add('-');
  text.AddNumber(location.number, 2);
  // carterText keeps its buffer from call to call.
  carterText.assign(text.Text());
  return true;
}

}  // namespace carter
