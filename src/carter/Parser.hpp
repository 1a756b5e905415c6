// Reading Carter coordinate text, such as "1200FNL 300FEL 10-C-23" (feet first) or
// "10-C-23 1200FNL 300FEL" (section first), and converting it to latitude and longitude.
//
// Grammar. A text holds two footage pairs (digits, then a direction token of letters holding N,
// S, E or W; W wins over E, E over S, S over N, so "FNWL" is W) and a section part (1-minute
// section 1..25, row letter "A".."GG", 5-minute number 0..91). Tabs, spaces and commas may stand
// before every element; spaces and x between the two pairs; spaces and hyphens before the row
// letter and the number. A digit run meeting a letter run needs no separator:
// "1200fnl300FEL10c23" reads as 1200 FNL, 300 FEL, 10-C-23. What follows the last element is
// ignored by the dialogue's procedures and, unless lenient, refused by the public calls (spaces
// and tabs apart). In the dialogue the first text of a run decides whether the run is feet first
// or section first; a public call tells each text by itself or takes a fixed layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "carter/Failure.hpp"
#include "carter/MessageSink.hpp"
#include "carter/carter.hpp"

namespace carter {

enum class CarterFormat { Undecided, FeetFirst, SectionFirst };

// The run-wide Carter text layout, owned by the caller for the whole run: decided by the first
// Carter text of the run and kept from then on.
struct CarterTextLayout {
  CarterFormat format = CarterFormat::Undecided;
  // Set when the layout of the run's first text could not be told: the three closing lines
  // have been written and the caller must end the run (exit code 0).
  bool programTerminated = false;
};

// Start of a run: the layout is not decided yet.
void ResetCarterFormat(CarterTextLayout& layout);

// Parses carterText and converts it. latitude and longitude are 0 unless the text was read, and
// then hold what CarterLocationToLatLong left in them. On failure the messages are written and
// false is returned; when layout.programTerminated is set afterwards the run must end.
bool CarterToLatLong(CarterTextLayout& layout, MessageSink& messages, std::string_view identifier,
                     std::string_view carterText, double& latitude, double& longitude);

// The reading part of CarterToLatLong: decides the layout on the run's first text, then fills
// location from the text without converting it. Writes the same messages and returns false on
// the same texts, apart from the grid's own tests, which this does not make.
bool ParseCarterText(CarterTextLayout& layout, MessageSink& messages, std::string_view identifier,
                     std::string_view carterText, CarterLocation& location);

namespace detail {

// a..z to A..Z; every other character unchanged, whatever the locale.
constexpr char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A set of characters, tested on the character itself or after upper-casing a..z. The answer
// for every character code is worked out once, when the class is made.
struct CharClass {
  constexpr CharClass(std::string_view classMembers, bool testedUpperCase)
      : members(classMembers), isTestedUpperCase(testedUpperCase) {
    for (std::size_t code = 0; code < isMember.size(); ++code) {
      const char c = static_cast<char>(static_cast<unsigned char>(code));
      isMember[code] = members.find(isTestedUpperCase ? UpperCase(c) : c) != std::string_view::npos;
    }
  }
  std::string_view members;
  bool isTestedUpperCase;
  std::array<bool, 256> isMember{};
};

inline constexpr CharClass TokenSeparators = {"\t ,", false};
inline constexpr CharClass DigitChars = {"0123456789", true};
inline constexpr CharClass LetterChars = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", true};
inline constexpr CharClass PairSeparators = {" X", true};
inline constexpr CharClass SectionSeparators = {" -", false};
inline constexpr CharClass ProbeSeparators = {"\t -X", true};
// What may follow the last element of a text read strictly.
inline constexpr CharClass TrailingBlanks = {"\t ", false};
// First letters of a direction token ("FNL", "NORTH", "EAST", ...), tested on the token.
inline constexpr std::string_view DirectionInitials = "EFNSW";

constexpr bool IsIn(const CharClass& charClass, char c) {
  return charClass.isMember[static_cast<unsigned char>(c)];
}

// Removes characters of the class from the front of text.
void Skip(std::string_view& text, const CharClass& charClass);

// The state of one parse: what is left of the text, the last token read (a view of the text
// as it stands, letters in either case), the location being filled and why it failed.
struct ParseState {
  std::string_view remainingText;
  std::string_view token;
  CarterLocation location;
  Failure& failure;
};

// The text with a..z upper-cased, as the messages quote a token.
std::string UpperCaseText(std::string_view text);

// Skips TokenSeparators and cuts the longest run of allowed characters into state.token.
bool NextCarterToken(ParseState& state, const CharClass& allowed);
// One footage and the line letter ('N', 'S', 'E' or 'W') of its direction token.
bool ReadFootagePair(ParseState& state, std::int16_t& footage, char& line);
// Both footage pairs, in either order, into the location.
bool ReadFootages(ParseState& state);
// 1-minute section, row letter and 5-minute number into the location.
bool ReadSections(ParseState& state);
// Index 0..32 of a row letter text, either case; -1 when it is none.
int SectionLetterIndex(std::string_view letter);

// The layout of a text, read only as far as the element that decides; nothing when it cannot be
// told, with failure.code LayoutUnknown and failure.text the scanner's line, if it wrote one.
std::optional<CarterFormat> ProbeFormat(std::string_view carterText, Failure& failure);

// Reads carterText in the layout format (FeetFirst or SectionFirst) into location, which is
// left as it was on failure. Unless isLenient, text after the last element other than spaces
// and tabs is refused (TrailingText).
bool ReadCarterText(std::string_view carterText, CarterFormat format, bool isLenient,
                    CarterLocation& location, Failure& failure);

// ReadCarterText's shortcut for the two feet-first forms that carter writes, the usual content
// of a record file: "2427FNL0967FWL22 M54" and "2427 FNL x 0967 FWL 22- M-54", exactly so (upper
// case, nothing before or after). Each piece is read at its fixed place, without the token
// scanner. False, with location untouched, for every other text and for a text whose pieces
// are out of range: the scanner then reads it, and reports what is wrong. Where it gives true,
// the scanner gives the same location.
bool ReadWrittenForm(std::string_view carterText, CarterLocation& location);

// ReadCarterText without the shortcut: the token scanner alone.
bool ReadCarterTextByTokens(std::string_view carterText, CarterFormat format, bool isLenient,
                            CarterLocation& location, Failure& failure);

}  // namespace detail

}  // namespace carter
