// The Carter text parser: a token scanner, the readers of the footage pairs and of the section
// part, and the decision of the run's layout from its first text.
#include "carter/Parser.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "carter/Grid.hpp"
#include "carter/NumberText.hpp"
#include "carter/WrittenForm.hpp"

namespace carter {

namespace detail {

namespace {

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

constexpr CharClass TokenSeparators = {"\t ,", false};
constexpr CharClass DigitChars = {"0123456789", true};
constexpr CharClass LetterChars = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", true};
constexpr CharClass PairSeparators = {" X", true};
constexpr CharClass SectionSeparators = {" -", false};
constexpr CharClass ProbeSeparators = {"\t -X", true};
// What may follow the last element of a text read strictly.
constexpr CharClass TrailingBlanks = {"\t ", false};
// First letters of a direction token ("FNL", "NORTH", "EAST", ...), tested on the token.
constexpr std::string_view DirectionInitials = "EFNSW";

constexpr bool IsIn(const CharClass& charClass, char c) {
  return charClass.isMember[static_cast<unsigned char>(c)];
}

// Removes characters of the class from the front of text.
void Skip(std::string_view& text, const CharClass& charClass) {
  std::size_t at = 0;
  while (at < text.size() && IsIn(charClass, text[at])) ++at;
  text.remove_prefix(at);
}

// The state of one parse: what is left of the text, the last token read (a view of the text
// as it stands, letters in either case), the location being filled and why it failed.
struct ParseState {
  std::string_view remainingText;
  std::string_view token;
  CarterLocation location;
  Failure& failure;
};

// The text with a..z upper-cased, as the messages quote a token.
std::string UpperCaseText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperCase(c);
  return upper;
}

// Sets the failure's code and line; false, for the caller to return.
bool Fail(ParseState& state, ErrorCode code, std::string text) {
  state.failure.code = code;
  state.failure.text = std::move(text);
  return false;
}

// The element wanted is not there: the scanner's line stays first, this element's line follows.
bool FailNotFound(ParseState& state, ErrorCode code, std::string_view moreText) {
  state.failure.code = code;
  state.failure.moreText = moreText;
  return false;
}

bool Contains(std::string_view text, char c) {
  return text.find(c) != std::string_view::npos;
}

// Rank of a direction letter in a direction token, either case: N 1, S 2, E 3, W 4, any
// other 0. Worked out once for every character code.
constexpr std::array<std::int8_t, 256> DirectionRanks = [] {
  std::array<std::int8_t, 256> ranks{};
  constexpr std::string_view Ranked = "NSEW";
  for (std::size_t rank = 0; rank < Ranked.size(); ++rank) {
    const auto upper = static_cast<unsigned char>(Ranked[rank]);
    ranks[upper] = static_cast<std::int8_t>(rank + 1);
    ranks[upper - 'A' + 'a'] = static_cast<std::int8_t>(rank + 1);
  }
  return ranks;
}();

int DirectionRank(char c) {
  return DirectionRanks[static_cast<unsigned char>(c)];
}

// The index of a row letter text, upper-cased, in SectionLetters: "A".."Z" are 0..25,
// "AA".."GG" 26..32; -1 for every other text.
constexpr int LetterIndexOf(std::string_view letter) {
  if (letter.empty() || letter.size() > 2) return -1;
  const char first = UpperCase(letter[0]);
  if (letter.size() == 1) return first >= 'A' && first <= 'Z' ? first - 'A' : -1;
  if (UpperCase(letter[1]) != first || first < 'A' || first > 'G') return -1;
  return 26 + (first - 'A');
}

constexpr bool SectionLetterIndexMatchesTable() {
  for (std::size_t index = 0; index < SectionLetters.size(); ++index) {
    if (LetterIndexOf(SectionLetters[index]) != static_cast<int>(index)) return false;
  }
  return LetterIndexOf("HH") < 0 && LetterIndexOf("AB") < 0 && LetterIndexOf("") < 0 &&
         LetterIndexOf("AAA") < 0 && LetterIndexOf("m") == 12 && LetterIndexOf("bB") == 27 &&
         LetterIndexOf("1") < 0 && LetterIndexOf("[") < 0;
}
static_assert(SectionLetterIndexMatchesTable());

// The line of a token that is missing or starts with a character it may not: separators
// skipped, nothing or that character in front of the text.
[[gnu::noinline, gnu::cold]] bool ReportNoToken(ParseState& state) {
  if (state.remainingText.empty())
    return Fail(state, ErrorCode::NotComplete, "Carter coordinate not complete");
  return Fail(state, ErrorCode::BadCharacter,
              QuotedText("Bad or unexpected character in Carter coordinate, ",
                         state.remainingText.substr(0, 1)));
}

// Skips TokenSeparators and cuts the longest run of allowed characters into state.token.
inline bool TakeToken(ParseState& state, const CharClass& allowed) {
  state.token = {};
  std::string_view& text = state.remainingText;
  Skip(text, TokenSeparators);
  if (text.empty() || !IsIn(allowed, text.front())) return ReportNoToken(state);
  std::size_t length = 1;
  while (length < text.size() && IsIn(allowed, text[length])) ++length;
  state.token = text.substr(0, length);
  text.remove_prefix(length);
  return true;
}

// TakeToken of DigitChars, which also works out the token's value as ParseIntegerText would:
// nothing above 32767.
inline bool TakeNumberToken(ParseState& state, std::optional<std::int16_t>& value) {
  static_assert(DigitChars.isMember['0'] && DigitChars.isMember['9'] && !DigitChars.isMember['a']);
  constexpr int High = static_cast<int>(IntegerHigh);
  state.token = {};
  std::string_view& text = state.remainingText;
  Skip(text, TokenSeparators);
  if (text.empty() || !IsDigit(text.front())) return ReportNoToken(state);
  int number = 0;
  std::size_t length = 0;
  do {
    // Past the range the value only has to stay out of it.
    number = std::min(number * 10 + (text[length] - '0'), High + 1);
    ++length;
  } while (length < text.size() && IsDigit(text[length]));
  state.token = text.substr(0, length);
  text.remove_prefix(length);
  value = number <= High ? std::optional(static_cast<std::int16_t>(number)) : std::nullopt;
  return true;
}

// TakeToken of LetterChars for a direction token, which also finds its line letter: each later
// letter overrides the earlier ones, W over E, E over S, S over N; ' ' when it has none.
inline bool TakeDirectionToken(ParseState& state, char& line) {
  state.token = {};
  std::string_view& text = state.remainingText;
  Skip(text, TokenSeparators);
  if (text.empty() || !IsIn(LetterChars, text.front())) return ReportNoToken(state);
  char found = ' ';
  int rank = 0;
  std::size_t length = 0;
  do {
    const char c = text[length];
    const int letterRank = DirectionRank(c);
    if (letterRank > rank) {
      rank = letterRank;
      found = UpperCase(c);
    }
    ++length;
  } while (length < text.size() && IsIn(LetterChars, text[length]));
  line = found;
  state.token = text.substr(0, length);
  text.remove_prefix(length);
  return true;
}

bool ReadFootagePair(ParseState& state, std::int16_t& footage, char& line) {
  std::optional<std::int16_t> value;
  if (!TakeNumberToken(state, value)) return false;
  if (!value)
    return Fail(state, ErrorCode::FootageTooBig,
                QuotedText("Error in footage value ", state.token));
  if (!TakeDirectionToken(state, line)) return false;
  if (line == ' ') {
    return Fail(state, ErrorCode::NoDirection,
                QuotedText("Error: can't find N, S, E, or W in ", UpperCaseText(state.token)));
  }
  footage = *value;
  return true;
}

bool ReadFootages(ParseState& state) {
  CarterLocation& location = state.location;
  std::int16_t footage = 0;
  char line = ' ';
  if (!ReadFootagePair(state, footage, line)) return false;
  if (line == 'N' || line == 'S') {
    location.nsFootage = footage;
    location.nsLine = line;
  } else {
    location.ewFootage = footage;
    location.ewLine = line;
  }
  Skip(state.remainingText, PairSeparators);
  if (!ReadFootagePair(state, footage, line)) return false;
  if (line == 'E' || line == 'W') {
    if (location.ewLine != ' ') {
      return Fail(state, ErrorCode::NorthSouthMissing, "Error: north or south footages missing");
    }
    location.ewFootage = footage;
    location.ewLine = line;
    return true;
  }
  if (location.nsLine != ' ') {
    return Fail(state, ErrorCode::EastWestMissing, "Error: east or west footages missing");
  }
  location.nsFootage = footage;
  location.nsLine = line;
  return true;
}

bool ReadSections(ParseState& state) {
  std::optional<std::int16_t> section;
  if (!TakeNumberToken(state, section)) {
    return FailNotFound(state, ErrorCode::SectionNotFound,
                        "Error: Can't find 1-minute section number");
  }
  if (!section) {
    return Fail(state, ErrorCode::SectionTooBig,
                QuotedText("Can't convert ", state.token, " to integer 1-minute section number"));
  }
  if (*section < 1 || *section > 25) {
    return Fail(state, ErrorCode::SectionOutOfRange, "Error: 1-minute section number out of range");
  }
  state.location.section = static_cast<std::int8_t>(*section);

  Skip(state.remainingText, SectionSeparators);
  if (!TakeToken(state, LetterChars)) {
    return FailNotFound(state, ErrorCode::LetterNotFound, "Can't find 5-minute section letter");
  }
  const int letterIndex = LetterIndexOf(state.token);
  if (letterIndex < 0) {
    const std::string letter = UpperCaseText(state.token);
    state.failure.code = ErrorCode::LetterInvalid;
    state.failure.text = QuotedText("Invalid Carter coordinate 5-minute letter ", letter);
    state.failure.moreText = QuotedText("Can't convert ", letter, " to 5-minute section letter");
    return false;
  }
  state.location.letterIndex = static_cast<std::int8_t>(letterIndex);

  Skip(state.remainingText, SectionSeparators);
  std::optional<std::int16_t> number;
  if (!TakeNumberToken(state, number)) {
    return FailNotFound(state, ErrorCode::NumberNotFound, "Can't find 5-minute section number");
  }
  if (!number) {
    return Fail(state, ErrorCode::NumberTooBig,
                QuotedText("Can't convert ", state.token, " to integer 5-minute section number"));
  }
  if (*number < 0 || *number > LastNumber) {
    std::string text = "Error: 5-minute section number, ";
    text += IntegerText(*number);
    text += ", out of range";
    return Fail(state, ErrorCode::NumberOutOfRange, std::move(text));
  }
  state.location.number = static_cast<std::int8_t>(*number);
  return true;
}

// Reads the next digit token of the probe as an integer; no line of its own when it is too big.
std::optional<std::int16_t> ProbeNumber(ParseState& probe) {
  Skip(probe.remainingText, ProbeSeparators);
  if (!TakeToken(probe, DigitChars)) return std::nullopt;
  return ParseIntegerText(probe.token);
}

// The layout of the first text, or nothing when it cannot be told. Reads only as far as the
// element that decides.
std::optional<Layout> ProbeLayout(ParseState& probe) {
  const std::optional<std::int16_t> first = ProbeNumber(probe);
  if (!first) return std::nullopt;
  // No 1-minute section is 0 or above 25, so the text starts with a footage.
  if (*first == 0 || *first > 25) return Layout::FeetFirst;

  const std::size_t afterSpaces = probe.remainingText.find_first_not_of(' ');
  if (afterSpaces != std::string_view::npos && probe.remainingText[afterSpaces] == '-') {
    return Layout::SectionFirst;
  }

  Skip(probe.remainingText, ProbeSeparators);
  if (!TakeToken(probe, LetterChars)) return std::nullopt;
  // A token that cannot start a direction is a row letter.
  if (!Contains(DirectionInitials, UpperCase(probe.token.front()))) {
    return Layout::SectionFirst;
  }

  const std::optional<std::int16_t> second = ProbeNumber(probe);
  if (!second) return std::nullopt;
  // No 5-minute number is that large, so it is the second footage.
  if (*second > LastNumber) return Layout::FeetFirst;

  Skip(probe.remainingText, ProbeSeparators);
  // A letter here is the second direction token; anything else follows a 5-minute number.
  const bool isLetterNext =
      !probe.remainingText.empty() && IsIn(LetterChars, probe.remainingText.front());
  return isLetterNext ? Layout::FeetFirst : Layout::SectionFirst;
}

}  // namespace

std::optional<Layout> ProbeFormat(std::string_view carterText, Failure& failure) {
  ParseState probe{carterText, {}, {}, failure};
  const std::optional<Layout> format = ProbeLayout(probe);
  if (!format) failure.code = ErrorCode::LayoutUnknown;
  return format;
}

namespace {

// Whether c fits place at of pattern.
constexpr bool FitsPlace(std::string_view pattern, std::size_t at, char c) {
  switch (pattern[at]) {
    case '9':
      return IsDigit(c);
    case 'N':
      return c == 'N' || c == 'S';
    case 'E':
      return c == 'E' || c == 'W';
    case 'A':
      return (c >= 'A' && c <= 'Z') || (c == ' ' && pattern[at + 1] == 'A');
    default:
      return c == pattern[at];
  }
}

// A written form with, for each of its places, whether each character code fits it.
struct FormReader {
  constexpr explicit FormReader(const WrittenForm& writtenForm) : form(writtenForm) {
    for (std::size_t at = 0; at < form.pattern.size(); ++at) {
      for (std::size_t code = 0; code < 256; ++code) {
        fits[at][code] =
            FitsPlace(form.pattern, at, static_cast<char>(static_cast<unsigned char>(code)));
      }
    }
  }
  WrittenForm form;
  std::array<std::array<bool, 256>, ExpandedForm.pattern.size()> fits{};
};
constexpr FormReader NormalReader(NormalForm);
constexpr FormReader ExpandedReader(ExpandedForm);

// The value of the count digits at text[at]; they have been checked to be digits.
int DigitsAt(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// Whether each character of text fits its place in the form; text is as long as the pattern.
template <const FormReader& reader, std::size_t... at>
bool FitsForm(std::string_view text, std::index_sequence<at...>) {
  return (unsigned{reader.fits[at][static_cast<unsigned char>(text[at])]} & ...) != 0;
}

// ReadWrittenForm in one form, a template argument, so that its places are constants.
template <const FormReader& reader>
bool ReadForm(std::string_view carterText, CarterLocation& location) {
  constexpr WrittenForm form = reader.form;
  if (!FitsForm<reader>(carterText, std::make_index_sequence<form.pattern.size()>())) {
    return false;
  }
  std::string_view rowLetters = carterText.substr(form.letters, 2);
  if (rowLetters.front() == ' ') rowLetters.remove_prefix(1);
  const int section = DigitsAt(carterText, form.section, 2);
  const int letterIndex = LetterIndexOf(rowLetters);
  const int number = DigitsAt(carterText, form.number, 2);
  // Out of range: the scanner reports it.
  if (section < 1 || section > 25 || letterIndex < 0 || number > LastNumber) return false;
  location = {static_cast<std::int16_t>(DigitsAt(carterText, 0, 4)),
              carterText[form.nsLine],
              static_cast<std::int16_t>(DigitsAt(carterText, form.ewFootage, 4)),
              carterText[form.ewLine],
              static_cast<std::int8_t>(section),
              static_cast<std::int8_t>(letterIndex),
              static_cast<std::int8_t>(number)};
  return true;
}

}  // namespace

bool ReadWrittenForm(std::string_view carterText, CarterLocation& location) {
  switch (carterText.size()) {
    case NormalForm.pattern.size():
      return ReadForm<NormalReader>(carterText, location);
    case ExpandedForm.pattern.size():
      return ReadForm<ExpandedReader>(carterText, location);
    default:
      return false;
  }
}

bool ReadCarterText(std::string_view carterText, Layout layout, bool isLenient,
                    CarterLocation& location, Failure& failure) {
  // The forms that carter writes are feet first; the probe tells every such text so.
  if (layout != Layout::SectionFirst && ReadWrittenForm(carterText, location)) return true;
  if (layout == Layout::Auto) {
    const std::optional<Layout> told = ProbeFormat(carterText, failure);
    if (!told) return false;
    layout = *told;
  }
  return ReadCarterTextByTokens(carterText, layout, isLenient, location, failure);
}

bool ReadCarterTextByTokens(std::string_view carterText, Layout layout, bool isLenient,
                            CarterLocation& location, Failure& failure) {
  ParseState state{carterText, {}, {}, failure};
  const bool isRead = layout == Layout::FeetFirst ? ReadFootages(state) && ReadSections(state)
                                                  : ReadSections(state) && ReadFootages(state);
  if (!isRead) return false;
  if (!isLenient) {
    std::string_view rest = state.remainingText;
    Skip(rest, TrailingBlanks);
    while (!rest.empty() && IsIn(TrailingBlanks, rest.back())) rest.remove_suffix(1);
    if (!rest.empty()) {
      return Fail(state, ErrorCode::TrailingText,
                  QuotedText("Unexpected text after Carter coordinate, ", rest));
    }
  }
  location = state.location;
  return true;
}

}  // namespace detail

void ResetCarterFormat(CarterTextLayout& layout) {
  layout = CarterTextLayout{};
}

namespace {

// ParseCarterText, its failure kept in failure: the messages are written already.
bool ReadRunText(CarterTextLayout& layout, MessageSink& messages, std::string_view identifier,
                 std::string_view carterText, CarterLocation& location, detail::Failure& failure) {
  location = CarterLocation{};
  if (layout.format == Layout::Auto) {
    const std::optional<Layout> format = detail::ProbeFormat(carterText, failure);
    if (!format) {
      detail::Report(messages, identifier, failure);
      messages.Line(detail::LayoutUnknownText);
      std::string line = "  Carter coordinate string \"";
      line += carterText;
      line += "\" invalid at id ";
      line += identifier;
      messages.Line(line);
      messages.Line("  Program terminated.");
      layout.programTerminated = true;
      return false;
    }
    layout.format = *format;
  }
  // The dialogue ignores whatever follows the last element.
  if (detail::ReadCarterText(carterText, layout.format, true, location, failure)) return true;
  detail::Report(messages, identifier, failure);
  return false;
}

}  // namespace

bool ParseCarterText(CarterTextLayout& layout, MessageSink& messages, std::string_view identifier,
                     std::string_view carterText, CarterLocation& location) {
  detail::Failure failure;
  return ReadRunText(layout, messages, identifier, carterText, location, failure);
}

bool CarterToLatLong(CarterTextLayout& layout, MessageSink& messages, std::string_view identifier,
                     std::string_view carterText, double& latitude, double& longitude) {
  latitude = 0.0;
  longitude = 0.0;
  CarterLocation location;
  detail::Failure failure;
  if (!ReadRunText(layout, messages, identifier, carterText, location, failure)) return false;
  return detail::ConvertLocation(messages, identifier, location, failure, latitude, longitude);
}

}  // namespace carter
