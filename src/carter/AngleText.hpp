// Angles written as degrees, minutes and seconds ("37 30 15.5", "37d30m15s", "-85,30"), read into
// decimal degrees, as the dialogue reads them. The numbers are separated by spaces, commas and the
// letters D, M, S in either case; the sign comes from the degrees alone; a fourth word and
// anything after it is ignored. The public ParseAngle reads these texts and the written forms
// around them (degree signs, hemisphere letters) on top of this rule.
#pragma once

#include <string_view>

namespace carter::detail {

// The characters that separate the numbers of an angle.
inline constexpr std::string_view AngleSeparators = " ,DMSdms";

// Takes the next word off the front of text. found is false when only separators were left;
// isNumber tells whether the word is a real text, and value is then its value (read once here,
// for the caller that needs both).
struct NextWordResult {
  bool found = false;
  bool isNumber = false;
  double value = 0;
};
NextWordResult NextWord(std::string_view& text, std::string_view& word);

// An angle text read: the decimal degrees, or why not.
struct AngleReading {
  bool isRead = false;
  double degrees = 0;  // 0 unless isRead
  // "Bad number of minutes" or "Bad number of seconds" for a number outside 0..60; empty for
  // every other failure (no words, a word that is no number), which has no message of its own.
  std::string_view problem;
};

// Decimal degrees of a degrees-minutes-seconds text.
AngleReading ParseAngle(std::string_view text);

// A latitude or longitude text: a real text ("37.5", " -85"), else ParseAngle.
AngleReading ParseLatLongText(std::string_view text);

}  // namespace carter::detail
