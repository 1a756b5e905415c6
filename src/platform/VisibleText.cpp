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

void AppendVisibleLine(std::string& out, std::string_view text) {
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    AppendVisible(out, text.substr(0, end));
    out += "^J";
    text.remove_prefix(end + 1);
  }
  AppendVisible(out, text);
}

void AppendVisibleResults(std::string& out, std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    const bool kept = c == '\t' || (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n');
    if (kept || !IsShownAsCaret(c)) {
      out += static_cast<char>(c);
    } else {
      out += '^';
      out += CaretPartner(c);
    }
  }
}

}  // namespace carter::platform
