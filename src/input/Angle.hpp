// Angles typed as degrees, minutes and seconds ("37 30 15.5", "37d30m15s", "-85,30"), read into
// decimal degrees. The numbers are separated by spaces, commas and the letters D, M, S in either
// case; the sign comes from the degrees alone; a fourth word and anything after it is ignored.
#pragma once

#include <string>
#include <string_view>

#include "carter/MessageSink.hpp"

namespace carter::input {

// The characters that separate the numbers of an angle.
inline constexpr std::string_view AngleSeparators = " ,DMSdms";

// Takes the next word off the front of text. found is false when only separators were left;
// isNumber tells whether the word is a real text.
struct NextWordResult {
  bool found = false;
  bool isNumber = false;
};
NextWordResult NextWord(std::string_view& text, std::string_view& word);

// Decimal degrees of a degrees-minutes-seconds text. Fails quietly on a text without words or
// with a word that is no number; writes "Bad number of minutes" or "Bad number of seconds" for a
// number outside 0..60. angle is 0 on failure.
bool ParseAngle(MessageSink& messages, std::string_view text, double& angle);

}  // namespace carter::input
