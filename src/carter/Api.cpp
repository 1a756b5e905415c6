// The public calls of include/carter/carter.hpp, each on the same rules as the dialogue's
// procedures, with the failure handed back as a value.
#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "carter/CarterText.hpp"
#include "carter/Failure.hpp"
#include "carter/Grid.hpp"
#include "carter/NumberText.hpp"
#include "carter/Parser.hpp"
#include "carter/UnicodeText.hpp"
#include "carter/carter.hpp"

namespace carter {

namespace {

// The names of the codes, index = code 1..25; entry 0 names every number that is no code.
// clang-format off
constexpr std::array<std::string_view, 26> ErrorCodeNames = {
    "Unknown",
    "LayoutUnknown", "NotComplete", "BadCharacter", "FootageTooBig", "NoDirection",         // 1..5
    "NorthSouthMissing", "EastWestMissing", "SectionNotFound", "SectionTooBig",             // 6..9
    "SectionOutOfRange", "LetterNotFound", "LetterInvalid", "NumberNotFound",               // 10..13
    "NumberTooBig", "NumberOutOfRange", "TrailingText", "NotInState",                       // 14..17
    "NorthSouthFootageOutOfRange", "EastWestFootageOutOfRange", "LongitudeOutside",         // 18..20
    "LatitudeOutside", "InvalidLocation", "AngleUnreadable", "MinutesOutOfRange",           // 21..24
    "SecondsOutOfRange"};                                                                   // 25
// clang-format on
static_assert(static_cast<std::size_t>(LastErrorCode) == ErrorCodeNames.size() - 1);

// A bad character quoted whole (its own failure, or the reason an element is not found): the
// parser quotes one byte, which of a character beyond ASCII is
// only its first. No character beyond ASCII belongs to Carter text, so the parser stops at the
// text's first one, or before it.
void QuoteWholeCharacter(std::string_view text, detail::Failure& failure) {
  constexpr std::string_view BadCharacterText =
      "Bad or unexpected character in Carter coordinate, ";
  const auto beyondAscii = std::find_if(
      text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (beyondAscii == text.end()) return;
  const std::string_view from = text.substr(static_cast<std::size_t>(beyondAscii - text.begin()));
  if (failure.text != detail::QuotedText(BadCharacterText, from.substr(0, 1))) return;
  failure.text = detail::QuotedText(BadCharacterText, detail::CharacterAt(from));
}

// ParseCarter into location, the failure as a value.
bool ReadText(std::string_view text, ReadOptions options, CarterLocation& location,
              detail::Failure& failure) {
  if (detail::ReadCarterText(text, options.layout, options.lenient, location, failure)) return true;
  // Texts from spreadsheets and web pages: a no-break space and the like is a space. The reading
  // of a text as it stands stops at such a space, as at any character beyond ASCII, so a text
  // that reads holds none before its last element: only one that does not is read again with
  // plain spaces.
  std::string plain;
  const std::string_view plainText = detail::WithPlainSpaces(text, plain);
  if (plainText.data() != text.data()) {
    failure = {};
    if (detail::ReadCarterText(plainText, options.layout, options.lenient, location, failure)) {
      return true;
    }
  }
  QuoteWholeCharacter(plainText, failure);
  return false;
}

// The text of a location whose fields are in range.
std::string CarterString(const CarterLocation& location, TextForm form) {
  char text[MaxCarterTextLength];
  return std::string(text, WriteCarter(text, location, form));
}

// The point of a location whose fields are in range; failure is filled when there is none.
Result<LatLong> PointOf(const CarterLocation& location, detail::Failure& failure) {
  bool isConverted = false;
  const LatLong point = detail::LocationToPoint(location, failure, isConverted);
  if (!isConverted) return detail::ToError(std::move(failure));
  return point;
}

}  // namespace

std::string_view ErrorCodeName(ErrorCode code) {
  const auto index = static_cast<int>(code);
  if (index < 1 || index >= static_cast<int>(ErrorCodeNames.size())) return ErrorCodeNames[0];
  return ErrorCodeNames[static_cast<std::size_t>(index)];
}

std::string_view RowLetter(int letterIndex) {
  if (letterIndex < 0 || letterIndex > LastLetterIndex) return {};
  return SectionLetters[static_cast<std::size_t>(letterIndex)];
}

bool SectionInState(int letterIndex, int number) {
  return detail::IsSectionInState(letterIndex, number);
}

Result<Layout> DetectLayout(std::string_view text) {
  detail::Failure failure;
  const std::optional<Layout> layout = detail::ProbeFormat(text, failure);
  if (!layout) return detail::ToError(std::move(failure));
  return *layout;
}

Result<CarterLocation> ParseCarter(std::string_view text, ReadOptions options) {
  detail::Failure failure;
  CarterLocation location;
  if (!ReadText(text, options, location, failure)) return detail::ToError(std::move(failure));
  return location;
}

Result<LatLong> ToLatLong(const CarterLocation& location) {
  detail::Failure failure;
  if (!detail::CheckLocation(location, failure)) return detail::ToError(std::move(failure));
  return PointOf(location, failure);
}

Result<LatLong> ToLatLong(std::string_view text, ReadOptions options) {
  detail::Failure failure;
  CarterLocation location;
  // A location read from text has every field in range: CheckLocation has nothing to refuse.
  if (!ReadText(text, options, location, failure)) return detail::ToError(std::move(failure));
  return PointOf(location, failure);
}

Result<CarterLocation> ToCarterLocation(LatLong point) {
  detail::Failure failure;
  CarterLocation location;
  if (!detail::LatLongToLocation(point.latitude, point.longitude, location, failure)) {
    return detail::ToError(std::move(failure));
  }
  return location;
}

Result<std::string> FormatCarter(const CarterLocation& location, TextForm form) {
  detail::Failure failure;
  if (!detail::CheckLocation(location, failure)) return detail::ToError(std::move(failure));
  return CarterString(location, form);
}

Result<std::string> ToCarter(LatLong point, TextForm form) {
  detail::Failure failure;
  CarterLocation location;
  if (!detail::LatLongToLocation(point.latitude, point.longitude, location, failure)) {
    return detail::ToError(std::move(failure));
  }
  return CarterString(location, form);
}

std::vector<RowError> ToLatLongMany(const std::string_view* texts, std::size_t count,
                                    double* latitudes, double* longitudes, ReadOptions options) {
  std::vector<RowError> errors;
  for (std::size_t row = 0; row < count; ++row) {
    detail::Failure failure;
    CarterLocation location;
    bool isConverted = false;
    // Each row's point straight into its columns, without a Result of its own.
    if (ReadText(texts[row], options, location, failure)) {
      const LatLong point = detail::LocationToPoint(location, failure, isConverted);
      latitudes[row] = point.latitude;
      longitudes[row] = point.longitude;
    }
    if (isConverted) continue;
    latitudes[row] = longitudes[row] = std::numeric_limits<double>::quiet_NaN();
    errors.push_back({row, detail::ToError(std::move(failure))});
  }
  return errors;
}

std::vector<RowError> ToCarterMany(const double* latitudes, const double* longitudes,
                                   std::size_t count, TextForm form, char* texts,
                                   std::size_t* lengths) {
  std::vector<RowError> errors;
  for (std::size_t row = 0; row < count; ++row) {
    detail::Failure failure;
    CarterLocation location;
    lengths[row] = 0;
    if (!detail::LatLongToLocation(latitudes[row], longitudes[row], location, failure)) {
      errors.push_back({row, detail::ToError(std::move(failure))});
      continue;
    }
    char* const text = texts + row * MaxCarterTextLength;
    lengths[row] = static_cast<std::size_t>(WriteCarter(text, location, form) - text);
  }
  return errors;
}

std::optional<double> ParseReal(std::string_view text) {
  return ParseRealText(text);
}

std::optional<std::int16_t> ParseInteger(std::string_view text) {
  return ParseIntegerText(text);
}

}  // namespace carter
