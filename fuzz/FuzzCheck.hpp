// Shared by the fuzz targets: a property check that aborts with a readable reason, a message sink
// that keeps the lines, and a copy of the input in a heap block of exactly its size, so that the
// address sanitizer sees any read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "carter/MessageSink.hpp"

namespace carter::fuzz {

// Aborts when a property does not hold; the fuzzer keeps the input that did it.
inline void Require(bool holds, std::string_view what, std::string_view detail = {}) {
  if (holds) return;
  std::fprintf(stderr, "property violated: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) {
    std::fprintf(stderr, "  with: \"%.*s\"\n", static_cast<int>(detail.size()), detail.data());
  }
  std::abort();
}

class LineSink final : public MessageSink {
 public:
  void Line(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

// A text in a heap block of exactly its length: no terminating NUL, nothing after it.
class ExactText {
 public:
  explicit ExactText(std::string_view text)
      : size_(text.size()), data_(new char[text.empty() ? 1 : text.size()]) {
    if (!text.empty()) text.copy(data_.get(), text.size());
  }
  std::string_view View() const { return {data_.get(), size_}; }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> data_;
};

// Reads the fuzz input front to back; past its end every read gives zero.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t Word() {
    const std::uint16_t high = Byte();
    return static_cast<std::uint16_t>(high << 8 | Byte());
  }
  // The next count bytes (fewer at the end) as text.
  std::string_view Text(std::size_t count) {
    const std::size_t taken = count < size_ - at_ ? count : size_ - at_;
    const std::string_view text(reinterpret_cast<const char*>(data_ + at_), taken);
    at_ += taken;
    return text;
  }
  std::string_view Rest() { return Text(size_ - at_); }
  bool AtEnd() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace carter::fuzz
