// carter: Kentucky's Carter coordinates to latitude and longitude and back, for programs.
// C++17. Include this one header and link carter::engine
// (CMake: find_package(carter), target_link_libraries(app PRIVATE carter::engine)).
//
// Stateless calls on plain values: no console, no files, no global state, no exceptions. A call
// that can fail returns a Result: the value, or an Error with a stable code for programs and a
// message for people ("Footage from north/south line is out of range"). Latitudes and longitudes
// are decimal degrees on NAD27 (the datum of the Carter grid), north positive, west negative.
//
//   carter::Result<carter::LatLong> point = carter::ToLatLong("1200FNL 300FEL 10-C-23");
//   if (point) std::cout << point.value().latitude;           // 36.730037...
//   else std::cerr << point.error().message;
//
//   carter::Result<std::string> text = carter::ToCarter({37.51, -85.03});
//   // "2427FNL0967FWL22 M54"; with carter::TextForm::Expanded "2427 FNL x 0967 FWL 22- M-54"
//
// Carter text accepted: two footage pairs, a number of feet followed by a word holding N, S, E
// or W (FNL, FSL, FEL, FWL, NORTH, ...; where several stand, W wins over E, E over S, S over N),
// one north/south and one east/west pair in either order; and the section part: the 1-minute
// section 1..25, the row letter A..Z or AA..GG and the number 0..91. Letters in either case.
// Feet first ("1200FNL 300FEL 10-C-23") or section first ("10-C-23 1200FNL 300FEL"). Tabs,
// spaces and commas may stand before every element, spaces and x between the pairs, spaces and
// hyphens before the row letter and the number; digits meeting letters need nothing between
// them ("1200fnl300FEL10c23"). Text after the last element, other than spaces and tabs, is an
// error (TrailingText) unless lenient is set.
//
// Numbers in text are read and written by one rule in every locale (ParseReal, ParseInteger,
// FormatDegrees), and a latitude or longitude may also be written in degrees, minutes and seconds
// (ParseAngle). The column calls ToLatLongMany and ToCarterMany convert whole columns at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace carter {

