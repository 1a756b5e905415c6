// Bytes gathered to be written out in one piece: the screen's and the output file's buffers.
// Appending is a plain copy into storage that is kept for the run, without the checks and the
// zero-filling of a growing string.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace carter::platform {

class OutputBlock {
 public:
  // Room for capacity bytes before the storage has to grow.
  void Reserve(std::size_t capacity) {
    if (bytes_.size() < capacity) bytes_.resize(capacity);
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const char* data() const { return bytes_.data(); }
  std::string_view view() const { return {bytes_.data(), size_}; }
  void clear() { size_ = 0; }

  void Append(std::string_view text) {
    char* const out = Room(text.size());
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
  }
  void Append(char c) { *Room(1) = c; }

  // Room for n bytes after those held, to be written in place and then counted in by Add; until
  // then they are not held.
  char* Free(std::size_t n) {
    if (bytes_.size() - size_ < n) Grow(n);
    return bytes_.data() + size_;
  }
  // Counts in n bytes written at Free.
  void Add(std::size_t n) { size_ += n; }
  // Moves the n bytes at from to the front, all that is held then.
  void MoveToFront(std::size_t from, std::size_t n) {
    std::memmove(bytes_.data(), bytes_.data() + from, n);
    size_ = n;
  }

 private:
  // The place for n more bytes, which are then counted in.
  char* Room(std::size_t n) {
    char* const at = Free(n);
    size_ += n;
    return at;
  }
  [[gnu::noinline]] void Grow(std::size_t n) {
    bytes_.resize(std::max(2 * bytes_.size(), size_ + n));
  }

  std::string bytes_;     // bytes_.size() is the room, not what is held
  std::size_t size_ = 0;  // bytes held
};

}  // namespace carter::platform
