// Text files on small fixtures in a temporary directory: line ends, Ctrl-Z, long lines, chunk
// boundaries, read and write failures, links and FIFOs, signals while a file waits, and the file
// name tests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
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
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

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
    // Other control codes and bytes beyond ASCII, several to eight bytes, are characters too.
    {"\t\x0b\x0c\x19\x01\x7f\x80\xff" "abcdefgh\t\x19x\r\nz", 2048,
                                           {"\t\x0b\x0c\x19\x01\x7f\x80\xff" "abcdefgh\t\x19x", "z"}},
    {"\x19\x19\x19\x19\x19\x19\x19\x19\x19\x1a" "b\n", 2048, {"\x19\x19\x19\x19\x19\x19\x19\x19\x19"}},
    {"0123456\x1b" "89\x1e\x1f\xc2\xa0\x0d", 2048, {"0123456\x1b" "89\x1e\x1f\xc2\xa0"}},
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

TEST_F(TextFileTest, ReplaceEmptiesAnExistingFile) {
  const std::string path = Write("out.txt", "old contents that are longer\r\n");
  OutputTextFile file;
  ASSERT_TRUE(file.Replace(path));
  EXPECT_TRUE(file.WriteLine("new"));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(Contents(path), "new\r\n");
}

// A write call that takes at most piece bytes at a time and, once budget bytes are written,
// fails as a full disk does.
WriteCall FillingDisk(std::size_t budget, std::size_t piece) {
  return [budget, piece](int fd, const void* data, std::size_t size) mutable -> ssize_t {
    const std::size_t taken = std::min({size, budget, piece});
    if (taken == 0) {
      errno = ENOSPC;
      return -1;
    }
    const ssize_t written = ::write(fd, data, taken);
    if (written > 0) budget -= static_cast<std::size_t>(written);
    return written;
  };
}

TEST_F(TextFileTest, AWriteTakenInPartLeavesTheFileEndingAtAWholeLine) {
  const std::string line = "0123456789";  // 12 bytes with its line end
  struct Cut {
    std::size_t budget;  // bytes the disk takes
    std::size_t piece;   // bytes one write takes at most
  };
  const Cut cuts[] = {
      {0, ChunkSize},              // nothing at all
      {5, ChunkSize},              // in the first line
      {12, ChunkSize},             // exactly one line
      {13, ChunkSize},             // one byte into the second line
      {1000, 7},                   // in small pieces, then full
      {ChunkSize + 5, ChunkSize},  // in the second block
      {3 * ChunkSize, 4096},       // a block boundary that is no line boundary
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(testing::Message() << cut.budget << " bytes, " << cut.piece << " a write");
    const std::string path = Path("out.txt");
    ::unlink(path.c_str());
    OutputTextFile file;
    ASSERT_TRUE(file.Create(path));
    file.UseWriteCall(FillingDisk(cut.budget, cut.piece));
    bool written = true;
    for (int i = 0; i < 40000 && written; ++i) written = file.WriteLine(line);
    written = written && file.Flush();
    EXPECT_FALSE(written);
    EXPECT_FALSE(file.Close());
    const std::string contents = Contents(path);
    EXPECT_EQ(contents.size(), cut.budget / 12 * 12);
    for (std::size_t at = 0; at < contents.size(); at += 12) {
      ASSERT_EQ(contents.substr(at, 12), line + "\r\n") << "at " << at;
    }
  }
}

TEST_F(TextFileTest, ANewFileIsNeverMadeThroughALink) {
  const std::string target = Path("target.txt");
  const std::string dangling = Path("dangling.txt");
  const std::string existing = Write("existing.txt", "kept\r\n");
  ASSERT_EQ(::symlink(target.c_str(), dangling.c_str()), 0);
  OutputTextFile file;
  errno = 0;
  EXPECT_FALSE(file.Create(dangling));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_FALSE(file.Create(existing));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(Contents(existing), "kept\r\n");
}

TEST_F(TextFileTest, ReplaceEmptiesALinkedFileAndReplacesALinkThatLeadsNowhere) {
  const std::string file = Write("file.txt", "old\r\n");
  const std::string link = Path("link.txt");
  const std::string target = Path("target.txt");
  const std::string dangling = Path("dangling.txt");
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  ASSERT_EQ(::symlink(target.c_str(), dangling.c_str()), 0);
  {
    OutputTextFile out;
    ASSERT_TRUE(out.Replace(link));
    EXPECT_TRUE(out.WriteLine("new"));
  }
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Contents(file), "new\r\n");
  {
    OutputTextFile out;
    ASSERT_TRUE(out.Replace(dangling));
    EXPECT_TRUE(out.WriteLine("made"));
  }
  EXPECT_FALSE(std::filesystem::is_symlink(dangling));
  EXPECT_EQ(Contents(dangling), "made\r\n");
  EXPECT_FALSE(std::filesystem::exists(target));
  // A name gone since it was looked at is created anew.
  OutputTextFile gone;
  EXPECT_TRUE(gone.Replace(Path("gone.txt")));
}

