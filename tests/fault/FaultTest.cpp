// The built program under faults: a full disk, a screen that goes away, keys that end at every
// kind of question, signals in the middle of a file run, every way out of a run on a real
// terminal, and input files that are no text. Timeouts only guard against hangs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "WorkDirectory.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::literals;
using carter::test::WorkDirectory;

// Longest wait for output or for the end of the program before a test gives up.
constexpr auto Patience = std::chrono::seconds(120);

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The lines of an output file without their CR LF; false when the file ends in a half line or
// holds a lone CR or LF.
bool SplitOutputLines(std::string_view text, std::vector<std::string>& lines) {
  lines.clear();
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) return false;
    const std::string_view line = text.substr(0, end);
    if (line.find_first_of("\r\n") != std::string_view::npos) return false;
    lines.emplace_back(line);
    text.remove_prefix(end + 2);
  }
  return true;
}

// The result lines of a screen transcript: lines that start with a right-aligned identifier
// followed by a quoted Carter text.
std::vector<std::string> ScreenResultLines(std::string_view screen) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < screen.size()) {
    std::size_t end = screen.find('\n', at);
    if (end == std::string_view::npos) break;
    const std::string_view line = screen.substr(at, end - at);
    const std::size_t quote = line.find(" \"");
    if (quote != std::string_view::npos && quote > 0 &&
        line.find_first_not_of(" 0123456789") == quote + 1 && line.back() != '"') {
      lines.emplace_back(line);
    }
    at = end + 1;
  }
  return lines;
}

// ---- the program on pipes ----

// carter started in a directory with its keyboard, screen and standard error on pipes; inChild
// runs in the child just before the program starts (a signal ignored, a limit lowered).
class Carter {
 public:
  explicit Carter(const fs::path& directory, const std::function<void()>& inChild = {}) {
    int in[2];
    int out[2];
    int err[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
      if (::chdir(directory.c_str()) != 0) ::_exit(127);
      if (inChild) inChild();
      ::execl(CARTER_BINARY, CARTER_BINARY, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    keys_ = in[1];
    screenFd_ = out[0];
    errorFd_ = err[0];
  }
  ~Carter() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (const int fd : {keys_, screenFd_, errorFd_}) {
      if (fd >= 0) ::close(fd);
    }
  }
  Carter(const Carter&) = delete;
  Carter& operator=(const Carter&) = delete;

  pid_t Pid() const { return pid_; }
  void Type(std::string_view keys) const { WriteAll(keys_, keys); }
  void EndKeys() {
    ::close(keys_);
    keys_ = -1;
  }
  // Closes the reading end of the screen: the program's next write finds a broken pipe.
  void CloseScreen() {
    ::close(screenFd_);
    screenFd_ = -1;
  }

  // Reads the screen until it holds marker (count times); false when that never came.
  bool WaitFor(std::string_view marker, std::size_t count = 1) {
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (Count(marker) < count) {
      if (std::chrono::steady_clock::now() > deadline || !ReadSome(deadline)) {
        return Count(marker) >= count;
      }
    }
    return true;
  }

  // Reads the screen for a while, so that the program does not wait on a full screen pipe.
  void Drain(std::chrono::milliseconds duration) {
    const auto deadline = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < deadline && ReadSome(deadline)) {
    }
  }

  // Reads the screen and standard error to their end and gives the exit code: 1000 + the
  // signal for a program killed by a signal, -1 when it did not end in time.
  int Wait(std::chrono::seconds patience = Patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (ReadSome(deadline)) {
    }
    return ExitCodeBy(deadline);
  }

  // The exit code as Wait gives it, while nobody reads the screen.
  int WaitWithoutReading(std::chrono::seconds patience) {
    return ExitCodeBy(std::chrono::steady_clock::now() + patience);
  }

  // The exit code as Wait gives it, once the program has ended, or -1 at the deadline.
  int ExitCodeBy(std::chrono::steady_clock::time_point deadline) {
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
      }
      ::usleep(2000);
    }
    return -1;
  }

  const std::string& Screen() const { return screen_; }
  const std::string& Errors() const { return errors_; }

 private:
  std::size_t Count(std::string_view marker) const {
    std::size_t count = 0;
    for (std::size_t at = screen_.find(marker); at != std::string::npos;
         at = screen_.find(marker, at + marker.size())) {
      ++count;
    }
    return count;
  }

  // One read from whichever of the screen and standard error has data; false when both ended.
  bool ReadSome(std::chrono::steady_clock::time_point deadline) {
    pollfd fds[2] = {{screenFd_, POLLIN, 0}, {errorFd_, POLLIN, 0}};
    if (screenFd_ < 0 && errorFd_ < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (::poll(fds, 2, static_cast<int>(left.count())) <= 0) return false;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        ::close(fds[i].fd);
        (i == 0 ? screenFd_ : errorFd_) = -1;
        continue;
      }
      (i == 0 ? screen_ : errors_).append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }

  pid_t pid_ = -1;
  int keys_ = -1;
  int screenFd_ = -1;
  int errorFd_ = -1;
  std::string screen_;
  std::string errors_;
};

// ---- record files and the keys that set up a file run ----

// A record of the latitude/longitude layout below: identifier in 5, latitude at offset 6 in 10,
// longitude at offset 17 in 11.
std::string LatLongRecord(int identifier, double latitude, double longitude) {
  char record[64];
  std::snprintf(record, sizeof record, "%5d %10.6f %11.6f\r\n", identifier, latitude, longitude);
  return record;
}

