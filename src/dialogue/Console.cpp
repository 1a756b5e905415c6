// The console operations of the dialogue, on top of the platform's keyboard and screen.
#include "dialogue/Console.hpp"

namespace carter::dialogue {

using platform::Key;
using platform::KeyKind;

namespace {

// A signal keeps its number for the exit code. Any other kind of key ends the run as a quit, so
// callers must test the kind first.
[[noreturn]] void EndByKey(const Key& key) {
  if (key.kind == KeyKind::Signal) throw RunEnd{RunEnd::Kind::Signal, key.signal, 0, {}};
  throw RunEnd{RunEnd::Kind::Quit, 0, 0, {}};
}

char UpperCase(unsigned char code) {
  return (code >= 'a' && code <= 'z') ? static_cast<char>(code - 'a' + 'A')
                                      : static_cast<char>(code);
}

}  // namespace

Console::Console(platform::Keyboard& keyboard, platform::Screen& screen)
    : keyboard_(keyboard), screen_(screen), editor_(screen) {}

// The flag is set before the throw because the entry reads it to put the closing text in errorText
// instead of on the screen.
void Console::ScreenFailed() {
  screenFailed_ = true;
  throw RunEnd{RunEnd::Kind::IoError, 0, 101, "standard output"};
}

// Only what follows the last line end stays: "a\nb" leaves "b", while text without a line end is
// added to what is there.
void Console::Track(std::string_view text) {
  const std::size_t lineEnd = text.rfind('\n');
  if (lineEnd == std::string_view::npos) {
    shownLine_ += text;
  } else {
    shownLine_.assign(text.substr(lineEnd + 1));
  }
}

void Console::Write(std::string_view text) {
  Track(text);
  if (!screen_.Write(text)) ScreenFailed();
}

void Console::WriteLine(std::string_view text) {
  shownLine_.clear();
  if (!screen_.WriteLine(text)) ScreenFailed();
}

void Console::WriteUntrustedLine(std::string_view text) {
  shownLine_.clear();
  if (!screen_.WriteUntrustedLine(text)) ScreenFailed();
}

// The bell shows nothing: it is not part of the line to write again.
void Console::Bell() {
  if (!screen_.Write("\a")) ScreenFailed();
}

void Console::ClearScreen() {
  shownLine_.clear();
  if (!screen_.ClearScreen()) ScreenFailed();
}

void Console::Line(std::string_view text) {
  shownLine_.clear();
  if (!screen_.WriteUntrustedLine(text)) screenFailed_ = true;
}

// From the start of the line the cursor is on: after "fg" the shell leaves it at the start of
// a fresh line, and otherwise the same text is written over itself.
void Console::Redraw() {
  std::string text = "\r";
  if (!pauseLine_.empty()) {
    text += pauseLine_;
    text += '\n';
  } else {
    text += shownLine_;
    if (editing_) text += editor_.Text();
  }
  // Straight to the screen, since Write would have Track add the same text to shownLine_ a second
  // time.
  if (!screen_.Write(text)) ScreenFailed();
}

void Console::CheckScreen() {
  if (screenFailed_) ScreenFailed();
}

Key Console::ReadKey() {
  SaveOutput();
  // A write that failed in Line only set the flag; it is raised here, before waiting for an
  // answer.
  CheckScreen();
  for (;;) {
    // Inside the loop, so that what Redraw wrote is flushed too before the next wait.
    if (!screen_.Flush()) ScreenFailed();
    const Key key = keyboard_.ReadKey();
    if (key.kind == KeyKind::EndOfInput || key.kind == KeyKind::Signal) EndByKey(key);
    if (key.kind != KeyKind::Resumed) return key;
    Redraw();
  }
}

std::string Console::ReadLine() {
  editor_.Start();
  editing_ = true;
  for (;;) {
    const Key key = ReadKey();
    const bool done = editor_.Feed(key);
    CheckScreen();
    if (done) {
      // Left on, it would make Redraw put this answer after the next question.
      editing_ = false;
      shownLine_.clear();
      return editor_.Text();
    }
  }
}

bool Console::AskYesNo(std::string_view question) {
  Write(question);
  Write(" (y/n)? ");
  for (;;) {
    const Key key = ReadKey();
    // A key that is no character becomes '\0', which matches neither letter and so rings the bell.
    const char upper = key.kind == KeyKind::Char ? UpperCase(key.code) : '\0';
    if (upper == 'Y' || upper == 'N') {
      const char typed = static_cast<char>(key.code);
      WriteLine(std::string_view(&typed, 1));
      return upper == 'Y';
    }
    Bell();
  }
}

void Console::Pause() {
  SaveOutput();
  constexpr std::string_view PauseLine = "Press any key to continue or press ESC to quit";
  WriteLine();
  WriteLine(PauseLine);
  // WriteLine has emptied shownLine_, so Redraw needs the text from here while ReadKey waits.
  pauseLine_ = PauseLine;
  const Key key = ReadKey();
  pauseLine_ = {};
  if (platform::IsEsc(key)) ConfirmQuit();
  WriteLine();
}

// Does nothing when no key is waiting. A key taken that is neither a signal nor ESC is dropped.
void Console::CheckForEscape() {
  Key key;
  if (!keyboard_.TakeWaitingKey(key)) return;
  if (key.kind == KeyKind::Signal) EndByKey(key);
  if (platform::IsEsc(key)) ConfirmQuit();
}

void Console::ConfirmQuit() {
  SaveOutput();
  WriteLine();
  if (AskYesNo("Do you really want to quit")) throw RunEnd{RunEnd::Kind::Quit, 0, 0, {}};
}

// Keeps the addresses, not copies: both objects must outlive every later wait for a key.
void Console::KeepSaved(platform::OutputTextFile& file, const std::string& name) {
  outputFile_ = &file;
  outputFileName_ = &name;
}

void Console::SaveOutput() {
  if (outputFile_ != nullptr && outputFile_->IsOpen() && !outputFile_->Flush()) OutputFileFailed();
}

// The signal is tested first: a flush stopped by SIGTERM (15) ends the run with 128 + 15 = 143,
// not with error 101.
void Console::OutputFileFailed() {
  if (outputFile_ != nullptr && outputFile_->Interrupted() != 0) {
    throw RunEnd{RunEnd::Kind::Signal, outputFile_->Interrupted(), 0, {}};
  }
  throw RunEnd{RunEnd::Kind::IoError, 0, 101, outputFileName_ != nullptr ? *outputFileName_ : ""};
}

}  // namespace carter::dialogue
