// Fuzz target: the integer text rule, the real text rule, the writing of numbers and ParseAngle,
// each compared with a small independent reading of the same rule. Checks: a text is accepted
// exactly when the reference accepts it, with the same value; an accepted integer written back
// reads back the same; an accepted real is finite, at most 1.7e38 in magnitude, and its written
// form reads back to it within half a millionth; ParseAngle agrees with a word-by-word reference
// on its result, its value and its message. Every text lies in a heap block of exactly its size,
// so a read past its end is caught.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.hpp"
#include "carter/NumberText.hpp"
#include "carter/carter.hpp"

namespace {

using carter::fuzz::ExactText;
using carter::fuzz::Require;

// Inputs longer than this are cut: well past the 255 characters of a text.
constexpr std::size_t MaxText = 400;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The integer text rule, read independently: the value, or nothing.
std::optional<long> ReferenceInteger(std::string_view text) {
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return std::nullopt;
  bool negative = false;
  if (text[at] == '+' || text[at] == '-') negative = text[at++] == '-';
  const bool hex = at < text.size() && text[at] == '$';
  if (hex) ++at;
  std::string_view digits = text.substr(at);
  if (digits.empty()) return std::nullopt;
  for (const char c : digits) {
    if (hex ? !IsHexDigit(c) : !IsDigit(c)) return std::nullopt;
  }
  const std::size_t significant = digits.find_first_not_of('0');
  digits = significant == std::string_view::npos ? "0" : digits.substr(significant);
  if (digits.size() > 6) return std::nullopt;  // far beyond 16 bits in either base
  const long magnitude = std::strtol(std::string(digits).c_str(), nullptr, hex ? 16 : 10);
  const long value = negative ? -magnitude : magnitude;
  if (value < -32768 || value > 32767) return std::nullopt;
  return value;
}

// The real text rule, read independently with strtod: the value, or nothing.
std::optional<double> ReferenceReal(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  std::string number;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) number += text[at++];
  std::size_t digits = 0;
  bool point = false;
  for (; at < text.size(); ++at) {
    if (IsDigit(text[at])) {
      ++digits;
    } else if (text[at] == '.' && !point) {
      point = true;
    } else {
      break;
    }
    number += text[at];
  }
  if (digits == 0 && !point) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    std::string exponent;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) exponent += text[at++];
    const std::size_t first = at;
    while (at < text.size() && IsDigit(text[at])) exponent += text[at++];
    if (at == first) return std::nullopt;
    const std::string_view exponentDigits = text.substr(first, at - first);
    const std::size_t significant = exponentDigits.find_first_not_of('0');
    if (significant != std::string_view::npos && exponentDigits.size() - significant > 2) {
      return std::nullopt;
    }
    if (std::abs(std::strtol(exponent.c_str(), nullptr, 10)) > 63) return std::nullopt;
    if (digits > 0) number += 'e' + exponent;
  }
  if (at != text.size()) return std::nullopt;
  if (digits == 0) return 0.0;  // a point alone
  errno = 0;
  const double value = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(value) || std::fabs(value) > 1.7e38) return std::nullopt;
  return value;
}

// Equal, but a result below the smallest normal double may differ as long as both are tiny.
bool SameReal(double a, double b) {
  if (std::fabs(b) < 0x1p-1022) return std::fabs(a) < 0x1p-1022;
  return a == b;
}

void CheckInteger(std::string_view text) {
  const std::optional<std::int16_t> value = carter::ParseIntegerText(text);
  const std::optional<long> reference = ReferenceInteger(text);
  Require(value.has_value() == reference.has_value(), "integer acceptance differs", text);
  if (!value) return;
  Require(*value == *reference, "integer value differs", text);
  const std::string written = carter::IntegerText(*value);
  Require(carter::ParseIntegerText(written) == value, "written integer reads back otherwise",
          written);
  const std::string_view digits = std::string_view(written).substr(written.front() == '-' ? 1 : 0);
  Require(!digits.empty() && (digits.size() == 1 || digits.front() != '0') &&
              digits.find_first_not_of("0123456789") == std::string_view::npos,
          "integer written with a plus sign or a leading zero", written);
}

