// Unicode spaces and whole characters in UTF-8 texts.
#include "carter/UnicodeText.hpp"

#include <array>

namespace carter::detail {

namespace {

// The Unicode spaces in UTF-8: no-break space, en quad to hair space, narrow no-break space,
// medium mathematical space, ideographic space.
constexpr std::array<std::string_view, 15> UnicodeSpaces = {
    "\xC2\xA0",     "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
    "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::size_t UnicodeSpaceLength(std::string_view text) {
  if (text.empty() || static_cast<unsigned char>(text[0]) < 0xC2) return 0;
  for (const std::string_view space : UnicodeSpaces) {
    if (text.substr(0, space.size()) == space) return space.size();
  }
  return 0;
}

std::string_view WithPlainSpaces(std::string_view text, std::string& storage) {
  // Every Unicode space starts with a byte of 0xC2 or more; most texts hold none.
  std::size_t at = 0;
  while (at < text.size() && static_cast<unsigned char>(text[at]) < 0xC2) ++at;
  while (at < text.size() && UnicodeSpaceLength(text.substr(at)) == 0) ++at;
  if (at == text.size()) return text;
  storage.assign(text.substr(0, at));
  while (at < text.size()) {
    const std::size_t space = UnicodeSpaceLength(text.substr(at));
    if (space > 0) {
      storage += ' ';
      at += space;
    } else {
      storage += text[at++];
    }
  }
  return storage;
}

std::string_view CharacterAt(std::string_view text) {
  if (text.empty()) return text;
  const auto first = static_cast<unsigned char>(text[0]);
  const std::size_t length = first < 0xC2 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
  if (length == 1 || first > 0xF4 || text.size() < length) return text.substr(0, 1);
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(text[i])) return text.substr(0, 1);
  }
  return text.substr(0, length);
}

}  // namespace carter::detail
