// Degrees, minutes and seconds to decimal degrees: the dialogue's rule, and the public call that
// reads the written forms around it.
#include "carter/AngleText.hpp"

#include <array>
#include <string>

#include "carter/Failure.hpp"
#include "carter/NumberText.hpp"
#include "carter/UnicodeText.hpp"
#include "carter/carter.hpp"

namespace carter::detail {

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

AngleReading Refused(std::string_view problem = {}) {
  return {false, 0, problem};
}

}  // namespace

NextWordResult NextWord(std::string_view& text, std::string_view& word) {
  word = {};
  std::size_t at = 0;
  while (at < text.size() && IsSeparator(text[at])) ++at;
  text.remove_prefix(at);
  if (text.empty()) return {};
  std::size_t end = 0;
  while (end < text.size() && !IsSeparator(text[end])) ++end;
  word = text.substr(0, end);
  text.remove_prefix(end);
  NextWordResult result{true, false, 0};
  result.isNumber = ReadRealText(word, result.value);
  return result;
}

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
    sign = -1;
    degrees = -degrees;
  }
  if (!text.empty() && !OnlySeparators(text)) {
    const auto second = NextWord(text, word);
    if (!second.isNumber) return Refused();
    minutes = second.value;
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

AngleReading ParseLatLongText(std::string_view text) {
  double real = 0;
  if (ReadRealText(text, real)) return {true, real, {}};
  return ParseAngle(text);
}

}  // namespace carter::detail

// The public reading of latitude and longitude texts: the written forms around the dialogue's
// rule.
namespace carter {

namespace {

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

// The text with signs and Unicode spaces as spaces.
std::string WithSignsAsSpaces(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  while (!text.empty()) {
    std::size_t length = detail::UnicodeSpaceLength(text);
    for (const std::string_view sign : AngleSigns) {
      if (length == 0 && text.substr(0, sign.size()) == sign) length = sign.size();
    }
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

}  // namespace

Result<double> ParseAngle(std::string_view text, AngleOptions options) {
  double value = 0;
  if (ReadRealText(text, value)) return value;
  const bool isLatitude = options.kind == AngleKind::Latitude;
  const auto bad = [&](std::string_view problem) {
    std::string message = isLatitude ? "Bad input for latitude, " : "Bad input for longitude, ";
    message = detail::QuotedText(message, text);
    if (!problem.empty()) message += ": " + std::string(problem);
    return Error{ErrorCode::BadAngle, std::move(message)};
  };
  std::string work = WithSignsAsSpaces(text);

  // A comma between digits: a decimal point, or the separator of degrees and minutes that the
  // dialogue reads. Alone, it is refused unless said to be a decimal point.
  std::size_t commas = 0;
  std::size_t decimalComma = std::string::npos;
  for (std::size_t at = 0; at < work.size(); ++at) {
    if (work[at] != ',') continue;
    ++commas;
    if (at > 0 && at + 1 < work.size() && IsDigit(work[at - 1]) && IsDigit(work[at + 1])) {
      decimalComma = at;
      if (options.decimalComma) work[at] = '.';
    }
  }
  if (!options.decimalComma && commas == 1 && decimalComma != std::string::npos) {
    const std::string degrees = work.substr(0, decimalComma);
    const std::string minutes = work.substr(decimalComma + 1);
    return bad("a decimal comma, or " + degrees + "\xC2\xB0" + minutes + "'? write " + degrees +
               "." + minutes + " or " + degrees + " " + minutes);
  }

  // A hemisphere letter before or after the numbers.
  const std::size_t first = work.find_first_not_of(' ');
  if (first == std::string::npos) return bad({});
  work = work.substr(first, work.find_last_not_of(' ') + 1 - first);
  char hemisphere = 0;
  const auto isHemisphere = [](char c) {
    return std::string_view("NWEnwe").find(c) != std::string_view::npos;
  };
  if (isHemisphere(work.front()) && (work.size() == 1 || !IsLetter(work[1]))) {
    hemisphere = Upper(work.front());
    work.erase(0, 1);
  } else if (work.size() > 1 && isHemisphere(work.back()) && StandsAlone(work[work.size() - 2])) {
    hemisphere = Upper(work.back());
    work.pop_back();
  }
  if (hemisphere != 0) {
    const std::size_t number = work.find_first_not_of(' ');
    if (number != std::string::npos && (work[number] == '-' || work[number] == '+')) {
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
  const detail::AngleReading reading = detail::ParseLatLongText(work);
  if (!reading.isRead) return bad(reading.problem);
  value = reading.degrees;
  if (hemisphere == 'W' && value > 0) value = -value;
  return value;
}

}  // namespace carter