// Why a call failed. The numbers are stable: programs and other languages may store them.
//
// The messages, with "X" for the text quoted from the input:
//   LayoutUnknown      Error: can't tell format of Carter coordinates
//   NotComplete        Carter coordinate not complete
//   BadCharacter       Bad or unexpected character in Carter coordinate, "-"
//   FootageTooBig      Error in footage value "40000"
//   NoDirection        Error: can't find N, S, E, or W in "FXL"
//   NorthSouthMissing  Error: north or south footages missing
//   EastWestMissing    Error: east or west footages missing
//   SectionTooBig      Can't convert "40000" to integer 1-minute section number
//   SectionOutOfRange  Error: 1-minute section number out of range
//   LetterInvalid      Invalid Carter coordinate 5-minute letter "HH"; Can't convert "HH" to
//                      5-minute section letter
//   NumberTooBig       Can't convert "40000" to integer 5-minute section number
//   NumberOutOfRange   Error: 5-minute section number, 95, out of range
//   TrailingText       Unexpected text after Carter coordinate, ".5" (spaces and tabs at its
//                      ends left out)
//   NotInState         5-minute section, "GG-91", is not in Kentucky
//   NorthSouthFootageOutOfRange  Footage from north/south line is out of range
//   EastWestFootageOutOfRange    Footage from east/west line is out of range
//   LongitudeOutside   Longitude  80.000000 is outside of Kentucky (the value without its
//                      sign, 6 decimals, 10 columns)
//   LatitudeOutside    Latitude  40.000000 is outside of Kentucky
//   InvalidLocation    Invalid Carter location: section outside 1..25 (or nsFootage below 0,
//                      nsLine neither 'N' nor 'S', letterIndex outside 0..32, ...)
//   AngleUnreadable    Can't read "N37" as degrees, or degrees, minutes and seconds
//   MinutesOutOfRange  Bad number of minutes
//   SecondsOutOfRange  Bad number of seconds
//                      (read as written, the angle's messages name it and quote the text:
//                      Bad input for latitude, "37 75": Bad number of minutes)
// SectionNotFound, LetterNotFound and NumberNotFound give the reason the element is missing,
// then what is missing: "Carter coordinate not complete; Can't find 5-minute section letter",
// "Bad or unexpected character in Carter coordinate, ";"; Can't find 5-minute section number";
// the 1-minute section's is "Error: Can't find 1-minute section number".
enum class ErrorCode : int {
  // Reading Carter text.
  LayoutUnknown = 1,       // neither feet first nor section first can be told (layout Auto)
  NotComplete = 2,         // the text ends where a further element is wanted
  BadCharacter = 3,        // a character that cannot start the element wanted
  FootageTooBig = 4,       // a footage above 32767
  NoDirection = 5,         // a direction word holding none of N, S, E, W
  NorthSouthMissing = 6,   // both footage pairs are east/west pairs
  EastWestMissing = 7,     // both footage pairs are north/south pairs
  SectionNotFound = 8,     // no 1-minute section number where one is wanted
  SectionTooBig = 9,       // a 1-minute section number above 32767
  SectionOutOfRange = 10,  // a 1-minute section number of 0 or 26 and more
  LetterNotFound = 11,     // no row letter where one is wanted
  LetterInvalid = 12,      // a row letter that is not A..Z or AA..GG
  NumberNotFound = 13,     // no 5-minute section number where one is wanted
  NumberTooBig = 14,       // a 5-minute section number above 32767
  NumberOutOfRange = 15,   // a 5-minute section number of 92 and more
  TrailingText = 16,       // text after the last element (refused unless lenient)
  // The grid.
  NotInState = 17,                   // the 5-minute section is not in Kentucky
  NorthSouthFootageOutOfRange = 18,  // the north/south footage is beyond the 1-minute section
  EastWestFootageOutOfRange = 19,    // the east/west footage is beyond the 1-minute section
  LongitudeOutside = 20,             // longitude outside 81.93333333..89.58333333 west
  LatitudeOutside = 21,              // latitude outside 36.5..39.16666667 north
  InvalidLocation = 22,              // a CarterLocation with a field outside its range
  // Reading an angle.
  AngleUnreadable = 23,    // neither a real number nor degrees, minutes and seconds
  MinutesOutOfRange = 24,  // minutes below 0, or 60 and more
  SecondsOutOfRange = 25,  // seconds below 0, or 60 and more
};

// The highest code: the codes run from 1 to this one without a gap.
inline constexpr ErrorCode LastErrorCode = ErrorCode::SecondsOutOfRange;

// The code's name as written here, "NotInState"; "Unknown" for a number that is no code.
std::string_view ErrorCodeName(ErrorCode code);

// A failure: the code, and the message in the words of the carter program's own messages,
// without a request's identifier ("Error: east or west footages missing").
struct Error {
  ErrorCode code = ErrorCode::NotComplete;
  std::string message;
};

// A value or an Error, in the manner of std::expected.
template <typename T>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // The value; only when ok().
  const T& value() const { return std::get<0>(state_); }
  // The failure; only when !ok().
  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

// A point in decimal degrees, NAD27: latitude north, longitude west negative.
struct LatLong {
  double latitude = 0.0;
  double longitude = 0.0;
};

// One Carter coordinate as numbers.
struct CarterLocation {
  std::int16_t nsFootage = 0;   // whole feet from the north or south line of the 1-minute section
  char nsLine = ' ';            // 'N' or 'S'
  std::int16_t ewFootage = 0;   // whole feet from the east or west line of the 1-minute section
  char ewLine = ' ';            // 'E' or 'W'
  std::int8_t section = 0;      // 1-minute section within the 5-minute section, 1..25
  std::int8_t letterIndex = 0;  // row of the 5-minute section: 0..32 for A..Z, AA..GG
  std::int8_t number = 0;       // 5-minute section number, 0..91, west to east

