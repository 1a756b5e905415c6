// A message sink for tests: keeps every line written, so a test can compare the exact lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "carter/CarterText.hpp"
#include "carter/MessageSink.hpp"

namespace carter::test {

class RecordingSink final : public MessageSink {
 public:
  void Line(std::string_view text) override { lines.emplace_back(text); }

  std::vector<std::string> lines;
};

// The dialogue's Carter text of a point, into text, emptied when the point has none (its line
// then written).
inline bool CarterTextOf(MessageSink& sink, std::string_view identifier, double latitude,
                         double longitude, bool expanded, std::string& text) {
  char buffer[MaxCarterTextLength];
  const char* end = LatLongToCarter(sink, identifier, latitude, longitude,
                                    expanded ? TextForm::Expanded : TextForm::Normal, buffer);
  text.assign(buffer, static_cast<std::size_t>(end == nullptr ? 0 : end - buffer));
  return end != nullptr;
}

// The location of a point, the line of its failure written as the dialogue writes it.
inline bool LocationOf(MessageSink& sink, std::string_view identifier, double latitude,
                       double longitude, CarterLocation& location) {
  detail::Failure failure;
  if (detail::LatLongToLocation(latitude, longitude, location, failure)) return true;
  detail::Report(sink, identifier, failure);
  return false;
}

}  // namespace carter::test
