// Angles in decimal degrees, or in degrees, minutes and seconds ("37 30 15.5", "37d30m15s",
// "-85,30"), by the dialogue's rule; and the same as people write them ("37°30'36\"N").
#include <array>
#include <string>

#include "carter/Failure.hpp"
#include "carter/NumberText.hpp"
#include "carter/UnicodeText.hpp"
#include "carter/carter.hpp"

namespace carter {

namespace {

// The characters that stand between the numbers of an angle.
constexpr std::string_view AngleSeparators = " ,DMSdms";

bool IsSeparator(char c) {
  return AngleSeparators.find(c) != std::string_view::npos;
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
  const std::string_view word = TakeWord(rest);
  if (word.empty()) return 0.0;
  const std::optional<double> value = ParseRealText(word);
  if (!value) return Unreadable(text);
  if (!(*value >= 0 && *value < 60)) return Error{outOfRange, std::string(outOfRangeText)};
  return *value;
}

// Degrees, minutes and seconds by the carter dialogue's rule, for a text that is no real number.
Result<double> DegreesMinutesSeconds(std::string_view text) {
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

// The carter dialogue's rule: a real number, else degrees, minutes and seconds.
Result<double> DialogueAngle(std::string_view text) {
  if (const std::optional<double> real = ParseRealText(text)) return *real;
  return DegreesMinutesSeconds(text);
}

// Written between the numbers of an angle and read as a space: the degree signs (° and the
// ordinal º that keyboards give for it), the minute and second signs (′ ″, and the apostrophe,
// quote and typographic quotes typed for them) and the colon.
constexpr std::array<std::string_view, 9> AngleSigns = {
    "\xC2\xB0", "\xC2\xBA", "\xE2\x80\xB2", "\xE2\x80\xB3", "\xE2\x80\x99", "\xE2\x80\x9D", "'",
    "\"",       ":"};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Whether the letter at the end of a text stands alone: after a digit, a space, a sign or one
// of the letters D, M, S that end the numbers.
bool StandsAlone(char before) {
  return !IsLetter(before) || std::string_view("DMSdms").find(before) != std::string_view::npos;
}

// The length of the sign or Unicode space at the front of text, or 0. Digits, letters and
// spaces start none.
std::size_t SignOrSpaceLength(std::string_view text) {
  const char first = text.front();
  if (IsDigit(first) || IsLetter(first) || first == ' ') return 0;
  if (const std::size_t space = detail::UnicodeSpaceLength(text)) return space;
  for (const std::string_view sign : AngleSigns) {
    if (text.substr(0, sign.size()) == sign) return sign.size();
  }
  return 0;
}

// The text with signs and Unicode spaces as spaces.
std::string WithSignsAsSpaces(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = SignOrSpaceLength(text);
    if (length > 0) {
      plain += ' ';
      text.remove_prefix(length);
    } else {
      plain += text.front();
      text.remove_prefix(1);
    }
  }
  return plain;
}

// The angle as people and spreadsheets write it, for a text that is no real number: by the
// dialogue's rule after the signs, spaces and hemisphere letter around its numbers are read;
// messages name the kind.
Result<double> WrittenAngle(std::string_view text, AngleOptions options) {
  const bool isLatitude = options.kind == AngleKind::Latitude;
  const auto bad = [&](std::string_view problem, ErrorCode code = ErrorCode::AngleUnreadable) {
    std::string message = isLatitude ? "Bad input for latitude, " : "Bad input for longitude, ";
    message = detail::QuotedText(message, text);
    if (!problem.empty()) message += ": " + std::string(problem);
    return Error{code, std::move(message)};
  };
  std::string plain = WithSignsAsSpaces(text);

  // A comma between digits: a decimal point, or the separator of degrees and minutes that the
  // dialogue reads. Alone, it is refused unless said to be a decimal point.
  std::size_t commas = 0;
  std::size_t decimalComma = std::string::npos;
  for (std::size_t at = 0; at < plain.size(); ++at) {
    if (plain[at] != ',') continue;
    ++commas;
    if (at > 0 && at + 1 < plain.size() && IsDigit(plain[at - 1]) && IsDigit(plain[at + 1])) {
      decimalComma = at;
      if (options.decimalComma) plain[at] = '.';
    }
  }
  if (!options.decimalComma && commas == 1 && decimalComma != std::string::npos) {
    const std::string degrees = plain.substr(0, decimalComma);
    const std::string minutes = plain.substr(decimalComma + 1);
    return bad("a decimal comma, or " + degrees + "\xC2\xB0" + minutes + "'? write " + degrees +
               "." + minutes + " or " + degrees + " " + minutes);
  }

  // A hemisphere letter before or after the numbers.
  std::string_view work = plain;
  const std::size_t first = work.find_first_not_of(' ');
  if (first == std::string_view::npos) return bad({});
  work = work.substr(first, work.find_last_not_of(' ') + 1 - first);
  char hemisphere = 0;
  const auto isHemisphere = [](char c) {
    return std::string_view("NWEnwe").find(c) != std::string_view::npos;
  };
  if (isHemisphere(work.front()) && (work.size() == 1 || !IsLetter(work[1]))) {
    hemisphere = Upper(work.front());
    work.remove_prefix(1);
  } else if (work.size() > 1 && isHemisphere(work.back()) && StandsAlone(work[work.size() - 2])) {
    hemisphere = Upper(work.back());
    work.remove_suffix(1);
  }
  if (hemisphere != 0) {
    const std::size_t number = work.find_first_not_of(' ');
    if (number != std::string_view::npos && (work[number] == '-' || work[number] == '+')) {
      return bad("a sign and a hemisphere letter both");
    }
    if (hemisphere == 'E') {
      if (!isLatitude) {
        return Error{
            ErrorCode::LongitudeOutside,
            detail::QuotedText("Longitude ", text,
                               " is east: outside of Kentucky, whose longitudes are west")};
      }
      return bad("E names a longitude; a latitude is N");
    }
    if (hemisphere == 'W' && isLatitude) return bad("W names a longitude; a latitude is N");
    if (hemisphere == 'N' && !isLatitude) return bad("N names a latitude; a longitude is W");
  }
  const Result<double> reading = DialogueAngle(work);
  if (!reading) {
    const ErrorCode code = reading.error().code;
    return code == ErrorCode::AngleUnreadable ? bad({}) : bad(reading.error().message, code);
  }
  if (hemisphere == 'W' && reading.value() > 0) return -reading.value();
  return reading.value();
}

}  // namespace

Result<double> ParseAngle(std::string_view text, AngleOptions options) {
  // Most texts are real numbers, read the same both ways.
  if (const std::optional<double> real = ParseRealText(text)) return *real;
  return options.asWritten ? WrittenAngle(text, options) : DegreesMinutesSeconds(text);
}

}  // namespace carter
