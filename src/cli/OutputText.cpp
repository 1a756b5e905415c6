// The output's text grown, at least twice as large each time.
#include "cli/OutputText.hpp"

#include <algorithm>
#include <utility>

namespace carter::cli {

void OutputText::Grow(std::size_t count) {
  const std::size_t capacity = std::max(count, 2 * capacity_);
  auto text = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(text.get(), text_.get(), size_);
  text_ = std::move(text);
  capacity_ = capacity;
}

}  // namespace carter::cli