// A read call that gives the first budget bytes of the file and then fails.
ReadCall FailingRead(std::size_t budget) {
  return [budget](int fd, void* data, std::size_t size) mutable -> ssize_t {
    if (budget == 0) {
      errno = EIO;
      return -1;
    }
    const ssize_t got = ::read(fd, data, std::min(size, budget));
    if (got > 0) budget -= static_cast<std::size_t>(got);
    return got;
  };
}

TEST_F(TextFileTest, AReadThatFailsPartWayFailsAfterTheWholeLinesBeforeIt) {
  InputTextFile file;
  ASSERT_TRUE(file.Open(Write("in.txt", "one\r\ntwo\r\nthree\r\n")));
  file.UseReadCall(FailingRead(8));  // into the second line
  std::string line;
  ASSERT_FALSE(file.AtEnd());
  file.ReadLine(line, 2048);
  EXPECT_EQ(line, "one");
  EXPECT_FALSE(file.Failed());
  ASSERT_FALSE(file.AtEnd());
  file.ReadLine(line, 2048);
  EXPECT_TRUE(file.Failed());
  EXPECT_TRUE(file.AtEnd());
}

// The run's signals as a test makes them arrive: a pipe that turns readable when one is sent.
class TestSignals : public SignalWatch {
 public:
  TestSignals() { EXPECT_EQ(::pipe2(fds_, O_NONBLOCK | O_CLOEXEC), 0); }
  ~TestSignals() override {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  TestSignals(const TestSignals&) = delete;
  TestSignals& operator=(const TestSignals&) = delete;

  void Send(int signo) {
    pending_ = signo;
    EXPECT_EQ(::write(fds_[1], "s", 1), 1);
  }
  int Descriptor() const override { return fds_[0]; }
  int EndingSignal() const override { return ending_; }
  int ReadSignals() override {
    char byte = 0;
    while (::read(fds_[0], &byte, 1) == 1) ending_ = pending_;
    ++reads_;
    return ending_;
  }
  int Reads() const { return reads_; }

 private:
  int fds_[2] = {-1, -1};
  int pending_ = 0;
  int ending_ = 0;
  int reads_ = 0;
};

TEST_F(TextFileTest, ASignalEndsEveryWaitOfAnInputFile) {
  const std::string fifo = Path("in.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  {
    // No writer: the file opens at once and its first read waits until the signal.
    TestSignals signals;
    InputTextFile file;
    ASSERT_TRUE(file.Open(fifo, &signals));
    signals.Send(SIGTERM);
    EXPECT_TRUE(file.AtEnd());
    EXPECT_EQ(file.Interrupted(), SIGTERM);
    EXPECT_FALSE(file.Failed());
  }
  {
    // A writer that sends a line and a half, then nothing.
    TestSignals signals;
    InputTextFile file;
    ASSERT_TRUE(file.Open(fifo, &signals));
    const int writer = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "one\r\ntw", 8), 8);
    std::string line;
    ASSERT_FALSE(file.AtEnd());
    file.ReadLine(line, 2048);
    EXPECT_EQ(line, "one");
    signals.Send(SIGINT);
    file.ReadLine(line, 2048);
    EXPECT_EQ(file.Interrupted(), SIGINT);
    EXPECT_TRUE(file.AtEnd());
    ::close(writer);
  }
  {
    // An endless file is read a chunk at a time, with a look at the signals before each.
    TestSignals signals;
    InputTextFile file;
    ASSERT_TRUE(file.Open("/dev/zero", &signals));
    ASSERT_FALSE(file.AtEnd());
    signals.Send(SIGHUP);
    std::string line;
    file.ReadLine(line, 2048);
    EXPECT_EQ(line, std::string(2048, '\0'));
    EXPECT_EQ(file.Interrupted(), SIGHUP);
  }
}

