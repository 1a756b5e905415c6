// The carter program: without arguments the console dialogue, started on the terminal or on
// piped keystrokes; with arguments the command line (to-latlong, to-carter, --help,
// --version). One way out: main returns the exit status of whichever ran.
#include <unistd.h>

#include <string>
#include <string_view>

#include "cli/CommandLine.hpp"
#include "dialogue/Entry.hpp"
#include "platform/Terminal.hpp"

namespace {

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

int RunDialogue() {
  std::string errorText;
  int exitCode = 0;
  {
    carter::platform::RealConsole console;
    exitCode = carter::dialogue::RunCarter(console.keyboard(), console.screen(), errorText);
  }
  WriteAll(STDERR_FILENO, errorText);
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  const int exitCode = argc > 1 ? carter::cli::RunCommandLine(argc, argv) : RunDialogue();
  return exitCode;
}
