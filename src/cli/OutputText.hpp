// The text that the writers give the output: appended at its end, or written into room made at
// its end and then kept up to where the writing ended.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace carter::cli {

class OutputText {
 public:
  // Room for count more characters at the end: where they are written. Wrote then keeps them.
  char* Room(std::size_t count) {
    if (capacity_ - size_ < count) Grow(size_ + count);
    return text_.get() + size_;
  }
  // The text now ends at end, in the room Room made.
  void Wrote(const char* end) { size_ = static_cast<std::size_t>(end - text_.get()); }

  OutputText& operator+=(std::string_view text) {
    char* const at = Room(text.size());
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    size_ += text.size();
    return *this;
  }
  OutputText& operator+=(char c) {
    *Room(1) = c;
    ++size_;
    return *this;
  }
  void DropLast() { --size_; }

  // Room for count characters in all, made at once.
  void Reserve(std::size_t count) {
    if (capacity_ < count) Grow(count);
  }
  void Clear() { size_ = 0; }
  bool Empty() const { return size_ == 0; }
  std::size_t Size() const { return size_; }
  std::string_view View() const { return {text_.get(), size_}; }

 private:
  // Room for at least count characters in all, the text kept.
  void Grow(std::size_t count);

  std::unique_ptr<char[]> text_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace carter::cli
