// Conversion of latitude and longitude into a Carter location on the grid of Grid.hpp, and the
// normal and expanded Carter texts of that location.
#include "carter/CarterText.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

#include "carter/Grid.hpp"
#include "carter/NumberText.hpp"
#include "carter/WrittenForm.hpp"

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
// Kept out of line, like FailNotInState, so that the usual path of LatLongToLocation needs no
// stack frame for a Failure of its own.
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

// Writes a Carter text at out, a piece at a time.
class TextBuilder {
 public:
  explicit TextBuilder(char* out) : out_(out) {}
  // The texts added are a few characters long: a loop costs less than a call of memcpy.
  void Add(std::string_view text) {
    for (const char c : text) *out_++ = c;
  }
  void Add(char c) { *out_++ = c; }
  // Right-aligned in width with fill in front; a longer text is added whole.
  void AddPadded(std::string_view text, std::size_t width, char fill) {
    for (std::size_t i = text.size(); i < width; ++i) Add(fill);
    Add(text);
  }
  // A number 0..32767 in decimal, zero-filled to width; a longer one is added whole.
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
  char* End() const { return out_; }

 private:
  void AddTwoDigits(int value) {
    detail::WriteTwoDigits(out_, static_cast<unsigned>(value));
    out_ += 2;
  }

  char* out_;
};

// A location whose footages have at most four digits, written at the places of its form: the
// pattern first, then every piece over its place. The form is a template argument, so that the
// pattern's length is known and its copy a few moves instead of a call of memmove.
template <const detail::WrittenForm& form>
char* WriteAtPlaces(char* out, const CarterLocation& location) {
  std::copy_n(form.pattern.data(), form.pattern.size(), out);
  // The fields are in range: the footages 0..9999, section and number below 100. Unsigned, the
  // division by 100 needs no sign correction.
  const auto putNumber = [out](std::size_t at, int value, int digits) {
    auto rest = static_cast<unsigned>(value);
    if (digits == 4) {
      detail::WriteTwoDigits(out + at, rest / 100);
      rest %= 100;
      at += 2;
    }
    detail::WriteTwoDigits(out + at, rest);
  };
  putNumber(0, location.nsFootage, 4);
  out[form.nsLine] = location.nsLine;
  putNumber(form.ewFootage, location.ewFootage, 4);
  out[form.ewLine] = location.ewLine;
  putNumber(form.section, location.section, 2);
  const std::string_view letters = SectionLetters[static_cast<std::size_t>(location.letterIndex)];
  out[form.letters] = letters.size() == 2 ? letters.front() : ' ';
  out[form.letters + 1] = letters.back();
  putNumber(form.number, location.number, 2);
  return out + form.pattern.size();
}

bool FailInvalid(detail::Failure& failure, std::string_view what) {
  failure = {ErrorCode::InvalidLocation, "Invalid Carter location: " + std::string(what), {}};
  return false;
}

// The longest text, the expanded form with a five-digit footage in each pair: 5 + 4 + 3 + 5 + 5
// + 2 + 1 + 2 + 1 + 2 characters.
static_assert(MaxCarterTextLength >= 30);

// A location with a footage of five digits. Kept out of WriteCarter, so that its usual path
// needs no stack frame of its own.
[[gnu::noinline]] char* WriteByPieces(char* out, const CarterLocation& location, bool expanded) {
  const std::string_view rowLetters =
      SectionLetters[static_cast<std::size_t>(location.letterIndex)];

  // Longer footages push the pieces after them along: each piece after the one before. Normal
  // form "10823FNL0250FWL06 U38"; the expanded form has a space in front of each "F", " x "
  // between the pairs, a space after the second "L" and hyphens around the row letters:
  // "10823 FNL x 0250 FWL 06- U-38". The separators go in a character at a time.
  TextBuilder text(out);
  // A footage pair: "0823FNL", expanded "0823 FNL".
  const auto addPair = [&text, expanded](int footage, char line) {
    text.AddNumber(footage, 4);
    if (expanded) text.Add(' ');
    text.Add('F');
    text.Add(line);
    text.Add('L');
  };
  addPair(location.nsFootage, location.nsLine);
  if (expanded) text.Add(" x ");
  addPair(location.ewFootage, location.ewLine);
  if (expanded) text.Add(' ');
  text.AddNumber(location.section, 2);
  if (expanded) text.Add('-');
  text.AddPadded(rowLetters, 2, ' ');
  if (expanded) text.Add('-');
  text.AddNumber(location.number, 2);
  return text.End();
}

}  // namespace

