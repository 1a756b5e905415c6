// The line editor, fed one key at a time so that a script can drive it: echo, at most 126
// characters, Backspace erases the last character (a whole UTF-8 character), ESC erases the line,
// other control characters and keys without a character code are ignored, Enter ends the line.
#pragma once

#include <string>

#include "platform/KeyboardScreen.hpp"

namespace carter::platform {

class LineEditor {
 public:
  static constexpr std::size_t MaxLength = 126;

  explicit LineEditor(Screen& screen) : screen_(screen) {}
  // Starts a new line.
  void Start();
  // Takes one key of kind Char or Special; true when it was Enter and the line is complete.
  // The echo goes to the screen.
  bool Feed(const Key& key);
  // The line typed so far, without its line end.
  const std::string& Text() const { return text_; }

 private:
  // Removes the last character (a whole UTF-8 character) and erases it on the screen.
  void EraseLastCharacter();

  Screen& screen_;
  std::string text_;
  // A character's lead byte was refused for want of room: its continuation bytes are refused too.
  bool refusingContinuation_ = false;
};

}  // namespace carter::platform
