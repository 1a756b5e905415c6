// The console operations the whole dialogue shares: writing, typed lines, yes/no questions,
// the pause, the waiting-ESC test and the quit confirmation. Every way the run ends early is a
// RunEnd, which only the entry catches and turns into the run's one exit path.
#pragma once

#include <string>
#include <string_view>

#include "carter/MessageSink.hpp"
#include "platform/KeyboardScreen.hpp"
#include "platform/LineEditor.hpp"

namespace carter::dialogue {

// Why the run ends, carried from wherever it happens to the entry.
struct RunEnd {
  enum class Kind {
    Regular,     // the main loop ended
    Quit,        // a confirmed quit, or the keyboard input ended at a question
    Terminated,  // the first Carter text's layout could not be told
    Signal,      // SIGINT, SIGTERM or SIGHUP
    IoError,     // a console or file operation failed
  };
  Kind kind = Kind::Regular;
  int signal = 0;         // for Signal
  int errorNumber = 0;    // for IoError: the runtime error's number and the exit code
  std::string location;   // for IoError: what failed
};

class Console : public MessageSink {
 public:
  Console(platform::Keyboard& keyboard, platform::Screen& screen);

  void Write(std::string_view text);
  void WriteLine(std::string_view text = {});
  // A line that quotes texts of the request (a result line): on a terminal their control bytes
  // are shown visibly.
  void WriteUntrustedLine(std::string_view text);
  void Bell();
  void ClearScreen();
  // Engine and record messages: one line each, written as untrusted lines since they quote the
  // request's texts. Never throws; a failed write is raised by CheckScreen.
  void Line(std::string_view text) override;
  // Raises a screen write that failed while the engine was writing.
  void CheckScreen();

  // One typed line, edited as it is typed.
  std::string ReadLine();
  // One key; the screen is flushed first. End of input ends the run as a confirmed quit. After a
  // suspension the question waited at is written again and the wait goes on.
  platform::Key ReadKey();

  bool AskYesNo(std::string_view question);
  void Pause();
  void CheckForEscape();
  // Asks whether to quit; returns only when the answer is no.
  void ConfirmQuit();

  platform::Screen& screen() { return screen_; }
  // Whether a screen write has failed: the run's last words then go to standard error.
  bool ScreenHasFailed() const { return screenFailed_; }

 private:
  [[noreturn]] void ScreenFailed();
  // Keeps shownLine_ up to date with text about to be written.
  void Track(std::string_view text);
  // Writes the question waited at again, after a suspension.
  void Redraw();

  platform::Keyboard& keyboard_;
  platform::Screen& screen_;
  platform::LineEditor editor_;
  bool screenFailed_ = false;
  // What has been written of the screen's last line (a prompt or a question), typed text apart.
  std::string shownLine_;
  // A line being typed: the editor's text follows shownLine_.
  bool editing_ = false;
  // The pause waited at: its whole line, already ended, is what the screen shows.
  std::string_view pauseLine_;
};

}  // namespace carter::dialogue
