// A message sink for tests: keeps every line written, so a test can compare the exact lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "carter/MessageSink.hpp"

namespace carter::test {

class RecordingSink final : public MessageSink {
 public:
  void Line(std::string_view text) override { lines.emplace_back(text); }

  std::vector<std::string> lines;
};

}  // namespace carter::test
