// Tests of the Carter text parser: the texts it accepts in each layout, the lines it writes for
// the texts it refuses, and the decision of the layout on the first text of a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseNames.hpp"
#include "carter/Grid.hpp"
#include "carter/NumberText.hpp"
#include "carter/Parser.hpp"
#include "carter/RecordingSink.hpp"
#include "carter/carter.hpp"

namespace carter {
namespace {

using test::RecordingSink;
using Lines = std::vector<std::string>;

// The aliases keep the table rows on one line. Undecided is Layout::Auto: the first text of a run
// starts from it, and a text that can be told apart replaces it with one of the other two.
constexpr Layout Undecided = Layout::Auto;
constexpr Layout FeetFirst = Layout::FeetFirst;
constexpr Layout SectionFirst = Layout::SectionFirst;

// A layout as a run has it: undecided for the run's first text, else already decided.
CarterTextLayout RunLayout(Layout format) {
  // The order matters: ResetCarterFormat puts the format back to Undecided, so a format assigned
  // before the call would be lost and the rows of decided runs would test detection instead.
  CarterTextLayout layout;
  ResetCarterFormat(layout);
  layout.format = format;
  return layout;
}

// The run's first text has identifier 1, later texts identifier 7.
std::string_view IdentifierFor(Layout run) {
  // The expected lines in the tables spell this identifier out, " at id 1" for Undecided rows and
  // " at id 7" for the others. Changing the layout a row starts from therefore means changing its
  // lines too.
  return run == Undecided ? "1" : "7";
}

// Fields: nsFootage, nsLine, ewFootage, ewLine, section, letterIndex, number.
struct GoodCase {
  Layout run;  // layout before the text; Undecided: first text of a run
  std::string_view text;
  Layout formatAfter;  // layout after the text
  CarterLocation expected;
};

// The fixture holds no state; each row carries its starting layout, text and results. The suites
// are split by the layout before the text, so the name of a failing test shows whether detection
// took part.
class ParseGood : public testing::TestWithParam<GoodCase> {};

// A good text has to do four things together: return true, write nothing, leave the expected
// layout and fill all fields. In rows of a decided run, formatAfter equals run, which shows that a
// successful parse does not change the decision.
TEST_P(ParseGood, ReadsTheLocation) {
  const GoodCase& row = GetParam();
  CarterTextLayout layout = RunLayout(row.run);
  RecordingSink sink;
  CarterLocation location;
  EXPECT_TRUE(ParseCarterText(layout, sink, IdentifierFor(row.run), row.text, location));
  EXPECT_EQ(sink.lines, Lines{});
  EXPECT_EQ(layout.format, row.formatAfter);
  EXPECT_FALSE(layout.programTerminated);
  EXPECT_EQ(location, row.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(FirstText, ParseGood, testing::Values(
    GoodCase{Undecided, "1200FNL 300FEL 10-C-23",       FeetFirst,    {1200, 'N',  300, 'E', 10,  2, 23}},
    GoodCase{Undecided, "0450FSL1200FWL05 C34",         FeetFirst,    { 450, 'S', 1200, 'W',  5,  2, 34}},
    GoodCase{Undecided, "0450 FSL x 1200 FWL 05- C-34", FeetFirst,    { 450, 'S', 1200, 'W',  5,  2, 34}},
    GoodCase{Undecided, "0FNL 300FEL 10-C-23",          FeetFirst,    {   0, 'N',  300, 'E', 10,  2, 23}},
    GoodCase{Undecided, "5FNL 300FEL 10-C-23",          FeetFirst,    {   5, 'N',  300, 'E', 10,  2, 23}},
    GoodCase{Undecided, "10FNL 50FEL 10-C-23",          FeetFirst,    {  10, 'N',   50, 'E', 10,  2, 23}},
    GoodCase{Undecided, "10fnl 50fel 10-c-23",          FeetFirst,    {  10, 'N',   50, 'E', 10,  2, 23}},
    GoodCase{Undecided, "10 NORTH 300 EAST 5-C-23",     FeetFirst,    {  10, 'N',  300, 'E',  5,  2, 23}},
    GoodCase{Undecided, "10-C-23 1200FNL 300FEL",       SectionFirst, {1200, 'N',  300, 'E', 10,  2, 23}},
    GoodCase{Undecided, "   10-C-23 1200FNL 300FEL",    SectionFirst, {1200, 'N',  300, 'E', 10,  2, 23}},
    GoodCase{Undecided, "10 - C - 23, 1200 FSL x 300 FWL", SectionFirst, {1200, 'S', 300, 'W', 10, 2, 23}},
    GoodCase{Undecided, "10 E 23 1200 FNL 300 FEL",     SectionFirst, {1200, 'N',  300, 'E', 10,  4, 23}},
    GoodCase{Undecided, "10 C 23 1200 FNL 300 FEL",     SectionFirst, {1200, 'N',  300, 'E', 10,  2, 23}}
), test::CaseByText{});

// With the layout already decided, these rows test only the reading of the parts. The pairs may
// come in either order: "300 fel, 1200 fnl" still gives 1200 N and 300 E. Letter indexes count
// from A = 0, so C is 2, X is 23, AA is 26 and GG is 26 + 6 = 32. The footage 32767 is the largest
// accepted, while 40000 is refused in the ParseBad table. Text after a complete location, such as
// REMARK, is ignored, and a 5-minute number of 0 is valid although a 1-minute section of 0 is not.
INSTANTIATE_TEST_SUITE_P(FeetFirstRun, ParseGood, testing::Values(
    GoodCase{FeetFirst, "300 fel, 1200 fnl, 10 c 23",   FeetFirst, {1200, 'N', 300, 'E', 10,  2, 23}},
    GoodCase{FeetFirst, "1200FNL,300FEL,10,C,23",       FeetFirst, {1200, 'N', 300, 'E', 10,  2, 23}},
    GoodCase{FeetFirst, "1200FNL x x 300FEL 10-C-23",   FeetFirst, {1200, 'N', 300, 'E', 10,  2, 23}},
    GoodCase{FeetFirst, "1200FNL x, 300FEL 10-C-23",    FeetFirst, {1200, 'N', 300, 'E', 10,  2, 23}},
    GoodCase{FeetFirst, "1200FNL 300FEL 10 - , C-23",   FeetFirst, {1200, 'N', 300, 'E', 10,  2, 23}},
    GoodCase{FeetFirst, "\t1200FNL\t300FEL\t10\tC\t23", FeetFirst, {1200, 'N', 300, 'E', 10,  2, 23}},
    GoodCase{FeetFirst, "1200fnl300FEL10c23",           FeetFirst, {1200, 'N', 300, 'E', 10,  2, 23}},
    GoodCase{FeetFirst, "1200 SOUTH 300 EAST 10-X-5",   FeetFirst, {1200, 'S', 300, 'E', 10, 23,  5}},
    GoodCase{FeetFirst, "1200 NORTH 300 WEST 10-AA-5",  FeetFirst, {1200, 'N', 300, 'W', 10, 26,  5}},
    GoodCase{FeetFirst, "1200 FNL 300 NE 10-C-23",      FeetFirst, {1200, 'N', 300, 'E', 10,  2, 23}},
    GoodCase{FeetFirst, "01200FNL 00300FEL 010-C-023",  FeetFirst, {1200, 'N', 300, 'E', 10,  2, 23}},
    GoodCase{FeetFirst, "32767FNL 300FEL 10-C-23",      FeetFirst, {32767, 'N', 300, 'E', 10, 2, 23}},
    GoodCase{FeetFirst, "1200FNL 300FEL 10-C-23 REMARK", FeetFirst, {1200, 'N', 300, 'E', 10, 2, 23}},
    GoodCase{FeetFirst, "1200FNL 300FEL 10-GG-91",      FeetFirst, {1200, 'N', 300, 'E', 10, 32, 91}},
    GoodCase{FeetFirst, "1200FNL 300FEL 10-C-0",        FeetFirst, {1200, 'N', 300, 'E', 10,  2,  0}}
), test::CaseByText{});

// In the first row FNWL holds both N and W and is read as W, so 1200 becomes the east/west footage
// and 300 FSL the north/south one; 300 NE in the feet-first table likewise gives E. Letters after
// the line letter do not matter, as FELIX shows. The last row combines the limits: section 25,
// letter index 32, number 0 and two zero footages.
INSTANTIATE_TEST_SUITE_P(SectionFirstRun, ParseGood, testing::Values(
    GoodCase{SectionFirst, "10-C-23 1200FNWL 300FSL",    SectionFirst, {300, 'S', 1200, 'W', 10, 2, 23}},
    GoodCase{SectionFirst, "10-C-23 1200 FNL 300 FELIX", SectionFirst, {1200, 'N', 300, 'E', 10, 2, 23}},
    GoodCase{SectionFirst, "25-GG-0 0 FSL 0 FEL",        SectionFirst, {0, 'S', 0, 'E', 25, 32, 0}}
), test::CaseByText{});
// clang-format on

struct BadCase {
  Layout run;  // layout before the text; Undecided: first text of a run
  std::string_view text;
  // A failure in a footage pair gives a single line. When the scanner stops or the letter is
  // refused within the section part, a second line names the piece that could not be had: "1200FNL
  // 300FEL 10-" gives "not complete" and then the line about the missing letter.
  Lines lines;  // every line written, in order
  std::string_view name;
};

// Two tests run over every row, one through CarterToLatLong and one through ToLatLong. A new row
// must therefore hold for both calls, and its lines must end in the identifier that IdentifierFor
// gives for its layout.
class ParseBad : public testing::TestWithParam<BadCase> {};

// These texts fail in the parse, before there is a location to convert, and both coordinates come
// back as zero. The run itself goes on, which sets these rows apart from those of
// UndecidableFirstText.
TEST_P(ParseBad, WritesItsLinesAndLeavesZeros) {
  const BadCase& row = GetParam();
  CarterTextLayout layout = RunLayout(row.run);
  RecordingSink sink;
  // Starting at 1.0 makes the later checks for 0.0 meaningful: they pass only if the failing call
  // wrote both outputs.
  double latitude = 1.0;
  double longitude = 1.0;
  EXPECT_FALSE(
      CarterToLatLong(layout, sink, IdentifierFor(row.run), row.text, latitude, longitude));
  // The whole vector is compared, so an extra line, a missing one or a changed order fails the
  // test, as does a change of wording.
  EXPECT_EQ(sink.lines, row.lines);
  EXPECT_EQ(latitude, 0.0);
  EXPECT_EQ(longitude, 0.0);
  // Only a first text whose layout can't be told sets this flag. The Undecided rows here do settle
  // a layout before they fail, so the flag has to stay false for them as well.
  EXPECT_FALSE(layout.programTerminated);
}

// The public call refuses the same text with the same words: the lines without " at id " and
// the identifier, two lines joined by "; ".
TEST_P(ParseBad, PublicCallGivesTheSameWords) {
  const BadCase& row = GetParam();
  ReadOptions options;
  options.lenient = true;
  // For Undecided rows the layout in the options keeps its default, so the public call has to
  // settle the layout from the text itself, as the first text of a run does. For the other rows
  // the layout is handed over and no detection is wanted.
  if (row.run != Undecided) {
    options.layout = row.run == FeetFirst ? Layout::FeetFirst : Layout::SectionFirst;
  }
  const Result<LatLong> point = ToLatLong(row.text, options);
  // ASSERT rather than EXPECT, because the error is read further down and exists only when the
  // result is not ok.
  ASSERT_FALSE(point.ok());
  const std::string suffix = " at id " + std::string(IdentifierFor(row.run));
  std::string expected;
  for (const std::string& line : row.lines) {
    // This check has to come before the subtraction below. Sizes are unsigned, so for a line
    // shorter than the suffix the difference would wrap to a huge position and substr would throw
    // instead of giving a readable failure.
    ASSERT_GE(line.size(), suffix.size());
    ASSERT_EQ(line.substr(line.size() - suffix.size()), suffix);
    // The separator goes in only once something stands before it, so a single line gets none. For
    // "1200FNL 300FEL 10-" the result is "Carter coordinate not complete; Can't find 5-minute
    // section letter".
    if (!expected.empty()) expected += "; ";
    expected += line.substr(0, line.size() - suffix.size());
  }
  EXPECT_EQ(point.error().message, expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(FeetFirstRun, ParseBad, testing::Values(
    BadCase{FeetFirst, "1200FNL 300FNL 10-C-23",     {"Error: east or west footages missing at id 7"}, "two north/south pairs"},
    BadCase{FeetFirst, "1200FEL 300FWL 10-C-23",     {"Error: north or south footages missing at id 7"}, "two east/west pairs"},
    BadCase{FeetFirst, "1200FT 300FEL 10-C-23",      {"Error: can't find N, S, E, or W in \"FT\" at id 7"}, "direction token without a line letter"},
    BadCase{FeetFirst, "40000FNL 300FEL 10-C-23",    {"Error in footage value \"40000\" at id 7"}, "footage above 32767"},
    BadCase{FeetFirst, "12345678901FNL 300FEL 10-C-23", {"Error in footage value \"12345678901\" at id 7"}, "eleven digits must not overflow"},
    BadCase{FeetFirst, "1200.5FNL 300FEL 10-C-23",   {"Bad or unexpected character in Carter coordinate, \".\" at id 7"}, "no decimal footages"},
    BadCase{FeetFirst, "1200FNL - 300FEL 10-C-23",   {"Bad or unexpected character in Carter coordinate, \"-\" at id 7"}, "hyphen between the pairs"},
    BadCase{FeetFirst, "1200FNL ,x 300FEL 10-C-23",  {"Bad or unexpected character in Carter coordinate, \"x\" at id 7"}, "comma before x between the pairs; shown as written"},
    BadCase{FeetFirst, "1200FNL 300FEL 10\t-C-23",   {"Bad or unexpected character in Carter coordinate, \"-\" at id 7",
                                                      "Can't find 5-minute section letter at id 7"}, "tab before a hyphen ahead of the letter"},
    BadCase{FeetFirst, "1200FNL 300FEL 26-C-23",     {"Error: 1-minute section number out of range at id 7"}, "1-minute section above 25"},
    BadCase{FeetFirst, "1200FNL 300FEL 0-C-23",      {"Error: 1-minute section number out of range at id 7"}, "1-minute section 0"},
    BadCase{FeetFirst, "1200FNL 300FEL 99999-C-23",  {"Can't convert \"99999\" to integer 1-minute section number at id 7"}, "1-minute section above 32767"},
    BadCase{FeetFirst, "1200FNL 300FEL 10-HH-23",    {"Invalid Carter coordinate 5-minute letter \"HH\" at id 7",
                                                      "Can't convert \"HH\" to 5-minute section letter at id 7"}, "no such row letter"},
    BadCase{FeetFirst, "1200FNL 300FEL 10-aaa-23",   {"Invalid Carter coordinate 5-minute letter \"AAA\" at id 7",
                                                      "Can't convert \"AAA\" to 5-minute section letter at id 7"}, "three letters, upper-cased in the lines"},
    BadCase{FeetFirst, "1200FNL 300FEL 10-C-92",     {"Error: 5-minute section number, 92, out of range at id 7"}, "5-minute number above 91"},
    BadCase{FeetFirst, "1200FNL 300FEL 10-C-0092",   {"Error: 5-minute section number, 92, out of range at id 7"}, "leading zeros not repeated in the line"},
    BadCase{FeetFirst, "1200FNL 300FEL 10-c-99999",  {"Can't convert \"99999\" to integer 5-minute section number at id 7"}, "5-minute number above 32767"},
    BadCase{FeetFirst, "1200FNL 300FEL",             {"Carter coordinate not complete at id 7",
                                                      "Error: Can't find 1-minute section number at id 7"}, "ends before the section part"},
    BadCase{FeetFirst, "1200FNL 300FEL 10-",         {"Carter coordinate not complete at id 7",
                                                      "Can't find 5-minute section letter at id 7"}, "ends before the letter"},
    BadCase{FeetFirst, "1200FNL 300FEL 10-C",        {"Carter coordinate not complete at id 7",
                                                      "Can't find 5-minute section number at id 7"}, "ends before the number"},
    BadCase{FeetFirst, "1200FNL   ",                 {"Carter coordinate not complete at id 7"}, "ends in spaces before the second pair"},
    BadCase{FeetFirst, "1200FNL x,\t",               {"Carter coordinate not complete at id 7"}, "ends in x, a comma and a tab before the second pair"},
    BadCase{FeetFirst, "1200",                       {"Carter coordinate not complete at id 7"}, "ends before the first direction token"},
    BadCase{FeetFirst, "",                           {"Carter coordinate not complete at id 7"}, "empty text"},
    BadCase{FeetFirst, "10-C-23 1200FNL 300FEL",     {"Bad or unexpected character in Carter coordinate, \"-\" at id 7"}, "a section-first text in a feet-first run"},
    BadCase{FeetFirst, "ABC",                        {"Bad or unexpected character in Carter coordinate, \"A\" at id 7"}, "detection is not repeated"}
), test::NamedCase{});

// The decided layout is applied even to a text that plainly has the other one: in the first row
// 1200 is read as the 1-minute section and refused, since sections run from 1 to 25. The second
// row shows that a hyphen may join the parts of the section but may not stand between them and the
// first footage.
INSTANTIATE_TEST_SUITE_P(SectionFirstRun, ParseBad, testing::Values(
    BadCase{SectionFirst, "1200FNL 300FEL 10-C-23",  {"Error: 1-minute section number out of range at id 7"}, "a feet-first text in a section-first run"},
    BadCase{SectionFirst, "10-C-23-1200FNL 300FEL",  {"Bad or unexpected character in Carter coordinate, \"-\" at id 7"}, "hyphen before the first pair"},
    BadCase{SectionFirst, "10-C-23 1200FNL   ",      {"Carter coordinate not complete at id 7"}, "ends in spaces before the second pair"}
), test::NamedCase{});

// First texts that decide a layout and then fail to parse: the run goes on.
INSTANTIATE_TEST_SUITE_P(FirstText, ParseBad, testing::Values(
    BadCase{Undecided, "10 C",                       {"Carter coordinate not complete at id 1",
                                                      "Can't find 5-minute section number at id 1"}, "section first at the row letter; then the number is missing"},
    BadCase{Undecided, "10 AN 300 FEL 5-C-23",       {"Invalid Carter coordinate 5-minute letter \"AN\" at id 1",
                                                      "Can't convert \"AN\" to 5-minute section letter at id 1"}, "section first at AN, which is no row letter"},
    BadCase{Undecided, "-10-C-23 1200FNL 300FEL",    {"Bad or unexpected character in Carter coordinate, \"-\" at id 1",
                                                      "Error: Can't find 1-minute section number at id 1"}, "detection skips the leading hyphen, the parse does not"}
), test::NamedCase{});
// clang-format on

TEST(ParseFirstText, FailedPartsOfDecidingTextsKeepTheLayout) {
  // The same three texts stand in the ParseBad table for first texts, which checks their lines but
  // not the layout left behind. A text added there belongs here too if its decision should be
  // pinned.
  struct Row {
    std::string_view text;
    Layout formatAfter;
  };
  for (const Row row : {Row{"10 C", SectionFirst}, Row{"10 AN 300 FEL 5-C-23", SectionFirst},
                        Row{"-10-C-23 1200FNL 300FEL", SectionFirst}}) {
    CarterTextLayout layout = RunLayout(Undecided);
    RecordingSink sink;
    CarterLocation location;
    EXPECT_FALSE(ParseCarterText(layout, sink, "1", row.text, location));
    // The decision outlives the failed parse, so the next text of the run would be read section
    // first without new detection. The streamed text tells which of the three rows failed.
    EXPECT_EQ(layout.format, row.formatAfter) << row.text;
  }
}

// Detection may stop without a line of its own: a first or second number that is too big leaves
// scannerLines empty, and only the closing lines are written. When the text runs out or holds an
// unexpected character, the scanner's line comes first.
struct UndecidableCase {
  std::string_view text;
  Lines scannerLines;  // lines of detection's scanner before the three closing lines
  std::string_view name;
};

class UndecidableFirstText : public testing::TestWithParam<UndecidableCase> {};

// This is the one kind of bad text that ends a run. Without a layout the later texts could not be
// read either, so the call sets programTerminated besides returning false and zeroing both
// outputs.
TEST_P(UndecidableFirstText, EndsTheRun) {
  const UndecidableCase& row = GetParam();
  CarterTextLayout layout = RunLayout(Undecided);
  RecordingSink sink;
  double latitude = 1.0;
  double longitude = 1.0;
  EXPECT_FALSE(CarterToLatLong(layout, sink, "1", row.text, latitude, longitude));
  // The order is part of the check: the scanner's line, if there is one, precedes the three
  // closing lines.
  Lines expected = row.scannerLines;
  expected.push_back("Error: can't tell format of Carter coordinates");
  // The text is quoted exactly as given, with its leading spaces and tabs. The two leading spaces
  // belong to the expected line, as they do in the one after it.
  expected.push_back("  Carter coordinate string \"" + std::string(row.text) +
                     "\" invalid at id 1");
  expected.push_back("  Program terminated.");
  EXPECT_EQ(sink.lines, expected);
  EXPECT_TRUE(layout.programTerminated);
  // No layout is guessed when detection fails; the format stays as it was before the call.
  EXPECT_EQ(layout.format, Undecided);
  EXPECT_EQ(latitude, 0.0);
  EXPECT_EQ(longitude, 0.0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Detection, UndecidableFirstText, testing::Values(
    UndecidableCase{"ABC",                           {"Bad or unexpected character in Carter coordinate, \"A\" at id 1"}, "no digit to start with"},
    UndecidableCase{"10",                            {"Carter coordinate not complete at id 1"}, "nothing after the first number"},
    UndecidableCase{"",                              {"Carter coordinate not complete at id 1"}, "nothing at all"},
    UndecidableCase{" -x\t",                         {"Carter coordinate not complete at id 1"}, "only separators"},
    UndecidableCase{"12345678901FNL 300FEL 10-C-23", {}, "first number too big: no line of its own"},
    UndecidableCase{"10FNL 99999FEL 10-C-23",        {}, "second number too big: no line of its own"},
    UndecidableCase{"10FNL",                         {"Carter coordinate not complete at id 1"}, "direction token but no second number"},
    UndecidableCase{"10 ,5",                         {"Bad or unexpected character in Carter coordinate, \"5\" at id 1"}, "a digit cannot follow the first number directly after spaces and a comma"}
), test::NamedCase{});
// clang-format on

TEST(ParseFirstText, LayoutIsKeptForTheRestOfTheRun) {
  // One layout object serves all calls here, because the decision is carried from text to text in
  // it and nowhere else in this test.
  CarterTextLayout layout = RunLayout(Undecided);
  RecordingSink sink;
  CarterLocation location;
  EXPECT_TRUE(ParseCarterText(layout, sink, "1", "10-C-23 1200FNL 300FEL", location));
  EXPECT_EQ(layout.format, SectionFirst);
  // A feet-first text is now read section first and fails.
  EXPECT_FALSE(ParseCarterText(layout, sink, "2", "1200FNL 300FEL 10-C-23", location));
  // A failure does not reopen the decision, even though the failing text would have been told feet
  // first had it been the first of the run.
  EXPECT_EQ(layout.format, SectionFirst);
  EXPECT_EQ(sink.lines, Lines{"Error: 1-minute section number out of range at id 2"});
  // Only an explicit reset makes the next text count as the first again.
  ResetCarterFormat(layout);
  EXPECT_EQ(layout.format, Undecided);
}

// Covers the whole path in one call: detection on an undecided layout, the parse and the
// conversion by the grid.
TEST(CarterToLatLong, ConvertsTheParsedLocation) {
  CarterTextLayout layout = RunLayout(Undecided);
  RecordingSink sink;
  double latitude = 0.0;
  double longitude = 0.0;
  EXPECT_TRUE(CarterToLatLong(layout, sink, "1", "1200FNL 2000FWL 13-A-10", latitude, longitude));
  EXPECT_EQ(sink.lines, Lines{});
  // The values are compared as RealText writes them, here with six decimals, so the check does not
  // hang on the last bits of a double. The leading space stands where a negative value has its
  // minus sign, as in the longitude below.
  EXPECT_EQ(RealText(latitude), " 36.546704");
  EXPECT_EQ(RealText(longitude), "-88.709861");
}

// Both texts parse without fault, and 10-GG-91 is even a row of the good table. The failures come
// from the conversion afterwards, and their lines reach the same sink with the identifier of the
// call that caused them.
TEST(CarterToLatLong, PassesOnTheGridsFailures) {
  CarterTextLayout layout = RunLayout(FeetFirst);
  RecordingSink sink;
  double latitude = 1.0;
  double longitude = 1.0;
  EXPECT_FALSE(CarterToLatLong(layout, sink, "7", "1200FNL 300FEL 10-GG-91", latitude, longitude));
  EXPECT_EQ(latitude, 0.0);
  EXPECT_EQ(longitude, 0.0);
  // An east/west failure leaves the latitude.
  EXPECT_FALSE(CarterToLatLong(layout, sink, "8", "0FSL 4880FEL 21-E-10", latitude, longitude));
  EXPECT_EQ(RealText(latitude), " 36.833333");
  EXPECT_EQ(longitude, 0.0);
  // The parentheses around the list are needed: EXPECT_EQ is a macro, and the preprocessor would
  // take the comma between the two strings, which braces do not protect, for one between macro
  // arguments.
  EXPECT_EQ(sink.lines, (Lines{"5-minute section, \"GG-91\", is not in Kentucky at id 7",
                               "Footage from east/west line is out of range at id 8"}));
}

// Text length has no small limit in either direction: 400 characters after a complete location are
// skipped, and a number of 400 digits is refused as a footage and quoted in full in its line.
TEST(CarterToLatLong, LongTextIsReadWithoutHarm) {
  const std::string longText = "1200FNL 300FEL 10-C-23 " + std::string(400, 'x');
  const std::string longDigits(400, '9');
  CarterTextLayout layout = RunLayout(Undecided);
  RecordingSink sink;
  CarterLocation location;
  EXPECT_TRUE(ParseCarterText(layout, sink, "1", longText, location));
  // This call relies on the one before, which settled the layout as feet first. The digits are
  // therefore read as a footage and get a line of their own; as a first text, a number too big
  // would end the run instead.
  EXPECT_FALSE(ParseCarterText(layout, sink, "2", longDigits, location));
  EXPECT_EQ(sink.lines, Lines{"Error in footage value \"" + longDigits + "\" at id 2"});
}

// The shortcut for the forms carter writes gives what the token scanner gives, or leaves the
// text to it.
CarterLocation ByTokens(std::string_view text, bool& isRead) {
  // The location is returned even when the scanner refuses the text, so callers have to look at
  // isRead before trusting it. The failure is dropped because these tests compare locations, not
  // messages.
  CarterLocation location;
  detail::Failure failure;
  isRead = detail::ReadCarterTextByTokens(text, FeetFirst, true, location, failure);
  return location;
}

// The round trip goes from location to text by WriteCarter and back by two independent readers,
// the shortcut and the scanner. Both must return the location that was written, so a change to the
// written form that only one of them follows shows up here.
TEST(WrittenForm, EveryWrittenTextIsReadAsTheScannerReadsIt) {
  // Every section in the state, in both forms, with footages and lines that vary with it.
  int written = 0;
  for (int letterIndex = 0; letterIndex <= LastLetterIndex; ++letterIndex) {
    for (int number = 0; number <= LastNumber; ++number) {
      if (!detail::IsSectionInState(letterIndex, number)) continue;
      // Numbers stay below 100, so each section gets its own seed. For letter index 2 and number
      // 23 the seed is 223: the footages are 1561 % 3037 = 1561 and 2899 % 2466 = 433, the lines S
      // and W, and the section 223 % 25 + 1 = 24. The remainders keep footages to four digits and
      // the section within 1 to 25, as the written form needs.
      const int seed = letterIndex * 100 + number;
      CarterLocation location;
      location.nsFootage = static_cast<std::int16_t>(seed * 7 % 3037);
      location.nsLine = seed % 2 == 0 ? 'N' : 'S';
      location.ewFootage = static_cast<std::int16_t>(seed * 13 % 2466);
      location.ewLine = seed % 3 == 0 ? 'E' : 'W';
      location.section = static_cast<std::int8_t>(seed % 25 + 1);
      location.letterIndex = static_cast<std::int8_t>(letterIndex);
      location.number = static_cast<std::int8_t>(number);
      for (const TextForm form : {TextForm::Normal, TextForm::Expanded}) {
        char buffer[MaxCarterTextLength];
        // WriteCarter returns the position after the last character it wrote, so the length is the
        // distance from the start of the buffer. The view points into the buffer and is valid only
        // within this pass of the loop.
        const std::string_view text(
            buffer, static_cast<std::size_t>(WriteCarter(buffer, location, form) - buffer));
        SCOPED_TRACE(std::string(text));
        CarterLocation fast;
        ASSERT_TRUE(detail::ReadWrittenForm(text, fast));
        EXPECT_EQ(fast, location);
        bool isRead = false;
        // ByTokens has to run before isRead is checked on the next line, since the call is what
        // sets it.
        EXPECT_EQ(ByTokens(text, isRead), location);
        EXPECT_TRUE(isRead);
        // The public calls take the shortcut without asking the probe.
        detail::Failure failure;
        // If the probe told another layout for a text the shortcut takes, the result would depend
        // on which way the text was read.
        EXPECT_EQ(detail::ProbeFormat(text, failure), FeetFirst);
        ++written;
      }
    }
  }
  // The count guards against loops that skip too much: with every section rejected, the checks
  // above would pass without having run. Two forms of 1704 sections make 3408 texts.
  EXPECT_EQ(written, 2 * 1704);  // every section of the state
}

TEST(WrittenForm, SmallFootagesAreStillToldFeetFirst) {
  // Footages that could be a 1-minute section or a 5-minute number, where the probe looks further.
  // clang-format off
  const std::string_view texts[] = {
    "0000FNL0000FWL01 A00",         "0001FSL0091FEL25 Q17",
    "0025FNL0000FWL22 M54",         "0012FNL0050FWL05AA60",
    "0000 FNL x 0000 FWL 01- A-00", "0025 FSL x 0091 FEL 25- Q-17",
  };
  // clang-format on
  for (const std::string_view text : texts) {
    SCOPED_TRACE(std::string(text));
    CarterLocation location;
    // The shortcut must accept the text first, or the agreement of the probe below would say
    // nothing about it. The rows cover both forms and footages at the limits, such as 25 for a
    // section and 91 for a number.
    EXPECT_TRUE(detail::ReadWrittenForm(text, location));
    detail::Failure failure;
    EXPECT_EQ(detail::ProbeFormat(text, failure), FeetFirst);
  }
}

// The shortcut is strict where the scanner is lenient: lower case, a capital X or one trailing
// space is enough for it to decline. Length alone does not decide either, since "24270FNL967FWL22
// M54" has the 20 characters of a valid text but its pieces are shifted.
TEST(WrittenForm, OtherTextsAreLeftToTheScanner) {
  struct Case {
    std::string_view text;
    bool isTaken;  // by the shortcut
  };
  // clang-format off
  const Case cases[] = {
    {"2427FNL0967FWL22 M54",         true},
    {"2427 FNL x 0967 FWL 22- M-54", true},
    {"0045FSL1210FEL03AA60",         true},
    {"0045 FSL x 1210 FEL 03-AA-60", true},
    {"2427fnl0967FWL22 M54",         false},  // lower case
    {"2427FNL0967FWL22 m54",         false},
    {"2427 FNL X 0967 FWL 22- M-54", false},  // capital X
    {"2427FNL0967FWL26 M54",         false},  // section out of range
    {"2427FNL0967FWL00 M54",         false},
    {"2427FNL0967FWL22 M92",         false},  // number out of range
    {"2427FNL0967FWL22AB54",         false},  // no row
    {"2427FNL0967FWL22HH54",         false},
    {"2427FNL0967FWL22  54",         false},  // no row letter
    {"2427FNL0967FWL22M 54",         false},
    {"2427FEL0967FWL22 M54",         false},  // two east/west pairs
    {"0967FWL2427FNL22 M54",         false},  // pairs the other way round
    {"2427FNL0967FWL22 M54 ",        false},  // longer
    {"2427FNL0967FWL22 M5",          false},  // shorter
    {" 2427FNL0967FWL22 M5",         false},
    {"24270FNL967FWL22 M54",         false},  // pieces not at their places
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    CarterLocation fast;
    // 99 lies above the highest 5-minute number, 91, so it cannot be mistaken for a value that the
    // shortcut read.
    fast.number = 99;  // left as it was when not taken
    const bool isTaken = detail::ReadWrittenForm(c.text, fast);
    EXPECT_EQ(isTaken, c.isTaken);
    bool isRead = false;
    // The scanner reads every row, but its answer counts only for the texts the shortcut takes.
    // The others may go either way: it accepts the lower-case rows and refuses section 26.
    const CarterLocation scanned = ByTokens(c.text, isRead);
    if (isTaken) {
      EXPECT_TRUE(isRead);
      EXPECT_EQ(fast, scanned);
    } else {
      // A text that is declined must leave the location alone, even when the fault lies near its
      // end and the pieces before it were good, as in "2427FNL0967FWL22 M92".
      EXPECT_EQ(fast.number, 99);
    }
  }
}

}  // namespace
}  // namespace carter
