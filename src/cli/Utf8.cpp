// UTF-8 sequences told apart from stray bytes.
#include "cli/Utf8.hpp"

#include "platform/ByteScan.hpp"

namespace carter::cli {

// Gives 0 for a stray or cut-off sequence. The text must not be empty, as its first byte is read
// unchecked.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(0);
  if (first < 0x80) return 1;
  std::size_t length = 0;
  // These bounds hold for the second byte only; later ones may be anything from 0x80 to 0xBF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // 0xC0 and 0xC1 could begin only overlong forms, so they end in the 0 below.
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0) low = 0xA0;   // no overlong form
    if (first == 0xED) high = 0x9F;  // no surrogate
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;   // no overlong form
    if (first == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // Must precede the reads of the bytes after the first.
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

std::size_t FirstInvalidUtf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    at = platform::FindFirstBeyondAscii(text, at);
    if (at == text.size()) break;
    // The search stopped at a byte beyond ASCII, so the rest is not empty.
    const std::size_t length = Utf8SequenceLength(text.substr(at));
    if (length == 0) return at;
    at += length;
  }
  return std::string_view::npos;
}

void AppendValidUtf8(std::string& out, std::string_view text) {
  static constexpr std::string_view Hex = "0123456789ABCDEF";
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.front());
    const std::size_t length = c < 0x80 ? 1 : Utf8SequenceLength(text);
    if (length == 0) {
      out += "\\x";
      out += Hex[c >> 4];
      out += Hex[c & 0xF];
      // Drops one byte only, so that valid text right behind it survives: E2 82 at the end becomes
      // "\xE2\x82", C3 28 becomes "\xC3(".
      text.remove_prefix(1);
      continue;
    }
    out += text.substr(0, length);
    text.remove_prefix(length);
  }
}

}  // namespace carter::cli
