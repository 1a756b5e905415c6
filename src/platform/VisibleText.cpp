// Caret notation for the control bytes of input texts shown on a terminal.
#include "platform/VisibleText.hpp"

#include <algorithm>

namespace carter::platform {

namespace {

// The character after the caret: the control's code with bit 6 flipped (DEL becomes "?").
constexpr char CaretPartner(unsigned char c) {
  return static_cast<char>(c ^ 0x40);
}

}  // namespace

void AppendVisible(std::string& out, std::string_view text) {
  auto from = text.begin();
  for (;;) {
    const auto control = std::find_if(
        from, text.end(), [](char c) { return IsShownAsCaret(static_cast<unsigned char>(c)); });
    out.append(from, control);
    if (control == text.end()) return;
    out += '^';
    out += CaretPartner(static_cast<unsigned char>(*control));
    from = control + 1;
  }
}

}  // namespace carter::platform
