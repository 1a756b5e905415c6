// The output's text: what is appended and what is written into its room, kept in order as it
// grows.
#include <gtest/gtest.h>

#include <string>

#include "cli/OutputText.hpp"

namespace {

TEST(OutputText, KeepsItsTextAsItGrows) {
  carter::cli::OutputText text;
  std::string expected;
  for (int i = 0; i < 2000; ++i) {
    const std::string number = std::to_string(i);
    text += number;
    text += ',';
    // Room for more than is written: only what is written is kept.
    char* at = text.Room(100);
    *at++ = 'x';
    text.Wrote(at);
    expected += number + ",x";
  }
  EXPECT_EQ(text.View(), expected);
  text.DropLast();
  expected.pop_back();
  EXPECT_EQ(text.View(), expected);
  text.Clear();
  EXPECT_TRUE(text.Empty());
  text += "again";
  EXPECT_EQ(text.View(), "again");
}

}  // namespace
