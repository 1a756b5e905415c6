// Whole runs of the dialogue in-process: scripted keys in, the transcript and the output file out.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dialogue/WholeRun.hpp"

namespace carter {
namespace {

using testing::DialogueFiles;
using testing::ReadFile;
using testing::RunResult;
using testing::RunScript;
using testing::WriteFile;

// The setup answers of a keyboard run in the Carter direction, screen only.
constexpr const char* CarterKeyboard = " nyn";
// The leading space of the key script answers the pause under the title, and the title is compared
// apart from the rest, so that key leaves no trace here. The other three keys each answer one
// question without Enter and come back as the letter after it.
constexpr const char* CarterKeyboardSetup =
    "Do you want to convert latitude and longitude to Carters (y/n)? n\n"
    "Do you want to enter input data from the keyboard (y/n)? y\n"
    "\n"
    "Do you want to save data to a file (y/n)? n\n"
    "\n";
constexpr const char* CarterPrompt = "\nEnter Carter coordinate or QUIT to quit: ";
constexpr const char* QuitQuestion = "Do you really want to quit (y/n)? ";

TEST(Dialogue, TitleScreenLines) {
  const RunResult run = RunScript("\x1by");
  std::istringstream lines(run.title);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  ASSERT_GE(all.size(), 17u);
  EXPECT_EQ(all[5], "This program performs conversions between the Carter coordinate system");
  EXPECT_EQ(all[6], "in Kentucky and latitude and longitude.  For input requiring a yes or");
  EXPECT_EQ(all[7], "no answer, press \"Y\" or \"N\", pressing enter is not required.");
  EXPECT_EQ(all[9], "If you have any questions or problems, please contact:");
  for (std::size_t i : {11u, 12u, 13u, 14u, 15u, 17u}) EXPECT_EQ(all[i].substr(0, 5), "     ") << i;
  EXPECT_EQ(all[17].substr(0, 12), "     Phone: ");
  // ESC at the title's pause and yes: nothing is open, an empty line and Bye.
  EXPECT_EQ(run.screen, "Do you really want to quit (y/n)? y\n\nBye\n");
  EXPECT_EQ(run.exitCode, 0);
}

// Each text typed at the prompt takes a number, whether it converts or not. Here request 1
// converts, 2 fails, 3 is the declined QUIT, and the two bare Enters become 4 and 5. A failed
// request writes its reason, then its number and text without coordinates, and the loop goes on.
TEST(Dialogue, CarterKeyboardRun) {
  const RunResult run =
      RunScript(std::string(CarterKeyboard) + "1200FNL 300FEL 10-C-23\n1200FNL 300FNL 10-C-23\n"
                "QUIT\nn\n\nq\ny");
  // A q in lower case does the same as QUIT, and a confirmed quit ends with Bye on the very next
  // line.
  const std::string expected =
      std::string(CarterKeyboardSetup) + CarterPrompt + "1200FNL 300FEL 10-C-23\n" +
      "    1 \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357\n" + CarterPrompt +
      "1200FNL 300FNL 10-C-23\n" + "Error: east or west footages missing at id 2\n" +
      "    2 \"1200FNL 300FNL 10-C-23\"\n" + CarterPrompt + "QUIT\n" + QuitQuestion + "n\n" +
      // A declined quit goes on with the next number; the LF after n is the empty request.
      CarterPrompt + "\n" + "Carter coordinate not complete at id 4\n" + "    4 \"\"\n" +
      CarterPrompt + "\n" + "Carter coordinate not complete at id 5\n" + "    5 \"\"\n" +
      CarterPrompt + "q\n" + QuitQuestion + "y\n" + "Bye\n";
  EXPECT_EQ(run.screen, expected);
  EXPECT_EQ(run.exitCode, 0);
}

// ESC is noticed before the prompt is written, so the transcript goes from the setup straight to
// an LF and the quit question. Declining costs no request number: the coordinate typed next is
// still number 1, unlike after a declined QUIT.
TEST(Dialogue, EscBetweenRequestsAndEndOfInput) {
  // ESC waiting at the top of the loop: the quit question; declined, the next request follows.
  RunResult run = RunScript(std::string(CarterKeyboard) + "\x1bn" + "1200FNL 300FEL 10-C-23\n");
  EXPECT_EQ(run.screen, std::string(CarterKeyboardSetup) + "\n" + QuitQuestion + "n\n" +
                            CarterPrompt + "1200FNL 300FEL 10-C-23\n" +
                            "    1 \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357\n" +
                            CarterPrompt + "\nBye\n");  // end of input at the prompt
  EXPECT_EQ(run.exitCode, 0);
  run = RunScript(std::string(CarterKeyboard) + "\x1by");
  // An ESC quit leaves an empty line between the answer and Bye, which a quit typed at the prompt
  // does not.
  EXPECT_EQ(run.screen, std::string(CarterKeyboardSetup) + "\n" + QuitQuestion + "y\n\nBye\n");
}

// ABC as the first request stops the run: the messages name the character, the text and the
// number, and the termination line stands where Bye would. The second scripted text gets no
// prompt. The exit code is still 0, so a caller can't tell this end from a regular quit by the
// code.
TEST(Dialogue, UnreadableFirstTextEndsTheProgram) {
  const RunResult run = RunScript(std::string(CarterKeyboard) + "ABC\n1200FNL 300FEL 10-C-23\n");
  EXPECT_EQ(run.screen, std::string(CarterKeyboardSetup) + CarterPrompt + "ABC\n" +
                            "Bad or unexpected character in Carter coordinate, \"A\" at id 1\n"
                            "Error: can't tell format of Carter coordinates\n"
                            "  Carter coordinate string \"ABC\" invalid at id 1\n"
                            "  Program terminated.\n");
  EXPECT_EQ(run.exitCode, 0);
}

// The setup asks one question more than the Carter direction, so five keys come before the first
// latitude. 37 30 36 is 37 + (30 + 36/60)/60 = 37.51, the latitude that the first request gave as
// a real. Both 0 and -1 as a latitude lead to the quit question without asking for a longitude.
TEST(Dialogue, LatLongKeyboardRun) {
  const std::string setup =
      "Do you want to convert latitude and longitude to Carters (y/n)? y\n"
      "Do you want to enter input data from the keyboard (y/n)? y\n"
      "Do you want the expanded format Carter coordinate (y/n)? y\n"
      "\n"
      "Do you want to save data to a file (y/n)? n\n"
      "\n";
  const std::string latitude = "\nEnter latitude (or 0.0 to quit):  ";
  const std::string longitude = "Enter longitude:                  ";
  const RunResult run =
      RunScript(" yyyn37.51\n85.03\n37 30 36\n-90\n-1\nn0\ny");
  EXPECT_EQ(run.screen,
            setup + latitude + "37.51\n" + longitude + "85.03\n" +
                // The longitude is written as typed, without a minus sign.
                "    1 \"2427 FNL x 0967 FWL 22- M-54\"  37.510000  85.030000\n" + latitude +
                "37 30 36\n" + longitude + "-90\n" +
                "Longitude  90.000000 is outside of Kentucky for identifier = 2\n" +
                "    2  37.510000 -90.000000\n" + latitude + "-1\n" + QuitQuestion + "n\n" +
                latitude + "0\n" + QuitQuestion + "y\n" + "Bye\n");
  EXPECT_EQ(run.exitCode, 0);
}

// One place at which the script is interrupted. Since resumeAt counts keys from the start of the
// script, the case with a wrong key in it has to count that key too: 2 there, 1 for the same
// question without it.
struct ResumeCase {
  std::string_view where;
  std::string keys;
  std::size_t resumeAt;     // keys read before the run is suspended and resumed
  std::string_view redraw;  // what the screen gets when the run goes on
};

// Each script is run twice, straight through and with a resume, and the two transcripts may differ
// just by the redrawn question. The expected text is built from the straight run, so a case needs
// to state nothing but the redraw.
TEST(Dialogue, AResumedRunWritesTheQuestionAgain) {
  const std::string run = std::string(CarterKeyboard) + "1200FNL 300FEL 10-C-23\nq\ny";
  // Four setup keys precede the prompt, so atPrompt is 4, and atPrompt + 7 stops after the seven
  // characters 1200FNL, which the redraw must show again behind the prompt.
  const std::size_t atPrompt = std::string_view(CarterKeyboard).size();
  const ResumeCase cases[] = {
      {"a line partly typed", run, atPrompt + 7,
       "\rEnter Carter coordinate or QUIT to quit: 1200FNL"},
      {"a line not yet begun", run, atPrompt, "\rEnter Carter coordinate or QUIT to quit: "},
      {"a yes/no question", run, 1,
       "\rDo you want to convert latitude and longitude to Carters (y/n)? "},
      // the bell is not written again
      {"a yes/no question after a wrong key", " x" + run.substr(1), 2,
       "\rDo you want to convert latitude and longitude to Carters (y/n)? "},
      {"a pause", run, 0, "\rPress any key to continue or press ESC to quit\n"},
      {"the quit question", run, run.size() - 1, "\rDo you really want to quit (y/n)? "},
  };
  for (const ResumeCase& c : cases) {
    SCOPED_TRACE(c.where);
    std::string errors;
    testing::ScriptKeyboard plainKeys(c.keys);
    testing::RecordingScreen plain;
    EXPECT_EQ(dialogue::RunCarter(plainKeys, plain, errors), 0);
    testing::ScriptKeyboard keys(c.keys);
    keys.ResumeAt(c.resumeAt);
    testing::RecordingScreen resumed;
    EXPECT_EQ(dialogue::RunCarter(keys, resumed, errors), 0);
    // The same run, with the question written again where the run went on.
    const std::size_t at = resumed.Text().find('\r');
    // A missing redraw has to stop the test here, because substr with npos as its start would
    // throw.
    ASSERT_NE(at, std::string::npos) << resumed.Text();
    EXPECT_EQ(resumed.Text(),
              plain.Text().substr(0, at) + std::string(c.redraw) + plain.Text().substr(at));
  }
}

// The Carter field is 24 characters at offset 6, so a record needs 30. A2 has exactly 30 and is
// read whole, while A4 stops after 8 and is reported with the 12 that was there.
TEST_F(DialogueFiles, CarterFileRunWithOutputFile) {
  const std::string input = Path("wells.txt");
  const std::string output = Path("wells.out");
  WriteFile(input,
            "   A1 1200FNL 300FEL 10-C-23   \r\n"
            "   A2 1200FNL 300FNL 10-C-23  \r\n"
            "\r\n"
            "   A4 12\n"
            "   A5 0450FSL1200FWL05 C34    \x1a"
            "   A6 never read\r\n");
  // Two keys for the two pauses after bad records.
  const RunResult run =
      RunScript(" nn" + input + "\nn" + "40\n5\n0\n24\n6\n" + "y" + output + "\n" + "  ");
  const std::string expectedFile =
      "   A1 \"1200FNL 300FEL 10-C-23  \"  36.730037 -87.584357\r\n"
      "   A2 \"1200FNL 300FNL 10-C-23  \"   0.000000   0.000000\r\n"
      "   A5 \"0450FSL1200FWL05 C34    \"  36.734569 -86.745906\r\n";
  // A2 failed to convert but still gets a line with zero coordinates, whereas the empty record and
  // A4 leave no line at all. The file ends its lines with CR LF, the screen with LF alone.
  EXPECT_EQ(ReadFile(output), expectedFile);
  EXPECT_EQ(run.screen,
            "Do you want to convert latitude and longitude to Carters (y/n)? n\n"
            "Do you want to enter input data from the keyboard (y/n)? n\n"
            "Enter input data file specification: " + input + "\n" +
            "Do you want to pause whenever there is an error (y/n)? n\n"
            "Enter record length:                  40\n"
            "Enter length of record identifier:    5\n"
            "Enter offset to start of identifier:  0\n"
            "Enter length of Carter coordinate:    24\n"
            "Enter offset to start of coordinates: 6\n"
            "\n"
            "Do you want to save data to a file (y/n)? y\n"
            "Enter output data file specification: " + output + "\n" +
            "\n"
            "   A1 \"1200FNL 300FEL 10-C-23  \"  36.730037 -87.584357\n"
            "Error: east or west footages missing at id    A2\n"
            "   A2 \"1200FNL 300FNL 10-C-23  \"\n"
            "Attempt to read past end of string while reading identifier\n"
            "Found \"\"\n"
            "\nPress any key to continue or press ESC to quit\n\n"
            "Attempt to read past end of string while reading Carter coordinate\n"
            "Found \"12\" at id    A4\n"
            "\nPress any key to continue or press ESC to quit\n\n"
            "   A5 \"0450FSL1200FWL05 C34    \"  36.734569 -86.745906\n"
            "Bye\n");  // the Ctrl-Z ends the input file: a regular end
  EXPECT_EQ(run.exitCode, 0);
}

}  // namespace
}  // namespace carter
