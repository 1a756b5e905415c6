// Where the engine writes its messages: one whole line per call, without its line end.
// The caller decides where the lines go (the screen, a test's recording).
#pragma once

#include <string_view>

namespace carter {

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void Line(std::string_view text) = 0;
};

}  // namespace carter
