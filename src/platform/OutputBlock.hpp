// Bytes gathered to be written out in one piece: the screen's and the output file's buffers.
// Appending is a plain copy into storage that is kept for the run, without the checks and the
// zero-filling of a growing string.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace carter::platform {

// Copies n bytes to out, from a place that does not overlap it; the end of the copy. Fields and
// result lines are mostly under 64 bytes: those go in two pieces of a fixed size, which may
// overlap.
inline char* CopyBytes(char* out, const char* from, std::size_t n) {
  // The two pieces of size bytes, the first and the last, when n lies in [size, 2 * size].
  const auto copyTwo = [out, from, n](auto size) {
    std::memcpy(out, from, size);
    std::memcpy(out + n - size, from + n - size, size);
  };
  if (n >= 16 && n <= 32) {
    copyTwo(std::integral_constant<std::size_t, 16>{});
  } else if (n >= 8 && n < 16) {
    copyTwo(std::integral_constant<std::size_t, 8>{});
  } else if (n > 32 && n <= 64) {
    copyTwo(std::integral_constant<std::size_t, 32>{});
  } else if (n > 0) {
    std::memcpy(out, from, n);
  }
  return out + n;
}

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

  void Append(std::string_view text) { CopyBytes(Room(text.size()), text.data(), text.size()); }
  void Append(char c) { *Room(1) = c; }
  // The text, then the character end (a line and its line end): the room taken once.
  void Append(std::string_view text, char end) {
    *CopyBytes(Room(text.size() + 1), text.data(), text.size()) = end;
  }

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
  // More room: twice as much, or as much as is asked for.
  [[gnu::noinline, gnu::cold]] void Grow(std::size_t n) {
    bytes_.resize(std::max(2 * bytes_.size(), size_ + n));
  }

  std::string bytes_;     // bytes_.size() is the room, not what is held
  std::size_t size_ = 0;  // bytes held
};

}  // namespace carter::platform
