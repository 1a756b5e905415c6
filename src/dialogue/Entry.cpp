// The entry of the run and its one exit path: whatever ends the run, the files are closed (the
// output file keeps every line written), the closing text is written and the exit code given.
#include "dialogue/Entry.hpp"

#include <csignal>

#include "dialogue/Console.hpp"
#include "dialogue/MainLoop.hpp"
#include "dialogue/RunState.hpp"
#include "dialogue/Setup.hpp"

namespace carter::dialogue {

namespace {

// Exit code of a run ended by Ctrl-C.
constexpr int InterruptExitCode = 255;

std::string RuntimeErrorText(const RunEnd& end) {
  std::string text = "Runtime error ";
  const int number = end.errorNumber;
  text += static_cast<char>('0' + number / 100 % 10);
  text += static_cast<char>('0' + number / 10 % 10);
  text += static_cast<char>('0' + number % 10);
  text += " at ";
  text += end.location;
  text += ".\n";
  return text;
}

// Closes the files; a failure to save the output file's last lines becomes the run's end, and so
// does a signal that stopped a wait for its reader.
void CloseFiles(Run& run, RunEnd& end) {
  auto& state = run.state;
  if (state.inputFile.IsOpen()) state.inputFile.Close();
  if (!state.outputFile.IsOpen() || state.outputFile.Close() || end.kind == RunEnd::Kind::IoError) {
    return;
  }
  if (const int signal = state.outputFile.Interrupted()) {
    if (end.kind != RunEnd::Kind::Signal) end = RunEnd{RunEnd::Kind::Signal, signal, 0, {}};
  } else {
    end = RunEnd{RunEnd::Kind::IoError, 0, 101, state.outputFileName};
  }
}

int FinishRun(platform::Screen& screen, Run& run, RunEnd end, bool screenFailed,
              std::string& errorText) {
  CloseFiles(run, end);
  std::string text;
  int exitCode = 0;
  switch (end.kind) {
    case RunEnd::Kind::Regular:
      text = "Bye\n";
      break;
    case RunEnd::Kind::Quit:
      text = "\nBye\n";
      break;
    case RunEnd::Kind::Terminated:
      break;
    case RunEnd::Kind::Signal:
      if (end.signal == SIGINT) text = "^C\n";
      exitCode = end.signal == SIGINT ? InterruptExitCode : 128 + end.signal;
      break;
    case RunEnd::Kind::IoError:
      text = RuntimeErrorText(end);
      exitCode = end.errorNumber;
      break;
  }
  const bool written = !screenFailed && screen.Write(text) && screen.Flush();
  if (!written) {
    if (end.kind != RunEnd::Kind::IoError) {
      end = RunEnd{RunEnd::Kind::IoError, 0, 101, "standard output"};
      exitCode = end.errorNumber;
    }
    errorText = RuntimeErrorText(end);
  }
  return exitCode;
}

}  // namespace

int RunCarter(platform::Keyboard& keyboard, platform::Screen& screen, std::string& errorText) {
  Console console(keyboard, screen);
  Run run;
  ResetCarterFormat(run.state.carterLayout);
  run.options.keyboardInput = true;
  run.options.saveToFile = false;
  run.options.carterToLatLong = true;
  RunEnd end;
  try {
    ShowTitleScreen(console);
    RunSetupDialogue(console, run);
    console.WriteLine();
    RunMainLoop(console, run);
  } catch (const RunEnd& thrown) {
    end = thrown;
  }
  // Told by the console itself, not by the error's location: an output file may have any name.
  return FinishRun(screen, run, end, console.ScreenHasFailed(), errorText);
}

}  // namespace carter::dialogue
