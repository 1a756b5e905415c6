// A latitude/longitude line as the command line reads it: split into its two texts, or into
// two numbers and the text after them.
#pragma once

#include <string>
#include <string_view>

namespace carter::cli {

// Splits a line into its latitude and longitude texts: at a tab; else at its one comma; else at
// the spaces, two words ("37.51 -85.03") or two halves of as many words each
// ("37 30 36 -85 1 48"). false with the reason in problem when it cannot be told.
bool SplitLatLong(std::string_view line, std::string_view& latitude, std::string_view& longitude,
                  std::string& problem);

// A line of two real numbers and more text after them ("37.51 -85.03 W1 note", cs2cs's lines):
// the two numbers, and the text after them with the blanks in front of it, which passes through
// after the result. false when the line does not start so.
bool SplitNumbersAndRest(std::string_view line, std::string_view& first, std::string_view& second,
                         std::string_view& rest);

}  // namespace carter::cli