// count records spread over the state, a few of them outside it.
std::string LatLongRecords(int count) {
  std::string records;
  for (int i = 1; i <= count; ++i) {
    records += LatLongRecord(i, 36.6 + 2.4 * (i % 997) / 997.0, -89.4 + 7.3 * (i % 991) / 991.0);
  }
  return records;
}

// Setup keys of a latitude/longitude file run from in.txt; with an output file when named. The
// keys are appended one piece at a time, which keeps g++ 12's -Wrestrict quiet in optimised builds.
std::string LatLongFileRun(std::string_view outputFile, bool pauseOnError = false) {
  std::string keys = " ynnin.txt\n";
  keys += pauseOnError ? "y" : "n";
  keys += "40\n5\n0\n10\n6\n11\n17\n";
  if (outputFile.empty()) {
    keys += "n";
  } else {
    keys.append("y").append(outputFile).append("\n");
  }
  return keys;
}

// Setup keys of a Carter file run from in.txt: identifier in 5 at 0, Carter text in 22 at 5.
std::string CarterFileRun(std::string_view outputFile, bool pauseOnError = false) {
  std::string keys = " nnin.txt\n";
  keys += pauseOnError ? "y" : "n";
  keys += "40\n5\n0\n22\n5\n";
  if (outputFile.empty()) {
    keys += "n";
  } else {
    keys.append("y").append(outputFile).append("\n");
  }
  return keys;
}

// ---- full disk and a screen that goes away ----

TEST(FaultOutput, AFullDiskStopsAFileRunAtTheWriteItRefuses) {
  WorkDirectory directory;
  directory.Write("in.txt", LatLongRecords(20000));
  Carter carter(directory.Path());
  // /dev/full exists, so the program asks whether to replace it.
  carter.Type(LatLongFileRun("/dev/full") + "y");
  carter.EndKeys();
  EXPECT_EQ(carter.Wait(), 101);
  EXPECT_TRUE(EndsWith(carter.Screen(), "\nRuntime error 101 at /dev/full.\n"))
      << carter.Screen().substr(carter.Screen().size() -
                                std::min<std::size_t>(300, carter.Screen().size()));
  // The run stopped at the refused write: the last records never got their lines.
  const std::vector<std::string> lines = ScreenResultLines(carter.Screen());
  ASSERT_FALSE(lines.empty());
  EXPECT_LT(lines.size(), 20000u);
}

TEST(FaultOutput, AScreenThatIsClosedEarlyEndsTheRunWithAnError) {
  WorkDirectory directory;
  directory.Write("in.txt", LatLongRecords(100000));
  Carter carter(directory.Path());
  carter.Type(LatLongFileRun("out.txt"));
  carter.EndKeys();
  ASSERT_TRUE(carter.WaitFor(" -8", 50)) << carter.Screen();
  carter.CloseScreen();
  const int exitCode = carter.Wait();
  EXPECT_EQ(exitCode, 101);
  EXPECT_EQ(carter.Errors(), "Runtime error 101 at standard output.\n");
  // What reached the output file is whole lines.
  std::vector<std::string> lines;
  EXPECT_TRUE(SplitOutputLines(directory.Read("out.txt"), lines));
  EXPECT_FALSE(lines.empty());
}

// A tmpfs of a given size mounted on a directory for one test, unmounted at its end.
class SmallFilesystem {
 public:
  SmallFilesystem(const fs::path& path, std::string_view size) : path_(path) {
    fs::create_directory(path_);
    const std::string options = "size=" + std::string(size);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    error_ = errno;
  }
  ~SmallFilesystem() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallFilesystem(const SmallFilesystem&) = delete;
  SmallFilesystem& operator=(const SmallFilesystem&) = delete;

  bool Mounted() const { return mounted_; }
  const char* Error() const { return std::strerror(error_); }

 private:
  fs::path path_;
  bool mounted_ = false;
  int error_ = 0;
};

TEST(FaultOutput, AFilesystemThatFillsUpKeepsTheFileEndingAtAWholeLine) {
  // Mounting needs root, which CI has.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can mount the small tmpfs";
  WorkDirectory directory;
  directory.Write("in.txt", LatLongRecords(20000));
  std::vector<std::string> allLines;
  {
    Carter carter(directory.Path());
    carter.Type(LatLongFileRun("all.txt"));
    carter.EndKeys();
    ASSERT_EQ(carter.Wait(), 0);
    ASSERT_TRUE(SplitOutputLines(directory.Read("all.txt"), allLines));
  }
  // A file that takes some of the 64 KiB first moves the point where the disk is full.
  for (const std::size_t filler : {0u, 1u, 5u * 4096 + 1, 9u * 4096, 14u * 4096 + 7}) {
    SCOPED_TRACE(testing::Message() << "filler of " << filler << " bytes");
    SmallFilesystem small(directory / "small", "64k");
    ASSERT_TRUE(small.Mounted()) << small.Error();
    directory.Write("small/filler", std::string(filler, 'f'));
    Carter carter(directory.Path());
    carter.Type(LatLongFileRun("small/out.txt"));
    carter.EndKeys();
    EXPECT_EQ(carter.Wait(), 101);
    EXPECT_TRUE(EndsWith(carter.Screen(), "\nRuntime error 101 at small/out.txt.\n"));
    std::vector<std::string> lines;
    const std::string text = directory.Read("small/out.txt");
    ASSERT_TRUE(SplitOutputLines(text, lines)) << "a half line at the end: " << text.size();
    ASSERT_LT(lines.size(), allLines.size());
    EXPECT_TRUE(std::equal(lines.begin(), lines.end(), allLines.begin()));
  }
}