void CheckReal(std::string_view text) {
  const std::optional<double> value = carter::ParseRealText(text);
  const std::optional<double> reference = ReferenceReal(text);
  Require(value.has_value() == reference.has_value(), "real acceptance differs", text);
  if (!value) return;
  Require(std::isfinite(*value) && std::fabs(*value) <= 1.7e38, "accepted real out of range", text);
  Require(SameReal(*value, *reference), "real value differs", text);

  const std::string written = carter::RealText(*value);
  const std::size_t point = written.find('.');
  Require(written.size() >= 10 && point != std::string::npos && written.size() - point == 7 &&
              written.find_first_of("eE") == std::string::npos && IsDigit(written[point - 1]),
          "real written in the wrong form", written);
  const std::optional<double> back = carter::ParseRealText(written);
  Require(back.has_value(), "written real is no real text", written);
  Require(std::fabs(*back - *value) <= 5e-7 + std::fabs(*value) * 0x1p-50,
          "written real reads back too far off", written);
}

bool IsAngleSeparator(char c) {
  return std::string_view(" ,DMSdms").find(c) != std::string_view::npos;
}

// ParseAngle read independently: a real text, else split into words first, then take up to
// three.
struct AngleOutcome {
  bool isRead = false;
  double angle = 0;
  std::vector<std::string> lines;
};

AngleOutcome ReferenceAngle(std::string_view text) {
  if (const std::optional<double> real = ReferenceReal(text)) return {true, *real, {}};
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (words.size() < 3) {
    while (at < text.size() && IsAngleSeparator(text[at])) ++at;
    if (at == text.size()) break;
    const std::size_t start = at;
    while (at < text.size() && !IsAngleSeparator(text[at])) ++at;
    words.push_back(text.substr(start, at - start));
  }
  AngleOutcome outcome;
  std::vector<double> values;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::optional<double> value = ReferenceReal(words[i]);
    if (!value) return outcome;
    if (i > 0 && !(*value >= 0 && *value < 60)) {
      outcome.lines.emplace_back(i == 1 ? "Bad number of minutes" : "Bad number of seconds");
      return outcome;
    }
    values.push_back(*value);
  }
  if (values.empty()) return outcome;
  values.resize(3, 0.0);
  const double sign = values[0] < 0 ? -1 : 1;
  outcome.isRead = true;
  outcome.angle = sign * (std::fabs(values[0]) + (values[1] + values[2] / 60) / 60);
  return outcome;
}

void CheckAngle(std::string_view text) {
  const carter::Result<double> angle = carter::ParseAngle(text);
  const AngleOutcome reference = ReferenceAngle(text);
  Require(angle.ok() == reference.isRead, "angle acceptance differs", text);
  if (!angle) {
    const carter::ErrorCode code = angle.error().code;
    const bool outOfRange = code == carter::ErrorCode::MinutesOutOfRange ||
                            code == carter::ErrorCode::SecondsOutOfRange;
    const std::vector<std::string> lines =
        outOfRange ? std::vector<std::string>{angle.error().message} : std::vector<std::string>{};
    Require(lines == reference.lines, "angle lines differ", text);
    Require(outOfRange || code == carter::ErrorCode::AngleUnreadable, "angle failure code", text);
    return;
  }
  Require(std::isfinite(angle.value()), "an angle is not finite", text);
  Require(SameReal(angle.value(), reference.angle), "angle value differs", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data),
                               size < MaxText ? size : MaxText);
  const ExactText exact(input);
  const std::string_view text = exact.View();
  CheckInteger(text);
  CheckReal(text);
  CheckAngle(text);

  // Any 64-bit integer written in decimal reads back through from_chars.
  if (size >= 8) {
    long long value = 0;
    for (std::size_t i = 0; i < 8; ++i)
      value = static_cast<long long>(static_cast<unsigned long long>(value) << 8 | data[i]);
    const std::string written = carter::IntegerText(value);
    long long back = 0;
    const auto result = std::from_chars(written.data(), written.data() + written.size(), back);
    Require(
        result.ec == std::errc() && result.ptr == written.data() + written.size() && back == value,
        "IntegerText does not read back", written);
  }
  return 0;
}
