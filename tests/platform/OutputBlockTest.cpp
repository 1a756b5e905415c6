// The byte copy of fields and lines, and the block that gathers them.
#include <gtest/gtest.h>

#include <string>

#include "platform/OutputBlock.hpp"

namespace carter::platform {
namespace {

// Every length across the edges of the copy's pieces (8, 16, 32, 64) and past them: exactly the
// bytes asked for arrive, the byte after them is untouched, and the end returned follows them.
TEST(CopyBytes, CopiesEveryLengthExactly) {
  std::string from(100, '\0');
  for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<char>('!' + i % 90);
  for (std::size_t n = 0; n <= 90; ++n) {
    std::string out(n + 1, '#');
    char* const end = CopyBytes(out.data(), from.data() + 3, n);
    EXPECT_EQ(end, out.data() + n) << "length " << n;
    EXPECT_EQ(out.substr(0, n), from.substr(3, n)) << "length " << n;
    EXPECT_EQ(out[n], '#') << "length " << n;
  }
}

TEST(OutputBlock, AppendsTextsOfEveryLengthInOrder) {
  OutputBlock block;
  std::string expected;
  for (std::size_t n = 0; n <= 70; ++n) {
    const std::string text(n, static_cast<char>('a' + n % 26));
    // A text and its end in two calls, or in one.
    if (n % 2 == 0) {
      block.Append(text);
      block.Append('|');
    } else {
      block.Append(text, '|');
    }
    expected += text;
    expected += '|';
  }
  EXPECT_EQ(block.view(), expected);
}

}  // namespace
}  // namespace carter::platform