  friend bool operator==(const CarterLocation& a, const CarterLocation& b) {
    return a.nsFootage == b.nsFootage && a.nsLine == b.nsLine && a.ewFootage == b.ewFootage &&
           a.ewLine == b.ewLine && a.section == b.section && a.letterIndex == b.letterIndex &&
           a.number == b.number;
  }
  friend bool operator!=(const CarterLocation& a, const CarterLocation& b) { return !(a == b); }
};

// The row letters of letterIndex 0..32, "A".."Z", "AA".."GG"; empty for any other index.
std::string_view RowLetter(int letterIndex);

// Whether the 5-minute section of row letterIndex (0..32 for A..GG) and number (0..91) lies in
// Kentucky, the test ToLatLong makes before NotInState; false outside those ranges. For maps of
// the grid: every section of the state is one of these.
bool SectionInState(int letterIndex, int number);

// How Carter text is written: normal, 20 characters ("2427FNL0967FWL22 M54"), or expanded,
// 28 characters ("2427 FNL x 0967 FWL 22- M-54").
enum class TextForm { Normal, Expanded };

// How Carter text is read: told from each text by itself, or fixed.
enum class Layout { Auto, FeetFirst, SectionFirst };

struct ReadOptions {
  Layout layout = Layout::Auto;
  // Accept and ignore text after the last element, as the carter dialogue does.
  bool lenient = false;
};

// The layout of a text: FeetFirst or SectionFirst, or LayoutUnknown.
Result<Layout> DetectLayout(std::string_view text);

// Carter text to a location, not yet tested against the grid.
Result<CarterLocation> ParseCarter(std::string_view text, ReadOptions options = {});

// A location to its point, with the tests of the grid (in the state, footages in the section);
// InvalidLocation when a field is outside its range.
Result<LatLong> ToLatLong(const CarterLocation& location);

// Carter text to its point: ParseCarter, then ToLatLong.
Result<LatLong> ToLatLong(std::string_view text, ReadOptions options = {});

// A point to the location holding it, footages from the nearer lines of its 1-minute section.
// The longitude's sign is ignored.
Result<CarterLocation> ToCarterLocation(LatLong point);

// The most characters FormatCarter writes for any location it accepts.
inline constexpr std::size_t MaxCarterTextLength = 32;

// A location as Carter text; InvalidLocation when a field is outside its range.
Result<std::string> FormatCarter(const CarterLocation& location, TextForm form = TextForm::Normal);

// The same into out, which has room for MaxCarterTextLength characters; returns the end of the
// text written, or nullptr (and writes nothing) when a field is outside its range.
char* WriteCarter(char* out, const CarterLocation& location, TextForm form = TextForm::Normal);

// A point to Carter text: ToCarterLocation, then FormatCarter.
Result<std::string> ToCarter(LatLong point, TextForm form = TextForm::Normal);

// ---- Columns: many texts or points in one call ----

// A row of a column call that failed: its index and why.
struct RowError {
  std::size_t row = 0;
  Error error;
};

// Carter texts to points, a column at once: texts[i] to latitudes[i] and longitudes[i], for i
// from 0 to count - 1, each text read by itself as ToLatLong(texts[i], options) reads it (with
// Layout::Auto, each text's layout is told from that text). A row that fails gets NaN in both
// columns and a RowError; the errors come in the order of their rows, none for a good row.
std::vector<RowError> ToLatLongMany(const std::string_view* texts, std::size_t count,
                                    double* latitudes, double* longitudes,
                                    ReadOptions options = {});

// Points to Carter texts, a column at once: the point (latitudes[i], longitudes[i]) as
// ToCarter(point, form) converts it, for i from 0 to count - 1. Row i's text is written at
// texts + i * MaxCarterTextLength and its length put in lengths[i]; texts has room for
// count * MaxCarterTextLength characters. A row that fails gets the length 0 and a RowError; the
// errors come in the order of their rows.
std::vector<RowError> ToCarterMany(const double* latitudes, const double* longitudes,
                                   std::size_t count, TextForm form, char* texts,
                                   std::size_t* lengths);