// ---- the end of the keys at every kind of question ----

struct EndOfKeysCase {
  std::string_view question;  // the kind of question the keys end at
  std::string keys;
  std::string_view screenEnd;  // the end of the screen before the closing "\nBye\n"
  std::string expectedOutput;  // the output file's whole text; "-" when no file may exist
};

TEST(FaultEndOfKeys, EveryKindOfQuestionEndsTheRunAsAConfirmedQuit) {
  const std::string carterLine = "    1 \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357\r\n";
  const std::string latLongLine =
      "    1 \"2427 FNL x 0967 FWL 22- M-54\"  37.510000 -85.030000\r\n";
  const std::string carterRecords =
      "    11200FNL 300FEL 10-C-23      \r\n    2ABC                         \r\n"
      "    31200FNL 300FEL 10-C-23      \r\n";
  const std::string fileLine1 = "    1 \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357\r\n";
  const std::string fileLine2 = "    2 \"ABC                   \"   0.000000   0.000000\r\n";
  const std::string_view quit = "Do you really want to quit (y/n)? ";
  const EndOfKeysCase cases[] = {
      {"the title's pause", "", "Press any key to continue or press ESC to quit\n", "-"},
      {"a yes/no question", " ny", "Do you want to save data to a file (y/n)? ", "-"},
      {"the quit question", " nyyout.txt\n1200FNL 300FEL 10-C-23\nQUIT\n", quit, carterLine},
      {"the replace question", " nyyold.txt\n", "old.txt already exists, replace it (y/n)? ", "-"},
      {"a typed line, half typed", " nyyout.txt\n1200FNL 300FEL 10-C-23\n10-C",
       "Enter Carter coordinate or QUIT to quit: 10-C", carterLine},
      {"an input file name", " nnin", "Enter input data file specification: in", "-"},
      {"an integer question", " nnin.txt\nn40\n5\n", "Enter offset to start of identifier:  ", "-"},
      {"an integer, half typed", " nnin.txt\nn4", "Enter record length:                  4", "-"},
      {"an output file name", " nyyou", "Enter output data file specification: ou", "-"},
      {"the latitude", " yyyyout.txt\n37.51\n-85.03\n",
       "Enter latitude (or 0.0 to quit):  ", latLongLine},
      {"the longitude", " yyyyout.txt\n37.51\n-85.03\n37.5\n",
       "Enter longitude:                  ", latLongLine},
      {"a pause after a bad record", CarterFileRun("out.txt", true),
       "Press any key to continue or press ESC to quit\n", fileLine1 + fileLine2},
      {"a pause after a success", CarterFileRun(""),
       "Press any key to continue or press ESC to quit\n", "-"},
  };
  for (const EndOfKeysCase& c : cases) {
    SCOPED_TRACE(c.question);
    WorkDirectory directory;
    directory.Write("in.txt", carterRecords);
    directory.Write("old.txt", "kept\r\n");
    Carter carter(directory.Path());
    carter.Type(c.keys);
    carter.EndKeys();
    EXPECT_EQ(carter.Wait(), 0);
    EXPECT_TRUE(EndsWith(carter.Screen(), std::string(c.screenEnd) + "\nBye\n"))
        << carter.Screen().substr(carter.Screen().size() -
                                  std::min<std::size_t>(300, carter.Screen().size()));
    EXPECT_EQ(carter.Errors(), "");
    if (c.expectedOutput == "-") {
      EXPECT_FALSE(fs::exists(directory / "out.txt"));
    } else {
      EXPECT_EQ(directory.Read("out.txt"), c.expectedOutput);
    }
    // An existing file is replaced only after yes.
    EXPECT_EQ(directory.Read("old.txt"), "kept\r\n");
  }
}

// ---- signals in the middle of a file run ----

struct SignalCase {
  int signo;
  int exitCode;
};

TEST(FaultSignals, ASignalInAFileRunKeepsEveryLineWrittenWhole) {
  constexpr int Records = 60000;
  WorkDirectory directory;
  directory.Write("in.txt", LatLongRecords(Records));
  // The whole run without a signal gives the lines the file must begin with.
  std::vector<std::string> allLines;
  {
    Carter carter(directory.Path());
    carter.Type(LatLongFileRun("all.txt"));
    carter.EndKeys();
    ASSERT_EQ(carter.Wait(), 0);
    ASSERT_TRUE(SplitOutputLines(directory.Read("all.txt"), allLines));
    ASSERT_EQ(allLines.size(), static_cast<std::size_t>(Records));
  }
  const SignalCase cases[] = {{SIGINT, 255}, {SIGTERM, 143}, {SIGHUP, 129}, {SIGQUIT, 131}};
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "signal " << c.signo);
    fs::remove(directory / "out.txt");
    Carter carter(directory.Path());
    // The keyboard stays open: the run ends by the signal, not by the end of its keys.
    carter.Type(LatLongFileRun("out.txt"));
    ASSERT_TRUE(carter.WaitFor(" -8", 200)) << carter.Screen().substr(0, 2000);
    // The screen is not read now: the program soon waits on its full screen pipe, in the
    // middle of the run, and finds the signal when it goes on.
    ::kill(carter.Pid(), c.signo);
    EXPECT_EQ(carter.Wait(), c.exitCode);
    if (c.signo == SIGINT) {
      EXPECT_TRUE(EndsWith(carter.Screen(), "^C\n"));
    }
    EXPECT_EQ(carter.Screen().find("Bye"), std::string::npos);

    std::vector<std::string> lines;
    const std::string text = directory.Read("out.txt");
    ASSERT_TRUE(SplitOutputLines(text, lines)) << "a half line at the end of the output file";
    ASSERT_LT(lines.size(), allLines.size()) << "the run ended before the signal";
    EXPECT_TRUE(std::equal(lines.begin(), lines.end(), allLines.begin()));
    // Every result line that reached the screen is in the file, in its order (the screen
    // shows failed requests in a shorter line of their own).
    const std::vector<std::string> shown = ScreenResultLines(carter.Screen());
    ASSERT_FALSE(shown.empty());
    auto next = lines.begin();
    for (const std::string& line : shown) {
      next = std::find(next, lines.end(), line);
      ASSERT_NE(next, lines.end()) << "shown but not in the file: " << line;
    }
  }
}

