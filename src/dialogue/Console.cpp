// The console operations of the dialogue, on top of the platform's keyboard and screen.
#include "dialogue/Console.hpp"

namespace carter::dialogue {

using platform::Key;
using platform::KeyKind;

namespace {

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

void Console::ScreenFailed() {
  screenFailed_ = true;
  throw RunEnd{RunEnd::Kind::IoError, 0, 101, "standard output"};
}

void Console::Write(std::string_view text) {
  if (!screen_.Write(text)) ScreenFailed();
}

void Console::WriteLine(std::string_view text) {
  if (!screen_.WriteLine(text)) ScreenFailed();
}

void Console::WriteUntrustedLine(std::string_view text) {
  if (!screen_.WriteUntrustedLine(text)) ScreenFailed();
}

void Console::ClearScreen() {
  if (!screen_.ClearScreen()) ScreenFailed();
}

void Console::Line(std::string_view text) {
  if (!screen_.WriteUntrustedLine(text)) screenFailed_ = true;
}

void Console::CheckScreen() {
  if (screenFailed_) ScreenFailed();
}

Key Console::ReadKey() {
  CheckScreen();
  if (!screen_.Flush()) ScreenFailed();
  const Key key = keyboard_.ReadKey();
  if (key.kind == KeyKind::EndOfInput || key.kind == KeyKind::Signal) EndByKey(key);
  return key;
}

std::string Console::ReadLine() {
  editor_.Start();
  for (;;) {
    const Key key = ReadKey();
    const bool done = editor_.Feed(key);
    CheckScreen();
    if (done) return editor_.Text();
  }
}

bool Console::AskYesNo(std::string_view question) {
  Write(question);
  Write(" (y/n)? ");
  for (;;) {
    const Key key = ReadKey();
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
  WriteLine();
  WriteLine("Press any key to continue or press ESC to quit");
  if (platform::IsEsc(ReadKey())) ConfirmQuit();
  WriteLine();
}

void Console::CheckForEscape() {
  const auto key = keyboard_.TakeWaitingKey();
  if (!key) return;
  if (key->kind == KeyKind::Signal) EndByKey(*key);
  if (platform::IsEsc(*key)) ConfirmQuit();
}

void Console::ConfirmQuit() {
  WriteLine();
  if (AskYesNo("Do you really want to quit")) throw RunEnd{RunEnd::Kind::Quit, 0, 0, {}};
}

}  // namespace carter::dialogue