TEST_F(TextFileTest, LookingAtAFifoLetsNoWriterIn) {
  const std::string fifo = Path("in.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int opened[2];
  ASSERT_EQ(::pipe(opened), 0);
  const pid_t writer = ::fork();
  if (writer == 0) {
    // A writer as a shell starts it: its open waits for a reader, then it sends one line.
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (::write(opened[1], "o", 1) != 1) ::_exit(2);
    ::_exit(fd >= 0 && ::write(fd, "line\n", 5) == 5 ? 0 : 1);
  }
  ::close(opened[1]);
  ::usleep(100000);  // time for the writer to reach its open
  EXPECT_TRUE(FileExists(fifo));
  pollfd waiting{opened[0], POLLIN, 0};
  ASSERT_EQ(::poll(&waiting, 1, 200), 0) << "the writer was let in before the file was opened";
  InputTextFile file;
  ASSERT_TRUE(file.Open(fifo));
  std::string line;
  ASSERT_FALSE(file.AtEnd());
  file.ReadLine(line, 2048);
  EXPECT_EQ(line, "line");
  int status = 0;
  ::waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(opened[0]);
}

TEST_F(TextFileTest, ASignalEndsEveryWaitOfAnOutputFile) {
  const std::string fifo = Path("out.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  {
    // No reader yet: Replace waits for one until the signal comes.
    TestSignals signals;
    signals.Send(SIGQUIT);
    OutputTextFile file;
    EXPECT_FALSE(file.Replace(fifo, &signals));
    EXPECT_EQ(file.Interrupted(), SIGQUIT);
  }
  {
    // A reader that never reads: the FIFO fills up, the write waits until the signal, and what
    // the FIFO took is whole lines.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    TestSignals signals;
    OutputTextFile file;
    ASSERT_TRUE(file.Replace(fifo, &signals));
    signals.Send(SIGTERM);
    bool written = true;
    for (int i = 0; i < 100000 && written; ++i) written = file.WriteLine("0123456789");
    EXPECT_FALSE(written);
    EXPECT_EQ(file.Interrupted(), SIGTERM);
    EXPECT_FALSE(file.Close());
    std::string taken;
    char buffer[4096];
    for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) {
      taken.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_GT(taken.size(), 0u);
    EXPECT_EQ(taken.size() % 12, 0u);
    ::close(reader);
  }
  {
    // Lines of 3000 bytes: the full FIFO would still take the start of the next block into its
    // last page, half a line, were the block written at once.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    TestSignals signals;
    OutputTextFile file;
    ASSERT_TRUE(file.Replace(fifo, &signals));
    signals.Send(SIGINT);
    bool written = true;
    for (int i = 0; i < 1000 && written; ++i) written = file.WriteLine(std::string(2998, 'x'));
    EXPECT_FALSE(written);
    EXPECT_EQ(file.Interrupted(), SIGINT);
    std::string taken;
    char buffer[4096];
    for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) {
      taken.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_GT(taken.size(), 0u);
    EXPECT_EQ(taken.size() % 3000, 0u) << taken.size();
    ::close(reader);
  }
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

// Lines built in place at LineRoom, with more room than they take, across many buffer
// boundaries: each line goes out whole and in its place, and a room never added leaves nothing.
TEST_F(TextFileTest, LinesBuiltInPlaceGoOutAsWrittenLinesDo) {
  const std::string path = Path("out.txt");
  std::string expected;
  {
    OutputTextFile file;
    ASSERT_TRUE(file.Create(path));
    for (int i = 0; i < 20000; ++i) {
      const std::string line =
          std::to_string(i) + std::string(static_cast<std::size_t>(i % 23), 'x');
      char* const room = file.LineRoom(line.size() + 700);
      std::fill_n(room, line.size() + 700, '#');
      line.copy(room, line.size());
      ASSERT_TRUE(file.AddLine(line.size()));
      expected += line + "\r\n";
    }
    std::fill_n(file.LineRoom(3 * ChunkSize), 3 * ChunkSize, '#');  // built, then dropped
  }
  EXPECT_EQ(Contents(path), expected);
}

TEST_F(TextFileTest, AFullDiskFailsTheWrite) {
  OutputTextFile file;
  ASSERT_TRUE(file.Replace("/dev/full"));
  EXPECT_TRUE(file.WriteLine("buffered"));  // nothing written yet
  EXPECT_FALSE(file.Flush());
  EXPECT_FALSE(file.WriteLine("more"));
  EXPECT_FALSE(file.Close());

  OutputTextFile big;
  ASSERT_TRUE(big.Replace("/dev/full"));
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
  // A link that leads nowhere stands at its name all the same.
  const std::string dangling = Path("dangling.txt");
  ASSERT_EQ(::symlink(Path("nowhere.txt").c_str(), dangling.c_str()), 0);
  EXPECT_TRUE(EntryExists(dangling));
  EXPECT_FALSE(FileExists(dangling));
  // Neither is a path through a file that is no directory.
  EXPECT_FALSE(EntryExists(file + "/inside.txt"));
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