// A FIFO in the directory; the test holds one end of it where it says so.
fs::path MakeFifo(const WorkDirectory& directory, std::string_view name) {
  const fs::path path = directory / name;
  EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
  return path;
}

// Reads what a FIFO holds now, without waiting.
std::string ReadWaiting(int fd) {
  std::string text;
  char buffer[65536];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// A field of /proc/<pid>/stat or a line of /proc/<pid>/io: how far a program has got.
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t end = text.rfind(") ");
  return end == std::string::npos ? '?' : text[end + 2];
}
unsigned long long CharactersRead(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  unsigned long long value = 0;
  while (io >> name >> value) {
    if (name == "rchar:") return value;
  }
  return 0;
}
int BytesWaiting(int fd) {
  int count = 0;
  return ::ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
}

// One state in which the program waits on a file, not on the keyboard.
struct WaitingState {
  std::string_view name;
  // Makes the files, gives the keys and holds the FIFO ends; the descriptors are closed after.
  std::function<std::string(const WorkDirectory&, std::vector<int>& held)> prepare;
  // The whole lines the output file must hold; -1: it is a FIFO, whatever it took is whole lines.
  int outputLines;
  // Whether the program has reached the state; none: a short while is enough.
  std::function<bool(pid_t, const std::vector<int>& held)> reached;
};

TEST(FaultSignals, EveryWaitOnAFileEndsOnEverySignal) {
  const std::string records = LatLongRecords(3);
  const WaitingState states[] = {
      {"an input FIFO without a writer",
       [](const WorkDirectory& directory, std::vector<int>&) {
         MakeFifo(directory, "in.fifo");
         return " ynnin.fifo\nn40\n5\n0\n10\n6\n11\n17\nyout.txt\n";
       },
       0,
       {}},
      {"an output FIFO without a reader",
       [](const WorkDirectory& directory, std::vector<int>&) {
         MakeFifo(directory, "out.fifo");
         return " nyyout.fifo\ny";  // it exists: the replace question is answered
       },
       -1,
       {}},
      {"a stalled input FIFO",
       [&records](const WorkDirectory& directory, std::vector<int>& held) {
         const fs::path fifo = MakeFifo(directory, "in.fifo");
         // Read and write: the FIFO has a writer that sends three records and then nothing.
         held.push_back(::open(fifo.c_str(), O_RDWR));
         WriteAll(held.back(), records);
         return " ynnin.fifo\nn40\n5\n0\n10\n6\n11\n17\nyout.txt\n";
       },
       3,
       // The records are read and converted: the program sleeps in its wait for more.
       [](pid_t pid, const std::vector<int>& held) {
         return BytesWaiting(held.back()) == 0 && ProcessState(pid) == 'S';
       }},
      {"/dev/zero",
       [](const WorkDirectory&, std::vector<int>&) {
         return std::string(" ynn/dev/zero\nn40\n5\n0\n10\n6\n11\n17\nyout.txt\n");
       },
       0,
       {}},
      {"a long run of NUL bytes",
       [&records](const WorkDirectory& directory, std::vector<int>&) {
         directory.Write("in.txt", records);
         // Sparse: 64 GiB of NUL bytes that cost no disk, more than the run can read.
         fs::resize_file(directory / "in.txt", std::uintmax_t{64} << 30);
         return LatLongFileRun("out.txt");
       },
       3,
       // Well past the records.
       [](pid_t pid, const std::vector<int>&) { return CharactersRead(pid) > (8u << 20); }},
      {"a blocked write",
       [](const WorkDirectory& directory, std::vector<int>& held) {
         directory.Write("in.txt", LatLongRecords(20000));
         // A reader that never reads: the FIFO fills up and the program's write waits.
         held.push_back(::open(MakeFifo(directory, "out.fifo").c_str(), O_RDONLY | O_NONBLOCK));
         return LatLongFileRun("out.fifo") + "y";
       },
       -1,
       {}},
  };
  const SignalCase signals[] = {{SIGINT, 255}, {SIGTERM, 143}, {SIGHUP, 129}, {SIGQUIT, 131}};
  for (const WaitingState& state : states) {
    for (const SignalCase& c : signals) {
      SCOPED_TRACE(testing::Message() << state.name << ", signal " << c.signo);
      WorkDirectory directory;
      std::vector<int> held;
      const std::string keys = state.prepare(directory, held);
      Carter carter(directory.Path());
      carter.Type(keys);  // the keyboard stays open: only the signal can end the run
      // Long enough for the program to reach its wait; the screen is read meanwhile.
      carter.Drain(std::chrono::milliseconds(300));
      for (int look = 0; look < 1000 && state.reached && !state.reached(carter.Pid(), held);
           ++look) {
        carter.Drain(std::chrono::milliseconds(10));
      }
      ::kill(carter.Pid(), c.signo);
      EXPECT_EQ(carter.Wait(std::chrono::seconds(10)), c.exitCode) << carter.Screen();
      EXPECT_TRUE(EndsWith(carter.Screen(), c.signo == SIGINT ? "\n^C\n" : "\n"))
          << carter.Screen();
      EXPECT_EQ(carter.Screen().find("Bye"), std::string::npos);
      EXPECT_EQ(carter.Errors(), "");
      std::vector<std::string> lines;
      if (state.outputLines >= 0) {
        ASSERT_TRUE(SplitOutputLines(directory.Read("out.txt"), lines));
        EXPECT_EQ(lines.size(), static_cast<std::size_t>(state.outputLines));
      } else if (!held.empty()) {
        EXPECT_TRUE(SplitOutputLines(ReadWaiting(held.back()), lines));
      }
      for (const int fd : held) ::close(fd);
    }
  }
}

