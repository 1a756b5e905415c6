// Angles in decimal degrees, or in degrees, minutes and seconds ("37 30 15.5", "37d30m15s",
// "-85,30").
#include <string>

#include "carter/Failure.hpp"
#include "carter/NumberText.hpp"
#include "carter/carter.hpp"

namespace carter {

namespace {

// The characters that stand between the numbers of an angle.
constexpr std::string_view AngleSeparators = " ,DMSdms";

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

// The next word off the front of text, after the separators; empty when only separators were
// left.
std::string_view TakeWord(std::string_view& text) {
  std::size_t at = 0;
  while (at < text.size() && IsSeparator(text[at])) ++at;
  text.remove_prefix(at);
  std::size_t end = 0;
  while (end < text.size() && !IsSeparator(text[end])) ++end;
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

Error Unreadable(std::string_view text) {
  return {ErrorCode::AngleUnreadable,
          detail::QuotedText("Can't read ", text, " as degrees, or degrees, minutes and seconds")};
}

// The next word of text as a number of minutes or seconds: nothing left, a number in 0..60 (60
// itself not), or why not.
Result<double> TakePart(std::string_view& rest, std::string_view text, ErrorCode outOfRange,
                        std::string_view outOfRangeText) {
  if (rest.empty() || OnlySeparators(rest)) return 0.0;
  const std::optional<double> value = ParseRealText(TakeWord(rest));
  if (!value) return Unreadable(text);
  if (!(*value >= 0 && *value < 60)) return Error{outOfRange, std::string(outOfRangeText)};
  return *value;
}

}  // namespace

Result<double> ParseAngle(std::string_view text, AngleOptions) {
  if (const std::optional<double> real = ParseRealText(text)) return *real;
  std::string_view rest = text;
  const std::optional<double> first = ParseRealText(TakeWord(rest));
  if (!first) return Unreadable(text);
  double degrees = *first;
  // A degrees value of zero is not below zero: "-0 30" is positive.
  double sign = 1;
  if (degrees < 0) {
    sign = -1;
    degrees = -degrees;
  }
  const Result<double> minutes =
      TakePart(rest, text, ErrorCode::MinutesOutOfRange, "Bad number of minutes");
  if (!minutes) return minutes;
  const Result<double> seconds =
      TakePart(rest, text, ErrorCode::SecondsOutOfRange, "Bad number of seconds");
  if (!seconds) return seconds;
  // Seconds to minutes, minutes to degrees, in this order.
  return sign * (degrees + (minutes.value() + seconds.value() / 60) / 60);
}

}  // namespace carter
