// Texts of an input file shown on a terminal: control bytes in caret notation, as `cat -v` shows
// them, so that a record cannot move the cursor, clear the screen, set the window title or
// leave colours on. Printable ASCII and bytes from 128 on (UTF-8) pass unchanged.
#pragma once

#include <string>
#include <string_view>

namespace carter::platform {

// Whether a byte is shown in caret notation: the C0 controls other than the line end, and DEL.
constexpr bool IsShownAsCaret(unsigned char c) {
  return (c < 0x20 && c != '\n') || c == 0x7F;
}

// Appends text to out with every such byte shown as "^" and a second character: ^@ for NUL,
// ^A to ^Z for 1 to 26, ^[ for ESC, ^\ ^] ^^ ^_ for 28 to 31, ^? for DEL.
void AppendVisible(std::string& out, std::string_view text);

// The same with line ends shown as ^J too: a message that quotes a text stays one line.
void AppendVisibleLine(std::string& out, std::string_view text);

// The same for a block of results on a terminal, which keeps the tabs and the CR LF line ends of
// the output's own columns and lines; a CR alone is shown.
void AppendVisibleResults(std::string& out, std::string_view text);

}  // namespace carter::platform