MinutesAndFraction SplitMinutes(double degrees) {
  const double minutes = degrees * 60.0;
  // Every point of the state: the conversion to int truncates, and costs less than std::trunc,
  // which the processors carter is built for have no instruction for.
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

std::size_t CarterTextLength(const CarterLocation& location, TextForm form) {
  const WrittenForm& written = form == TextForm::Expanded ? ExpandedForm : NormalForm;
  return written.pattern.size() + (location.nsFootage >= 10000 ? 1 : 0) +
         (location.ewFootage >= 10000 ? 1 : 0);
}

bool CheckLocation(const CarterLocation& location, Failure& failure) {
  const char* const fault = LocationFault(location);
  return fault == nullptr || FailInvalid(failure, fault);
}

}  // namespace detail

char* WriteCarter(char* out, const CarterLocation& location, TextForm form) {
  if (detail::LocationFault(location) != nullptr) return nullptr;
  const bool expanded = form == TextForm::Expanded;
  // Every location carter finds from a latitude and longitude has footages of four digits.
  if (location.nsFootage < 10000 && location.ewFootage < 10000) {
    return expanded ? WriteAtPlaces<detail::ExpandedForm>(out, location)
                    : WriteAtPlaces<detail::NormalForm>(out, location);
  }
  return WriteByPieces(out, location, expanded);
}

bool LatLongToCarterLocation(MessageSink& messages, std::string_view identifier, double latitude,
                             double longitude, CarterLocation& location) {
  detail::Failure failure;
  if (detail::LatLongToLocation(latitude, longitude, location, failure)) return true;
  detail::Report(messages, identifier, failure);
  return false;
}

namespace {

// The Carter text of the point at out, its end; nullptr, with the failure reported, when the
// point has none. Inline in both LatLongToCarter, so that the string's one adds no call.
[[gnu::always_inline]] inline char* WritePointText(MessageSink& messages,
                                                   std::string_view identifier, double latitude,
                                                   double longitude, bool expanded, char* out) {
  CarterLocation location;
  detail::Failure failure;
  if (!detail::LatLongToLocation(latitude, longitude, location, failure)) {
    detail::Report(messages, identifier, failure);
    return nullptr;
  }
  // A footage from the nearer line is at most half a 1-minute section, some 3036 feet: four
  // digits, so the text is its form's pattern, written at its places without the range tests.
  return expanded ? WriteAtPlaces<detail::ExpandedForm>(out, location)
                  : WriteAtPlaces<detail::NormalForm>(out, location);
}

}  // namespace

char* LatLongToCarter(MessageSink& messages, std::string_view identifier, double latitude,
                      double longitude, bool expanded, char* out) {
  return WritePointText(messages, identifier, latitude, longitude, expanded, out);
}

bool LatLongToCarter(MessageSink& messages, std::string_view identifier, double latitude,
                     double longitude, bool expanded, std::string& carterText) {
  // Written straight into carterText, which keeps its length from call to call, so that the
  // resize does nothing; a copy from a buffer would read back at once the small pieces just
  // stored there, and wait for them.
  const detail::WrittenForm& form = expanded ? detail::ExpandedForm : detail::NormalForm;
  carterText.resize(form.pattern.size());
  if (WritePointText(messages, identifier, latitude, longitude, expanded, carterText.data()) !=
      nullptr) {
    return true;
  }
  carterText.clear();
  return false;
}

}  // namespace carter