TEST(FaultSignals, ASignalEndsARunWhoseScreenIsNeverRead) {
  WorkDirectory directory;
  directory.Write("in.txt", LatLongRecords(20000));
  Carter carter(directory.Path());
  carter.Type(LatLongFileRun("out.txt"));
  // The screen pipe fills up and is never read again: the program's screen write waits.
  ::usleep(300000);
  ::kill(carter.Pid(), SIGTERM);
  EXPECT_EQ(carter.WaitWithoutReading(std::chrono::seconds(10)), 143);
  std::vector<std::string> lines;
  EXPECT_TRUE(SplitOutputLines(directory.Read("out.txt"), lines));
  EXPECT_FALSE(lines.empty());
}

TEST(FaultSignals, ASignalIgnoredAtTheStartStaysIgnored) {
  WorkDirectory directory;
  // As under nohup.
  Carter carter(directory.Path(), [] { ::signal(SIGHUP, SIG_IGN); });
  carter.Type(" nyn1200FNL 300FEL 10-C-23\n");
  ASSERT_TRUE(carter.WaitFor("-87.584357\n")) << carter.Screen();
  ::kill(carter.Pid(), SIGHUP);
  carter.Drain(std::chrono::milliseconds(100));
  carter.Type("QUIT\ny");
  carter.EndKeys();
  EXPECT_EQ(carter.Wait(), 0);
  EXPECT_TRUE(EndsWith(carter.Screen(), "Do you really want to quit (y/n)? y\nBye\n"))
      << carter.Screen();
}

// ---- a real terminal ----

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string SettingsWord(const termios& before) {
  termios now{};
  ::tcgetattr(0, &now);
  return SameSettings(before, now) ? "SAME" : "CHANGED";
}

// The terminal's session leader, as a shell would be: runs carter as a foreground job in the
// directory, reports its pid, every stop (with the terminal's settings then; it resumes the
// job at once) and its exit code with the settings after it.
int RunCarterAsAJob(const fs::path& directory) {
  ::setenv("TERM", "xterm", 1);
  if (::chdir(directory.c_str()) != 0) return 2;
  termios before{};
  ::tcgetattr(0, &before);
  int go[2];
  if (::pipe(go) != 0) return 2;
  const pid_t job = ::fork();
  if (job == 0) {
    ::setpgid(0, 0);
    char byte = 0;
    if (::read(go[0], &byte, 1) != 1) ::_exit(2);  // until the job has the terminal
    ::execl(CARTER_BINARY, CARTER_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::signal(SIGTTOU, SIG_IGN);  // the leader works the terminal from the background
  ::setpgid(job, job);
  ::tcsetpgrp(0, job);
  WriteAll(1, "[PID " + std::to_string(job) + "]\n");
  if (::write(go[1], "g", 1) != 1) return 2;
  for (;;) {
    int status = 0;
    if (::waitpid(job, &status, WUNTRACED) != job) return 2;
    if (WIFSTOPPED(status)) {
      WriteAll(1, "[STOPPED " + SettingsWord(before) + "]\n");
      ::kill(job, SIGCONT);
      continue;
    }
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    WriteAll(1, "[EXIT " + std::to_string(exitCode) + " " + SettingsWord(before) + "]\n");
    return 0;
  }
}

// One step of a terminal session: wait for a text, then type keys or send a signal.
struct Step {
  std::string_view waitFor;
  std::string_view keys;
  int signo = 0;
  int settleMs = 0;  // a wait before the keys or the signal, for a state the screen does not show
};

// carter as a foreground job on a new pseudo-terminal (RunCarterAsAJob), read and typed to by
// the test.
class TerminalSession {
 public:
  explicit TerminalSession(const fs::path& directory) {
    leader_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
    if (leader_ == 0) ::_exit(RunCarterAsAJob(directory));
    if (leader_ > 0 && WaitFor("[PID ")) job_ = std::stoi(output_.substr(from_));
  }
  ~TerminalSession() {
    if (master_ >= 0) ::close(master_);
    int status = 0;
    if (leader_ > 0) ::waitpid(leader_, &status, 0);
  }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool Started() const { return job_ > 0; }
  pid_t Job() const { return job_; }
  // Everything the terminal has shown so far.
  const std::string& Output() const { return output_; }
  void Type(std::string_view keys) const { WriteAll(master_, keys); }

  // Reads the terminal until marker appears after the last marker found.
  bool WaitFor(std::string_view marker) {
    for (;;) {
      const std::size_t at = output_.find(marker, from_);
      if (at != std::string::npos) {
        from_ = at + marker.size();
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline_ - std::chrono::steady_clock::now());
      pollfd p{master_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buffer[4096];
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got <= 0) return false;  // EIO: the terminal's last user has gone
      output_.append(buffer, static_cast<std::size_t>(got));
    }
  }

  // Whether the program has the terminal in its own mode: no canonical lines, no echo.
  bool WaitForOwnMode() const {
    termios settings{};
    do {
      ::tcgetattr(master_, &settings);
      if ((settings.c_lflag & (ICANON | ECHO)) == 0) return true;
      ::usleep(1000);
    } while (std::chrono::steady_clock::now() < deadline_);
    return false;
  }

  // Waits for each step's text, then types its keys or sends its signal; false at the first
  // text that never came (the failure names it).
  ::testing::AssertionResult Run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      if (!WaitFor(step.waitFor)) {
        return ::testing::AssertionFailure() << "never came: " << step.waitFor << "\n" << output_;
      }
      if (!WaitForOwnMode()) return ::testing::AssertionFailure() << "own mode\n" << output_;
      ::usleep(static_cast<useconds_t>(step.settleMs) * 1000);
      if (step.signo != 0) ::kill(job_, step.signo);
      Type(step.keys);
    }
    return ::testing::AssertionSuccess();
  }

  // The program's exit code and whether it left the terminal as it was, as "[EXIT n SAME]".
  std::string Exit() {
    if (!WaitFor("[EXIT ")) return "never ended";
    const std::size_t start = from_ - 6;
    if (!WaitFor("]")) return "never ended";
    return output_.substr(start, from_ - start);
  }

 private:
  int master_ = -1;
  pid_t leader_ = -1;
  pid_t job_ = -1;
  std::string output_;
  std::size_t from_ = 0;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + Patience;
};

