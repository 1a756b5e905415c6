// The built program run as a user runs it, with piped keystrokes: the whole transcript, the
// output file and the exit code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RunProgram.hpp"

namespace {

namespace fs = std::filesystem;

// Drives the built binary as a separate process and checks what a run leaves behind. A test writes
// its keys in the order the program asks its questions, passes them through RunCarter or
// RunWithArguments to Spawn, and compares the returned Outcome with literal texts. Because keys
// answer questions by position, a question added, dropped or moved in the dialogue shifts the
// answers after it. The record file tests add a fixture that gives each one its own folder.
struct Outcome {
  std::string screen;
  std::string errors;
  int exitCode = -1;
};

// Runs carter with the arguments and the keys on standard input. stdoutPath, when given,
// replaces the screen; closeStdout starts it without one.
Outcome Spawn(const std::vector<std::string>& arguments, const std::string& keys,
              const char* stdoutPath = nullptr, bool closeStdout = false) {
  // The process id keeps test processes running side by side from overwriting each other's keys.
  // Runs within one process share the name, which works because each finishes before the next
  // starts.
  const fs::path keyFile =
      fs::temp_directory_path() / ("carter-keys-" + std::to_string(::getpid()));
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the program opens it. A named stream would still hold the keys in its buffer.
  std::ofstream(keyFile, std::ios::binary) << keys;
  const carter::test::Ran ran =
      carter::test::RunProgram(CARTER_BINARY, arguments, keyFile, {stdoutPath, closeStdout});
  fs::remove(keyFile);
  return {ran.out, ran.err, ran.status};
}

// With no arguments the program holds its dialogue, so the keys must begin with one for the title
// page, the leading space in the tests below.
Outcome RunCarter(const std::string& keys, const char* stdoutPath = nullptr,
                  bool closeStdout = false) {
  return Spawn({}, keys, stdoutPath, closeStdout);
}

std::string AfterTitle(const std::string& screen) {
  constexpr std::string_view end = "Press any key to continue or press ESC to quit\n\n";
  // Takes the first match only: the same prompt comes back as a pause between records, and those
  // later ones must stay in the compared text.
  const std::size_t at = screen.find(end);
  // Without the prompt the whole screen is returned, so a failed comparison shows everything the
  // program wrote.
  return at == std::string::npos ? screen : screen.substr(at + end.size());
}

TEST(EndToEnd, PipedKeyboardSessionIsEchoedLikeTheScreen) {
  // The space leaves the title, then n, y, n answer the three questions: no latitude and
  // longitude, keyboard input, no file. Two coordinates follow, then QUIT and the y that confirms
  // it. The second coordinate is refused but still uses up number 2.
  const Outcome run = RunCarter(" nyn1200FNL 300FEL 10-C-23\n10-c-23 1200fnl 300fel\nQUIT\ny");
  EXPECT_EQ(AfterTitle(run.screen),
            "Do you want to convert latitude and longitude to Carters (y/n)? n\n"
            "Do you want to enter input data from the keyboard (y/n)? y\n"
            "\n"
            "Do you want to save data to a file (y/n)? n\n"
            "\n"
            "\nEnter Carter coordinate or QUIT to quit: 1200FNL 300FEL 10-C-23\n"
            "    1 \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357\n"
            "\nEnter Carter coordinate or QUIT to quit: 10-c-23 1200fnl 300fel\n"
            "Bad or unexpected character in Carter coordinate, \"-\" at id 2\n"
            "    2 \"10-c-23 1200fnl 300fel\"\n"
            "\nEnter Carter coordinate or QUIT to quit: QUIT\n"
            "Do you really want to quit (y/n)? y\n"
            "Bye\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.errors, "");
  // The screen is no terminal: nothing clears it.
  EXPECT_EQ(run.screen.find('\x1b'), std::string::npos);
}

TEST(EndToEnd, EndOfKeysEndsTheRunAsAQuit) {
  // The keys stop after one coordinate, so the next prompt meets the end of input. The run then
  // says Bye without asking for confirmation and still exits with 0.
  const Outcome run = RunCarter(" nyn1200FNL 300FEL 10-C-23\n");
  EXPECT_EQ(run.exitCode, 0);
  const std::string tail = "\nEnter Carter coordinate or QUIT to quit: \nBye\n";
  // The sizes are unsigned: on a shorter screen the subtraction below would wrap and substr would
  // throw, so the test stops here first.
  ASSERT_GE(run.screen.size(), tail.size());
  EXPECT_EQ(run.screen.substr(run.screen.size() - tail.size()), tail);
}

TEST(EndToEnd, FullDiskIsARuntimeError) {
  // Opening /dev/full succeeds on Linux but writing to it fails for want of space. The error ends
  // the run at the first coordinate, so QUIT and its y are left unread.
  const Outcome run = RunCarter(" nyy/dev/full\ny1200FNL 300FEL 10-C-23\nQUIT\ny");
  EXPECT_EQ(run.exitCode, 101);
  // The typed request's line is written out at once: the error comes right after it.
  const std::string tail = "-87.584357\nRuntime error 101 at /dev/full.\n";
  ASSERT_GE(run.screen.size(), tail.size());
  EXPECT_EQ(run.screen.substr(run.screen.size() - tail.size()), tail);
}

TEST(EndToEnd, ScreenThatCannotBeWritten) {
  // A full screen device and a closed screen both end the run with a runtime error, not a hang.
  Outcome run = RunCarter(" nyn1200FNL 300FEL 10-C-23\nQUIT\ny", "/dev/full");
  EXPECT_EQ(run.exitCode, 101);
  EXPECT_EQ(run.errors, "Runtime error 101 at standard output.\n");
  // Here standard output is closed rather than full. The message has to arrive on standard error,
  // the one stream left to carry it.
  run = RunCarter(" nyn1200FNL 300FEL 10-C-23\nQUIT\ny", nullptr, true);
  EXPECT_EQ(run.exitCode, 101);
  EXPECT_EQ(run.errors, "Runtime error 101 at standard output.\n");
}

// Record files converted by the built program, the dialogue answered from a piped file of keys.
class RecordFileRun : public ::testing::Test {
 protected:
  // The folder name joins process id and test name, so tests running in parallel stay apart.
  // Clearing it first removes what an interrupted run with the same id may have left.
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("carter-e2e-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  // GoogleTest calls this after a failed ASSERT too, so the folder goes away either way.
  void TearDown() override { fs::remove_all(folder_); }
  std::string Path(const char* name) const { return (folder_ / name).string(); }
  // Binary mode keeps CR and LF as they are, since the tests compare line ends. A file that cannot
  // be opened reads as an empty string.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }
  static void Write(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }
  fs::path folder_;
};

TEST_F(RecordFileRun, CarterRecordsToAnOutputFile) {
  const std::string input = Path("wells.txt");
  const std::string output = Path("wells.out");
  // Three record endings in one file: CR LF, LF alone, and the end of the file. W-2 is too short
  // for its 22 characters at offset 6, leaving just "12". W-3 has 20 characters of coordinate, so
  // its field takes in two trailing blanks, which the quoted output keeps.
  Write(input,
        "  W-1 1200FNL 300FEL 10-C-23 \r\n"
        "  W-2 12\n"
        "  W-3 0450FSL1200FWL05 C34   ");
  // The numbers are record length 30, identifier 5 at 0 and coordinate 22 at 6. The last space
  // answers the single pause, which follows the W-2 error.
  const Outcome run = RunCarter(" nn" + input + "\nn30\n5\n0\n22\n6\ny" + output + "\n" + " ");
  EXPECT_EQ(AfterTitle(run.screen),
            "Do you want to convert latitude and longitude to Carters (y/n)? n\n"
            "Do you want to enter input data from the keyboard (y/n)? n\n"
            "Enter input data file specification: " +
                input + "\n" +
                "Do you want to pause whenever there is an error (y/n)? n\n"
                "Enter record length:                  30\n"
                "Enter length of record identifier:    5\n"
                "Enter offset to start of identifier:  0\n"
                "Enter length of Carter coordinate:    22\n"
                "Enter offset to start of coordinates: 6\n"
                "\n"
                "Do you want to save data to a file (y/n)? y\n"
                "Enter output data file specification: " +
                output + "\n" +
                "\n"
                "  W-1 \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357\n"
                "Attempt to read past end of string while reading Carter coordinate\n"
                "Found \"12\" at id   W-2\n"
                "\nPress any key to continue or press ESC to quit\n\n"
                "  W-3 \"0450FSL1200FWL05 C34  \"  36.734569 -86.745906\n"
                "Bye\n");
  // Only converted records reach the file, so W-2 is absent, and both lines end in CR LF whatever
  // ended the input record.
  EXPECT_EQ(Read(output),
            "  W-1 \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357\r\n"
            "  W-3 \"0450FSL1200FWL05 C34  \"  36.734569 -86.745906\r\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.errors, "");
}

TEST_F(RecordFileRun, LatLongRecordsOnTheScreenPauseAfterEverySuccess) {
  const std::string input = Path("points.txt");
  // Records end in CR alone. P1 converts; P2 fails because 60 is no valid number of seconds; P3
  // reads well but latitude 39.2 lies outside Kentucky, so its line has no Carter coordinate.
  Write(input,
        "P1 37.123456 -85.654321\r"
        "P2 37 30 60  -85\r"
        "P3 39.2      -85       \r");
  // Record length 30; identifier 2 at 0; latitude 10 at 3; longitude 10 at 13.
  const Outcome run = RunCarter(" ynn" + input + "\nn30\n2\n0\n10\n3\n10\n13\nn" + "ab");
  EXPECT_EQ(AfterTitle(run.screen),
            "Do you want to convert latitude and longitude to Carters (y/n)? y\n"
            "Do you want to enter input data from the keyboard (y/n)? n\n"
            "Do you want the expanded format Carter coordinate (y/n)? n\n"
            "Enter input data file specification: " +
                input + "\n" +
                "Do you want to pause whenever there is an error (y/n)? n\n"
                "Enter record length:                  30\n"
                "Enter length of record identifier:    2\n"
                "Enter offset to start of identifier:  0\n"
                "Enter length of latitude:             10\n"
                "Enter offset to start of latitude:    3\n"
                "Enter length of longitude:            10\n"
                "Enter offset to start of longitude:   13\n"
                "\n"
                "Do you want to save data to a file (y/n)? n\n"
                "\n"
                "P1 \"2472FSL1260FEL15 H47\"  37.123456 -85.654321\n"
                "\nPress any key to continue or press ESC to quit\n\n"
                "Bad number of seconds\n"
                "Bad input for latitude\n"
                "Found \"37 30 60  \" at id P2\n"
                "\nPress any key to continue or press ESC to quit\n\n"
                "Latitude  39.200000 is outside of Kentucky for identifier = P3\n"
                "P3  39.200000 -85.000000\n"
                "Bye\n");
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(RecordFileRun, OutputFileThroughALinkToTheInputFileIsRefused) {
  const std::string input = Path("wells.txt");
  const std::string link = Path("link.txt");
  const std::string records = "  W-1 1200FNL 300FEL 10-C-23 \r\n";
  Write(input, records);
  // The link has another path but leads to the same file, so comparing the two names as text would
  // not catch it.
  fs::create_symlink(input, link);
  const Outcome run = RunCarter(" nn" + input + "\nn30\n5\n0\n22\n6\ny" + link + "\n");
  // The refusal rings the bell and asks again. The keys are used up by then, so the second prompt
  // ends the run.
  const std::string tail = "Enter output data file specification: " + link +
                           "\n\aOutput file cannot be the input file\n"
                           "Enter output data file specification: \nBye\n";
  EXPECT_TRUE(run.screen.ends_with(tail)) << run.screen;
  // Checks that the input was not truncated or overwritten before the refusal.
  EXPECT_EQ(Read(input), records);
  EXPECT_EQ(run.exitCode, 0);
}

}  // namespace

namespace {

// With no keys, any question the program asked would meet the end of input at once instead of
// waiting.
Outcome RunWithArguments(const std::vector<std::string>& arguments) {
  return Spawn(arguments, "");
}

TEST(EndToEnd, Arguments) {
  Outcome run = RunWithArguments({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.screen.find("carter < answers.txt"), std::string::npos);
  run = RunWithArguments({"--version"});
  EXPECT_EQ(run.exitCode, 0);
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // text begins with "carter ".
  EXPECT_EQ(run.screen.rfind("carter ", 0), 0u);
  run = RunWithArguments({"-x"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.errors,
            "carter: The following argument was not expected: -x\nSee 'carter --help'.\n");
  // A refused argument writes to standard error alone, and no title or question appears on the
  // screen.
  EXPECT_EQ(run.screen, "");
}

}  // namespace
