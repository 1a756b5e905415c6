// Tests of the public engine API, built as C++17 against include/carter/carter.hpp alone: the
// texts it reads, one failure of every error code with its message, the Carter text it writes,
// the layout it tells and the strict and lenient reading of what follows a text.
#include <gtest/gtest.h>

#include <carter/carter.hpp>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CaseNames.hpp"

namespace carter {
namespace {

// Checks the conversions between Carter text, CarterLocation and latitude and longitude in both
// directions, mostly from tables of rows. Good texts and written forms run as parameterized suites
// around the shared location C23. Failing rows go through Failure, which makes the call a row
// names and hands back its Error; ErrorCodes then walks the same table to show that no code up to
// LastErrorCode lacks a row. The later tests take up angles, number reading and degree writing,
// and at the end hold the column calls against the single calls row by row.
static_assert(__cplusplus >= 201703L && __cplusplus < 202002L, "this test is built as C++17");

// A number as the carter program writes it: 6 decimals, 10 columns.
std::string Fixed(double value) {
  // The width pads on the left: 36.730037 has 9 characters and gets one space before it, while
  // -87.584357 fills the 10 columns. Comparing this text leaves differences beyond the sixth
  // decimal out of a test.
  char text[64];
  std::snprintf(text, sizeof text, "%10.6f", value);
  return text;
}

// Fields: nsFootage, nsLine, ewFootage, ewLine, section, letterIndex, number.
CarterLocation Location(int nsFootage, char nsLine, int ewFootage, char ewLine, int section,
                        int letterIndex, int number) {
  CarterLocation location;
  // The casts let the tables pass plain int literals to the narrow fields. Nothing is checked
  // here, so a row can build a location the engine must refuse, such as section 0; a value too
  // large for its field would change in the cast.
  location.nsFootage = static_cast<std::int16_t>(nsFootage);
  location.nsLine = nsLine;
  location.ewFootage = static_cast<std::int16_t>(ewFootage);
  location.ewLine = ewLine;
  location.section = static_cast<std::int8_t>(section);
  location.letterIndex = static_cast<std::int8_t>(letterIndex);
  location.number = static_cast<std::int8_t>(number);
  return location;
}

// The location most tests start from. letterIndex counts from 0 at A, so 2 is row C, and the text
// for it is 1200FNL 300FEL 10-C-23.
const CarterLocation C23 = Location(1200, 'N', 300, 'E', 10, 2, 23);

struct GoodText {
  std::string_view text;
  Layout layout;
  CarterLocation expected;
};

// Takes one GoodText row per test, so a text that fails is reported under its own name and the
// other rows still run.
class ReadGood : public testing::TestWithParam<GoodText> {};

TEST_P(ReadGood, GivesTheLocation) {
  const GoodText& row = GetParam();
  ReadOptions options;
  // Rows with Layout::Auto also test the telling of the layout; the others name the layout and
  // test the reading alone.
  options.layout = row.layout;
  // lenient stays off, so these rows also show what does not count as trailing text: blanks and a
  // tab after the number, and the extra letters of FELIX, which belong to the direction word whose
  // E names the line.
  const Result<CarterLocation> location = ParseCarter(row.text, options);
  ASSERT_TRUE(location.ok()) << location.error().message;
  EXPECT_EQ(location.value(), row.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, ReadGood, testing::Values(
    GoodText{"1200FNL 300FEL 10-C-23",          Layout::Auto,         C23},
    GoodText{"10-C-23 1200FNL 300FEL",          Layout::Auto,         C23},
    GoodText{"1200fnl300FEL10c23",              Layout::Auto,         C23},
    GoodText{"300 fel, 1200 fnl, 10 c 23",      Layout::FeetFirst,    C23},
    GoodText{"10 - C - 23, 1200 FNL x 300 FEL", Layout::SectionFirst, C23},
    GoodText{"0450 FSL x 1200 FWL 05- C-34",    Layout::Auto,         Location( 450, 'S', 1200, 'W',  5,  2, 34)},
    GoodText{"1200 NORTH 300 WEST 10-AA-5",     Layout::Auto,         Location(1200, 'N',  300, 'W', 10, 26,  5)},
    GoodText{"25-GG-0 0 FSL 0 FEL",             Layout::SectionFirst, Location(   0, 'S',    0, 'E', 25, 32,  0)},
    GoodText{"1200FNL 300FEL 10-C-23  \t ",     Layout::Auto,         C23},
    GoodText{"10-C-23 1200 FNL 300 FELIX",      Layout::SectionFirst, C23}
), test::CaseByText{});
// clang-format on

TEST(ToLatLong, ConvertsTextAndLocation) {
  const Result<LatLong> fromText = ToLatLong("1200FNL 300FEL 10-C-23");
  ASSERT_TRUE(fromText.ok()) << fromText.error().message;
  EXPECT_EQ(Fixed(fromText.value().latitude), " 36.730037");
  EXPECT_EQ(Fixed(fromText.value().longitude), "-87.584357");
  const Result<LatLong> fromLocation = ToLatLong(C23);
  ASSERT_TRUE(fromLocation.ok());
  // Exact equality holds here because text and location must lead to the same arithmetic; a
  // tolerance would hide a second way of computing the point.
  EXPECT_EQ(fromLocation.value().latitude, fromText.value().latitude);
  EXPECT_EQ(fromLocation.value().longitude, fromText.value().longitude);
}

TEST(ToCarter, WritesBothForms) {
  const Result<std::string> normal = ToCarter({37.51, -85.03});
  ASSERT_TRUE(normal.ok()) << normal.error().message;
  // Footages are padded to four digits, so 967 becomes 0967, and a single row letter has a space
  // before it where a double letter would have its first half.
  EXPECT_EQ(normal.value(), "2427FNL0967FWL22 M54");
  // The longitude is positive here and still gives the section of -85.03: the sign of a longitude
  // does not matter to ToCarter.
  const Result<std::string> expanded = ToCarter({37.51, 85.03}, TextForm::Expanded);
  ASSERT_TRUE(expanded.ok());
  EXPECT_EQ(expanded.value(), "2427 FNL x 0967 FWL 22- M-54");
  const Result<CarterLocation> location = ToCarterLocation({37.51, -85.03});
  ASSERT_TRUE(location.ok());
  // M is the thirteenth letter, hence index 12.
  EXPECT_EQ(location.value(), Location(2427, 'N', 967, 'W', 22, 12, 54));
}

TEST(ToCarter, ReadsBackToTheSameSection) {
  // The points include one halfway between whole minutes, since 36.625 and 88.625 are both 37.5
  // minutes past their degree, and one on whole minutes both ways, 36.5 and 89.5, where a footage
  // or section is most easily taken from the wrong side.
  for (const LatLong point : {LatLong{37.51, -85.03}, LatLong{36.625, -88.625},
                              LatLong{38.3, -82.7}, LatLong{36.5, -89.5}}) {
    for (const TextForm form : {TextForm::Normal, TextForm::Expanded}) {
      const Result<std::string> text = ToCarter(point, form);
      ASSERT_TRUE(text.ok()) << text.error().message;
      // Read with default options, so the written text must also have its layout told correctly
      // and leave nothing over for the strict reading.
      const Result<CarterLocation> back = ParseCarter(text.value());
      ASSERT_TRUE(back.ok()) << text.value() << ": " << back.error().message;
      // Locations are compared, not degrees: the text holds whole feet, and the degrees worked out
      // from it need not equal the point it was made from.
      EXPECT_EQ(back.value(), ToCarterLocation(point).value()) << text.value();
    }
  }
}

// One failure of each code: what is called, with what, and the message it gives.
enum class Call { ReadText, ConvertText, ConvertPoint, WriteLocation, ReadAngle };

// One row shape serves all five calls. The call field decides which of the inputs Failure passes
// on; the builders below leave the others empty or at their defaults.
struct ErrorCase {
  ErrorCode code;
  Call call;
  std::string_view text;  // ReadText, ConvertText, ReadAngle
  Layout layout;
  LatLong point;            // ConvertPoint
  CarterLocation location;  // WriteLocation
  // The whole message, compared character for character, so a change of wording in the engine has
  // to be made here too.
  std::string_view message;
};

ErrorCase Text(ErrorCode code, Call call, std::string_view text, Layout layout,
               std::string_view message) {
  // The values go in by position, as C++17 has no designated initializers, so a field added to or
  // moved in ErrorCase has to be followed in all four builders.
  return {code, call, text, layout, {}, {}, message};
}
ErrorCase Point(ErrorCode code, double latitude, double longitude, std::string_view message) {
  return {code, Call::ConvertPoint, {}, Layout::Auto, {latitude, longitude}, {}, message};
}
// Takes a location that the engine must refuse to write; Location builds it without checking.
ErrorCase Written(ErrorCode code, CarterLocation location, std::string_view message) {
  return {code, Call::WriteLocation, {}, Layout::Auto, {}, location, message};
}
ErrorCase Angle(ErrorCode code, std::string_view text, std::string_view message) {
  return {code, Call::ReadAngle, text, Layout::Auto, {}, {}, message};
}

// Makes the call the row names, records a test failure if it succeeds, and returns the Error for
// the caller to compare. It uses EXPECT and not ASSERT because a fatal assertion returns without a
// value, which a function returning Error cannot do.
Error Failure(const ErrorCase& row) {
  ReadOptions options;
  options.layout = row.layout;
  switch (row.call) {
    case Call::ReadText: {
      const Result<CarterLocation> result = ParseCarter(row.text, options);
      EXPECT_FALSE(result.ok());
      // After an unexpected success there is no error to read, so an empty Error goes back and the
      // comparison in the test fails as well.
      return result.ok() ? Error{} : result.error();
    }
    case Call::ConvertText: {
      // Some faults show only here: a location such as 10-GG-91 is well formed as text, and
      // whether it lies in the state, or its footage within its section, comes up when it is
      // converted.
      const Result<LatLong> result = ToLatLong(row.text, options);
      EXPECT_FALSE(result.ok());
      return result.ok() ? Error{} : result.error();
    }
    case Call::ConvertPoint: {
      const Result<std::string> result = ToCarter(row.point);
      EXPECT_FALSE(result.ok());
      return result.ok() ? Error{} : result.error();
    }
    case Call::WriteLocation: {
      const Result<std::string> result = FormatCarter(row.location);
      EXPECT_FALSE(result.ok());
      // The buffer form has no Error to return and tells the same refusal by a null pointer, so
      // both forms are checked on the one row.
      char out[MaxCarterTextLength];
      EXPECT_EQ(WriteCarter(out, row.location), nullptr);
      return result.ok() ? Error{} : result.error();
    }
    case Call::ReadAngle: {
      // Called without options, so the message is the bare reason. With options for a latitude the
      // same reason follows a prefix, as in Bad input for latitude, "37 75": Bad number of
      // minutes.
      const Result<double> result = ParseAngle(row.text);
      EXPECT_FALSE(result.ok());
      return result.ok() ? Error{} : result.error();
    }
  }
  // Each case above returns, so only a Call without a case gets here. Its empty Error then has to
  // fail the comparison with the row.
  return {};
}

class Fails : public testing::TestWithParam<ErrorCase> {};

TEST_P(Fails, WithItsCodeAndMessage) {
  const ErrorCase& row = GetParam();
  const Error error = Failure(row);
  // Names are compared, not the enumerators, so that a mismatch prints as two readable words. This
  // would pass if two codes shared a name; NamesAreTheCodesAsWritten rules that out.
  EXPECT_EQ(ErrorCodeName(error.code), ErrorCodeName(row.code));
  EXPECT_EQ(error.message, row.message);
}

constexpr Call Read = Call::ReadText;
constexpr Call Convert = Call::ConvertText;
constexpr Layout Auto = Layout::Auto;
// With a fixed layout nothing is told from the text first, so these rows fail in the reading of
// the element they are about.
constexpr Layout Feet = Layout::FeetFirst;

// clang-format off
const ErrorCase ErrorCases[] = {
    // no digit to start with
    Text(ErrorCode::LayoutUnknown,     Read, "ABC",                          Auto, "Error: can't tell format of Carter coordinates"),
    // the second pair has no direction
    Text(ErrorCode::NotComplete,       Read, "1200FNL 300",                  Feet, "Carter coordinate not complete"),
    // a hyphen before a direction word
    Text(ErrorCode::BadCharacter,      Read, "1200FNL 300-FEL 10-C-23",      Feet, "Bad or unexpected character in Carter coordinate, \"-\""),
    Text(ErrorCode::FootageTooBig,     Read, "40000FNL 300FEL 10-C-23",      Feet, "Error in footage value \"40000\""),
    // F, X and L name no line
    Text(ErrorCode::NoDirection,       Read, "1200fxl 300FEL 10-C-23",       Feet, "Error: can't find N, S, E, or W in \"FXL\""),
    Text(ErrorCode::NorthSouthMissing, Read, "1200FEL 300FWL 10-C-23",       Feet, "Error: north or south footages missing"),
    Text(ErrorCode::EastWestMissing,   Read, "1200FNL 300FSL 10-C-23",       Feet, "Error: east or west footages missing"),
    // the text ends after the pairs
    Text(ErrorCode::SectionNotFound,   Read, "1200FNL 300FEL",               Feet, "Carter coordinate not complete; Error: Can't find 1-minute section number"),
    Text(ErrorCode::SectionTooBig,     Read, "1200FNL 300FEL 40000-C-23",    Feet, "Can't convert \"40000\" to integer 1-minute section number"),
    Text(ErrorCode::SectionOutOfRange, Read, "1200FNL 300FEL 26-C-23",       Feet, "Error: 1-minute section number out of range"),
    // the text ends after the section
    Text(ErrorCode::LetterNotFound,    Read, "1200FNL 300FEL 10-",           Feet, "Carter coordinate not complete; Can't find 5-minute section letter"),
    // rows end at GG
    Text(ErrorCode::LetterInvalid,     Read, "1200FNL 300FEL 10-hh-23",      Feet, "Invalid Carter coordinate 5-minute letter \"HH\"; Can't convert \"HH\" to 5-minute section letter"),
    // a comma where the number starts
    Text(ErrorCode::NumberNotFound,    Read, "1200FNL 300FEL 10-C-;",        Feet, "Bad or unexpected character in Carter coordinate, \";\"; Can't find 5-minute section number"),
    Text(ErrorCode::NumberTooBig,      Read, "1200FNL 300FEL 10-C-40000",    Feet, "Can't convert \"40000\" to integer 5-minute section number"),
    Text(ErrorCode::NumberOutOfRange,  Read, "1200FNL 300FEL 10-C-95",       Feet, "Error: 5-minute section number, 95, out of range"),
    // a decimal point after the number
    Text(ErrorCode::TrailingText,      Read, "1200FNL 300FEL 10-C-23.5 ",    Auto, "Unexpected text after Carter coordinate, \".5\""),
    // row GG holds no section in the state
    Text(ErrorCode::NotInState,        Convert, "1200FNL 300FEL 10-GG-91",   Auto, "5-minute section, \"GG-91\", is not in Kentucky"),
    // a 1-minute section is about 6068 feet high
    Text(ErrorCode::NorthSouthFootageOutOfRange, Convert, "7000FNL 300FEL 10-C-23", Auto, "Footage from north/south line is out of range"),
    // and about 4900 feet wide
    Text(ErrorCode::EastWestFootageOutOfRange,   Convert, "1200FNL 6000FEL 10-C-23", Auto, "Footage from east/west line is out of range"),
    // east of the state
    Point(ErrorCode::LongitudeOutside, 37.0, -80.0,                                "Longitude  80.000000 is outside of Kentucky"),
    // north of the state
    Point(ErrorCode::LatitudeOutside,  40.0, -85.0,                                "Latitude  40.000000 is outside of Kentucky"),
    // section 0
    Written(ErrorCode::InvalidLocation, Location(1200, 'N', 300, 'E', 0, 2, 23),   "Invalid Carter location: section outside 1..25"),
    // a colon separates nothing
    Angle(ErrorCode::AngleUnreadable,   "37:30",       "Can't read \"37:30\" as degrees, or degrees, minutes and seconds"),
    Angle(ErrorCode::MinutesOutOfRange, "37 60",       "Bad number of minutes"),
    Angle(ErrorCode::SecondsOutOfRange, "37 30 -0.5",  "Bad number of seconds"),
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(EveryCode, Fails, testing::ValuesIn(ErrorCases),
                         [](const testing::TestParamInfo<ErrorCase>& caseInfo) {
                           // The code's name becomes the test's name. GoogleTest wants these names
                           // unique within a suite, so the table can hold only one row for each
                           // code.
                           return std::string(ErrorCodeName(caseInfo.param.code));
                         });

TEST(ErrorCodes, EveryCodeHasAFailureAboveAndItsName) {
  std::set<int> covered;
  // Gathers the codes the table expects; that the engine really gives them is the work of the
  // Fails suite.
  for (const ErrorCase& row : ErrorCases) covered.insert(static_cast<int>(row.code));
  // The walk takes the codes to run without a gap from 1 to LastErrorCode. A code added to the
  // engine therefore fails here until ErrorCases has a row for it, provided LastErrorCode moves
  // along.
  for (int code = 1; code <= static_cast<int>(LastErrorCode); ++code) {
    EXPECT_EQ(covered.count(code), 1U) << "code " << code;
    EXPECT_NE(ErrorCodeName(static_cast<ErrorCode>(code)), "Unknown") << "code " << code;
  }
  EXPECT_EQ(ErrorCodeName(ErrorCode::NotInState), "NotInState");
  // 0 and the number after the last code are the nearest values outside the range, and both must
  // give a name instead of reading past a table.
  EXPECT_EQ(ErrorCodeName(static_cast<ErrorCode>(0)), "Unknown");
  EXPECT_EQ(ErrorCodeName(static_cast<ErrorCode>(static_cast<int>(LastErrorCode) + 1)), "Unknown");
}

TEST(ErrorCodes, NamesAreTheCodesAsWritten) {
  // The names are spelled out because the Fails suite compares one result of ErrorCodeName with
  // another and would not notice a misspelling. A new code has to be added by hand; nothing here
  // counts the rows.
  const std::pair<ErrorCode, std::string_view> names[] = {
      {ErrorCode::LayoutUnknown, "LayoutUnknown"},
      {ErrorCode::NotComplete, "NotComplete"},
      {ErrorCode::BadCharacter, "BadCharacter"},
      {ErrorCode::FootageTooBig, "FootageTooBig"},
      {ErrorCode::NoDirection, "NoDirection"},
      {ErrorCode::NorthSouthMissing, "NorthSouthMissing"},
      {ErrorCode::EastWestMissing, "EastWestMissing"},
      {ErrorCode::SectionNotFound, "SectionNotFound"},
      {ErrorCode::SectionTooBig, "SectionTooBig"},
      {ErrorCode::SectionOutOfRange, "SectionOutOfRange"},
      {ErrorCode::LetterNotFound, "LetterNotFound"},
      {ErrorCode::LetterInvalid, "LetterInvalid"},
      {ErrorCode::NumberNotFound, "NumberNotFound"},
      {ErrorCode::NumberTooBig, "NumberTooBig"},
      {ErrorCode::NumberOutOfRange, "NumberOutOfRange"},
      {ErrorCode::TrailingText, "TrailingText"},
      {ErrorCode::NotInState, "NotInState"},
      {ErrorCode::NorthSouthFootageOutOfRange, "NorthSouthFootageOutOfRange"},
      {ErrorCode::EastWestFootageOutOfRange, "EastWestFootageOutOfRange"},
      {ErrorCode::LongitudeOutside, "LongitudeOutside"},
      {ErrorCode::LatitudeOutside, "LatitudeOutside"},
      {ErrorCode::InvalidLocation, "InvalidLocation"},
      {ErrorCode::AngleUnreadable, "AngleUnreadable"},
      {ErrorCode::MinutesOutOfRange, "MinutesOutOfRange"},
      {ErrorCode::SecondsOutOfRange, "SecondsOutOfRange"},
  };
  for (const auto& [code, name] : names) EXPECT_EQ(ErrorCodeName(code), name);
}

TEST(ErrorCodes, NumbersAreStable) {
  // Fixing a few numbers pins those between them as well: a code slipped in after LayoutUnknown in
  // a run that counts up would push TrailingText from 16 to 17. New codes therefore belong at the
  // end, where the last check has to follow them.
  EXPECT_EQ(static_cast<int>(ErrorCode::LayoutUnknown), 1);
  EXPECT_EQ(static_cast<int>(ErrorCode::TrailingText), 16);
  EXPECT_EQ(static_cast<int>(ErrorCode::NotInState), 17);
  EXPECT_EQ(static_cast<int>(ErrorCode::InvalidLocation), 22);
  EXPECT_EQ(static_cast<int>(ErrorCode::AngleUnreadable), 23);
  EXPECT_EQ(static_cast<int>(ErrorCode::SecondsOutOfRange), 25);
  EXPECT_EQ(LastErrorCode, ErrorCode::SecondsOutOfRange);
}

// Latitudes and longitudes as people write them; 37 30 36 is 37.51, 85 1 48 is 85.03.
struct AngleCase {
  std::string_view text;
  // Tells the reading which angle is meant. It decides which hemisphere letters fit and whether a
  // message speaks of latitude or longitude.
  AngleKind kind;
  // The expected value; the rows that must be refused put 0 here and it is not looked at.
  double degrees;
};

constexpr AngleKind Lat = AngleKind::Latitude;
constexpr AngleKind Lon = AngleKind::Longitude;

TEST(ParseAngle, ReadsTheWrittenForms) {
  const AngleCase cases[] = {
      {"37.51", Lat, 37.51},
      {"-85.03", Lon, -85.03},
      {"37 30 36", Lat, 37.51},
      {"37d30m36s", Lat, 37.51},
      {"37,30,36", Lat, 37.51},                        // two commas: the dialogue's separators
      {"37\u00B030'36\"N", Lat, 37.51},                // degree sign, apostrophe, quote, N after
      {"N37\u00B030'36\"", Lat, 37.51},                // N before
      {"37\u00B0 30\u2032 36.0\u2033 N", Lat, 37.51},  // prime and double prime
      {"37:30:36", Lat, 37.51},
      {"37.51N", Lat, 37.51},
      {"n 37.51", Lat, 37.51},
      {"85\u00B01'48\"W", Lon, -85.03},  // W makes it negative
      {"85.03 W", Lon, -85.03},
      {"37 30 36 S", Lat, 37.51},          // S is the seconds letter
      {"37\u00A030\u00A036", Lat, 37.51},  // no-break spaces
      {"37\u2009"
       "30\u2009"
       "36",
       Lat, 37.51},  // thin spaces
  };
  for (const AngleCase& c : cases) {
    // The leading true switches to the wider reading, which takes colons and hemisphere letters.
    // Without it 37:30 and N37 30 are both AngleUnreadable, as other tests here show.
    const Result<double> angle = ParseAngle(c.text, {true, c.kind});
    ASSERT_TRUE(angle.ok()) << c.text << ": " << angle.error().message;
    // The parts are added up in binary, 30/60 + 36/3600 = 0.51 and 1/60 + 48/3600 = 0.03, so the
    // sum may miss the decimal literal by its last bits; hence a tolerance.
    EXPECT_NEAR(angle.value(), c.degrees, 1e-12) << c.text;
  }
}

TEST(ParseAngle, DecimalCommaOnlyWhenSaidToBeOne) {
  // One comma can mean 37.51 or 37 degrees 51 minutes, which is 37.85, so the wider reading
  // refuses to choose. Two commas, as in 37,30,36, leave no doubt and are read.
  const Result<double> refused = ParseAngle("37,51", {true, Lat});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, ErrorCode::AngleUnreadable);
  EXPECT_EQ(refused.error().message,
            "Bad input for latitude, \"37,51\": a decimal comma, or 37\u00B051'? write 37.51 or "
            "37 51");
  // The third option says that a comma is a decimal point, which settles the question: the result
  // is -85.03. The plain call below gives -85.05 for the same text, since 3/60 is 0.05.
  const Result<double> comma = ParseAngle("-85,03", {true, Lon, true});
  // The dialogue's rule, which asWritten leaves off, reads it as 85 degrees 3 minutes.
  EXPECT_NEAR(ParseAngle("-85,03").value(), -85.05, 1e-12);
  ASSERT_TRUE(comma.ok());
  EXPECT_DOUBLE_EQ(comma.value(), -85.03);
}

TEST(ParseAngle, RefusesWithTheReason) {
  const std::pair<AngleCase, std::string_view> cases[] = {
      {{"85.03E", Lon, 0},  // east of Greenwich
       "Longitude \"85.03E\" is east: outside of Kentucky, whose longitudes are west"},
      {{"37.51W", Lat, 0},
       "Bad input for latitude, \"37.51W\": W names a longitude; a latitude is N"},
      {{"85.03N", Lon, 0},
       "Bad input for longitude, \"85.03N\": N names a latitude; a longitude is W"},
      {{"-85.03W", Lon, 0},
       "Bad input for longitude, \"-85.03W\": a sign and a hemisphere letter both"},
      {{"37 75", Lat, 0}, "Bad input for latitude, \"37 75\": Bad number of minutes"},
      {{"west", Lon, 0}, "Bad input for longitude, \"west\""},
      {{"", Lat, 0}, "Bad input for latitude, \"\""},
      {{"\u00B0", Lat, 0}, "Bad input for latitude, \"\u00B0\""},
  };
  for (const auto& [c, message] : cases) {
    const Result<double> angle = ParseAngle(c.text, {true, c.kind});
    ASSERT_FALSE(angle.ok()) << c.text;
    // The message quotes the text as it was given, hemisphere letter and sign included, even where
    // it is empty.
    EXPECT_EQ(angle.error().message, message);
  }
  // The codes tell the cases apart where the messages share a prefix: an eastern longitude counts
  // as outside the state, not as unreadable, and minutes or seconds keep their own codes behind
  // that prefix.
  EXPECT_EQ(ParseAngle("85.03E", {true, Lon}).error().code, ErrorCode::LongitudeOutside);
  EXPECT_EQ(ParseAngle("37 75", {true, Lat}).error().code, ErrorCode::MinutesOutOfRange);
  EXPECT_EQ(ParseAngle("37 30 60", {true, Lat}).error().code, ErrorCode::SecondsOutOfRange);
}

TEST(ReadText, UnicodeSpacesAreSpacesAndBadCharactersAreQuotedWhole) {
  // U+00A0 and U+202F take two and three bytes in UTF-8, so a reader that looked at single bytes
  // would stop at the first of them with a bad character.
  const Result<LatLong> spaced = ToLatLong("1200FNL\u00A0300FEL\u202F10-C-23");
  ASSERT_TRUE(spaced.ok()) << spaced.error().message;
  // The expected latitude is given to 6 decimals only, hence the tolerance.
  EXPECT_NEAR(spaced.value().latitude, 36.730037, 1e-6);
  // A Unicode space at the end, or before text a lenient reading ignores.
  EXPECT_TRUE(ToLatLong("1200FNL 300FEL 10-C-23\u3000").ok());
  // The braces set layout and lenient, in that order. The no-break space has to end the number
  // before the ignored x.
  EXPECT_TRUE(ToLatLong("1200FNL 300FEL 10-C-23\u00A0x", {Layout::Auto, true}).ok());
  // The message is that of the text with plain spaces alone, nothing of a reading without them.
  const Result<LatLong> trailing = ToLatLong("1200FNL 300FEL 10\u00A0C-23 x");
  ASSERT_FALSE(trailing.ok());
  EXPECT_EQ(trailing.error().code, ErrorCode::TrailingText);
  EXPECT_EQ(trailing.error().message, "Unexpected text after Carter coordinate, \"x\"");
  // The letter is one character of two bytes, and the message has to quote both; half of it would
  // not be valid UTF-8. The second reason names what was looked for at that place.
  const Result<LatLong> bad = ToLatLong("1200FNL 300FEL \u00E9 10-C-23");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message,
            "Bad or unexpected character in Carter coordinate, \"\u00E9\"; Error: Can't find "
            "1-minute section number");
}

struct FormatCase {
  CarterLocation location;
  // Both forms keep the row letter two columns wide: C is written with a space before it, as in 10
  // C23, where AA fills the place, as in 03AA60.
  std::string_view normal;
  std::string_view expanded;
};

class Format : public testing::TestWithParam<FormatCase> {};

TEST_P(Format, WritesBothForms) {
  const FormatCase& row = GetParam();
  const Result<std::string> normal = FormatCarter(row.location);
  ASSERT_TRUE(normal.ok()) << normal.error().message;
  EXPECT_EQ(normal.value(), row.normal);
  const Result<std::string> expanded = FormatCarter(row.location, TextForm::Expanded);
  ASSERT_TRUE(expanded.ok());
  EXPECT_EQ(expanded.value(), row.expanded);

  // The buffer is as long as the longest text the engine states. The row with footages 32767 and
  // 10000 is the hardest on it here, with 30 characters in the expanded form.
  char out[MaxCarterTextLength];
  const char* end = WriteCarter(out, row.location, TextForm::Expanded);
  ASSERT_NE(end, nullptr);
  // The length comes from the returned end pointer, so the check does not depend on a terminating
  // zero in the buffer.
  EXPECT_EQ(std::string_view(out, static_cast<std::size_t>(end - out)), row.expanded);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Locations, Format, testing::Values(
    FormatCase{C23,                                      "1200FNL0300FEL10 C23", "1200 FNL x 0300 FEL 10- C-23"},
    FormatCase{Location(   0, 'S',    0, 'W',  1,  0,  0), "0000FSL0000FWL01 A00", "0000 FSL x 0000 FWL 01- A-00"},
    FormatCase{Location(  45, 'S', 1210, 'E',  3, 26, 60), "0045FSL1210FEL03AA60", "0045 FSL x 1210 FEL 03-AA-60"},
    // footages above 9999, as a location may hold them, keep all their digits
    FormatCase{Location(32767, 'N', 10000, 'E', 25, 32, 91), "32767FNL10000FEL25GG91", "32767 FNL x 10000 FEL 25-GG-91"},
    FormatCase{Location( 9999, 'S', 10000, 'W',  9,  5,  7), "9999FSL10000FWL09 F07", "9999 FSL x 10000 FWL 09- F-07"},
    FormatCase{Location(10000, 'N',  9999, 'E', 10,  6, 11), "10000FNL9999FEL10 G11", "10000 FNL x 9999 FEL 10- G-11"}
), test::CaseByField<&FormatCase::normal>{});
// clang-format on

TEST(Format, RefusesEveryFieldOutsideItsRange) {
  // Runs in step with bad below: the entry at an index describes the field spoilt at that index,
  // so the two have to be changed together.
  const std::string_view refused[] = {"nsFootage below 0",     "nsLine neither 'N' nor 'S'",
                                      "ewFootage below 0",     "ewLine neither 'E' nor 'W'",
                                      "section outside 1..25", "letterIndex outside 0..32",
                                      "number outside 0..91"};
  // Seven copies of a valid location, each spoilt in one field, so a refusal can only come from
  // that field.
  CarterLocation bad[7] = {C23, C23, C23, C23, C23, C23, C23};
  bad[0].nsFootage = -1;
  // A letter that is valid for the other axis, to show that the two line fields have separate
  // rules.
  bad[1].nsLine = 'E';
  bad[2].ewFootage = -300;
  bad[3].ewLine = ' ';
  // One above the upper limit, as is the 33 for letterIndex; the number goes one below its lower
  // limit. Section 0, the other side, is in ErrorCases.
  bad[4].section = 26;
  bad[5].letterIndex = 33;
  bad[6].number = -1;
  for (int field = 0; field < 7; ++field) {
    const Result<std::string> text = FormatCarter(bad[field]);
    ASSERT_FALSE(text.ok()) << field;
    EXPECT_EQ(text.error().code, ErrorCode::InvalidLocation);
    EXPECT_EQ(text.error().message, "Invalid Carter location: " + std::string(refused[field]));
    // The text is put there beforehand to show that a refused location writes nothing, not even a
    // part. The rest of the array is zero, so the later string_view stops at the end of the word.
    char out[MaxCarterTextLength] = "untouched";
    EXPECT_EQ(WriteCarter(out, bad[field]), nullptr);
    EXPECT_EQ(std::string_view(out), "untouched");
    // A location can reach the conversion without passing through text, so ToLatLong has to make
    // the same check itself.
    EXPECT_EQ(ToLatLong(bad[field]).error().code, ErrorCode::InvalidLocation);
  }
}

TEST(Location, DiffersInEachFieldAlone) {
  // Each copy differs from C23 in one field, so a comparison that forgot that field would call the
  // two equal.
  CarterLocation other[7] = {C23, C23, C23, C23, C23, C23, C23};
  other[0].nsFootage = 1201;
  other[1].nsLine = 'S';
  other[2].ewFootage = 301;
  other[3].ewLine = 'W';
  other[4].section = 11;
  other[5].letterIndex = 3;
  other[6].number = 24;
  EXPECT_TRUE(C23 == Location(1200, 'N', 300, 'E', 10, 2, 23));
  EXPECT_FALSE(C23 != Location(1200, 'N', 300, 'E', 10, 2, 23));
  for (int field = 0; field < 7; ++field) {
    EXPECT_FALSE(C23 == other[field]) << field;
    // In C++17 the operator != is not derived from ==, so it has to be checked on its own.
    EXPECT_TRUE(C23 != other[field]) << field;
  }
}

TEST(DetectLayout, TellsEachTextByItself) {
  EXPECT_EQ(DetectLayout("1200FNL 300FEL 10-C-23").value(), Layout::FeetFirst);
  EXPECT_EQ(DetectLayout("10-C-23 1200FNL 300FEL").value(), Layout::SectionFirst);
  // a first number above 25 is a footage
  EXPECT_EQ(DetectLayout("30 FNL 300 FEL 10 C 23").value(), Layout::FeetFirst);
  // a word that cannot start a direction is a row letter
  EXPECT_EQ(DetectLayout("10 C 23 1200 FNL 300 FEL").value(), Layout::SectionFirst);
  // E starts a direction; the letter after the next number decides
  EXPECT_EQ(DetectLayout("10 E 23 1200 FNL 300 FEL").value(), Layout::SectionFirst);
  // FNL follows the 23, so 10 E and 23 FNL are the two footage pairs. In the text before, another
  // number follows the 23, which leaves E as the row letter.
  EXPECT_EQ(DetectLayout("10 E 23 FNL 10-C-23").value(), Layout::FeetFirst);
  // Nothing at all, no number, a number with no letter after it, and a number too large to hold.
  // The last gives LayoutUnknown and not FootageTooBig, because the telling comes before any
  // footage is read.
  for (const std::string_view text : {"", "ABC", "10", "12345678901FNL 300FEL 10-C-23"}) {
    const Result<Layout> layout = DetectLayout(text);
    ASSERT_FALSE(layout.ok()) << text;
    EXPECT_EQ(layout.error().code, ErrorCode::LayoutUnknown);
    EXPECT_EQ(layout.error().message, "Error: can't tell format of Carter coordinates");
  }
}

TEST(ReadOptions, AFixedLayoutIsNotTold) {
  ReadOptions sectionFirst;
  sectionFirst.layout = Layout::SectionFirst;
  // 1200 is taken as the section number because the layout says so. It fits the integer but not
  // 1..25, hence SectionOutOfRange and not SectionTooBig, which 40000 gives.
  const Result<CarterLocation> read = ParseCarter("1200FNL 300FEL 10-C-23", sectionFirst);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().code, ErrorCode::SectionOutOfRange);
  // Auto tells every text afresh: one call's layout does not hold for the next.
  EXPECT_TRUE(ParseCarter("10-C-23 1200FNL 300FEL").ok());
  // The two calls use opposite layouts one after the other, so a layout kept from the first would
  // make the second fail.
  EXPECT_TRUE(ParseCarter("1200FNL 300FEL 10-C-23").ok());
}

TEST(ReadOptions, LenientIgnoresTextAfterTheLastElement) {
  ReadOptions lenient;
  lenient.lenient = true;
  for (const std::string_view text :
       {"1200FNL 300FEL 10-C-23.5", "1200FNL 300FEL 10-C-2X", "1200FNL 300FEL 10-C-23 REMARK",
        "1200FNL 300FEL 10-C-23,", "10-C-23 1200FNL 300FEL.", "10-C-23 1200FNL 300FEL 5"}) {
    // Each text is read twice: the strict reading must refuse it as trailing text, which shows
    // that everything before was in order, and the lenient one must then take it. The leftovers
    // include a lone comma, a point, letters and a further number.
    const Result<CarterLocation> strict = ParseCarter(text);
    ASSERT_FALSE(strict.ok()) << text;
    EXPECT_EQ(strict.error().code, ErrorCode::TrailingText) << text;
    const Result<CarterLocation> accepted = ParseCarter(text, lenient);
    ASSERT_TRUE(accepted.ok()) << text << ": " << accepted.error().message;
  }
  EXPECT_EQ(ParseCarter("1200FNL 300FEL 10-C-2X").error().message,
            "Unexpected text after Carter coordinate, \"X\"");
  // The number ends at the X, so 2X gives section 2, not an error and not 23.
  EXPECT_EQ(ParseCarter("1200FNL 300FEL 10-C-2X", lenient).value(),
            Location(1200, 'N', 300, 'E', 10, 2, 2));
  const Result<LatLong> point = ToLatLong("1200FNL 300FEL 10-C-23 REMARK", lenient);
  ASSERT_TRUE(point.ok());
  // The option has to reach the conversion too, and the remark must not change the point.
  EXPECT_EQ(Fixed(point.value().latitude), " 36.730037");
}

TEST(RowLetter, NamesEveryRowAndNothingElse) {
  EXPECT_EQ(RowLetter(0), "A");
  EXPECT_EQ(RowLetter(25), "Z");
  // From 26 on the letter is doubled: index 26 + i is letter i written twice, so 32 is 26 + 6, GG,
  // the last of the 33 rows. An index outside 0..32 gives an empty name.
  EXPECT_EQ(RowLetter(26), "AA");
  EXPECT_EQ(RowLetter(32), "GG");
  EXPECT_EQ(RowLetter(-1), "");
  EXPECT_EQ(RowLetter(33), "");
}

TEST(SectionInState, AgreesWithTheConversionOfEverySection) {
  // A section is in the state exactly when its north-east corner converts.
  int inState = 0;
  // Goes through the whole grid, 33 rows by 92 numbers, 3036 pairs, with number 0 included.
  for (int letterIndex = 0; letterIndex <= 32; ++letterIndex) {
    for (int number = 0; number <= 91; ++number) {
      // Both footages are 0 and the section is 1, values that are in range for any section, so the
      // only reason left to refuse is the state's border.
      const Result<LatLong> corner = ToLatLong(Location(0, 'N', 0, 'E', 1, letterIndex, number));
      const bool converts = corner.ok();
      if (!converts) {
        EXPECT_EQ(corner.error().code, ErrorCode::NotInState);
      }
      EXPECT_EQ(SectionInState(letterIndex, number), converts) << letterIndex << "-" << number;
      inState += converts ? 1 : 0;
    }
  }
  // Agreement alone would still hold if both functions were wrong in the same way; the count fixes
  // how many of the 3036 pairs are in the state.
  EXPECT_EQ(inState, 1704);
}

TEST(SectionInState, RefusesRowsAndNumbersOffTheGrid) {
  // The first four pairs lie one step outside the rows or the numbers. The fifth, GG-60, is on the
  // grid but holds no section in the state.
  const std::pair<int, int> sections[] = {{-1, 10}, {33, 10}, {2, -1}, {2, 92}, {32, 60}};
  for (const auto& [letterIndex, number] : sections) {
    EXPECT_FALSE(SectionInState(letterIndex, number)) << letterIndex << "-" << number;
  }
  EXPECT_TRUE(SectionInState(2, 23));   // C-23
  EXPECT_TRUE(SectionInState(0, 69));   // A-69, the second range of row A
  EXPECT_FALSE(SectionInState(0, 19));  // A-19, between its ranges
}

TEST(Result, HoldsAValueOrAnError) {
  const Result<int> value(7);
  EXPECT_TRUE(value.ok());
  // The conversion to bool has to agree with ok(), since callers may write if (result), as the
  // Columns test does.
  EXPECT_TRUE(static_cast<bool>(value));
  EXPECT_EQ(value.value(), 7);
  const Result<int> error(Error{ErrorCode::NotInState, "no"});
  EXPECT_FALSE(error.ok());
  EXPECT_EQ(error.error().code, ErrorCode::NotInState);
  EXPECT_EQ(error.error().message, "no");
}

TEST(ParseAngle, ReadsARealElseDegreesMinutesSeconds) {
  struct Case {
    std::string_view text;
    double degrees;
  };
  const Case cases[] = {
      {" -85.25", -85.25},  // a real number
      {"-0", -0.0},         // a real keeps the sign of its zero
      {"37.5 ", 37.5},      // no real (nothing may follow one), but an angle of one word
      {"37 30 15.5", 37 + (30 + 15.5 / 60) / 60},
      {"37d30m15s", 37 + (30 + 15.0 / 60) / 60},
      {"37,30,15", 37 + (30 + 15.0 / 60) / 60},
      {"37D 30M 15S", 37 + (30 + 15.0 / 60) / 60},
      {"37s30d15m", 37 + (30 + 15.0 / 60) / 60},  // the letters only separate
      {"-85 30 0", -85.5},
      {"37 30.5", 37 + 30.5 / 60},
      {"37.5 30", 38.0},
      {"37 30 15 99", 37 + (30 + 15.0 / 60) / 60},  // a fourth word is ignored
      {"37 30 15 abc", 37 + (30 + 15.0 / 60) / 60},
      {"37 30 ", 37.5},  // separators after the last number end the angle
      {"-0 30", 0.5},    // zero degrees carry no sign
      {"37 59.99 59.99", 37 + (59.99 + 59.99 / 60) / 60},
      {"3.7e1 3e1", 37.5},  // numbers may carry an exponent
  };
  for (const Case& c : cases) {
    const Result<double> angle = ParseAngle(c.text);
    ASSERT_TRUE(angle.ok()) << c.text << ": " << angle.error().message;
    // Exact, which works because the expected values are written in the order the result is built,
    // degrees + (minutes + seconds / 60) / 60; dividing the seconds by 3600 instead could differ
    // in the last bit. A minus covers the whole angle: -85 30 0 is -85.5, not -84.5.
    EXPECT_EQ(angle.value(), c.degrees) << c.text;
    // -0.0 and 0.0 compare equal, so the sign needs its own check. It matters for -0, which keeps
    // its minus as a real number.
    EXPECT_EQ(std::signbit(angle.value()), std::signbit(c.degrees)) << c.text;
  }
}

TEST(ParseAngle, RefusesWithItsCode) {
  struct Case {
    std::string_view text;
    ErrorCode code;
  };
  const Case cases[] = {
      {"37 60", ErrorCode::MinutesOutOfRange},  // minutes stay below 60
      {"37 -5", ErrorCode::MinutesOutOfRange},  // a sign on minutes makes them negative
      {"37 30 60", ErrorCode::SecondsOutOfRange},
      {"", ErrorCode::AngleUnreadable},           // no word at all
      {" ,dms", ErrorCode::AngleUnreadable},      // separators only
      {"N37 30", ErrorCode::AngleUnreadable},     // the first word is no number
      {"37 x", ErrorCode::AngleUnreadable},       // nor is the second
      {"37 30 abc", ErrorCode::AngleUnreadable},  // nor the third
      {"37,5", ErrorCode::AngleUnreadable},       // a decimal comma makes minutes: 37 5 is read
  };
  for (const Case& c : cases) {
    const Result<double> angle = ParseAngle(c.text);
    // The code in this row is not looked at: without options a comma only separates, so the text
    // is read and has a value to check.
    if (c.text == "37,5") {
      // Thirty-seven degrees and five minutes, not 37.5.
      ASSERT_TRUE(angle.ok());
      // 5/60 of a degree, about 37.0833. The wider reading refuses a single comma like this one
      // instead.
      EXPECT_EQ(angle.value(), 37 + 5.0 / 60);
      continue;
    }
    ASSERT_FALSE(angle.ok()) << c.text;
    EXPECT_EQ(ErrorCodeName(angle.error().code), ErrorCodeName(c.code)) << c.text;
  }
}

TEST(Numbers, ReadTheSameRuleAsEveryFace) {
  EXPECT_EQ(ParseReal("37.5"), std::optional<double>(37.5));
  EXPECT_EQ(ParseReal(" -2e-3"), std::optional<double>(-0.002));
  EXPECT_EQ(ParseReal("+.5"), std::optional<double>(0.5));
  // A blank is taken before a real but not after one, which is why ParseAngle reads "37.5 " by its
  // second way. 2e38 is refused although a double could hold it, and so is the word inf.
  for (const std::string_view text : {"37.5 ", "37,5", "1e", "--5", "", "2e38", "inf"}) {
    EXPECT_FALSE(ParseReal(text).has_value()) << text;
  }
  EXPECT_EQ(ParseInteger(" 42"), std::optional<std::int16_t>(42));
  // A dollar sign starts a hexadecimal number: 1F is 1 * 16 + 15 = 31.
  EXPECT_EQ(ParseInteger("$1F"), std::optional<std::int16_t>(31));
  // 40000 does not fit the 16-bit result, whose largest value is 32767, and is refused rather than
  // wrapped.
  for (const std::string_view text : {"42 ", "4.0", "- 5", "40000", ""}) {
    EXPECT_FALSE(ParseInteger(text).has_value()) << text;
  }
}

TEST(FormatDegrees, FixedDecimalsHalvesAwayFromZero) {
  struct Case {
    double degrees;
    int decimals;
    std::string_view text;
  };
  // Halves are judged on the binary value. 0.0078125 is 1/128 and 37.125 has an eighth, both held
  // exactly, so they are true halves and go away from zero, to 0.007813 and 37.13.
  const Case cases[] = {
      {36.730037, 6, "36.730037"},
      {-87.5843565, 6, "-87.584356"},  // a little below the half in binary: down
      {0.0078125, 6, "0.007813"},      // an exact half, away from zero
      {-0.0078125, 6, "-0.007813"},
      {2.5, 0, "3"},  // no decimals: no point
      {-2.5, 0, "-3"},
      {37.0, 2, "37.00"},
      {37.125, 2, "37.13"},
      {-0.0000001, 6, "-0.000000"},  // negative, rounds to zero, keeps its sign
      {-0.0, 6, "0.000000"},         // a zero is not negative
      {999.99999951, 6, "1000.000000"},
      {1e20, 3, "100000000000000000000.000"},
      {0.1, 12, "0.100000000000"},
      {36.5, 12, "36.500000000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDegrees(c.degrees, c.decimals), c.text) << c.degrees << ", " << c.decimals;
    char out[MaxDegreesTextLength];
    const char* end = WriteDegrees(out, c.degrees, c.decimals);
    // The writer's text must match the string form, with its length taken from the returned end.
    EXPECT_EQ(std::string_view(out, static_cast<std::size_t>(end - out)), c.text);
  }
  EXPECT_EQ(FormatDegrees(-87.584357), "-87.584357");  // 6 decimals unless asked
  char out[MaxDegreesTextLength];
  // The lowest finite double has 309 digits before the point; with the sign, the point and the
  // most decimals allowed it fills the buffer to its last character. A terminating zero would have
  // no room.
  const char* end = WriteDegrees(out, -1.7976931348623157e308, MaxDegreesDecimals);
  EXPECT_EQ(static_cast<std::size_t>(end - out), MaxDegreesTextLength);  // the longest text
}

TEST(Columns, EachRowAsItsSingleCall) {
  // Two good rows, then three that fail for different reasons: two north-south footages, an empty
  // text and a section outside the state.
  const std::string_view texts[] = {"1200FNL 300FEL 10-C-23", "10-C-23 1200FNL 300FEL",
                                    "1200FNL 300FNL 10-C-23", "", "1200FNL 300FEL 10-GG-91"};
  constexpr std::size_t rows = sizeof texts / sizeof texts[0];
  double latitudes[rows];
  double longitudes[rows];
  // Only failing rows come back, in row order, each with its row number. next therefore moves
  // through errors once while the loop goes over all rows.
  const std::vector<RowError> errors = ToLatLongMany(texts, rows, latitudes, longitudes);
  std::size_t next = 0;
  for (std::size_t row = 0; row < rows; ++row) {
    const Result<LatLong> single = ToLatLong(texts[row]);
    if (single) {
      EXPECT_EQ(latitudes[row], single.value().latitude) << row;
      EXPECT_EQ(longitudes[row], single.value().longitude) << row;
      continue;
    }
    // A failed row gets NaN in both columns, so no number left in the array can pass for a result.
    EXPECT_TRUE(std::isnan(latitudes[row]) && std::isnan(longitudes[row])) << row;
    // Fatal, because the next lines index errors with next.
    ASSERT_LT(next, errors.size());
    EXPECT_EQ(errors[next].row, row);
    EXPECT_EQ(errors[next].error.message, single.error().message);
    ++next;
  }
  // next has reached the end of the list, so there is no error for a row that converted.
  EXPECT_EQ(next, errors.size());
  // Fixes the number of failures, as the loop would also pass if the column call and the single
  // call both refused everything.
  EXPECT_EQ(next, 3u);

  // And back, each form.
  const double pointLatitudes[] = {37.51, 40.0, 36.625, std::nan("")};
  const double pointLongitudes[] = {-85.03, -85.0, 88.625, -85.0};
  constexpr std::size_t points = 4;
  for (const TextForm form : {TextForm::Normal, TextForm::Expanded}) {
    // Each row owns a slot of MaxCarterTextLength characters starting at row *
    // MaxCarterTextLength. The texts are shorter or longer within it, so lengths tells how much of
    // a slot counts.
    char written[points * MaxCarterTextLength];
    std::size_t lengths[points];
    const std::vector<RowError> failed =
        ToCarterMany(pointLatitudes, pointLongitudes, points, form, written, lengths);
    std::size_t nextFailed = 0;
    for (std::size_t row = 0; row < points; ++row) {
      const Result<std::string> single =
          ToCarter({pointLatitudes[row], pointLongitudes[row]}, form);
      if (single) {
        EXPECT_EQ(std::string_view(written + row * MaxCarterTextLength, lengths[row]),
                  single.value());
        continue;
      }
      // Length 0 marks a failed row; what its slot holds is not looked at.
      EXPECT_EQ(lengths[row], 0u);
      ASSERT_LT(nextFailed, failed.size());
      EXPECT_EQ(failed[nextFailed].row, row);
      EXPECT_EQ(failed[nextFailed].error.message, single.error().message);
      ++nextFailed;
    }
    EXPECT_EQ(nextFailed, failed.size());
    EXPECT_EQ(nextFailed, 2u);
  }
}

}  // namespace
}  // namespace carter
