// The byte scan: the first byte of a set in a text, as a byte-by-byte search finds it, for sets
// of control codes and punctuation beside a delimiter tested by itself (a semicolon among
// digits, a byte above 0x7F).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "platform/ByteScan.hpp"

namespace {

using carter::platform::ByteSet;
using carter::platform::FindFirstOf;

TEST(ByteScan, FindsWhatAByteByByteSearchFinds) {
  const char delimiters[] = {',', ';', '\t', '|', 'x', '\xE9', '\x7F', '\x80', '\xFF'};
  // Texts of digits, letters, blanks and the bytes of the sets, at every place of a word.
  const std::string alphabet = "0123456789aAxyz .-\"\r\n,;\t|\x7F\x80\xE9\xFF";
  std::mt19937 random(17);
  for (const char delimiter : delimiters) {
    const ByteSet stops(delimiter, '"', '\r', '\n');
    const char set[] = {delimiter, '"', '\r', '\n'};
    const std::string_view setText(set, sizeof set);
    for (int i = 0; i < 2000; ++i) {
      std::string text(random() % 40, ' ');
      for (char& c : text) c = alphabet[random() % alphabet.size()];
      for (std::size_t from = 0; from <= text.size(); ++from) {
        const std::size_t expected = std::string_view(text).find_first_of(setText, from);
        EXPECT_EQ(FindFirstOf(text, from, stops),
                  expected == std::string_view::npos ? text.size() : expected)
            << "delimiter " << int(static_cast<unsigned char>(delimiter)) << ", text \"" << text
            << "\" from " << from;
      }
    }
  }
}

TEST(ByteScan, TwoValuesFromZeroUpAreBothFound) {
  const ByteSet stops('a', 'b', '\n');
  for (const std::string_view text : {"xxxxxxxxxxbxxxxx", "xxxxxxxxxxaxxxxx", "xxbxxxxxxxxxxxax"}) {
    EXPECT_EQ(FindFirstOf(text, 0, stops), text.find_first_of("ab\n")) << text;
  }
}

}  // namespace
