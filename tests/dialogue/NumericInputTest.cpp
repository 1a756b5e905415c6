// Tests of the integer and angle questions at the keyboard.
#include <gtest/gtest.h>

#include <string>

#include "dialogue/Console.hpp"
#include "dialogue/NumericInput.hpp"
#include "dialogue/ScriptConsole.hpp"

namespace carter {
namespace {

// Runs one question against scripted keys and gives the transcript.
template <typename Ask>
std::string Transcript(const std::string& keys, Ask ask) {
  testing::ScriptKeyboard keyboard(keys);
  testing::RecordingScreen screen;
  dialogue::Console console(keyboard, screen);
  ask(console);
  return screen.Text();
}

// dialogue::ReadInteger refuses one answer below the range, one above it, two with a character
// after the digits and an empty line. Each refusal writes two lines before the question comes
// again.
TEST(ReadInteger, AsksAgainUntilInRange) {
  std::int16_t value = 0;
  const std::string text = Transcript("8\n2049\n12a\n12 \n\n9\n", [&](dialogue::Console& c) {
    value = dialogue::ReadInteger(c, "Enter record length: ", 9, 2048,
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
  // With the upper limit as the first answer, the transcript is just the question and the echoed
  // line.
  EXPECT_EQ(Transcript("2048\n",
                       [&](dialogue::Console& c) {
                         value = dialogue::ReadInteger(c, "? ", 9, 2048, "range");
                       }),
            "? 2048\n");
  EXPECT_EQ(value, 2048);
}

TEST(ReadInteger, EscAfterAnAnswerLeadsToTheQuitQuestion) {
  std::int16_t value = 0;
  const std::string text = Transcript("12\n\x1bn", [&](dialogue::Console& c) {
    value = dialogue::ReadInteger(c, "? ", 9, 2048, "range");
  });
  EXPECT_EQ(value, 12);
  EXPECT_EQ(text, "? 12\n\nDo you really want to quit (y/n)? n\n");
  // The lambda drops the return value because control leaves ReadInteger by the exception;
  // Transcript catches nothing, so it reaches EXPECT_THROW.
  EXPECT_THROW(
      Transcript("12\n\x1by",
                 [&](dialogue::Console& c) { dialogue::ReadInteger(c, "? ", 9, 2048, "range"); }),
      dialogue::RunEnd);
}

// The last answer, 37.5 with a space after it, is accepted after two refused lines have each
// brought the question back. The loop below leaves the transcript unused and checks the value
// alone: 0 comes back as an ordinary number, with no quit question from ReadAngle itself.
TEST(ReadAngle, RealTextOrDegreesMinutesSeconds) {
  double angle = 0;
  const std::string text = Transcript("37:30:15\n37 60\n37.5 \n", [&](dialogue::Console& c) {
    angle = dialogue::ReadAngle(c, "Angle: ");
  });
  EXPECT_EQ(angle, 37.5);
  EXPECT_EQ(text,
            "Angle: 37:30:15\nIllegal real number input\n"
            "Angle: 37 60\nBad number of minutes\nIllegal real number input\n"
            "Angle: 37.5 \n");
  for (const char* typed : {"0\n", "0.0\n", " 37.5\n", "-85\n"}) {
    Transcript(typed, [&](dialogue::Console& c) { angle = dialogue::ReadAngle(c, ""); });
    EXPECT_EQ(angle, std::stod(typed)) << typed;
  }
}

}  // namespace
}  // namespace carter