struct WayOut {
  std::string_view name;
  std::vector<Step> steps;
  int exitCode;
};

// Keys of a Carter file run from in.txt with an output file, one step per question: on a
// terminal a key typed ahead of an integer answer is taken by the waiting-key test.
std::vector<Step> CarterFileRunSteps(std::string_view title) {
  return {{title, " "},
          {"Carters (y/n)? ", "n"},
          {"keyboard (y/n)? ", "n"},
          {"input data file specification: ", "in.txt\r"},
          {"error (y/n)? ", "n"},
          {"Enter record length:", "40\r"},
          {"Enter length of record identifier:", "5\r"},
          {"Enter offset to start of identifier:", "0\r"},
          {"Enter length of Carter coordinate:", "22\r"},
          {"Enter offset to start of coordinates:", "5\r"},
          {"save data to a file (y/n)? ", "y"},
          {"output data file specification: ", "out.txt\r"}};
}

TEST(FaultTerminal, EveryWayOutLeavesTheTerminalAsItWas) {
  constexpr std::string_view Title = "Press any key to continue or press ESC to quit";
  constexpr std::string_view Prompt = "Enter Carter coordinate or QUIT to quit: ";
  constexpr std::string_view Quit = "Do you really want to quit (y/n)? ";
  const std::vector<Step> keyboardRun = {
      {Title, " "}, {"Carters (y/n)? ", "n"}, {"keyboard (y/n)? ", "y"}, {"file (y/n)? ", "n"}};
  const auto then = [](std::vector<Step> steps, std::initializer_list<Step> more) {
    steps.insert(steps.end(), more);
    return steps;
  };
  const WayOut ways[] = {
      {"the end of the input file", CarterFileRunSteps(Title), 0},
      {"a quit confirmed at ESC", {{Title, "\x1b"}, {Quit, "y"}}, 0},
      {"QUIT confirmed", then(keyboardRun, {{Prompt, "QUIT\r"}, {Quit, "y"}}), 0},
      {"the program terminated", then(keyboardRun, {{Prompt, "ABC\r"}}), 0},
      {"a runtime error",
       {{Title, " "},
        {"Carters (y/n)? ", "n"},
        {"keyboard (y/n)? ", "y"},
        {"file (y/n)? ", "y"},
        {"output data file specification: ", "/dev/full\r"},
        {"replace it (y/n)? ", "y"},
        {Prompt, "1200FNL 300FEL 10-C-23\r"}},
       101},
      // An arrow is one key without a code: at a pause a key, at a question a wrong key, in a
      // typed line nothing; ESC erases the line typed so far and Backspace its last character.
      {"arrows, ESC and Backspace in a run",
       {{Title, "\x1b[A"},
        {"Carters (y/n)? ", "\x1b[Bn"},
        {"keyboard (y/n)? ", "y"},
        {"file (y/n)? ", "n"},
        {Prompt,
         "XYZ\x1b"
         "1200FNL 300FE\x1b[DX\x7fL 10-C-23\r"},
        {"    1 \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357", ""},
        {Prompt, "QUIT\r"},
        {Quit, "y"}},
       0},
      {"Ctrl-C", then(keyboardRun, {{Prompt, "\x03"}}), 255},
      {"Ctrl-\\", then(keyboardRun, {{Prompt, "\x1c"}}), 131},
      {"SIGQUIT while an input FIFO has no writer",
       {{Title, " "},
        {"Carters (y/n)? ", "n"},
        {"keyboard (y/n)? ", "n"},
        {"input data file specification: ", "in.fifo\r"},
        {"error (y/n)? ", "n"},
        {"Enter record length:", "40\r"},
        {"Enter length of record identifier:", "5\r"},
        {"Enter offset to start of identifier:", "0\r"},
        {"Enter length of Carter coordinate:", "22\r"},
        {"Enter offset to start of coordinates:", "5\r"},
        {"save data to a file (y/n)? ", "n"},
        {"", "", SIGQUIT, 300}},
       131},
      {"SIGTERM", then(keyboardRun, {{Prompt, "", SIGTERM}}), 143},
      {"SIGHUP", then(keyboardRun, {{Prompt, "", SIGHUP}}), 129},
      {"Ctrl-Z and resume",
       then(keyboardRun, {{Prompt, "\x1a"}, {"[STOPPED SAME]", "QUIT\r"}, {Quit, "y"}}), 0},
      // After a resume the question and the text typed so far are written again.
      {"Ctrl-Z in a typed line",
       then(keyboardRun,
            {{Prompt, "1200FNL"},
             {"1200FNL", "\x1a"},
             {"[STOPPED SAME]", ""},
             {"\rEnter Carter coordinate or QUIT to quit: 1200FNL", " 300FEL 10-C-23\r"},
             {"    1 \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357", "QUIT\r"},
             {Quit, "y"}}),
       0},
      {"Ctrl-Z at a question",
       then(keyboardRun, {{Prompt, "QUIT\r"},
                          {Quit, "\x1a"},
                          {"[STOPPED SAME]", ""},
                          {"\rDo you really want to quit (y/n)? ", "y"}}),
       0},
      {"Ctrl-Z at a pause",
       {{Title, "\x1a"},
        {"[STOPPED SAME]", ""},
        {"\rPress any key to continue or press ESC to quit\r\n", "\x1b"},
        {Quit, "y"}},
       0},
  };
  for (const WayOut& way : ways) {
    SCOPED_TRACE(way.name);
    WorkDirectory directory;
    directory.Write("in.txt", "    11200FNL 300FEL 10-C-23      \r\n");
    ASSERT_EQ(::mkfifo((directory / "in.fifo").c_str(), 0600), 0);
    TerminalSession session(directory.Path());
    ASSERT_TRUE(session.Started()) << session.Output();
    ASSERT_TRUE(session.Run(way.steps));
    EXPECT_EQ(session.Exit(), "[EXIT " + std::to_string(way.exitCode) + " SAME]")
        << session.Output();
  }
}

