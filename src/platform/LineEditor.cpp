// The line editor: keys come in one at a time, the echo goes to the screen, and the text typed
// so far is kept as bytes. The 126 limit counts bytes; a UTF-8 character is taken whole or not
// at all, and Backspace removes it whole.
#include "platform/LineEditor.hpp"

namespace carter::platform {

namespace {

constexpr unsigned char BackspaceCode = 8;
constexpr unsigned char DeleteCode = 127;
constexpr unsigned char CrCode = 13;
constexpr unsigned char LfCode = 10;
// What the screen gets to erase one character: back, blank it, back again.
constexpr std::string_view EraseEcho = "\b \b";

bool IsContinuationByte(unsigned char c) {
  return c >= 0x80 && c <= 0xBF;
}

// The bytes of the UTF-8 character that a lead byte starts; 1 for ASCII and stray bytes.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

bool IsPrintable(unsigned char c) {
  return (c >= 32 && c <= 126) || c >= 128;
}

}  // namespace

void LineEditor::Start() {
  text_.clear();
  refusingContinuation_ = false;
}

void LineEditor::EraseLastCharacter() {
  std::size_t trailing = 0;
  while (trailing < 3 && trailing < text_.size() &&
         IsContinuationByte(static_cast<unsigned char>(text_[text_.size() - 1 - trailing]))) {
    ++trailing;
  }
  std::size_t size = 1;
  if (trailing > 0 && trailing < text_.size()) {
    const auto lead = static_cast<unsigned char>(text_[text_.size() - 1 - trailing]);
    // Continuation bytes without their lead byte are erased one at a time, as stray bytes.
    if (SequenceLength(lead) == trailing + 1) size = trailing + 1;
  }
  text_.erase(text_.size() - size);
  screen_.Write(EraseEcho);
}

bool LineEditor::Feed(const Key& key) {
  if (key.kind != KeyKind::Char) return false;  // keys without a character code do nothing here
  const unsigned char c = key.code;
  if (c == CrCode || c == LfCode) {
    screen_.Write("\n");
    return true;
  }
  if (c == BackspaceCode || c == DeleteCode) {
    refusingContinuation_ = false;
    if (!text_.empty()) EraseLastCharacter();
    return false;
  }
  if (c == EscCode) {
    refusingContinuation_ = false;
    while (!text_.empty()) EraseLastCharacter();
    return false;
  }
  if (!IsPrintable(c)) return false;
  if (IsContinuationByte(c) && refusingContinuation_) return false;
  refusingContinuation_ = false;
  const std::size_t needed = IsContinuationByte(c) ? 1 : SequenceLength(c);
  if (text_.size() + needed > MaxLength) {
    refusingContinuation_ = needed > 1;
    return false;
  }
  text_.push_back(static_cast<char>(c));
  screen_.Write(std::string_view(text_).substr(text_.size() - 1));
  return false;
}

}  // namespace carter::platform
