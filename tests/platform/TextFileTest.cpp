// Text files on small fixtures in a temporary directory: line ends, Ctrl-Z, long lines, chunk
// boundaries, read and write failures, and the file name tests.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/TextFile.hpp"

namespace carter::platform {
namespace {

using namespace std::literals;

// Size of one read by InputTextFile, in bytes; the boundary cases sit around it.
constexpr std::size_t ChunkSize = 64 * 1024;

class TextFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "carter-textfile-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  std::string Write(const std::string& name, std::string_view content) const {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Every line of the file, read as the record reader reads it; ReadLineView, read in place
  // or put together, must give the same lines.
  std::vector<std::string> ReadLines(std::string_view content, std::size_t maxLength = 2048) {
    const std::string path = Write("in.txt", content);
    InputTextFile file;
    EXPECT_TRUE(file.Open(path));
    std::vector<std::string> lines;
    std::string line;
    while (!file.AtEnd()) {
      file.ReadLine(line, maxLength);
      lines.push_back(line);
    }
    EXPECT_TRUE(file.AtEnd());  // and it stays at its end
    EXPECT_FALSE(file.Failed());

    InputTextFile viewed;
    EXPECT_TRUE(viewed.Open(path));
    std::vector<std::string> viewedLines;
    std::string storage;
    while (!viewed.AtEnd()) viewedLines.emplace_back(viewed.ReadLineView(storage, maxLength));
    EXPECT_TRUE(viewed.AtEnd());
    EXPECT_FALSE(viewed.Failed());
    EXPECT_EQ(viewedLines, lines);
    return lines;
  }

  std::string dir_;
};

using Lines = std::vector<std::string>;

struct LineCase {
  std::string_view content;
  std::size_t maxLength;
  Lines lines;
};

TEST_F(TextFileTest, CutsLinesAtEveryLineEnd) {
  // clang-format off
  const LineCase cases[] = {
    // content                       max   lines
    {"a\r\nb\r\n",                   2048, {"a", "b"}},
    {"a\rb\r",                       2048, {"a", "b"}},
    {"a\nb\n",                       2048, {"a", "b"}},
    {"a\r\n\rb\n\nc",                2048, {"a", "", "b", "", "c"}},   // mixed, last without end
    {"\n\r",                         2048, {"", ""}},                  // LF CR is two line ends
    {"\r\r\n",                       2048, {"", ""}},
    {"",                             2048, {}},
    {"last",                         2048, {"last"}},
    {"a\r\n\x1a" "b\r\n",            2048, {"a"}},                     // Ctrl-Z ends the text
    {"ab\x1a" "cd\r\n",              2048, {"ab"}},                    // also inside a line
    {"\x1a",                         2048, {}},
    {"abcdef\r\nxy",                 3,    {"abc", "xy"}},             // rest of a long line skipped
    {"abc\r\nd",                     3,    {"abc", "d"}},
    {"abcd\r",                       2,    {"ab"}},
    {"abcd\x1a" "e",                 2,    {"ab"}},                    // Ctrl-Z in the skipped rest
    {"a\0b\r\n\0"sv,                 2048, {"a\0b"s, "\0"s}},          // NUL is a character
  };
  // clang-format on
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.content)));
    EXPECT_EQ(ReadLines(c.content, c.maxLength), c.lines);
  }
}

TEST_F(TextFileTest, LineEndsAcrossChunkBoundaries) {
  // The line end falls before, across and after the end of the first chunk.
  struct EndCase {
    std::string_view end;
    Lines after;  // the lines after the first one
  };
  const EndCase ends[] = {
      {"\r\n", {"b"}}, {"\r", {"b"}}, {"\n", {"b"}}, {"\r\r\n", {"", "b"}}, {"\n\r", {"", "b"}}};
  for (std::size_t length = ChunkSize - 3; length <= ChunkSize + 1; ++length) {
    for (const EndCase& c : ends) {
      SCOPED_TRACE(testing::Message()
                   << length << " " << testing::PrintToString(std::string(c.end)));
      const std::string first(length, 'a');
      Lines expected{first};
      expected.insert(expected.end(), c.after.begin(), c.after.end());
      EXPECT_EQ(ReadLines(first + std::string(c.end) + "b", ChunkSize * 2), expected);
    }
  }
}

TEST_F(TextFileTest, CtrlZAtAChunkBoundary) {
  const std::string first(ChunkSize - 1, 'a');
  EXPECT_EQ(ReadLines(first + "\x1a"
                              "b"),
            (Lines{first.substr(0, 2048)}));
  EXPECT_EQ(ReadLines(first + "\r\x1a"
                              "b",
                      ChunkSize),
            (Lines{first}));
}

TEST_F(TextFileTest, SkipsTheRestOfAThreeMegabyteLine) {
  const std::string huge(3 * 1024 * 1024, 'x');
  EXPECT_EQ(ReadLines(huge + "\r\nnext\r\n"), (Lines{std::string(2048, 'x'), "next"}));
}

TEST_F(TextFileTest, AtEndAfterALastLineWithoutLineEnd) {
  InputTextFile file;
  ASSERT_TRUE(file.Open(Write("in.txt", "one\r\ntwo")));
  std::string line;
  file.ReadLine(line, 2048);
  EXPECT_FALSE(file.AtEnd());
  file.ReadLine(line, 2048);
  EXPECT_EQ(line, "two");
  EXPECT_TRUE(file.AtEnd());
  EXPECT_TRUE(file.Close());
}