// Records that try to drive the terminal: clear it, set its window title, fake a result line
// after a carriage return, leave bold and colours on, ring it.
constexpr std::string_view HostileRecords =
    "\x1b[2J 1200FNL 300FEL 10-C-23\r\n"
    "\x1b]0;1200FNL 300FEL 10-C-23\x07\r\n"
    "  \x08\x08\x7f"
    "1200FNL 300FEL 10-C-23\r\n"
    "\x1b[31m1200FNL 300FNL 10-C-23\r\n";

TEST(FaultTerminal, AnInputFileCannotDriveTheTerminal) {
  WorkDirectory directory;
  directory.Write("in.txt", HostileRecords);
  TerminalSession session(directory.Path());
  ASSERT_TRUE(session.Started()) << session.Output();
  std::vector<Step> steps = CarterFileRunSteps("Press any key to continue or press ESC to quit");
  ASSERT_TRUE(session.Run(steps));
  EXPECT_EQ(session.Exit(), "[EXIT 0 SAME]") << session.Output();
  // Only the program's own clearing reaches the terminal as an escape sequence; the records'
  // controls are shown in caret notation.
  std::string shown = session.Output();
  for (std::size_t at = shown.find("\x1b[H\x1b[2J"); at != std::string::npos;
       at = shown.find("\x1b[H\x1b[2J")) {
    shown.erase(at, 7);
  }
  EXPECT_EQ(shown.find_first_of("\x1b\x07\x08\x7f"), std::string::npos) << shown;
  for (const std::string_view line : {
           "^[[2J  \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357\r\n"sv,
           "^[]0;1 \"200FNL 300FEL 10-C-23^G\"  36.732784 -87.584357\r\n"sv,
           "  ^H^H^? \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357\r\n"sv,
           "Error: east or west footages missing at id ^[[31m\r\n"sv,
           "^[[31m \"1200FNL 300FNL 10-C-23\"\r\n"sv,
       }) {
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
  }
  // The output file keeps the bytes.
  std::vector<std::string> lines;
  ASSERT_TRUE(SplitOutputLines(directory.Read("out.txt"), lines));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "\x1b[2J  \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357");
  EXPECT_EQ(lines[1], "\x1b]0;1 \"200FNL 300FEL 10-C-23\x07\"  36.732784 -87.584357");
}

TEST(FaultOutput, AScreenThatIsNoTerminalGetsTheInputBytesAsTheyAre) {
  WorkDirectory directory;
  directory.Write("in.txt", HostileRecords);
  Carter carter(directory.Path());
  carter.Type(CarterFileRun("out.txt"));
  carter.EndKeys();
  EXPECT_EQ(carter.Wait(), 0);
  for (const std::string_view line : {
           "\x1b[2J  \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357\n"sv,
           "\x1b]0;1 \"200FNL 300FEL 10-C-23\x07\"  36.732784 -87.584357\n"sv,
           "  \x08\x08\x7f \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357\n"sv,
           "Error: east or west footages missing at id \x1b[31m\n"sv,
       }) {
    EXPECT_NE(carter.Screen().find(line), std::string::npos) << line << "\n" << carter.Screen();
  }
}

