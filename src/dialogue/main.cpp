// The carter program: starts the console on the terminal or on piped keystrokes, runs the
// dialogue and ends the process with the run's exit code, the terminal restored.
#include <unistd.h>

#include <string>

#include "dialogue/Entry.hpp"
#include "platform/Terminal.hpp"

namespace {

void WriteToStandardError(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

}  // namespace

int main() {
  std::string errorText;
  int exitCode = 0;
  {
    carter::platform::RealConsole console;
    exitCode = carter::dialogue::RunCarter(console.keyboard(), console.screen(), errorText);
  }
  WriteToStandardError(errorText);
  return exitCode;
}
