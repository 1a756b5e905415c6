// Whole runs on record files, in-process: the setup dialogue, the records of both directions with
// every kind of bad record, the pauses, the output file's bytes, and every way a run can end.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogue/WholeRun.hpp"
#include "dialogue/MainLoop.hpp"

namespace carter {
namespace {

namespace fs = std::filesystem;
using testing::DialogueFiles;
using testing::ReadFile;
using testing::RunResult;
using testing::RunScript;
using testing::WriteFile;

// A yes/no question as the screen shows it once answered.
std::string Asked(std::string_view question, char answer) {
  // The answer key is echoed and closed with an LF by the program, though no Enter was typed. The
  // questions kept below therefore stop before the (y/n)? part, which this function adds.
  return std::string(question) + " (y/n)? " + answer + "\n";
}

// A prompt and the line typed at it, echoed.
std::string Typed(std::string_view prompt, std::string_view line) {
  return std::string(prompt) + std::string(line) + "\n";
}

constexpr std::string_view DirectionQuestion =
    "Do you want to convert latitude and longitude to Carters";
constexpr std::string_view KeyboardQuestion = "Do you want to enter input data from the keyboard";
constexpr std::string_view ExpandedQuestion = "Do you want the expanded format Carter coordinate";
constexpr std::string_view PauseQuestion = "Do you want to pause whenever there is an error";
constexpr std::string_view SaveQuestion = "Do you want to save data to a file";
constexpr std::string_view QuitQuestion = "Do you really want to quit";
constexpr std::string_view InputPrompt = "Enter input data file specification: ";
constexpr std::string_view OutputPrompt = "Enter output data file specification: ";
constexpr std::string_view RecordLengthPrompt = "Enter record length:                  ";
constexpr std::string_view IdLengthPrompt = "Enter length of record identifier:    ";
constexpr std::string_view IdOffsetPrompt = "Enter offset to start of identifier:  ";
constexpr std::string_view CarterLengthPrompt = "Enter length of Carter coordinate:    ";
constexpr std::string_view CarterOffsetPrompt = "Enter offset to start of coordinates: ";
constexpr std::string_view LatLengthPrompt = "Enter length of latitude:             ";
constexpr std::string_view LatOffsetPrompt = "Enter offset to start of latitude:    ";
constexpr std::string_view LonLengthPrompt = "Enter length of longitude:            ";
constexpr std::string_view LonOffsetPrompt = "Enter offset to start of longitude:   ";
// The last LF is written after the key is read, not with the prompt. A run stopped by a signal
// while the pause waits therefore shows the text without it, and the end-of-keys cases put it down
// as the LF before Bye.
constexpr std::string_view PausePrompt = "\nPress any key to continue or press ESC to quit\n\n";
constexpr std::string_view PastEnd = "Attempt to read past end of string while reading ";

// The setup of a Carter run on a record file: record length 40, identifier 5 at 0, Carter field
// 24 at 6.
std::string CarterFileKeys(const std::string& input, char pauseOnError, const std::string& output) {
  // The first space is for the title's pause, the two n for direction and keyboard. Yes/no answers
  // are single keys, so no LF follows pauseOnError, while names and numbers each need one. An
  // empty output name stands for a run without an output file, answered with n.
  return " nn" + input + "\n" + pauseOnError + "40\n5\n0\n24\n6\n" +
         (output.empty() ? std::string("n") : "y" + output + "\n");
}
// The transcript that belongs to CarterFileKeys with the same arguments; a change to the order of
// questions has to be made in both. It covers the setup up to its closing empty line, so the tests
// append what the records write.
std::string CarterFileSetup(const std::string& input, char pauseOnError,
                            const std::string& output) {
  return Asked(DirectionQuestion, 'n') + Asked(KeyboardQuestion, 'n') + Typed(InputPrompt, input) +
         Asked(PauseQuestion, pauseOnError) + Typed(RecordLengthPrompt, "40") +
         Typed(IdLengthPrompt, "5") + Typed(IdOffsetPrompt, "0") + Typed(CarterLengthPrompt, "24") +
         Typed(CarterOffsetPrompt, "6") + "\n" + Asked(SaveQuestion, output.empty() ? 'n' : 'y') +
         (output.empty() ? std::string() : Typed(OutputPrompt, output)) + "\n";
}

// The setup of a latitude/longitude run on a record file: record length 40, identifier 5 at 0,
// latitude 12 at 6, longitude 12 at 19.
std::string LatLongFileKeys(char expanded, const std::string& input, char pauseOnError,
                            const std::string& output) {
  // The expanded-format key comes before the file name. Latitude covers characters 6 to 17 and
  // longitude 19 to 30, counted from 0, so a record shorter than 31 characters is reported as
  // ending too early.
  return std::string(" yn") + expanded + input + "\n" + pauseOnError + "40\n5\n0\n12\n6\n12\n19\n" +
         (output.empty() ? std::string("n") : "y" + output + "\n");
}
std::string LatLongFileSetup(char expanded, const std::string& input, char pauseOnError,
                             const std::string& output) {
  return Asked(DirectionQuestion, 'y') + Asked(KeyboardQuestion, 'n') +
         Asked(ExpandedQuestion, expanded) + Typed(InputPrompt, input) +
         Asked(PauseQuestion, pauseOnError) + Typed(RecordLengthPrompt, "40") +
         Typed(IdLengthPrompt, "5") + Typed(IdOffsetPrompt, "0") + Typed(LatLengthPrompt, "12") +
         Typed(LatOffsetPrompt, "6") + Typed(LonLengthPrompt, "12") + Typed(LonOffsetPrompt, "19") +
         "\n" + Asked(SaveQuestion, output.empty() ? 'n' : 'y') +
         (output.empty() ? std::string() : Typed(OutputPrompt, output)) + "\n";
}

// Carter records with every kind of record the reader meets: identifiers and Carter texts with
// spaces, a failed conversion, an empty line, fields past the end, CR-only and LF line ends and a
// last line without a line end.
constexpr std::string_view CarterRecords =
    "   A1 1200FNL 300FEL 10-C-23   \r\n"  // Carter text cut with its two trailing spaces
    "A 2   1200FNL 300FNL 10-C-23   \r\n"  // inner space in the identifier; a failed conversion
    "\r\n"                                 // an empty record
    " A3\r"                                // identifier past the end, CR-only line end
    "   A4 12\n"                           // Carter field past the end
    "A5      0450FSL1200FWL05 C34  \r"     // Carter text with leading spaces
    "   A6 1200FNL 300FEL 10-C-23  ";      // the last line, no line end

constexpr std::string_view A1Line = "   A1 \"1200FNL 300FEL 10-C-23  \"  36.730037 -87.584357";
// This is the output file's line for the failed record. The screen shows the error and the same
// text without coordinates, so the tests use this constant for the file and spell out the screen's
// version.
constexpr std::string_view A2Line = "A 2   \"1200FNL 300FNL 10-C-23  \"   0.000000   0.000000";
// The Carter text starts two characters before the 0450, because the field is cut at offset 6
// while the record has eight characters in front of it. The quoted text keeps these spaces and
// still converts.
constexpr std::string_view A5Line = "A5    \"  0450FSL1200FWL05 C34  \"  36.734569 -86.745906";
constexpr std::string_view A6Line = "   A6 \"1200FNL 300FEL 10-C-23  \"  36.730037 -87.584357";

// The lines the bad records write, each followed by its pause.
std::string CarterBadRecords() {
  // The first two records fail while the identifier is read, 0 and 3 characters long where 5 are
  // needed, so no id can be quoted. The third has its identifier and ends inside the Carter field,
  // after 8 of 30 characters, and quotes both.
  return std::string(PastEnd) + "identifier\nFound \"\"\n" + std::string(PausePrompt) +
         std::string(PastEnd) + "identifier\nFound \" A3\"\n" + std::string(PausePrompt) +
         std::string(PastEnd) + "Carter coordinate\nFound \"12\" at id    A4\n" +
         std::string(PausePrompt);
}

// Of seven records, four reach the output file: A1, A5 and A6 converted and A 2 failed, with
// zeros. The reader steps over the three bad ones by itself, so they write to the screen and pause
// but leave no line in the file.
TEST_F(DialogueFiles, CarterRecordsWithOutputFile) {
  const std::string input = Path("wells.txt");
  const std::string output = Path("wells.out");
  WriteFile(input, std::string(CarterRecords));
  // Three keys for the three pauses after bad records; no pause after a success or a failure.
  const RunResult run = RunScript(CarterFileKeys(input, 'n', output) + "abc");
  EXPECT_EQ(run.screen, CarterFileSetup(input, 'n', output) + std::string(A1Line) + "\n" +
                            "Error: east or west footages missing at id A 2  \n" +
                            "A 2   \"1200FNL 300FNL 10-C-23  \"\n" + CarterBadRecords() +
                            std::string(A5Line) + "\n" + std::string(A6Line) + "\n" + "Bye\n");
  EXPECT_EQ(ReadFile(output), std::string(A1Line) + "\r\n" + std::string(A2Line) + "\r\n" +
                                  std::string(A5Line) + "\r\n" + std::string(A6Line) + "\r\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.rest, "");
}

// The number of keys counts the pauses. With n there are six: A1, A5, A6 and the three bad
// records. With y the failed A 2 adds one, which makes seven. A bad record pauses in both runs,
// whatever was answered to the pause question.
TEST_F(DialogueFiles, CarterRecordsOnTheScreenOnly) {
  const std::string input = Path("wells.txt");
  WriteFile(input, std::string(CarterRecords));
  const std::string success = std::string(PausePrompt);
  const std::string failure =
      "Error: east or west footages missing at id A 2  \nA 2   \"1200FNL 300FNL 10-C-23  \"\n";
  // Without an output file every success pauses; a failure pauses only with pauseOnError.
  RunResult run = RunScript(CarterFileKeys(input, 'n', "") + "123456");
  EXPECT_EQ(run.screen, CarterFileSetup(input, 'n', "") + std::string(A1Line) + "\n" + success +
                            failure + CarterBadRecords() + std::string(A5Line) + "\n" + success +
                            std::string(A6Line) + "\n" + success + "Bye\n");
  EXPECT_EQ(run.rest, "");
  run = RunScript(CarterFileKeys(input, 'y', "") + "1234567");
  EXPECT_EQ(run.screen, CarterFileSetup(input, 'y', "") + std::string(A1Line) + "\n" + success +
                            failure + std::string(PausePrompt) + CarterBadRecords() +
                            std::string(A5Line) + "\n" + success + std::string(A6Line) + "\n" +
                            success + "Bye\n");
  EXPECT_EQ(run.rest, "");
  EXPECT_EQ(run.exitCode, 0);
}

// The single key x is for the failed record. A1 converts and, with an output file open, the run
// goes on without waiting.
TEST_F(DialogueFiles, PauseOnErrorWithAnOutputFilePausesOnlyOnFailures) {
  const std::string input = Path("wells.txt");
  const std::string output = Path("wells.out");
  WriteFile(input, "   A1 1200FNL 300FEL 10-C-23   \r\nA 2   1200FNL 300FNL 10-C-23   \r\n");
  const RunResult run = RunScript(CarterFileKeys(input, 'y', output) + "x");
  EXPECT_EQ(run.screen, CarterFileSetup(input, 'y', output) + std::string(A1Line) + "\n" +
                            "Error: east or west footages missing at id A 2  \n" +
                            "A 2   \"1200FNL 300FNL 10-C-23  \"\n" + std::string(PausePrompt) +
                            "Bye\n");
  EXPECT_EQ(ReadFile(output), std::string(A1Line) + "\r\n" + std::string(A2Line) + "\r\n");
  EXPECT_EQ(run.rest, "");
}

// Latitude/longitude records: real texts with spaces around them, degrees-minutes-seconds, every
// rejection of a field, failed conversions (outside the state, and south of row A) and a Ctrl-Z
// that ends the file.
constexpr std::string_view LatLongRecords =
    "   B1    37.123456 -85.654321  \n"  // leading spaces: a real; trailing: degrees only
    "B 2   37 0 0       85d0m0s     \n"  // degrees-minutes-seconds; a positive longitude
    "   B3 37 60        -85         \n"  // bad minutes
    "   B4 37.0         -85 30 60   \n"  // bad seconds
    "   B5 north        -85         \n"  // no number at all
    "   B6 37.0         -85.0\n"         // longitude field past the end
    "   B7 39.2         -85         \r\n"
    "   B8 36.49        -88         \r\n"
    "   B9 37.0         -85.0       \x1a   never read\r\n"
    "   BA 37.0         -85.0       \r\n";

constexpr std::string_view B1Line = "   B1 \"2472FSL1260FEL15 H47\"  37.123456 -85.654321";
// The longitude was given without a minus sign and is written back that way, yet the Carter text
// is the same as that of B9 at -85: the sign makes no difference to the conversion here.
constexpr std::string_view B2Line = "B 2   \"0000FSL0000FEL21 G54\"  37.000000  85.000000";
constexpr std::string_view B9Line = "   B9 \"0000FSL0000FEL21 G54\"  37.000000 -85.000000";

// A range error in minutes or seconds puts its own reason ahead of the two general lines; north
// gives no reason, as it holds no number. B4 shows that a good latitude doesn't save a record with
// a bad longitude. B6 ends 5 characters into its 12-character longitude, so it gets the message
// for a short record.
std::string LatLongBadRecords() {
  return "Bad number of minutes\nBad input for latitude\nFound \"37 60       \" at id    B3\n" +
         std::string(PausePrompt) +
         "Bad number of seconds\nBad input for longitude\nFound \"-85 30 60   \" at id    B4\n" +
         std::string(PausePrompt) + "Bad input for latitude\nFound \"north       \" at id    B5\n" +
         std::string(PausePrompt) + std::string(PastEnd) +
         "longitude\nFound \"-85.0\" at id    B6\n" + std::string(PausePrompt);
}

// The point was read properly and lies outside, so this counts as a failed conversion and not as a
// bad record: it goes to the output file, and it pauses just when pauseOnError is set.
constexpr std::string_view B7Screen =
    "Latitude  39.200000 is outside of Kentucky for identifier =    B7\n"
    "   B7  39.200000 -85.000000\n";
constexpr std::string_view B8Screen =
    "Latitude  36.490000 is outside of Kentucky for identifier =    B8\n"
    "   B8  36.490000 -88.000000\n";

// The four keys are for B3 to B6. B7 and B8 need none, since pauseOnError is n. BA would convert
// like B9, but the Ctrl-Z after B9 ends the input before it.
TEST_F(DialogueFiles, LatLongRecordsWithOutputFile) {
  const std::string input = Path("points.txt");
  const std::string output = Path("points.out");
  WriteFile(input, std::string(LatLongRecords));
  const RunResult run = RunScript(LatLongFileKeys('n', input, 'n', output) + "abcd");
  EXPECT_EQ(run.screen, LatLongFileSetup('n', input, 'n', output) + std::string(B1Line) + "\n" +
                            std::string(B2Line) + "\n" + LatLongBadRecords() +
                            std::string(B7Screen) + std::string(B8Screen) + std::string(B9Line) +
                            "\n" + "Bye\n");
  // A failed conversion's line has an empty Carter text.
  EXPECT_EQ(ReadFile(output), std::string(B1Line) + "\r\n" + std::string(B2Line) + "\r\n" +
                                  "   B7 \"\"  39.200000 -85.000000\r\n" +
                                  "   B8 \"\"  36.490000 -88.000000\r\n" + std::string(B9Line) +
                                  "\r\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.rest, "");
}

TEST_F(DialogueFiles, LatLongRecordsExpandedOnTheScreenOnly) {
  const std::string input = Path("points.txt");
  WriteFile(input, std::string(LatLongRecords));
  // Pauses: B1, B2, four bad records, B7 and B8 (pauseOnError), B9.
  const RunResult run = RunScript(LatLongFileKeys('y', input, 'y', "") + "123456789");
  const std::string pause(PausePrompt);
  // With y to the expanded format the same point comes out as 2472 FSL x 1260 FEL 15- H-47 instead
  // of 2472FSL1260FEL15 H47. The answer changes the layout of the text, not the values in it.
  EXPECT_EQ(run.screen,
            LatLongFileSetup('y', input, 'y', "") +
                "   B1 \"2472 FSL x 1260 FEL 15- H-47\"  37.123456 -85.654321\n" + pause +
                "B 2   \"0000 FSL x 0000 FEL 21- G-54\"  37.000000  85.000000\n" + pause +
                LatLongBadRecords() + std::string(B7Screen) + pause + std::string(B8Screen) +
                pause + "   B9 \"0000 FSL x 0000 FEL 21- G-54\"  37.000000 -85.000000\n" + pause +
                "Bye\n");
  EXPECT_EQ(run.rest, "");
}

TEST_F(DialogueFiles, FieldsOneCharacterLongAndAtOffsetOne) {
  // Record length 9: identifier 1 at 0, latitude 4 at 1 (the smallest offset), longitude 3 at 6.
  const std::string input = Path("points.txt");
  // A37.5 -85 splits into A, 37.5 at 1 to 4 and -85 at 6 to 8, using all nine characters. The
  // third record has eight, so its longitude needs one character more than there is, and -8 is
  // refused although it is a number.
  WriteFile(input,
            "A37.5 -85\r\n"
            "B37.0 -85\r\n"
            "C37.5 -8\r\n");
  const RunResult run = RunScript(" ynn" + input + "\nn9\n1\n0\n4\n1\n3\n6\nn" + "abc");
  const std::string pause(PausePrompt);
  EXPECT_EQ(run.screen,
            Asked(DirectionQuestion, 'y') + Asked(KeyboardQuestion, 'n') +
                Asked(ExpandedQuestion, 'n') + Typed(InputPrompt, input) +
                Asked(PauseQuestion, 'n') + Typed(RecordLengthPrompt, "9") +
                Typed(IdLengthPrompt, "1") + Typed(IdOffsetPrompt, "0") +
                Typed(LatLengthPrompt, "4") + Typed(LatOffsetPrompt, "1") +
                Typed(LonLengthPrompt, "3") + Typed(LonOffsetPrompt, "6") + "\n" +
                Asked(SaveQuestion, 'n') + "\n" +
                "A \"0000FSL0000FEL21 M54\"  37.500000 -85.000000\n" + pause +
                "B \"0000FSL0000FEL21 G54\"  37.000000 -85.000000\n" + pause + std::string(PastEnd) +
                "longitude\nFound \"-8\" at id C\n" + pause + "Bye\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.rest, "");
}

// The offset is 5 + 2019 = 2024 and the field takes 24, which ends at 2048, the longest record
// allowed. L1 runs 60 characters past that, and they must not turn up as a record of their own. L2
// has 2047 characters and lacks the last one of the field.
TEST_F(DialogueFiles, LongLinesAreCutAt2048Characters) {
  const std::string input = Path("long.txt");
  const std::string output = Path("long.out");
  const std::string carter = "1200FNL 300FEL 10-C-23  ";  // 24 characters
  // A field ending at character 2048 of a longer line is whole; the rest of that line is
  // skipped. A field ending at character 2048 of a line of 2047 characters reaches past its end.
  const std::string longLine = "   L1" + std::string(2019, '.') + carter + std::string(60, 'Z');
  const std::string shortLine = "   L2" + std::string(2019, '.') + carter.substr(0, 23);
  // L3 ends the file without a line end, exactly at 2048 characters, and still counts as a whole
  // record. The one scripted key is for the pause after L2.
  WriteFile(input,
            longLine + "\r\n" + shortLine + "\n" + "   L3" + std::string(2019, '.') + carter);
  const RunResult run =
      RunScript(" nn" + input + "\nn2048\n5\n0\n24\n2024\ny" + output + "\n" + "x");
  const std::string lineL1 = "   L1 \"" + carter + "\"  36.730037 -87.584357";
  const std::string lineL3 = "   L3 \"" + carter + "\"  36.730037 -87.584357";
  EXPECT_EQ(run.screen, Asked(DirectionQuestion, 'n') + Asked(KeyboardQuestion, 'n') +
                            Typed(InputPrompt, input) + Asked(PauseQuestion, 'n') +
                            Typed(RecordLengthPrompt, "2048") + Typed(IdLengthPrompt, "5") +
                            Typed(IdOffsetPrompt, "0") + Typed(CarterLengthPrompt, "24") +
                            Typed(CarterOffsetPrompt, "2024") + "\n" + Asked(SaveQuestion, 'y') +
                            Typed(OutputPrompt, output) + "\n" + lineL1 + "\n" +
                            std::string(PastEnd) + "Carter coordinate\nFound \"" +
                            carter.substr(0, 23) + "\" at id    L2\n" + std::string(PausePrompt) +
                            lineL3 + "\n" + "Bye\n");
  EXPECT_EQ(ReadFile(output), lineL1 + "\r\n" + lineL3 + "\r\n");
}

// Without a record there is neither a message nor a pause, so the setup keys alone are enough.
// Content behind a leading Ctrl-Z is not read, though it would convert.
TEST_F(DialogueFiles, EmptyInputFileEndsTheRunAtOnce) {
  const std::string input = Path("empty.txt");
  WriteFile(input, "");
  RunResult run = RunScript(CarterFileKeys(input, 'n', ""));
  EXPECT_EQ(run.screen, CarterFileSetup(input, 'n', "") + "Bye\n");
  EXPECT_EQ(run.exitCode, 0);
  // A Ctrl-Z first is no record either.
  WriteFile(input, "\x1a   A1 1200FNL 300FEL 10-C-23  \r\n");
  run = RunScript(CarterFileKeys(input, 'n', ""));
  EXPECT_EQ(run.screen, CarterFileSetup(input, 'n', "") + "Bye\n");
}

// ---- the setup dialogue ----

TEST(SetupDialogue, KeyboardInputAsksNoFileOrLayoutQuestion) {
  RunResult run = RunScript(" yynn0\ny");
  EXPECT_EQ(run.screen, Asked(DirectionQuestion, 'y') + Asked(KeyboardQuestion, 'y') +
                            Asked(ExpandedQuestion, 'n') + "\n" + Asked(SaveQuestion, 'n') +
                            "\n\nEnter latitude (or 0.0 to quit):  0\n" + Asked(QuitQuestion, 'y') +
                            "Bye\n");
  // Wrong keys at a yes/no question ring the bell; the answer is echoed as typed.
  run = RunScript(" x\rNY\x1bn");
  // x and CR are refused at the first question, hence two bells, and ESC at the third gets a bell
  // as well instead of the quit offer. Capital letters are accepted. The keys end at the first
  // prompt, which closes the run with Bye.
  EXPECT_EQ(run.screen, std::string(DirectionQuestion) + " (y/n)? \a\aN\n" +
                            std::string(KeyboardQuestion) + " (y/n)? Y\n" + "\n" +
                            std::string(SaveQuestion) + " (y/n)? \an\n" + "\n" +
                            "\nEnter Carter coordinate or QUIT to quit: \nBye\n");
}

// One record-layout run: the answers after the pause question, and what the screen shows.
struct LayoutCase {
  const char* name;
  bool latLong;
  const char* answers;
  const char* screen;
};

// The rules these cases pin down: a record has 9 to 2048 characters, an identifier or longitude 1
// to 255, a Carter coordinate 7 to 255, and offset + length must not pass the record's end.
// Identifier and Carter offsets start at 0, latitude and longitude offsets at 1. In a record of 20
// an identifier of 5 may start at 0 to 15; in one of 40 a latitude of 10 may start at 1 to 30.
const LayoutCase LayoutCases[] = {
    {"record length at its bounds", false, "8\n2049\n9\n5\n0\n7\n2\n",
     "Enter record length:                  8\n"
     "Illegal integer input\n"
     "Record length must be between 9 and 2048\n"
     "Enter record length:                  2049\n"
     "Illegal integer input\n"
     "Record length must be between 9 and 2048\n"
     "Enter record length:                  9\n"
     "Enter length of record identifier:    5\n"
     "Enter offset to start of identifier:  0\n"
     "Enter length of Carter coordinate:    7\n"
     "Enter offset to start of coordinates: 2\n"},
    {"record length 2048", false, "2048\n255\n1793\n255\n1793\n",
     "Enter record length:                  2048\n"
     "Enter length of record identifier:    255\n"
     "Enter offset to start of identifier:  1793\n"
     "Enter length of Carter coordinate:    255\n"
     "Enter offset to start of coordinates: 1793\n"},
    {"identifier offsets 0 to 15 in a record of 20", false,
     "20\n0\n256\n5\n16\n-1\n15\n6\n7\n14\n13\n",
     "Enter record length:                  20\n"
     "Enter length of record identifier:    0\n"
     "Illegal integer input\n"
     "Identifier must be at least 1 but no more than 255 characters\n"
     "Enter length of record identifier:    256\n"
     "Illegal integer input\n"
     "Identifier must be at least 1 but no more than 255 characters\n"
     "Enter length of record identifier:    5\n"
     "Enter offset to start of identifier:  16\n"
     "Illegal integer input\n"
     "Identifier cannot extend beyond end of record\n"
     "Enter offset to start of identifier:  -1\n"
     "Illegal integer input\n"
     "Identifier cannot extend beyond end of record\n"
     "Enter offset to start of identifier:  15\n"
     "Enter length of Carter coordinate:    6\n"
     "Illegal integer input\n"
     "Carter coordinate must be at least 7 but no more than 255 characters\n"
     "Enter length of Carter coordinate:    7\n"
     "Enter offset to start of coordinates: 14\n"
     "Illegal integer input\n"
     "Carter coordinate cannot extend beyond end of record\n"
     "Enter offset to start of coordinates: 13\n"},
    {"lengths that leave no offset are asked again", false, "20\n21\n20\n0\n21\n20\n0\n",
     "Enter record length:                  20\n"
     "Enter length of record identifier:    21\n"
     "Identifier cannot extend beyond end of record\n"
     "Enter length of record identifier:    20\n"
     "Enter offset to start of identifier:  0\n"
     "Enter length of Carter coordinate:    21\n"
     "Carter coordinate cannot extend beyond end of record\n"
     "Enter length of Carter coordinate:    20\n"
     "Enter offset to start of coordinates: 0\n"},
    {"latitude and longitude offsets start at 1", true, "40\n5\n35\n10\n0\n31\n1\n40\n39\n30\n",
     "Enter record length:                  40\n"
     "Enter length of record identifier:    5\n"
     "Enter offset to start of identifier:  35\n"
     "Enter length of latitude:             10\n"
     "Enter offset to start of latitude:    0\n"
     "Illegal integer input\n"
     "Latitude cannot extend beyond end of record\n"
     "Enter offset to start of latitude:    31\n"
     "Illegal integer input\n"
     "Latitude cannot extend beyond end of record\n"
     "Enter offset to start of latitude:    1\n"
     "Enter length of longitude:            40\n"
     "Longitude cannot extend beyond end of record\n"
     "Enter length of longitude:            39\n"
     "Enter offset to start of longitude:   30\n"
     "Illegal integer input\n"
     "Longitude cannot extend beyond end of record\n"},
    {"a latitude as long as the record is asked again", true, "9\n1\n0\n9\n8\n1\n256\n0\n1\n8\n",
     "Enter record length:                  9\n"
     "Enter length of record identifier:    1\n"
     "Enter offset to start of identifier:  0\n"
     "Enter length of latitude:             9\n"
     "Latitude cannot extend beyond end of record\n"
     "Enter length of latitude:             8\n"
     "Enter offset to start of latitude:    1\n"
     "Enter length of longitude:            256\n"
     "Illegal integer input\n"
     "Longitude should be between 1 and 255 characters\n"
     "Enter length of longitude:            0\n"
     "Illegal integer input\n"
     "Longitude should be between 1 and 255 characters\n"
     "Enter length of longitude:            1\n"
     "Enter offset to start of longitude:   8\n"},
};

// A length within its limits that fits at no offset is caught at once and asked again, with just
// the message about the record's end. A latitude of 9 in a record of 9 is such a case, since its
// offset can't be 0. Values outside their limits get Illegal integer input in front.
TEST_F(DialogueFiles, RecordLayoutQuestions) {
  const std::string input = Path("records.txt");
  WriteFile(input, "");
  for (const LayoutCase& c : LayoutCases) {
    const std::string head = c.latLong ? " ynn" : " nn";
    RunResult run = RunScript(head + input + "\nn" + c.answers + "n");
    std::string expected = Asked(DirectionQuestion, c.latLong ? 'y' : 'n') +
                           Asked(KeyboardQuestion, 'n') +
                           (c.latLong ? Asked(ExpandedQuestion, 'n') : std::string()) +
                           Typed(InputPrompt, input) + Asked(PauseQuestion, 'n') + c.screen;
    // A case whose last offset is refused ends there, at the end of the keys.
    if (expected.ends_with("record\n")) {
      // The n meant for the output question is then typed as the next offset instead. Without an
      // LF it is not accepted, so the transcript stops behind the echoed n, with an LF and Bye.
      expected += std::string(c.latLong ? LonOffsetPrompt : CarterOffsetPrompt) + "n\nBye\n";
    } else {
      expected += "\n" + Asked(SaveQuestion, 'n') + "\nBye\n";
    }
    EXPECT_EQ(run.screen, expected) << c.name;
    EXPECT_EQ(run.exitCode, 0) << c.name;
  }
}

// The ESC is looked for once an answer is accepted, so the quit question comes between two layout
// questions. After n the dialogue goes on with the identifier's length and the 40 is not asked
// again; after y the run ends before the output question is reached.
TEST_F(DialogueFiles, EscAfterALayoutAnswerOffersToQuit) {
  const std::string input = Path("records.txt");
  WriteFile(input, "");
  const RunResult run = RunScript(" nn" + input + "\nn40\n\x1bn5\n\x1by");
  EXPECT_EQ(run.screen, Asked(DirectionQuestion, 'n') + Asked(KeyboardQuestion, 'n') +
                            Typed(InputPrompt, input) + Asked(PauseQuestion, 'n') +
                            Typed(RecordLengthPrompt, "40") + "\n" + Asked(QuitQuestion, 'n') +
                            Typed(IdLengthPrompt, "5") + "\n" + Asked(QuitQuestion, 'y') +
                            "\nBye\n");
}

// A missing file, a directory and an empty name are refused alike, with a bell and the same
// message, and the name prompt comes again after each. The pause question waits until a file has
// been accepted.
TEST_F(DialogueFiles, MissingInputFileAndDirectoryAreAskedAgain) {
  const std::string input = Path("records.txt");
  WriteFile(input, "");
  const std::string missing = Path("missing.txt");
  const std::string directory = folder_.string();
  const RunResult run =
      RunScript(" nn" + missing + "\n" + directory + "\n\n" + input + "\nn9\n5\n0\n7\n2\nn");
  const std::string refused = "\aCan't find file or bad file name\n";
  EXPECT_EQ(run.screen, Asked(DirectionQuestion, 'n') + Asked(KeyboardQuestion, 'n') +
                            Typed(InputPrompt, missing) + refused + Typed(InputPrompt, directory) +
                            refused + Typed(InputPrompt, "") + refused + Typed(InputPrompt, input) +
                            Asked(PauseQuestion, 'n') + Typed(RecordLengthPrompt, "9") +
                            Typed(IdLengthPrompt, "5") + Typed(IdOffsetPrompt, "0") +
                            Typed(CarterLengthPrompt, "7") + Typed(CarterOffsetPrompt, "2") + "\n" +
                            Asked(SaveQuestion, 'n') + "\nBye\n");
}

// A no to the replace question goes back to the name prompt and leaves the file as it was. After a
// yes the old content is gone even though the run then ends without a request, so the replaced
// file is empty, not missing.
TEST_F(DialogueFiles, ExistingOutputFileIsReplacedOnlyAfterYes) {
  const std::string kept = Path("kept.txt");
  const std::string replaced = Path("replaced.txt");
  WriteFile(kept, "keep me\r\n");
  WriteFile(replaced, "old lines\r\n");
  const RunResult run = RunScript(" nyy" + kept + "\nn" + replaced + "\ny");
  EXPECT_EQ(run.screen, Asked(DirectionQuestion, 'n') + Asked(KeyboardQuestion, 'y') + "\n" +
                            Asked(SaveQuestion, 'y') + Typed(OutputPrompt, kept) +
                            Asked("\a" + kept + " already exists, replace it", 'n') +
                            Typed(OutputPrompt, replaced) +
                            Asked("\a" + replaced + " already exists, replace it", 'y') + "\n" +
                            "\nEnter Carter coordinate or QUIT to quit: \nBye\n");
  EXPECT_EQ(ReadFile(kept), "keep me\r\n");
  EXPECT_EQ(ReadFile(replaced), "");
  EXPECT_TRUE(fs::exists(replaced));
}

// std::filesystem::exists follows links and would call this name free. The question is asked all
// the same, so the check has to look at the link itself; otherwise a file could be made at the
// target without asking.
TEST_F(DialogueFiles, ALinkThatLeadsNowhereIsAnExistingOutputFile) {
  const std::string link = Path("link.txt");
  const std::string target = Path("nowhere.txt");
  fs::create_symlink(target, link);
  const RunResult run =
      RunScript(" nyy" + link + "\nn" + link + "\ny1200FNL 300FEL 10-C-23\nQUIT\ny");
  EXPECT_EQ(run.screen, Asked(DirectionQuestion, 'n') + Asked(KeyboardQuestion, 'y') + "\n" +
                            Asked(SaveQuestion, 'y') + Typed(OutputPrompt, link) +
                            Asked("\a" + link + " already exists, replace it", 'n') +
                            Typed(OutputPrompt, link) +
                            Asked("\a" + link + " already exists, replace it", 'y') + "\n" +
                            "\nEnter Carter coordinate or QUIT to quit: 1200FNL 300FEL 10-C-23\n" +
                            "    1 \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357\n" +
                            "\nEnter Carter coordinate or QUIT to quit: QUIT\n" +
                            Asked(QuitQuestion, 'y') + "Bye\n");
  // The link is replaced by the file; nothing is made where it pointed.
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(link), "    1 \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357\r\n");
  EXPECT_FALSE(fs::exists(target));
}

// A scripted keyboard that notes what a file holds whenever a wait for a key begins at one of
// the given places of the script.
class FileWatchingKeyboard : public testing::ScriptKeyboard {
 public:
  FileWatchingKeyboard(const std::string& keys, fs::path file, std::vector<std::size_t> places)
      : ScriptKeyboard(keys),
        size_(keys.size()),
        file_(std::move(file)),
        places_(std::move(places)) {}
  // The keys read so far are the script's size minus what is left: 50 keys with 12 left gives
  // place 38. The file is read before the call goes on to the base class, so it is seen as it
  // stands while the program waits. A place that equals the script's size is the wait after the
  // last key.
  platform::Key ReadKey() override {
    const std::size_t at = size_ - Rest().size();
    if (std::find(places_.begin(), places_.end(), at) != places_.end()) {
      seen.push_back(ReadFile(file_));
    }
    return ScriptKeyboard::ReadKey();
  }
  std::vector<std::string> seen;

 private:
  // Taken once from the keys, because Rest shrinks as they are read while the places count from
  // the start of the script.
  std::size_t size_;
  fs::path file_;
  std::vector<std::size_t> places_;
};

TEST_F(DialogueFiles, TheOutputFileHoldsEveryLineShownBeforeTheNextKeyIsAwaited) {
  const std::string output = Path("wells.out");
  const std::string line1 = "    1 \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357\r\n";
  const std::string line2 = "    2 \"10-C-23\"   0.000000   0.000000\r\n";
  {
    // Typed requests: each line is in the file before the next request is typed.
    const std::string setup = " nyy" + output + "\n";
    const std::string first = setup + "1200FNL 300FEL 10-C-23\n";
    const std::string second = first + "10-C-23\n";
    // first.size() is the wait for the first key of the second request and second.size() the wait
    // for the Q of QUIT. By then one and two lines must have left the program's buffer, or reading
    // the file from outside would not see them.
    FileWatchingKeyboard keyboard(second + "QUIT\ny", output, {first.size(), second.size()});
    testing::RecordingScreen screen;
    std::string errorText;
    EXPECT_EQ(dialogue::RunCarter(keyboard, screen, errorText), 0);
    EXPECT_EQ(keyboard.seen, (std::vector<std::string>{line1, line1 + line2}));
  }
  {
    // A file run: the lines so far are in the file when a pause waits.
    const std::string input = Path("wells.txt");
    WriteFile(input, std::string(CarterRecords));
    const std::string keys = CarterFileKeys(input, 'y', output);
    // The file left by the first part has to go, because an existing name would bring up the
    // replace question and take a key meant for later.
    fs::remove(output);
    // The first wait after the setup is the pause for the failed A 2, since pauseOnError is y. A1
    // and A 2 are in the file by then. Four of the six spaces are needed; the others are spare.
    FileWatchingKeyboard keyboard(keys + "      ", output, {keys.size()});
    testing::RecordingScreen screen;
    std::string errorText;
    EXPECT_EQ(dialogue::RunCarter(keyboard, screen, errorText), 0);
    EXPECT_EQ(keyboard.seen, (std::vector<std::string>{std::string(A1Line) + "\r\n" +
                                                       std::string(A2Line) + "\r\n"}));
  }
}

TEST_F(DialogueFiles, AReadThatFailsPartWayEndsTheRunWithoutTheHalfRecord) {
  const std::string input = Path("wells.txt");
  WriteFile(input, std::string(CarterRecords));
  testing::ScriptKeyboard keyboard("");
  testing::RecordingScreen screen;
  dialogue::Console console(keyboard, screen);
  dialogue::Run run;
  // The run is put together by hand instead of through the setup dialogue, so that the read call
  // can be replaced between opening the file and the first record.
  run.options.keyboardInput = false;
  run.layout = {40, 0, 24, 6, 0, 0, 0, 0};
  run.state.inputFileName = input;
  ASSERT_TRUE(run.state.inputFile.Open(input));
  // The first record and half of the second come; then the disk fails.
  std::size_t budget = 50;
  // The first record takes 33 bytes with its CR LF, so 50 bytes hold it and 17 of the next. The
  // budget is captured by reference and shrinks across calls; the min keeps a large read from
  // passing the limit at once. After that each call fails with errno set, as read itself would.
  run.state.inputFile.UseReadCall([&budget](int fd, void* data, std::size_t size) -> ssize_t {
    if (budget == 0) {
      errno = EIO;
      return -1;
    }
    const ssize_t got = ::read(fd, data, std::min(size, budget));
    if (got > 0) budget -= static_cast<std::size_t>(got);
    return got;
  });
  ASSERT_TRUE(dialogue::NextCarterRequest(console, run));
  EXPECT_EQ(run.state.identifier, "   A1");
  // A try block is used because the fields of the exception are checked, which EXPECT_THROW
  // doesn't allow. The name of the input file must come with the error.
  try {
    dialogue::NextCarterRequest(console, run);
    ADD_FAILURE() << "the run went on after the read failed";
  } catch (const dialogue::RunEnd& end) {
    EXPECT_EQ(end.kind, dialogue::RunEnd::Kind::IoError);
    EXPECT_EQ(end.errorNumber, 100);
    EXPECT_EQ(end.location, input);
  }
  // The 17 bytes must not be treated as a short record: no message about the end of a string and
  // no pause may appear.
  EXPECT_EQ(screen.Text(), "");
}

TEST_F(DialogueFiles, OutputFileCannotBeTheInputFile) {
  const std::string input = Path("wells.txt");
  const std::string link = Path("link.txt");
  const std::string output = Path("wells.out");
  WriteFile(input, std::string(CarterRecords));
  fs::create_symlink(input, link);
  // The same file goes by three names: its path, a symbolic link and a path with a dot in it.
  // Comparing the texts of the paths would catch just the first, and opening the output could then
  // empty the records still to be read.
  const std::string otherPath = (folder_ / "." / "wells.txt").string();
  const RunResult run = RunScript(" nn" + input + "\nn40\n5\n0\n24\n6\ny" + input + "\n" + link +
                                  "\n" + otherPath + "\n" + output + "\n");
  const std::string refused = "\aOutput file cannot be the input file\n";
  std::string expected = CarterFileSetup(input, 'n', output);
  const std::string outputPrompt = Typed(OutputPrompt, output);
  // The refused names go in front of the accepted prompt in the ordinary setup transcript. Each
  // refusal brings back the name prompt, not the save question before it.
  expected.insert(expected.find(outputPrompt), Typed(OutputPrompt, input) + refused +
                                                   Typed(OutputPrompt, link) + refused +
                                                   Typed(OutputPrompt, otherPath) + refused);
  // The run ends at the first bad record's pause, at the end of the keys.
  EXPECT_EQ(run.screen, expected + std::string(A1Line) + "\n" +
                            "Error: east or west footages missing at id A 2  \n" +
                            "A 2   \"1200FNL 300FNL 10-C-23  \"\n" + std::string(PastEnd) +
                            "identifier\nFound \"\"\n\nPress any key to continue or press ESC to "
                            "quit\n\nBye\n");
  EXPECT_EQ(ReadFile(input), CarterRecords);
  EXPECT_EQ(ReadFile(output), std::string(A1Line) + "\r\n" + std::string(A2Line) + "\r\n");
}

// ---- the ends of a run ----

TEST(RunEnd, FullOutputFileIsARuntimeError) {
  // On Linux /dev/full exists and refuses each write for lack of space, so the replace question
  // needs a y first. The line is already on the screen when its write to the file fails. QUIT is
  // still unread then, which shows that the error comes out before the next key is taken.
  const RunResult run = RunScript(" nyy/dev/full\ny1200FNL 300FEL 10-C-23\nQUIT\ny");
  EXPECT_EQ(run.screen, Asked(DirectionQuestion, 'n') + Asked(KeyboardQuestion, 'y') + "\n" +
                            Asked(SaveQuestion, 'y') + Typed(OutputPrompt, "/dev/full") +
                            Asked("\a/dev/full already exists, replace it", 'y') + "\n" +
                            "\nEnter Carter coordinate or QUIT to quit: 1200FNL 300FEL 10-C-23\n" +
                            "    1 \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357\n" +
                            "Runtime error 101 at /dev/full.\n");
  EXPECT_EQ(run.exitCode, 101);
  EXPECT_EQ(run.rest, "QUIT\ny");
  EXPECT_EQ(run.errorText, "");
}

// The exit code equals the number in the message: 2 for an empty name and a missing folder, 5 for
// a directory, 3 for a path that leads through a plain file. No replace question appears for the
// directory, and a name that failed is not asked again.
TEST_F(DialogueFiles, OutputFileThatCannotBeCreatedIsARuntimeError) {
  struct Case {
    std::string name;
    std::string error;
    int exitCode;
  };
  const Case cases[] = {
      {"", "Runtime error 002 at .\n", 2},
      {Path("no/such/folder.out"), "Runtime error 002 at " + Path("no/such/folder.out") + ".\n", 2},
      {folder_.string(), "Runtime error 005 at " + folder_.string() + ".\n", 5},
      // A path through a file that is no directory.
      {Path("plain.txt/out"), "Runtime error 003 at " + Path("plain.txt/out") + ".\n", 3},
  };
  WriteFile(Path("plain.txt"), "x\r\n");
  for (const Case& c : cases) {
    const RunResult run = RunScript(" nyy" + c.name + "\n1200FNL 300FEL 10-C-23\n");
    EXPECT_EQ(run.screen, Asked(DirectionQuestion, 'n') + Asked(KeyboardQuestion, 'y') + "\n" +
                              Asked(SaveQuestion, 'y') + Typed(OutputPrompt, c.name) + c.error)
        << c.name;
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
  }
}

// Whether the sanitizers are built in: their checks need descriptors of their own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test has a line of its own because a compiler without __has_feature could not parse
// it behind an and in the same condition. Each branch declares the constant, so the test below
// compiles with any of them.
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

TEST_F(DialogueFiles, NoFileDescriptorLeftForTheOutputFileIsARuntimeError) {
  if (Sanitized) GTEST_SKIP() << "the sanitizers' checks need free descriptors themselves";
  const std::string output = Path("wells.out");
  // The limit is the lowest descriptor free now: the next file cannot be opened.
  const int lowestFree = ::dup(0);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit low = old;
  // RLIMIT_NOFILE is one more than the highest descriptor allowed. If 0 to 2 are in use, dup gives
  // 3 and a limit of 3 leaves nothing to open, while the descriptors already open keep working.
  // Just the soft limit is lowered, so it can be put back without privileges.
  low.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  // The old limit comes back straight after the run, before the checks and the clean-up, which may
  // need descriptors themselves.
  const RunResult run = RunScript(" nyy" + output + "\n1200FNL 300FEL 10-C-23\n");
  ::setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_TRUE(
      run.screen.ends_with(Typed(OutputPrompt, output) + "Runtime error 004 at " + output + ".\n"))
      << run.screen;
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_FALSE(fs::exists(output));
}

TEST_F(DialogueFiles, OutputFileFailingMidRunIsReportedOnTheScreen) {
  // Enough lines to fill the output buffer while the run goes on; the file's name happens to be
  // the name used for the screen in its own runtime error.
  const std::string input = Path("wells.txt");
  std::string records;
  // Each record gives a line of 54 characters plus CR LF, 112,000 bytes in all, so that the output
  // is written out in the middle of the run and not just at its end.
  for (int i = 0; i < 2000; ++i) records += "   A1 1200FNL 300FEL 10-C-23  \r\n";
  WriteFile(input, records);
  // The name must be given without a folder, so the working directory is moved to the test's own.
  // It belongs to the whole process and has to be set back before the ASSERT, which would leave
  // the function at once.
  const fs::path oldFolder = fs::current_path();
  fs::current_path(folder_);
  fs::create_symlink("/dev/full", "standard output");
  // The y at the end is for the replace question, as the link already stands under that name. With
  // an output file no success pauses, so no more keys are needed.
  const RunResult run = RunScript(CarterFileKeys(input, 'n', "standard output") + "y");
  fs::current_path(oldFolder);
  ASSERT_TRUE(
      run.screen.ends_with(std::string(A1Line) + "\nRuntime error 101 at standard output.\n"))
      << run.screen.substr(run.screen.size() - 200);
  EXPECT_EQ(run.errorText, "");
  EXPECT_EQ(run.exitCode, 101);
}

// A run ended by the end of the keys at each kind of question: a quit, the output file complete.
TEST_F(DialogueFiles, EndOfKeysAtEveryKindOfQuestion) {
  const std::string input = Path("wells.txt");
  const std::string output = Path("wells.out");
  WriteFile(input, std::string(CarterRecords));
  const std::string savedA1 = std::string(A1Line) + "\r\n";
  struct Case {
    const char* name;
    std::string keys;
    std::string screenEnd;
    std::string file;  // the output file's bytes; "-" when none was made
  };
  // Lines cut off without their LF are dropped: the 4 is no record length and 37 3 no latitude, so
  // that run keeps the one request finished before. The 1 at the replace question is a wrong key
  // and rings the bell.
  const Case cases[] = {
      {"yes/no in the setup", " n",
       Asked(DirectionQuestion, 'n') + std::string(KeyboardQuestion) + " (y/n)? \nBye\n", "-"},
      {"the title's pause", "", "Bye\n", "-"},
      {"a file name", " nn" + input.substr(0, 5),
       std::string(InputPrompt) + input.substr(0, 5) + "\nBye\n", "-"},
      {"an integer", " nn" + input + "\nn4", std::string(RecordLengthPrompt) + "4\nBye\n", "-"},
      {"the replace question", CarterFileKeys(input, 'n', input + "x") + "1",
       "\a" + input + "x already exists, replace it (y/n)? \a\nBye\n", "-"},
      {"a bad record's pause", CarterFileKeys(input, 'n', output),
       std::string(PausePrompt.substr(0, PausePrompt.size() - 1)) + "\nBye\n",
       savedA1 + std::string(A2Line) + "\r\n"},
      {"a Carter prompt", " nyy" + output + "\n1200FNL 300FEL 10-C-23\n",
       "    1 \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357\n"
       "\nEnter Carter coordinate or QUIT to quit: \nBye\n",
       "    1 \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357\r\n"},
      {"an angle", " yyny" + output + "\n37\n-85\n37 3",
       "\nEnter latitude (or 0.0 to quit):  37 3\nBye\n",
       "    1 \"0000FSL0000FEL21 G54\"  37.000000 -85.000000\r\n"},
      {"the quit question", " yyny" + output + "\n37\n-85\n0\n",
       "\nEnter latitude (or 0.0 to quit):  0\n" + std::string(QuitQuestion) + " (y/n)? \nBye\n",
       "    1 \"0000FSL0000FEL21 G54\"  37.000000 -85.000000\r\n"},
  };
  for (const Case& c : cases) {
    // Files of the case before would bring up the replace question and shift the keys. The one
    // case that wants the question makes its own file afterwards.
    fs::remove(output);
    fs::remove(input + "x");
    if (std::string(c.name) == "the replace question") WriteFile(input + "x", "old\r\n");
    const RunResult run = RunScript(c.keys);
    EXPECT_EQ(run.exitCode, 0) << c.name;
    EXPECT_TRUE(run.screen.ends_with(c.screenEnd)) << c.name << "\n" << run.screen;
    if (std::string(c.name) == "the replace question") {
      // Left unanswered: the old file is untouched.
      EXPECT_EQ(ReadFile(input + "x"), "old\r\n");
    }
    if (c.file == "-") {
      EXPECT_FALSE(fs::exists(output)) << c.name;
    } else {
      EXPECT_EQ(ReadFile(output), c.file) << c.name;
    }
  }
}

TEST_F(DialogueFiles, SignalsEndTheRunWithTheOutputFileComplete) {
  const std::string input = Path("wells.txt");
  const std::string output = Path("wells.out");
  WriteFile(input, std::string(CarterRecords));
  const std::string keys = CarterFileKeys(input, 'n', output);
  struct Case {
    int signal;
    const char* closing;
    int exitCode;
  };
  // Built by appending: a chain of + here draws a false -Wstringop-overflow from g++ 12 at -O3 with
  // link-time optimisation.
  std::string firstTwoLines(A1Line);
  firstTwoLines += "\r\n";
  firstTwoLines += A2Line;
  firstTwoLines += "\r\n";
  // The signal arrives while the second bad record's pause waits.
  for (const Case& c : {Case{SIGINT, "^C\n", 255}, Case{SIGTERM, "", 143}, Case{SIGHUP, "", 129}}) {
    fs::remove(output);
    // The signal comes once keys.size() + 1 keys are read: the a has answered the empty record's
    // pause and A3's is waiting. SIGTERM gives 128 + 15 = 143 and SIGHUP 128 + 1 = 129, while
    // SIGINT ends with 255 and ^C on the screen.
    const RunResult run = RunScript(keys + "abc", keys.size() + 1, c.signal);
    EXPECT_TRUE(
        run.screen.ends_with("Found \" A3\"\n\nPress any key to continue or press ESC to quit\n" +
                             std::string(c.closing)))
        << c.signal;
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(ReadFile(output), firstTwoLines);
  }
  // Between requests, at the top of the main loop: the lines converted so far are kept.
  fs::remove(output);
  const std::string keyboardKeys = " nyy" + output + "\n1200FNL 300FEL 10-C-23\n";
  // The line is already converted when the signal comes, and the transcript stops behind it,
  // without another prompt. The extra keys keep the script from ending there, which would be a
  // quit with exit code 0.
  const RunResult run = RunScript(keyboardKeys + "more", keyboardKeys.size(), SIGTERM);
  EXPECT_TRUE(run.screen.ends_with("    1 \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357\n"));
  EXPECT_EQ(run.exitCode, 143);
  EXPECT_EQ(ReadFile(output), "    1 \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357\r\n");
}

TEST_F(DialogueFiles, EscAtABadRecordsPauseQuits) {
  const std::string input = Path("wells.txt");
  const std::string output = Path("wells.out");
  WriteFile(input, std::string(CarterRecords));
  // The bad records of one request follow each other without the look for a waiting ESC that
  // comes before every request: an ESC in a stream of keys there is an answer to the pause.
  const RunResult run = RunScript(CarterFileKeys(input, 'n', output) + " \x1bn\x1by");
  // The space goes to the empty record's pause, ESC and n to that of A3, ESC and y to that of A4.
  // Declining goes on with the next bad record, not back to the pause. Quitting at A4 keeps A5 and
  // A6 out of the output file.
  EXPECT_TRUE(
      run.screen.ends_with("Found \" A3\"\n\nPress any key to continue or press ESC to quit\n\n" +
                           Asked(QuitQuestion, 'n') + "\n" + std::string(PastEnd) +
                           "Carter coordinate\nFound \"12\" at id    A4\n" +
                           "\nPress any key to continue or press ESC to quit\n\n" +
                           Asked(QuitQuestion, 'y') + "\nBye\n"))
      << run.screen;
  EXPECT_EQ(ReadFile(output), std::string(A1Line) + "\r\n" + std::string(A2Line) + "\r\n");
  EXPECT_EQ(run.exitCode, 0);
}

}  // namespace
}  // namespace carter

namespace carter {
namespace {

// Records whose identifiers, Carter texts and fields hold escape sequences and other controls.
constexpr std::string_view HostileCarterRecords =
    "\x1b[2J  1200FNL 300FEL 10-C-23  \r\n"     // clears the screen: a success
    "\x1b[1mB 1200FNL 300FNL 10-C\x1b[0m \r\n"  // bold on, and off in the Carter text: fails
    "\x1b]0;x\x07"
    "1200FNL 300FEL 10-C-23\x07\x7f\r\n"  // sets the window title; bell, DEL
    "   B4 12\x1b[31m\r\n";               // colour on in a field past the end

// Each leading sequence is four bytes and makes a five-byte identifier with the letter after it,
// the length the setup gives. In the first record the latitude field of 12 holds 37.5, a sequence
// and four spaces, which is no number.
constexpr std::string_view HostileLatLongRecords =
    "\x1b[5mP 37.5\x1b[0m    -85.0       \r\n"  // a latitude field that is no number
    "\x1b[8mQ 39.2         -85         \r\n";   // a latitude outside, quoting the identifier

TEST_F(DialogueFiles, InputTextsShowTheirControlBytesOnATerminal) {
  const std::string input = Path("hostile.txt");
  const std::string output = Path("hostile.out");
  WriteFile(input, std::string(HostileCarterRecords));
  // A wrong key at the first question: the program's own bell stays a bell.
  const std::string keys = " x" + CarterFileKeys(input, 'n', output).substr(1) + "a";
  // The helper knows nothing of the extra x, so its bell is put in by hand, right behind the first
  // question's 7 characters from the bracket to the space.
  std::string setup = CarterFileSetup(input, 'n', output);
  setup.insert(setup.find("(y/n)? ") + 7, "\a");

  // The last argument makes the screen a terminal, where a control byte is shown as ^ and the
  // character 64 above it: ESC, 27, as ^[ and BEL, 7, as ^G. DEL, 127, becomes ^?. The fields are
  // cut by bytes before that, so an identifier of five bytes can take six columns.
  const RunResult shown = RunScript(keys, std::string::npos, 0, true);
  EXPECT_EQ(shown.screen, setup +
                              "^[[2J  \"1200FNL 300FEL 10-C-23  \"  36.730037 -87.584357\n"
                              "Error: east or west footages missing at id ^[[1mB\n"
                              "^[[1mB \"1200FNL 300FNL 10-C^[[0m \"\n"
                              "^[]0;x \"1200FNL 300FEL 10-C-23^G^?\"  36.730037 -87.584357\n"
                              "Attempt to read past end of string while reading Carter coordinate\n"
                              "Found \"12^[[31m\" at id    B4\n" +
                              std::string(PausePrompt) + "Bye\n");
  // The output file keeps every byte.
  const std::string outputFile =
      "\x1b[2J  \"1200FNL 300FEL 10-C-23  \"  36.730037 -87.584357\r\n"
      "\x1b[1mB \"1200FNL 300FNL 10-C\x1b[0m \"   0.000000   0.000000\r\n"
      "\x1b]0;x \"1200FNL 300FEL 10-C-23\x07\x7f\"  36.730037 -87.584357\r\n";
  EXPECT_EQ(ReadFile(output), outputFile);
  EXPECT_EQ(shown.exitCode, 0);

  // A screen that is no terminal gets the bytes as they are.
  fs::remove(output);
  const RunResult piped = RunScript(keys);
  EXPECT_EQ(piped.screen, setup +
                              "\x1b[2J  \"1200FNL 300FEL 10-C-23  \"  36.730037 -87.584357\n"
                              "Error: east or west footages missing at id \x1b[1mB\n"
                              "\x1b[1mB \"1200FNL 300FNL 10-C\x1b[0m \"\n"
                              "\x1b]0;x \"1200FNL 300FEL 10-C-23\x07\x7f\"  36.730037 -87.584357\n"
                              "Attempt to read past end of string while reading Carter coordinate\n"
                              "Found \"12\x1b[31m\" at id    B4\n" +
                              std::string(PausePrompt) + "Bye\n");
  EXPECT_EQ(ReadFile(output), outputFile);
}

TEST_F(DialogueFiles, LatLongInputTextsShowTheirControlBytesOnATerminal) {
  const std::string input = Path("hostile.txt");
  WriteFile(input, std::string(HostileLatLongRecords));
  const RunResult shown =
      RunScript(LatLongFileKeys('n', input, 'n', "") + "a", std::string::npos, 0, true);
  // The marks also have to appear in messages that quote an identifier or a field, not just in
  // converted lines. The one key a is for P, a bad record; Q is a failed conversion and goes on
  // without a pause.
  EXPECT_EQ(shown.screen, LatLongFileSetup('n', input, 'n', "") +
                              "Bad input for latitude\n"
                              "Found \"37.5^[[0m    \" at id ^[[5mP\n" +
                              std::string(PausePrompt) +
                              "Latitude  39.200000 is outside of Kentucky for identifier = ^[[8mQ\n"
                              "^[[8mQ  39.200000 -85.000000\n"
                              "Bye\n");
  EXPECT_EQ(shown.exitCode, 0);
}

}  // namespace
}  // namespace carter
