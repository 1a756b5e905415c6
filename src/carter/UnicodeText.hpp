// Texts from spreadsheets and web pages as the public calls read them: the Unicode spaces (a
// no-break space, the thin and wide spaces) count as spaces, and a message quotes a whole
// character rather than its first byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace carter::detail {

// The length of the UTF-8 sequence of a Unicode space at the front of text, or 0.
std::size_t UnicodeSpaceLength(std::string_view text);

// text with every Unicode space written as one space, in storage when there is one; text itself
// when it holds none.
std::string_view WithPlainSpaces(std::string_view text, std::string& storage);

// The whole UTF-8 character starting at the front of text, or its first byte when that starts
// no valid character.
std::string_view CharacterAt(std::string_view text);

}  // namespace carter::detail
