// Number texts: reading integers and reals from text and writing them, the same in every
// locale. Every integer and real the system reads or writes goes through these functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace carter {

// Integer text: leading spaces (code 32 only), one optional sign, then decimal digits or "$"
// and hexadecimal digits, nothing after; the value must lie within -32768..32767.
// Examples: " 42" -> 42, "-0012" -> -12, "$1F" -> 31; "42 ", "4.0", "- 5", "40000" -> nothing.
std::optional<std::int16_t> ParseIntegerText(std::string_view text);

// Real text: leading spaces, one optional sign, digits with at most one point (a point alone
// reads as zero), an optional exponent within -63..63, nothing after, magnitude <= 1.7e38.
// Examples: "37.5", "+.5", "5.", " 2e-3" are reals; "37.5 ", "37,5", "1e", "--5" are not.
std::optional<double> ParseRealText(std::string_view text);

// Whether a text is a real text (the same rule as ParseRealText).
inline bool IsRealText(std::string_view text) { return ParseRealText(text).has_value(); }

// An integer in decimal: "-" when negative, no "+", no leading zeros, no padding.
std::string IntegerText(long long value);

// A real in fixed notation with 6 decimals, right-aligned in 10 columns (a longer text is written
// whole). Rounded to the nearest millionth, halves away from zero judged on the exact value of the
// double; a negative value that rounds to zero keeps its sign ("-0.000000").
std::string RealText(double value);

// Appends RealText(value) to out, without building a string of its own.
void AppendRealText(std::string& out, double value);

// Text right-aligned in width with fill in front; a longer text is returned whole, never cut.
std::string PadLeft(std::string_view text, std::size_t width, char fill = ' ');

// Appends PadLeft(text, width, fill) to out.
void AppendPadLeft(std::string& out, std::string_view text, std::size_t width, char fill = ' ');

}  // namespace carter