// ---- input files that are no text ----

std::string RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

struct InputFileCase {
  std::string_view name;
  std::string fileBytes;
  std::string keys;
  std::vector<std::string> screenHas;  // texts the screen must show, in this order
  std::string outputEnd;               // the output file's end; empty: whole lines are enough
};

TEST(FaultInputFiles, FilesThatAreNoTextGiveTheirReportsAndTheRunGoesOn) {
  const std::string good = LatLongRecord(2, 37.51, -85.03);
  const std::string goodLine = "    2 \"2427FNL0967FWL22 M54\"  37.510000 -85.030000\r\n";
  const InputFileCase cases[] = {
      {"random bytes, latitude/longitude",
       RandomBytes(1 << 20, 7),
       LatLongFileRun("out.txt"),
       {"Bye\n"},
       ""},
      // A first record that decides the layout, then random bytes.
      {"random bytes, Carter",
       "    11200FNL 300FEL 10-C-23\r\n" + RandomBytes(1 << 20, 11),
       CarterFileRun("out.txt"),
       {"    1 \"1200FNL 300FEL 10-C-23\"  36.730037 -87.584357\n", "Bye\n"},
       ""},
      {"a line of ten million characters",
       "    1 " + std::string(10'000'000, 'x') + "\r\n" + good,
       LatLongFileRun("out.txt"),
       {"Bad input for latitude\nFound \"xxxxxxxxxx\" at id     1\n", "Bye\n"},
       goodLine},
      {"NUL bytes in a record",
       "    1 37.5" + std::string(6, '\0') + "  -85.25\r\n" + good,
       LatLongFileRun("out.txt"),
       {"Attempt to read past end of string while reading latitude\n"
        "Found \"37.5\" at id     1\n",
        "Bye\n"},
       goodLine},
      {"NUL bytes only",
       std::string(5000, '\0') + "\n" + good,
       LatLongFileRun("out.txt"),
       {"Attempt to read past end of string while reading identifier\nFound \"\"\n", "Bye\n"},
       goodLine},
      {"a directory named first",
       good,
       " ynnsub\nin.txt\nn40\n5\n0\n10\n6\n11\n17\nyout.txt\n",
       {"Enter input data file specification: sub\n\aCan't find file or bad file name\n"
        "Enter input data file specification: in.txt\n",
        "Bye\n"},
       goodLine},
      {"a file gone before it is named",
       good,
       " ynngone.txt\nin.txt\nn40\n5\n0\n10\n6\n11\n17\nyout.txt\n",
       {"gone.txt\n\aCan't find file or bad file name\n", "Bye\n"},
       goodLine},
  };
  for (const InputFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    WorkDirectory directory;
    directory.Write("in.txt", c.fileBytes);
    fs::create_directory(directory / "sub");
    directory.Write("gone.txt", good);
    fs::remove(directory / "gone.txt");
    Carter carter(directory.Path());
    carter.Type(c.keys);
    // Every pause the reports make is answered.
    carter.Type(std::string(20000, ' '));
    carter.EndKeys();
    EXPECT_EQ(carter.Wait(), 0);
    std::size_t at = 0;
    for (const std::string& text : c.screenHas) {
      const std::size_t found = carter.Screen().find(text, at);
      EXPECT_NE(found, std::string::npos) << text;
      if (found != std::string::npos) at = found + text.size();
    }
    std::vector<std::string> lines;
    const std::string output = directory.Read("out.txt");
    EXPECT_TRUE(SplitOutputLines(output, lines));
    EXPECT_TRUE(EndsWith(output, c.outputEnd)) << output.substr(0, 500);
  }
}

TEST(FaultInputFiles, AnInputFileRemovedDuringTheRunIsReadToItsEnd) {
  WorkDirectory directory;
  directory.Write("in.txt", LatLongRecords(3));
  Carter carter(directory.Path());
  // No output file: the run pauses after each result, and the file goes away at the first.
  carter.Type(LatLongFileRun(""));
  ASSERT_TRUE(carter.WaitFor("Press any key to continue or press ESC to quit", 2))
      << carter.Screen();
  fs::remove(directory / "in.txt");
  carter.Type("   ");
  carter.EndKeys();
  EXPECT_EQ(carter.Wait(), 0);
  EXPECT_EQ(ScreenResultLines(carter.Screen()).size(), 3u) << carter.Screen();
  EXPECT_TRUE(EndsWith(carter.Screen(), "\nBye\n"));
}

TEST(FaultInputFiles, AnUnreadableFileIsNotFound) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "permissions do not bind root; the directory case covers it";
  WorkDirectory directory;
  directory.Write("in.txt", LatLongRecord(1, 37.51, -85.03));
  directory.Write("locked.txt", LatLongRecord(1, 37.51, -85.03));
  fs::permissions(directory / "locked.txt", fs::perms::none);
  Carter carter(directory.Path());
  carter.Type(" ynnlocked.txt\nin.txt\nn40\n5\n0\n10\n6\n11\n17\nn ");
  carter.EndKeys();
  EXPECT_EQ(carter.Wait(), 0);
  EXPECT_NE(carter.Screen().find("locked.txt\n\aCan't find file or bad file name\n"),
            std::string::npos);
}

}  // namespace
