// Angles, integer and angle questions, and the fields of records.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dialogue/Console.hpp"
#include "dialogue/ScriptConsole.hpp"
#include "input/Angle.hpp"
#include "input/NumericInput.hpp"
#include "input/RecordFile.hpp"

namespace carter {
namespace {

// Keeps a string of its own for each reported line, since a string_view may point at text that is
// gone once the call returns.
struct RecordingSink : MessageSink {
  void Line(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

// The comparison is exact, so the expected values are written with the grouping degrees + (minutes
// + seconds / 60) / 60; a different grouping could round to another double. For 37 30 15.5 this is
// 15.5 / 60 = 0.25833, then 30.25833 / 60 = 0.50431, giving 37.50431. The sink must stay empty on
// success.
TEST(ParseAngle, ReadsDegreesMinutesSeconds) {
  struct Case {
    const char* text;
    double angle;
  };
  const Case cases[] = {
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
      {"37 ", 37.0},      // trailing separators end the angle
      {"37 30 ", 37.5},
      {"-0 30", 0.5},     // zero degrees carry no sign
      {"37 59.99 59.99", 37 + (59.99 + 59.99 / 60) / 60},
      {"3.7e1 3e1", 37.5},  // numbers may carry an exponent
  };
  for (const auto& c : cases) {
    RecordingSink sink;
    double angle = -1;
    ASSERT_TRUE(input::ParseAngle(sink, c.text, angle)) << c.text;
    EXPECT_EQ(angle, c.angle) << c.text;
    EXPECT_TRUE(sink.lines.empty()) << c.text;
  }
}

// A refusal sets the result to 0, overwriting the -1 put in beforehand, so a caller can't keep a
// stale angle. Just the range errors of minutes and seconds name a reason; words that are no
// numbers fail without a line.
TEST(ParseAngle, RefusesWithOrWithoutAMessage) {
  struct Case {
    const char* text;
    const char* message;  // empty: fails quietly
  };
  const Case cases[] = {
      {"37 60", "Bad number of minutes"},     // minutes must stay below 60
      {"37 -5", "Bad number of minutes"},     // a sign on minutes makes them negative
      {"37 30 60", "Bad number of seconds"},  // seconds must stay below 60
      {"37 30 -1", "Bad number of seconds"},
      {"", ""},                               // no word at all
      {" ,dms", ""},                          // separators only
      {"N37 30", ""},                         // the first word is no number
      {"37 x", ""},                           // nor is the second
      {"37 30 abc", ""},                      // nor the third
      {"37:30:15", ""},                       // a colon is no separator
  };
  for (const auto& c : cases) {
    RecordingSink sink;
    double angle = -1;
    EXPECT_FALSE(input::ParseAngle(sink, c.text, angle)) << c.text;
    EXPECT_EQ(angle, 0.0) << c.text;
    const std::vector<std::string> expected =
        *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{};
    EXPECT_EQ(sink.lines, expected) << c.text;
  }
}

// Runs one question against scripted keys and gives the transcript.
template <typename Ask>
std::string Transcript(const std::string& keys, Ask ask) {
  // The keyboard and screen are declared before the console built on them, so they outlive it,
  // also when ask throws.
  testing::ScriptKeyboard keyboard(keys);
  testing::RecordingScreen screen;
  dialogue::Console console(keyboard, screen);
  ask(console);
  return screen.Text();
}

// Both limits are allowed values: 8 and 2049 are refused, 9 and 2048 taken. The whole line must be
// the number, so a trailing letter or space is refused like an empty line. Each refusal writes the
// same two lines and the question again.
TEST(ReadInteger, AsksAgainUntilInRange) {
  std::int16_t value = 0;
  const std::string text = Transcript("8\n2049\n12a\n12 \n\n9\n", [&](dialogue::Console& c) {
    value = input::ReadInteger(c, "Enter record length: ", 9, 2048,
                               "Record length must be between 9 and 2048");
  });
  EXPECT_EQ(value, 9);
  std::string expected;
  for (const char* typed : {"8", "2049", "12a", "12 ", ""}) {
    expected += std::string("Enter record length: ") + typed +
                "\nIllegal integer input\nRecord length must be between 9 and 2048\n";
  }
  expected += "Enter record length: 9\n";
  EXPECT_EQ(text, expected);
  EXPECT_EQ(Transcript("2048\n", [&](dialogue::Console& c) {
              value = input::ReadInteger(c, "? ", 9, 2048, "range");
            }),
            "? 2048\n");
  EXPECT_EQ(value, 2048);
}

// The look for a waiting ESC comes after the answer has been accepted. Declining the quit keeps
// the 12 already read; confirming it throws RunEnd, so the call gives no value.
TEST(ReadInteger, EscAfterAnAnswerLeadsToTheQuitQuestion) {
  std::int16_t value = 0;
  const std::string text = Transcript("12\n\x1bn", [&](dialogue::Console& c) {
    value = input::ReadInteger(c, "? ", 9, 2048, "range");
  });
  EXPECT_EQ(value, 12);
  EXPECT_EQ(text, "? 12\n\nDo you really want to quit (y/n)? n\n");
  EXPECT_THROW(Transcript("12\n\x1by", [&](dialogue::Console& c) {
                 input::ReadInteger(c, "? ", 9, 2048, "range");
               }),
               dialogue::RunEnd);
}

// A line is taken as a real or as degrees, minutes and seconds. 37 60 shows two messages, the
// reason from the angle and then the general refusal; 37:30:15 gets just the second. A trailing
// space is no obstacle here, unlike at the integer question.
TEST(ReadAngle, RealTextOrDegreesMinutesSeconds) {
  double angle = 0;
  const std::string text =
      Transcript("37:30:15\n37 60\n37.5 \n", [&](dialogue::Console& c) {
        angle = input::ReadAngle(c, "Angle: ");
      });
  EXPECT_EQ(angle, 37.5);
  EXPECT_EQ(text,
            "Angle: 37:30:15\nIllegal real number input\n"
            "Angle: 37 60\nBad number of minutes\nIllegal real number input\n"
            "Angle: 37.5 \n");
  // std::stod skips the leading space and stops at the LF, so the keys themselves serve as the
  // expected value.
  for (const char* typed : {"0\n", "0.0\n", " 37.5\n", "-85\n"}) {
    Transcript(typed, [&](dialogue::Console& c) { angle = input::ReadAngle(c, ""); });
    EXPECT_EQ(angle, std::stod(typed)) << typed;
  }
}

// A field is whole when offset + length is no more than the record's length. In a record of 10
// characters, 4 at offset 6 end at 10 and fit; 8 at offset 6 would need 14, so the call fails and
// still hands over the four characters found.
TEST(ExtractField, CutsFieldsAndReportsFieldsPastTheEnd) {
  struct Case {
    const char* record;
    const char* fieldName;
    int offset;
    int length;
    bool taken;
    const char* field;
    std::vector<std::string> lines;
  };
  using std::string;
  const Case cases[] = {
      {"  A17 37.5", "identifier", 0, 5, true, "  A17", {}},
      {"  A17 37.5", "latitude", 6, 4, true, "37.5", {}},
      {"  A17 37.5", "latitude", 6, 8, false, "37.5",  // the line ends inside the field
       {"Attempt to read past end of string while reading latitude", "Found \"37.5\" at id  A1"}},
      {"  A17", "longitude", 9, 3, false, "",  // the line ends before the field
       {"Attempt to read past end of string while reading longitude", "Found \"\" at id  A1"}},
      {"", "identifier", 0, 5, false, "",  // an empty record
       {"Attempt to read past end of string while reading identifier", "Found \"\""}},
      {"AB", "identifier", 0, 5, false, "AB",
       {"Attempt to read past end of string while reading identifier", "Found \"AB\""}},
      {"X7 37.5", "identifier", 0, 1, true, "X", {}},  // one character long
      {"X7 37.5", "latitude", 1, 1, true, "7", {}},    // at offset 1, one character long
      {"X7 37.5", "latitude", 1, 6, true, "7 37.5", {}},  // at offset 1, to the record's end
      {"AB", "longitude", 1, 2, false, "B",            // at offset 1, one past the end
       {"Attempt to read past end of string while reading longitude", "Found \"B\" at id  A1"}},
      {"A", "longitude", 1, 1, false, "",  // one character long, just past the end
       {"Attempt to read past end of string while reading longitude", "Found \"\" at id  A1"}},
  };
  for (const auto& c : cases) {
    RecordingSink sink;
    // The old text shows that the field is overwritten on failure too. While the identifier itself
    // is being read, the message leaves out the id, as there is none to quote yet.
    std::string field = "old";
    EXPECT_EQ(input::ExtractField(sink, " A1", c.fieldName, c.offset, c.length, c.record, field),
              c.taken)
        << c.record;
    EXPECT_EQ(field, c.field) << c.record;
    EXPECT_EQ(sink.lines, c.lines) << c.record;
  }
  // A NUL in the record ends it.
  RecordingSink sink;
  std::string field;
  // The literal is split after the NUL because \0 with 45 right behind it would be read as one
  // octal escape. The explicit length 5 is needed too: without it the string would end at the NUL.
  const std::string record("12\0" "45", 5);
  EXPECT_FALSE(input::ExtractField(sink, "7", "Carter coordinate", 0, 5, record, field));
  EXPECT_EQ(sink.lines.at(1), "Found \"12\" at id 7");
}

// The field is first tried as a real and then as an angle, and the report is written when both
// fail. 37.5 with trailing spaces succeeds on the second try without a message; 37 75 fails there,
// so the angle's reason comes before the two general lines.
TEST(ParseLatLongField, RealThenAngleThenReport) {
  RecordingSink sink;
  double value = 0;
  EXPECT_TRUE(input::ParseLatLongField(sink, "1", "latitude", "  37.5", value));
  EXPECT_EQ(value, 37.5);
  EXPECT_TRUE(input::ParseLatLongField(sink, "1", "latitude", "37.5  ", value));  // angle path
  EXPECT_EQ(value, 37.5);
  EXPECT_TRUE(input::ParseLatLongField(sink, "1", "latitude", "37 30 0", value));
  EXPECT_EQ(value, 37.5);
  EXPECT_TRUE(sink.lines.empty());
  EXPECT_FALSE(input::ParseLatLongField(sink, "  A17", "longitude", "85:30", value));
  EXPECT_EQ(sink.lines,
            (std::vector<std::string>{"Bad input for longitude", "Found \"85:30\" at id   A17"}));
  sink.lines.clear();
  EXPECT_FALSE(input::ParseLatLongField(sink, "9", "latitude", "37 75", value));
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"Bad number of minutes",
                                                  "Bad input for latitude",
                                                  "Found \"37 75\" at id 9"}));
}

}  // namespace
}  // namespace carter
