// Splitting a latitude/longitude line, and reading each text by the input layer's rules.
#include "cli/LatLongText.hpp"

#include <vector>

#include "carter/MessageSink.hpp"
#include "carter/NumberText.hpp"
#include "input/Angle.hpp"

namespace carter::cli {

namespace {

constexpr std::string_view Blanks = " \t";

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(Blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(Blanks) + 1 - first);
}

// Keeps the last line written to it.
class LastLine final : public MessageSink {
 public:
  void Line(std::string_view text) override { line = text; }
  std::string line;
};

}  // namespace

bool SplitLatLong(std::string_view line, std::string_view& latitude, std::string_view& longitude,
                  std::string& problem) {
  line = Trim(line);
  if (line.empty()) {
    problem = "no latitude and longitude on the line";
    return false;
  }
  std::size_t split = line.find('\t');
  if (split == std::string_view::npos && line.find(',') == line.rfind(',')) split = line.find(',');
  if (split != std::string_view::npos) {
    latitude = Trim(line.substr(0, split));
    longitude = Trim(line.substr(split + 1));
    return true;
  }
  // The words between the spaces: the latitude is the first half of them.
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] != ' ' && (at == 0 || line[at - 1] == ' ')) starts.push_back(at);
  }
  if (starts.size() < 2 || starts.size() % 2 != 0) {
    problem = "cannot tell the latitude from the longitude in \"" + std::string(line) +
              "\": separate them with a comma or a tab";
    return false;
  }
  const std::size_t second = starts[starts.size() / 2];
  latitude = Trim(line.substr(0, second));
  longitude = Trim(line.substr(second));
  return true;
}

bool ReadLatitudeOrLongitude(std::string_view text, std::string_view fieldName, double& value,
                             std::string& problem) {
  if (const std::optional<double> real = ParseRealText(text)) {
    value = *real;
    return true;
  }
  LastLine reason;
  if (input::ParseAngle(reason, text, value)) return true;
  problem = "Bad input for " + std::string(fieldName) + " \"" + std::string(text) + "\"" +
            (reason.line.empty() ? "" : ": " + reason.line);
  return false;
}

}  // namespace carter::cli
