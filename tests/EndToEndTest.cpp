// The built program run as a user runs it, with piped keystrokes: the whole transcript, the
// output file and the exit code.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::string screen;
  std::string errors;
  int exitCode = -1;
};

// Reads a whole descriptor until its end.
std::string Drain(int fd) {
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// Runs carter with the keys on standard input. stdoutPath, when given, replaces the screen.
Outcome RunCarter(const std::string& keys, const char* stdoutPath = nullptr,
                  bool closeStdout = false) {
  const fs::path keyFile = fs::temp_directory_path() / ("carter-keys-" + std::to_string(::getpid()));
  std::ofstream(keyFile, std::ios::binary) << keys;
  int out[2];
  int err[2];
  EXPECT_EQ(::pipe(out), 0);
  EXPECT_EQ(::pipe(err), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open(keyFile.c_str(), O_RDONLY);
    ::dup2(in, 0);
    if (closeStdout) {
      ::close(1);
    } else if (stdoutPath != nullptr) {
      ::dup2(::open(stdoutPath, O_WRONLY), 1);
    } else {
      ::dup2(out[1], 1);
    }
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(err[0]);
    ::execl(CARTER_BINARY, CARTER_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Outcome outcome;
  outcome.screen = Drain(out[0]);
  outcome.errors = Drain(err[0]);
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  fs::remove(keyFile);
  return outcome;
}

std::string AfterTitle(const std::string& screen) {
  constexpr std::string_view end = "Press any key to continue or press ESC to quit\n\n";
  const std::size_t at = screen.find(end);
  return at == std::string::npos ? screen : screen.substr(at + end.size());
}

TEST(EndToEnd, PipedKeyboardSessionIsEchoedLikeTheScreen) {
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
  const Outcome run = RunCarter(" nyn1200FNL 300FEL 10-C-23\n");
  EXPECT_EQ(run.exitCode, 0);
  const std::string tail = "\nEnter Carter coordinate or QUIT to quit: \nBye\n";
  ASSERT_GE(run.screen.size(), tail.size());
  EXPECT_EQ(run.screen.substr(run.screen.size() - tail.size()), tail);
}

TEST(EndToEnd, FullDiskIsARuntimeError) {
  const Outcome run = RunCarter(" nyy/dev/full\ny1200FNL 300FEL 10-C-23\nQUIT\ny");
  EXPECT_EQ(run.exitCode, 101);
  const std::string tail = "Do you really want to quit (y/n)? y\nRuntime error 101 at /dev/full.\n";
  ASSERT_GE(run.screen.size(), tail.size());
  EXPECT_EQ(run.screen.substr(run.screen.size() - tail.size()), tail);
}

TEST(EndToEnd, ScreenThatCannotBeWritten) {
  // A full screen device and a closed screen both end the run with a runtime error, not a hang.
  Outcome run = RunCarter(" nyn1200FNL 300FEL 10-C-23\nQUIT\ny", "/dev/full");
  EXPECT_EQ(run.exitCode, 101);
  EXPECT_EQ(run.errors, "Runtime error 101 at standard output.\n");
  run = RunCarter(" nyn1200FNL 300FEL 10-C-23\nQUIT\ny", nullptr, true);
  EXPECT_NE(run.exitCode, 0);
}

}  // namespace

namespace {

Outcome RunWithArguments(std::initializer_list<const char*> arguments) {
  int out[2];
  int err[2];
  EXPECT_EQ(::pipe(out), 0);
  EXPECT_EQ(::pipe(err), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<char*> argv{const_cast<char*>(CARTER_BINARY)};
    for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(err[0]);
    ::execv(CARTER_BINARY, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Outcome outcome;
  outcome.screen = Drain(out[0]);
  outcome.errors = Drain(err[0]);
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  return outcome;
}

TEST(EndToEnd, Arguments) {
  Outcome run = RunWithArguments({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.screen.find("carter < answers.txt"), std::string::npos);
  run = RunWithArguments({"--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.screen.rfind("carter ", 0), 0u);
  run = RunWithArguments({"-x"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.errors, "carter: unknown argument '-x'; see 'carter --help'\n");
  EXPECT_EQ(run.screen, "");
}

}  // namespace