// ---- Numbers in text, the same in every locale ----

// A real number from text: spaces (code 32) in front, one optional sign, decimal digits with at
// most one point (a point alone reads as zero), an optional exponent (E or e, a sign, digits)
// within -63..63, nothing after; a magnitude of at most 1.7e38. The value is the nearest double.
// "37.5", "+.5", "5.", " 2e-3" are real numbers; "37.5 ", "37,5", "1e", "--5" are not (nothing).
std::optional<double> ParseReal(std::string_view text);

// A whole number from text: spaces (code 32) in front, one optional sign, then decimal digits
// or "$" and hexadecimal digits, nothing after; within -32768..32767.
// " 42" is 42, "-0012" is -12, "$1F" is 31; "42 ", "4.0", "- 5", "40000" give nothing.
std::optional<std::int16_t> ParseInteger(std::string_view text);

// Decimals that FormatDegrees and WriteDegrees write at most; a request for more gets these.
inline constexpr int MaxDegreesDecimals = 17;

// The longest text WriteDegrees writes: a sign, the 309 digits of the largest double's whole
// part, the point and MaxDegreesDecimals decimals.
inline constexpr std::size_t MaxDegreesTextLength = 1 + 309 + 1 + MaxDegreesDecimals;

// A number of degrees (any double) in fixed notation with that many decimals (0 to
// MaxDegreesDecimals; fewer than 0 count as 0), without padding or a "+": "36.730037",
// "-87.584357", with 0 decimals "37" and no point. Rounded to the nearest, halves away from zero,
// judged on the exact value of the double (36.0000005 is a little below the half, and gives
// "36.000000"). A negative value that rounds to zero keeps its sign ("-0.000000"), while a zero
// is "0.000000" whatever its sign bit. Infinities and NaN are "inf", "-inf", "nan" ("-nan" with
// the sign bit set).
std::string FormatDegrees(double degrees, int decimals = 6);

// The same written at out, which has room for MaxDegreesTextLength characters; returns the end
// of the text.
char* WriteDegrees(char* out, double degrees, int decimals = 6);

// ---- Angles ----

// Which of the two a latitude or longitude text is: it names the hemisphere letter it may hold.
enum class AngleKind { Latitude, Longitude };

// How ParseAngle reads a text.
struct AngleOptions {
  // Also read the ways people and spreadsheets write angles (below), with messages that name
  // the kind and quote the text. Off: the carter dialogue's rule and its messages.
  bool asWritten = false;
  AngleKind kind = AngleKind::Latitude;
  // With asWritten: a comma between digits is a decimal point ("37,51"). Without it such a
  // text is refused (AngleUnreadable), as it may as well be 37 degrees 51 minutes, which the
  // dialogue's rule reads.
  bool decimalComma = false;
};

// An angle in decimal degrees: a real number (ParseReal), else degrees, minutes and seconds
// ("37 30 15.5", "37d30m15s", "-85,30"): up to three real numbers apart by spaces, commas and the
// letters D, M and S in either case; minutes and seconds from 0 up to, not including, 60; the sign
// is the degrees' alone ("-0 30" is 0.5); a fourth word and whatever follows it are ignored.
// Fails with AngleUnreadable, MinutesOutOfRange or SecondsOutOfRange.
//
// asWritten reads as well the signs ° ' " ′ ″ and colons between the numbers ("37°30'36\"",
// "37:30:36"), Unicode spaces (a no-break space), and a hemisphere letter before or after the
// numbers: N for a latitude, W for a longitude, which makes it negative ("N37°30'36\"",
// "85.03W"); E gives LongitudeOutside, and S stays the seconds letter. A comma between digits in
// a text that holds no other comma is refused unless decimalComma: "37,51" gives
// Bad input for latitude, "37,51": a decimal comma, or 37°51'? write 37.51 or 37 51
// Every text the dialogue's rule reads that holds no comma, sign, colon, Unicode space or
// hemisphere letter reads the same both ways.
Result<double> ParseAngle(std::string_view text, AngleOptions options = {});

}  // namespace carter
