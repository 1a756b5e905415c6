// UTF-8 as the command line checks it: the input's text, the JSON it writes, the messages that
// quote the input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace carter::cli {

// The length of the valid UTF-8 sequence at the front of text, or 0 when its first byte starts
// none (a stray continuation byte, an overlong form, a surrogate, a value above U+10FFFF, a
// sequence cut short).
std::size_t Utf8SequenceLength(std::string_view text);

// Where the first byte that is no part of valid UTF-8 stands; npos when there is none.
std::size_t FirstInvalidUtf8(std::string_view text);

// Appends text with each byte that is no part of valid UTF-8 written as \xC2.
void AppendValidUtf8(std::string& out, std::string_view text);

}  // namespace carter::cli
