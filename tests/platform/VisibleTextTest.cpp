// Caret notation for the control bytes of input texts shown on a terminal.
#include <gtest/gtest.h>

#include <string>

#include "platform/VisibleText.hpp"

namespace carter::platform {
namespace {

using namespace std::literals;

TEST(VisibleText, ShowsControlBytesInCaretNotation) {
  struct Case {
    std::string_view text;
    std::string_view shown;
  };
  // clang-format off
  const Case cases[] = {
      {"1200FNL 300FEL 10-C-23",    "1200FNL 300FEL 10-C-23"},   // printable text passes
      {"",                          ""},
      {"\x1b]0;owned\x07",          "^[]0;owned^G"},             // window title
      {"\x1b[2J\x1b[H",             "^[[2J^[[H"},                // clear screen
      {"\x1b[31mred",               "^[[31mred"},                // colour left on
      {"\0\x01\x1a\x1f"sv,          "^@^A^Z^_"},                 // the ends of the C0 range
      {"\x1c\x1d\x1e",              "^\\^]^^"},
      {"a\tb\bc\rd",                "a^Ib^Hc^Md"},               // tab, backspace, CR
      {"\x7f",                      "^?"},                       // DEL
      {"x\ny",                      "x\ny"},                     // the line end stays
      {"\xc3\xa9t\xc3\xa9 \x9b" "2J", "\xc3\xa9t\xc3\xa9 \x9b" "2J"},  // bytes from 128 on stay
      {" ~^",                       " ~^"},                      // the last printable bytes
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string out = "kept:";
    AppendVisible(out, c.text);
    EXPECT_EQ(out, "kept:" + std::string(c.shown)) << c.text;
  }
}

TEST(VisibleText, EveryByteBelowSpaceButTheLineEndAndDelIsShown) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<unsigned char>(code);
    const bool shown = (code < 32 && code != 10) || code == 127;
    EXPECT_EQ(IsShownAsCaret(c), shown) << code;
    std::string out;
    AppendVisible(out, std::string(1, static_cast<char>(c)));
    EXPECT_EQ(out.size(), shown ? 2u : 1u) << code;
  }
}

TEST(VisibleText, LinesAndResultsKeepOnlyTheirOwnSeparators) {
  struct Case {
    std::string_view text;
    std::string_view line;     // a message: one line
    std::string_view results;  // results: tabs and CR LF line ends stay
  };
  // clang-format off
  const Case cases[] = {
      {"a\tb\r\nc\n",         "a^Ib^M^Jc^J",      "a\tb\r\nc\n"},
      {"fake\r36.7 -87.5\n",  "fake^M36.7 -87.5^J", "fake^M36.7 -87.5\n"},  // a CR alone
      {"\x1b[2Jx\r",          "^[[2Jx^M",         "^[[2Jx^M"},
      {"\r\r\n",              "^M^M^J",           "^M\r\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string line;
    AppendVisibleLine(line, c.text);
    EXPECT_EQ(line, c.line) << c.text;
    std::string results;
    AppendVisibleResults(results, c.text);
    EXPECT_EQ(results, c.results) << c.text;
  }
}

}  // namespace
}  // namespace carter::platform
