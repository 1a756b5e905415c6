// Splitting a latitude/longitude line into its two texts, and a line of two numbers and more
// text into its parts.
#include "cli/LatLongText.hpp"

#include <array>
#include <carter/carter.hpp>

namespace carter::cli {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Without the blanks at its end.
std::string_view TrimBack(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Without the blanks at its start.
std::string_view TrimFront(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// Without the blanks at its ends.
std::string_view Trim(std::string_view text) {
  return TrimFront(TrimBack(text));
}

}  // namespace

bool SplitLatLong(std::string_view line, std::string_view& latitude, std::string_view& longitude,
                  std::string& problem) {
  line = Trim(line);
  // One pass: the first tab, the commas, and the starts of the words between spaces (a line
  // of more words than fit here cannot be two angles).
  constexpr std::size_t MaxWords = 16;
  // Only the starts of the words counted are set and read.
  std::array<std::size_t, MaxWords> starts;
  // The trimmed line starts with its first word, and ends with no blank: a space always has a
  // character behind it.
  starts[0] = 0;
  std::size_t words = line.empty() ? 0 : 1;
  std::size_t tab = std::string_view::npos;
  std::size_t comma = std::string_view::npos;
  std::size_t commas = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    // Digits, points, signs and letters: below the comma are the blanks and the comma.
    if (c > ',') continue;
    if (c == ' ') {
      if (line[at + 1] != ' ') {
        if (words < MaxWords) starts[words] = at + 1;
        ++words;
      }
    } else if (c == '\t') {
      if (tab == std::string_view::npos) tab = at;
    } else if (c == ',') {
      comma = at;
      ++commas;
    }
  }
  const std::size_t split = tab != std::string_view::npos ? tab : commas == 1 ? comma : 0;
  if (split != 0) {
    // The trimmed line starts with no blank.
    latitude = TrimBack(line.substr(0, split));
    longitude = TrimFront(line.substr(split + 1));
    return true;
  }
  // The latitude is the first half of the words.
  if (words < 2 || words % 2 != 0 || words > MaxWords) {
    problem = line.empty() ? "no latitude and longitude on the line"
                           : "cannot tell the latitude from the longitude in \"" +
                                 std::string(line) + "\": separate them with a comma or a tab";
    return false;
  }
  const std::size_t second = starts[words / 2];
  latitude = TrimBack(line.substr(0, second));
  longitude = line.substr(second);
  return true;
}

bool SplitNumbersAndRest(std::string_view line, std::string_view& first, std::string_view& second,
                         std::string_view& rest) {
  std::size_t at = 0;
  const auto word = [&] {
    while (at < line.size() && IsBlank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !IsBlank(line[at])) ++at;
    return line.substr(start, at - start);
  };
  first = word();
  second = word();
  rest = line.substr(at);
  return ParseReal(first) && ParseReal(second) && !Trim(rest).empty();
}

}  // namespace carter::cli