TEST_F(TextFileTest, OpenRefusesWhatIsNoReadableFile) {
  InputTextFile file;
  EXPECT_FALSE(file.Open(Path("missing.txt")));
  EXPECT_FALSE(file.Open(dir_));
  EXPECT_FALSE(file.Open(""));
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(TextFileTest, AReadErrorFailsAndEndsTheText) {
  InputTextFile file;
  // Reading the process's own memory at address 0 fails with EIO.
  ASSERT_TRUE(file.Open("/proc/self/mem"));
  EXPECT_TRUE(file.AtEnd());
  EXPECT_TRUE(file.Failed());
}

TEST_F(TextFileTest, WritesEveryLineWithCrLf) {
  OutputTextFile file;
  const std::string path = Path("out.txt");
  ASSERT_TRUE(file.Create(path));
  EXPECT_TRUE(file.WriteLine("first"));
  EXPECT_TRUE(file.WriteLine(""));
  EXPECT_TRUE(file.WriteLine("a\0b"sv));
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(Contents(path), "first\r\n\r\na\0b\r\n"sv);
}

TEST_F(TextFileTest, CreateReplacesAnExistingFile) {
  const std::string path = Write("out.txt", "old contents that are longer\r\n");
  OutputTextFile file;
  ASSERT_TRUE(file.Create(path));
  EXPECT_TRUE(file.WriteLine("new"));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(Contents(path), "new\r\n");
}

TEST_F(TextFileTest, TheFileHoldsWholeLinesOnlyAndAllOfThem) {
  const std::string path = Path("out.txt");
  const std::string line = "0123456789";  // 12 bytes with its line end: no divisor of the buffer
  std::string expected;
  {
    OutputTextFile file;
    ASSERT_TRUE(file.Create(path));
    for (int i = 0; i < 20000; ++i) {
      ASSERT_TRUE(file.WriteLine(line));
      expected += line + "\r\n";
      if (i % 997 == 0) {
        ASSERT_EQ(Contents(path).size() % 12, 0u) << "after line " << i;
      }
    }
    ASSERT_TRUE(file.Flush());
    EXPECT_EQ(Contents(path), expected);
    // A line longer than the buffer goes out whole.
    const std::string longLine(3 * ChunkSize, 'L');
    ASSERT_TRUE(file.WriteLine(longLine));
    expected += longLine + "\r\n";
    EXPECT_EQ(Contents(path), expected);
    ASSERT_TRUE(file.WriteLine("tail"));
  }  // the destructor flushes what is still buffered
  EXPECT_EQ(Contents(path), expected + "tail\r\n");
}

TEST_F(TextFileTest, AFullDiskFailsTheWrite) {
  OutputTextFile file;
  ASSERT_TRUE(file.Create("/dev/full"));
  EXPECT_TRUE(file.WriteLine("buffered"));  // nothing written yet
  EXPECT_FALSE(file.Flush());
  EXPECT_FALSE(file.WriteLine("more"));
  EXPECT_FALSE(file.Close());

  OutputTextFile big;
  ASSERT_TRUE(big.Create("/dev/full"));
  bool written = true;
  for (int i = 0; i < 10000 && written; ++i) written = big.WriteLine("a line of text");
  EXPECT_FALSE(written);
  EXPECT_FALSE(big.Close());
}

TEST_F(TextFileTest, CreateFailsInAMissingDirectory) {
  OutputTextFile file;
  EXPECT_FALSE(file.Create(Path("no/such/dir.txt")));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.WriteLine("x"));
}

TEST_F(TextFileTest, FileExists) {
  const std::string file = Write("there.txt", "x");
  const std::string empty = Write("empty.txt", "");
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(FileExists(empty));
  EXPECT_FALSE(FileExists(dir_));
  EXPECT_FALSE(FileExists(Path("missing.txt")));
  EXPECT_FALSE(FileExists(""));
  if (::geteuid() != 0) {  // root reads every file
    ::chmod(file.c_str(), 0);
    EXPECT_FALSE(FileExists(file));
  }
  // What replacing would destroy exists whether or not it can be read.
  EXPECT_TRUE(EntryExists(file));
  EXPECT_TRUE(EntryExists(empty));
  EXPECT_FALSE(EntryExists(dir_));
  EXPECT_FALSE(EntryExists(Path("missing.txt")));
  EXPECT_FALSE(EntryExists(""));
}

TEST_F(TextFileTest, SameFileThroughAnotherPathOrALink) {
  const std::string file = Write("a.txt", "x");
  const std::string other = Write("b.txt", "x");
  const std::string link = Path("link.txt");
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  EXPECT_TRUE(SameFile(file, file));
  EXPECT_TRUE(SameFile(file, link));
  EXPECT_TRUE(SameFile(dir_ + "/./../" + dir_.substr(dir_.rfind('/') + 1) + "/a.txt", file));
  EXPECT_FALSE(SameFile(file, other));  // same contents, another file
  EXPECT_FALSE(SameFile(file, Path("missing.txt")));
  EXPECT_FALSE(SameFile(Path("missing.txt"), Path("missing.txt")));
}

}  // namespace
}  // namespace carter::platform
