// The keyboard and the screen as the dialogue sees them. The real program uses the terminal or
// a stream of keystrokes (Terminal.hpp); tests drive the dialogue with scripted keys.
#pragma once

#include <string_view>

#include "platform/SignalWatch.hpp"

namespace carter::platform {

enum class KeyKind {
  Char,        // a key with a character code (code)
  Special,     // a key without a character code: an arrow, a function key, Home, ...
  EndOfInput,  // the keyboard stream has ended or the terminal hung up
  Signal,      // the run was interrupted: SIGINT, SIGTERM, SIGHUP or SIGQUIT (signal)
  Resumed,     // the run was suspended (Ctrl-Z) and goes on: the screen may show other output
               // now, so the question being waited at is to be written again
};

struct Key {
  KeyKind kind = KeyKind::Char;
  unsigned char code = 0;  // the character code, for KeyKind::Char
  int signal = 0;          // the signal number, for KeyKind::Signal
};

inline constexpr unsigned char EscCode = 27;

inline bool IsEsc(const Key& key) {
  return key.kind == KeyKind::Char && key.code == EscCode;
}

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for the next key. After end of input, every call gives EndOfInput again. A keyboard
  // that is a terminal gives Resumed once the run goes on after a suspension.
  virtual Key ReadKey() = 0;
  // The key-waiting test; never waits. On a terminal any key pressed and not yet read is taken
  // into key; in a stream only a waiting ESC is taken, every other byte stays for the next read.
  // A signal that has arrived is taken as a Signal key. False when no key was taken.
  virtual bool TakeWaitingKey(Key& key) = 0;
  // The signals that file operations watch while they wait; none for a scripted keyboard.
  virtual SignalWatch* Signals() { return nullptr; }
};

class Screen {
 public:
  virtual ~Screen() = default;
  // Text at the cursor; "\n" ends a line. May be buffered until Flush.
  virtual bool Write(std::string_view text) = 0;
  // Text and "\n": the same as Write(text) and Write("\n"), in one call where the screen can.
  virtual bool WriteLine(std::string_view text) { return Write(text) && Write("\n"); }
  // A line that quotes texts of the input (identifiers, Carter texts, record fields), which may
  // hold any byte: a terminal shows their control bytes in caret notation (VisibleText.hpp), so
  // that an input file cannot drive it; any other screen gets the bytes as WriteLine does.
  virtual bool WriteUntrustedLine(std::string_view text) { return WriteLine(text); }
  // Everything written is on the screen; false when the screen cannot be written.
  virtual bool Flush() = 0;
  // Clears the screen where it can be cleared (a terminal), else writes nothing.
  virtual bool ClearScreen() = 0;
};

}  // namespace carter::platform
