// Degrees, minutes and seconds to decimal degrees.
#include "input/Angle.hpp"

#include "carter/NumberText.hpp"

namespace carter::input {

namespace {

bool IsSeparator(char c) {
  return AngleSeparators.find(c) != std::string_view::npos;
}

// Whether nothing but separators is left.
bool OnlySeparators(std::string_view text) {
  for (const char c : text) {
    if (!IsSeparator(c)) return false;
  }
  return true;
}

// An empty problem means that the text is not an angle at all; a filled one names the part that
// was out of range.
AngleReading Refused(std::string_view problem = {}) {
  return {false, 0, problem};
}

}  // namespace

// Takes the next word off the front of text, along with the separators before it. From "37 30" it
// gives "37" and leaves " 30", so repeated calls walk through the parts.
NextWordResult NextWord(std::string_view& text, std::string_view& word) {
  word = {};
  std::size_t at = 0;
  while (at < text.size() && IsSeparator(text[at])) ++at;
  text.remove_prefix(at);
  // Only separators were left: found is false and word stays empty.
  if (text.empty()) return {};
  std::size_t end = 0;
  while (end < text.size() && !IsSeparator(text[end])) ++end;
  word = text.substr(0, end);
  text.remove_prefix(end);
  NextWordResult result{true, false, 0};
  // A word can be found and still not be a number, so callers check isNumber as well.
  result.isNumber = ReadRealText(word, result.value);
  return result;
}

// Minutes and seconds are optional and count as 0 when absent. "-37 30 36" becomes -(37 + (30 + 36
// / 60) / 60) = -37.51.
AngleReading ParseAngle(std::string_view text) {
  double degrees = 0;
  double minutes = 0;
  double seconds = 0;
  double sign = 1;
  std::string_view word;

  const auto first = NextWord(text, word);
  if (!first.found || !first.isNumber) return Refused();
  degrees = first.value;
  // A degrees value of zero is not below zero: "-0 30" is positive.
  if (degrees < 0) {
    // The sign is set aside so that minutes add to the size of the angle: "-37 30" is -37.5, not
    // -36.5.
    sign = -1;
    degrees = -degrees;
  }
  // Separators at the end do not count as a further part.
  if (!text.empty() && !OnlySeparators(text)) {
    const auto second = NextWord(text, word);
    if (!second.isNumber) return Refused();
    minutes = second.value;
    // Written as a negated range so that a NaN is refused too.
    if (!(minutes >= 0 && minutes < 60)) return Refused("Bad number of minutes");
    if (!text.empty() && !OnlySeparators(text)) {
      const auto third = NextWord(text, word);
      if (!third.isNumber) return Refused();
      seconds = third.value;
      if (!(seconds >= 0 && seconds < 60)) return Refused("Bad number of seconds");
    }
  }
  // Seconds to minutes, minutes to degrees, in this order.
  return {true, sign * (degrees + (minutes + seconds / 60) / 60), {}};
}

// A text that reads as one real number is taken as decimal degrees, without bounds; anything else
// is tried as degrees, minutes and seconds.
AngleReading ParseLatLongText(std::string_view text) {
  double real = 0;
  if (ReadRealText(text, real)) return {true, real, {}};
  return ParseAngle(text);
}

}  // namespace carter::input
