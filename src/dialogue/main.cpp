// The carter program: starts the console on the terminal or on piped keystrokes, runs the
// dialogue and ends the process with the run's exit code, the terminal restored. The only
// arguments are --help and --version, answered without touching the terminal.
#include <unistd.h>

#include <string>
#include <string_view>

#include "dialogue/BuildInfo.hpp"
#include "dialogue/Entry.hpp"
#include "platform/Terminal.hpp"

namespace {

// Exit code of a command line the program does not understand.
constexpr int UsageExitCode = 2;

constexpr std::string_view Usage =
    "Usage: carter [--help | --version]\n"
    "\n"
    "Converts the Carter coordinates of oil and gas wells in Kentucky to latitude and\n"
    "longitude, and latitude and longitude to Carter coordinates.\n"
    "\n"
    "carter takes no other arguments: it asks its questions on the screen (the direction,\n"
    "keyboard or file input, the record layout, an output file) and converts one request\n"
    "after another. The answers can come from a piped file of keystrokes:\n"
    "\n"
    "    carter < answers.txt\n"
    "\n"
    "A yes/no answer is one key without Enter; every typed line ends with Enter.\n"
    "\n"
    "Exit codes: 0 at every regular end, 255 after Ctrl-C, 128 + the signal number after\n"
    "SIGTERM, SIGHUP or SIGQUIT, the runtime error's number when a file or the screen fails\n"
    "(101: a write did not complete), 2 for an unknown argument.\n";

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

int Arguments(int argc, char** argv) {
  const std::string_view argument = argv[1];
  if (argc == 2 && argument == "--help") {
    WriteAll(STDOUT_FILENO, Usage);
    return 0;
  }
  if (argc == 2 && argument == "--version") {
    WriteAll(STDOUT_FILENO, std::string("carter ") + carter::dialogue::build::ProgramVersion + "\n");
    return 0;
  }
  WriteAll(STDERR_FILENO, "carter: unknown argument '" + std::string(argument) +
                              "'; see 'carter --help'\n");
  return UsageExitCode;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return Arguments(argc, argv);
  std::string errorText;
  int exitCode = 0;
  {
    carter::platform::RealConsole console;
    exitCode = carter::dialogue::RunCarter(console.keyboard(), console.screen(), errorText);
  }
  WriteAll(STDERR_FILENO, errorText);
  return exitCode;
}
