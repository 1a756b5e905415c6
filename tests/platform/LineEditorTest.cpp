// The line editor driven by scripted keys: the exact echo, the text kept, when the line ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/LineEditor.hpp"

namespace carter::platform {
namespace {

using namespace std::literals;

class RecordingScreen final : public Screen {
 public:
  bool Write(std::string_view text) override {
    written.append(text);
    return true;
  }
  bool Flush() override { return true; }
  bool ClearScreen() override { return true; }
  std::string written;
};

// A script: every byte is a Char key, except '~' which stands for a key without a character code.
std::vector<Key> Script(std::string_view bytes) {
  std::vector<Key> keys;
  for (const char c : bytes) {
    if (c == '~') {
      keys.push_back(Key{KeyKind::Special, 0, 0});
    } else {
      keys.push_back(Key{KeyKind::Char, static_cast<unsigned char>(c), 0});
    }
  }
  return keys;
}

struct Outcome {
  std::string echo;
  std::string text;
  bool complete = false;
  std::size_t keysLeft = 0;  // keys of the script not fed because the line was complete
};

Outcome Edit(std::string_view script) {
  RecordingScreen screen;
  LineEditor editor(screen);
  editor.Start();
  const std::vector<Key> keys = Script(script);
  Outcome outcome;
  std::size_t fed = 0;
  while (fed < keys.size() && !outcome.complete) outcome.complete = editor.Feed(keys[fed++]);
  outcome.echo = screen.written;
  outcome.text = editor.Text();
  outcome.keysLeft = keys.size() - fed;
  return outcome;
}

struct EditCase {
  std::string_view script;
  std::string_view echo;
  std::string_view text;
  bool complete;
};

// clang-format off
const EditCase EditCases[] = {
  // script                       echo                                        text     complete
  {"abc\r",                       "abc\n",                                    "abc",   true },
  {"abc\n",                       "abc\n",                                    "abc",   true },
  {"\r",                          "\n",                                       "",      true },
  {"ab\bc\r",                     "ab\b \bc\n",                               "ac",    true },
  {"ab\x7f\x7f\x7f",              "ab\b \b\b \b",                             "",      false},  // no echo on an empty line
  {"ab\x1b" "cd\r",               "ab\b \b\b \bcd\n",                         "cd",    true },
  {"\x1b\x1b" "a",                "a",                                        "a",     false},
  {"a\x01\t\x1a\x00\x1f" "b"sv,   "ab",                                       "ab",    false},  // control characters ignored
  {"a~b~\r",                      "ab\n",                                     "ab",    true },  // keys without a code ignored
  {"~\b",                         "",                                         "",      false},
  {" ~!",                         " !",                                       " !",    false},
  {"a\xc3\xa9\b",                 "a\xc3\xa9\b \b",                           "a",     false},  // two-byte character
  {"\xe2\x82\xac\xf0\x9f\x98\x80\x1b", "\xe2\x82\xac\xf0\x9f\x98\x80\b \b\b \b", "",    false},  // three and four bytes
  {"a\x80\x80\b",                 "a\x80\x80\b \b",                           "a\x80", false},  // stray bytes one at a time
  {"\xff\xa9\b",                  "\xff\xa9\b \b",                            "\xff",  false},  // no lead byte before it
  {"ab\r" "cd",                   "ab\n",                                     "ab",    true },
};
// clang-format on

TEST(LineEditor, EditsAsScripted) {
  for (const EditCase& c : EditCases) {
    const Outcome outcome = Edit(c.script);
    SCOPED_TRACE(testing::PrintToString(std::string(c.script)));
    EXPECT_EQ(outcome.echo, c.echo);
    EXPECT_EQ(outcome.text, c.text);
    EXPECT_EQ(outcome.complete, c.complete);
  }
}

TEST(LineEditor, StopsFeedingAtEnter) {
  EXPECT_EQ(Edit("ab\rcd").keysLeft, 2u);
}

TEST(LineEditor, TakesAtMost126Bytes) {
  const std::string full(LineEditor::MaxLength, 'x');
  Outcome outcome = Edit(full + "yz");
  EXPECT_EQ(outcome.text, full);
  EXPECT_EQ(outcome.echo, full);

  // Room again after a Backspace.
  outcome = Edit(full + "y\bz\r");
  EXPECT_EQ(outcome.text, std::string(125, 'x') + "z");
  EXPECT_EQ(outcome.echo, full + "\b \bz\n");
}

TEST(LineEditor, TakesAUtf8CharacterWholeOrNotAtAll) {
  const std::string almostFull(LineEditor::MaxLength - 1, 'x');
  // Two bytes do not fit into one place left: both are refused, the ASCII byte after them fits.
  const Outcome outcome = Edit(almostFull +
                               "\xc3\xa9"
                               "z");
  EXPECT_EQ(outcome.text, almostFull + "z");
  EXPECT_EQ(outcome.echo, almostFull + "z");

  const std::string twoLeft(LineEditor::MaxLength - 2, 'x');
  EXPECT_EQ(Edit(twoLeft + "\xc3\xa9"
                           "z")
                .text,
            twoLeft + "\xc3\xa9");
}

TEST(LineEditor, StartClearsTheLine) {
  RecordingScreen screen;
  LineEditor editor(screen);
  editor.Start();
  for (const Key& key : Script("old\r")) editor.Feed(key);
  editor.Start();
  for (const Key& key : Script("\bn")) editor.Feed(key);
  EXPECT_EQ(editor.Text(), "n");
  EXPECT_EQ(screen.written, "old\nn");
}

}  // namespace
}  // namespace carter::platform
