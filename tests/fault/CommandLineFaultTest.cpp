// The command line under faults: -o naming what is no plain file (standard output through
// /dev/stdout and its kin, a FIFO, a terminal), owners and modes kept as root, a directory that
// cannot be written, signals in the middle of a run, a reader of the output that goes away, and
// data that tries to drive a terminal. Timeouts only guard against hangs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "WorkDirectory.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::literals;
using carter::test::WorkDirectory;

constexpr auto Patience = std::chrono::seconds(60);
constexpr std::string_view Carter = "1200FNL 300FEL 10-C-23\n";
constexpr std::string_view LatLong = "36.730037 -87.584357\n";

std::string Repeat(std::string_view text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

// carter started in a directory on the descriptors given (-1: a pipe the test reads, for
// standard output and standard error); inChild runs just before the program starts.
class CarterRun {
 public:
  CarterRun(const WorkDirectory& directory, const std::vector<std::string>& arguments, int in,
            int output = -1, const std::function<void()>& inChild = {}) {
    int outPipe[2] = {-1, -1};
    int errPipe[2];
    if ((output < 0 && ::pipe(outPipe) != 0) || ::pipe(errPipe) != 0) return;
    std::vector<std::string> all{CARTER_BINARY};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in, 0);
      ::dup2(output >= 0 ? output : outPipe[1], 1);
      ::dup2(errPipe[1], 2);
      for (const int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
        if (fd > 2) ::close(fd);
      }
      if (::chdir(directory.Path().c_str()) != 0) ::_exit(127);
      if (inChild) inChild();
      ::execv(CARTER_BINARY, argv.data());
      ::_exit(127);
    }
    if (output < 0) {
      ::close(outPipe[1]);
      out_ = outPipe[0];
    }
    ::close(errPipe[1]);
    err_ = errPipe[0];
  }
  ~CarterRun() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (const int fd : {out_, err_}) {
      if (fd >= 0) ::close(fd);
    }
  }
  CarterRun(const CarterRun&) = delete;
  CarterRun& operator=(const CarterRun&) = delete;

  pid_t Pid() const { return pid_; }
  // Whether the program has ended, with its exit code as Wait gives it; never waits.
  bool Ended(int& status) {
    int waitStatus = 0;
    if (pid_ <= 0 || ::waitpid(pid_, &waitStatus, WNOHANG) != pid_) return false;
    pid_ = -1;
    status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 1000 + WTERMSIG(waitStatus);
    return true;
  }
  int OutFd() const { return out_; }
  void CloseOut() {
    ::close(out_);
    out_ = -1;
  }

  // Reads standard output and standard error to their end; the exit code, 1000 + the signal
  // that ended the program, or -1 when it did not end in time.
  int Wait() {
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    for (;;) {
      pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
      if (out_ < 0 && err_ < 0) break;
      if (std::chrono::steady_clock::now() > deadline || ::poll(fds, 2, 1000) < 0) break;
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        char buffer[65536];
        const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
        if (got > 0) {
          (i == 0 ? out : err).append(buffer, static_cast<std::size_t>(got));
        } else {
          ::close(fds[i].fd);
          (i == 0 ? out_ : err_) = -1;
        }
      }
    }
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }

  std::string out;
  std::string err;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
};

int OpenFile(const std::string& path, int flags) {
  return ::open(path.c_str(), flags | O_CLOEXEC, 0644);
}

// Waits until the program waits for input that has all been read: asleep, the pipe empty.
bool WaitUntilAllRead(pid_t pid, int inputPipe) {
  const auto deadline = std::chrono::steady_clock::now() + Patience;
  while (std::chrono::steady_clock::now() < deadline) {
    int waiting = 0;
    ::ioctl(inputPipe, FIONREAD, &waiting);
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string skip;
    char state = '?';
    stat >> skip >> skip >> state;
    if (waiting == 0 && state == 'S') return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// ---- -o naming standard output, a FIFO, a terminal ----

struct StandardOutputCase {
  const char* name;
  const char* output;  // the -o argument
  bool append;         // standard output opened as >> onto a file holding "kept\n"
};

// Whether /dev/stdout is still the link to /proc/self/fd/1; a faulty program run as root
// replaces it by a file, which is then put back so that the machine keeps working.
bool StandardOutputLinkKept() {
  if (fs::is_symlink("/dev/stdout")) return true;
  std::error_code ignored;
  fs::remove("/dev/stdout", ignored);
  fs::create_symlink("/proc/self/fd/1", "/dev/stdout", ignored);
  return false;
}

TEST(CliOutputTargets, StandardOutputByItsNamesIsWrittenWhereItStands) {
  const StandardOutputCase cases[] = {
      {"DevStdout", "/dev/stdout", false},
      {"DevFd", "/dev/fd/1", false},
      {"ProcSelfFd", "/proc/self/fd/1", false},
      {"DevStdoutAppended", "/dev/stdout", true},
  };
  for (const StandardOutputCase& c : cases) {
    const WorkDirectory directory;
    directory.Write("in.txt", Repeat(Carter, 2));
    directory.Write("out.txt", "kept\n");
    const int in = OpenFile("/dev/null", O_RDONLY);
    const int out = OpenFile(directory / "out.txt", O_WRONLY | (c.append ? O_APPEND : O_TRUNC));
    CarterRun run(directory, {"to-latlong", "-i", "in.txt", "-o", c.output}, in, out);
    ::close(in);
    ::close(out);
    EXPECT_EQ(run.Wait(), 0) << c.name << run.err;
    EXPECT_EQ(run.err, "") << c.name;
    EXPECT_EQ(directory.Read("out.txt"), (c.append ? "kept\n"s : ""s) + Repeat(LatLong, 2))
        << c.name;
    EXPECT_TRUE(StandardOutputLinkKept()) << c.name;
    EXPECT_EQ(directory.Names(), (std::vector<std::string>{"in.txt", "out.txt"})) << c.name;
  }
}

TEST(CliOutputTargets, StandardOutputThatIsAPipeAndAFifoAreWrittenDirectly) {
  const WorkDirectory directory;
  directory.Write("in.txt", Carter);
  const int in = OpenFile("/dev/null", O_RDONLY);
  {
    CarterRun run(directory, {"to-latlong", "-i", "in.txt", "-o", "/dev/stdout"}, in);
    EXPECT_EQ(run.Wait(), 0) << run.err;
    EXPECT_EQ(run.out, LatLong);
    EXPECT_TRUE(StandardOutputLinkKept());
  }
  ASSERT_EQ(::mkfifo((directory / "fifo").c_str(), 0600), 0);
  std::string read;
  std::thread reader([&] {
    std::ifstream fifo(directory / "fifo", std::ios::binary);
    read.assign(std::istreambuf_iterator<char>(fifo), std::istreambuf_iterator<char>());
  });
  CarterRun run(directory, {"to-latlong", "-i", "in.txt", "-o", "fifo"}, in);
  EXPECT_EQ(run.Wait(), 0) << run.err;
  reader.join();
  ::close(in);
  EXPECT_EQ(read, LatLong);
  EXPECT_EQ(directory.Names(), (std::vector<std::string>{"fifo", "in.txt"}));
}

// ---- standard input as given ----

struct StandardInputCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string skipped;  // read by the shell before carter starts, as `read -r header` does
  std::string input;
  std::string out;
};

// Standard input is read from where it stands, whatever it is: a file at an offset, a socket.
TEST(CliStandardInput, IsReadFromWhereItStandsWhateverItIs) {
  const StandardInputCase cases[] = {
      {"Lines", {"to-latlong"}, "header\n", std::string(Carter), std::string(LatLong)},
      {"Csv",
       {"to-latlong", "--from", "csv", "--to", "csv"},
       "skipped\n",
       "carter\n" + std::string(Carter),
       "carter,latitude,longitude,error\n1200FNL 300FEL 10-C-23,36.730037,-87.584357,\n"},
      {"Tsv",
       {"to-carter", "--from", "tsv"},
       "skipped\n",
       "lat\tlon\n37.51\t-85.03\n",
       "2427FNL0967FWL22 M54\n"},
      {"Fixed",
       {"to-latlong", "--from", "fixed", "--column", "0,22"},
       "header\n",
       std::string(Carter),
       std::string(LatLong)},
  };
  for (const StandardInputCase& c : cases) {
    const WorkDirectory directory;
    directory.Write("in.txt", c.skipped + c.input);
    const int atOffset = OpenFile(directory / "in.txt", O_RDONLY);
    ASSERT_EQ(::lseek(atOffset, static_cast<off_t>(c.skipped.size()), SEEK_SET),
              static_cast<off_t>(c.skipped.size()));
    {
      CarterRun run(directory, c.arguments, atOffset);
      EXPECT_EQ(run.Wait(), 0) << c.name << " at an offset: " << run.err;
      EXPECT_EQ(run.out, c.out) << c.name << " at an offset";
    }
    ::close(atOffset);
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    CarterRun run(directory, c.arguments, sockets[1]);
    ::close(sockets[1]);
    ASSERT_EQ(::write(sockets[0], c.input.data(), c.input.size()),
              static_cast<ssize_t>(c.input.size()));
    ::close(sockets[0]);
    EXPECT_EQ(run.Wait(), 0) << c.name << " on a socket: " << run.err;
    EXPECT_EQ(run.out, c.out) << c.name << " on a socket";
  }
}

// ---- owners, modes and directories ----

TEST(CliOutputFiles, TheReplacedFileKeepsItsOwnerAndModeButNoSetIdBits) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner takes root";
  const WorkDirectory directory;
  directory.Write("out.txt", "old\n");
  ASSERT_EQ(::chown((directory / "out.txt").c_str(), 1234, 2345), 0);
  ASSERT_EQ(::chmod((directory / "out.txt").c_str(), 06754), 0);
  const int in = OpenFile("/dev/null", O_RDONLY);
  CarterRun run(directory, {"to-latlong", "-o", "out.txt", "1200FNL 300FEL 10-C-23"}, in);
  ::close(in);
  EXPECT_EQ(run.Wait(), 0) << run.err;
  struct stat after {};
  ASSERT_EQ(::stat((directory / "out.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, 1234u);
  EXPECT_EQ(after.st_gid, 2345u);
  EXPECT_EQ(after.st_mode & 07777, 0754u);
  EXPECT_EQ(directory.Read("out.txt"), LatLong);
}

TEST(CliOutputFiles, ADirectoryThatCannotBeWrittenIsNamed) {
  const WorkDirectory directory;
  fs::create_directory(directory.Path() / "locked");
  directory.Write("locked/out.txt", "old\n");
  ASSERT_EQ(::chmod((directory / "locked").c_str(), 0555), 0);
  ASSERT_EQ(::chmod(directory.Path().c_str(), 0755), 0);
  const int in = OpenFile("/dev/null", O_RDONLY);
  // Root writes every directory: the program runs as nobody then.
  CarterRun run(directory, {"to-latlong", "-o", "locked/out.txt", "1200FNL 300FEL 10-C-23"}, in, -1,
                [] {
                  if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                    ::_exit(126);
                });
  ::close(in);
  EXPECT_EQ(run.Wait(), 2);
  EXPECT_EQ(run.err,
            "carter: cannot write locked/out.txt: cannot make a file in the directory locked: "
            "Permission denied\n");
  EXPECT_EQ(directory.Read("locked/out.txt"), "old\n");
}

// ---- cost in proportion to the input ----

// Headers of 100,000 columns, their names all equal or all empty, start a GeoJSON output at
// once; a cost that grew faster than their size would not end in the test's patience.
TEST(CliCost, WideHeadersOfEqualOrEmptyNames) {
  for (const std::string_view name : {"a"sv, ""sv}) {
    const WorkDirectory directory;
    std::string header;
    std::string row;
    for (int column = 0; column < 100000; ++column) {
      header += std::string(name) + ",";
      row += "x,";
    }
    directory.Write("wide.csv", header + "carter\n" + row + std::string(Carter));
    const int in = OpenFile("/dev/null", O_RDONLY);
    CarterRun run(directory, {"to-latlong", "--from", "csv", "--to", "geojson", "-i", "wide.csv"},
                  in);
    ::close(in);
    EXPECT_EQ(run.Wait(), 0) << run.err;
    const std::string last = std::string(name) + "_100000\":\"x\",\"carter\"";
    EXPECT_NE(run.out.find(last), std::string::npos);
  }
}

// Inputs are opened one after another: 3,000 of them under a limit of 32 descriptors.
TEST(CliCost, ManyInputsNeedNoMoreDescriptorsThanOne) {
  const WorkDirectory directory;
  std::vector<std::string> arguments{"to-latlong"};
  for (int input = 0; input < 3000; ++input) {
    const std::string name = "in" + std::to_string(input) + ".txt";
    directory.Write(name, Carter);
    arguments.insert(arguments.end(), {"-i", name});
  }
  const int in = OpenFile("/dev/null", O_RDONLY);
  CarterRun run(directory, arguments, in, -1, [] {
    const rlimit few{32, 32};
    ::setrlimit(RLIMIT_NOFILE, &few);
  });
  ::close(in);
  EXPECT_EQ(run.Wait(), 0) << run.err;
  EXPECT_EQ(run.out, Repeat(LatLong, 3000));
}

// Whether the program is built with the address sanitizer (as this test is).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitizerBuild = true;
#elif defined(__has_feature)
constexpr bool AddressSanitizerBuild = __has_feature(address_sanitizer);
#else
constexpr bool AddressSanitizerBuild = false;
#endif

// The most memory a run took, in KiB: 300,000 badly quoted rows take no more than 3,000.
long PeakMemoryOfRun(const WorkDirectory& directory, int rows) {
  std::string csv = "carter,note\n";
  for (int row = 0; row < rows; ++row) csv += "\"1200FNL 300FEL 10-C-23\"x,note\n";
  directory.Write("bad.csv", csv);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    for (const int fd : {0, 1, 2}) ::dup2(null, fd);
    if (::chdir(directory.Path().c_str()) != 0) ::_exit(127);
    ::execl(CARTER_BINARY, CARTER_BINARY, "to-latlong", "--from", "csv", "--to", "csv", "-i",
            "bad.csv", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  return usage.ru_maxrss;
}

TEST(CliCost, BadlyQuotedRowsTakeNoMoreMemoryTheMoreThereAre) {
  if (AddressSanitizerBuild)
    GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine";
  const WorkDirectory directory;
  const long few = PeakMemoryOfRun(directory, 3000);
  const long many = PeakMemoryOfRun(directory, 300000);
  EXPECT_LT(many, few + 8 * 1024) << few << " KiB for 3,000 rows";
}

// ---- signals ----

// A run reading records from a pipe that the test keeps open, the results to a file by -o or on
// standard output; the signal comes once every record sent is read.
TEST(CliSignals, ASignalEndsTheRunWithTheWholeRecordsAndNoTemporaryFile) {
  for (const int signo : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    for (const bool toFile : {true, false}) {
      const WorkDirectory directory;
      directory.Write("out.txt", "old\n");
      int in[2];
      ASSERT_EQ(::pipe(in), 0);
      const int out = toFile ? -1 : OpenFile(directory / "stdout.txt", O_WRONLY | O_CREAT);
      std::vector<std::string> arguments{"to-latlong"};
      if (toFile) arguments.insert(arguments.end(), {"-o", "out.txt"});
      CarterRun run(directory, arguments, in[0], out);
      ::close(in[0]);
      if (out >= 0) ::close(out);
      const std::string records = Repeat(Carter, 1000) + "1200FNL";
      ASSERT_EQ(::write(in[1], records.data(), records.size()),
                static_cast<ssize_t>(records.size()));
      ASSERT_TRUE(WaitUntilAllRead(run.Pid(), in[1]));
      ::kill(run.Pid(), signo);
      EXPECT_EQ(run.Wait(), 128 + signo) << signo << run.err;
      ::close(in[1]);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(directory.Read("out.txt"), "old\n") << signo;
      if (!toFile) {
        EXPECT_EQ(directory.Read("stdout.txt"), Repeat(LatLong, 1000)) << signo;
      }
      const std::vector<std::string> names =
          toFile ? std::vector<std::string>{"out.txt"}
                 : std::vector<std::string>{"out.txt", "stdout.txt"};
      EXPECT_EQ(directory.Names(), names) << signo;
    }
  }
}

// A signal at a moment the program is busy: the output file ends at a whole record.
TEST(CliSignals, ASignalWhileBusyLeavesOnlyWholeRecords) {
  const WorkDirectory directory;
  directory.Write("in.txt", Repeat(Carter, 400000));
  for (const auto delay : {0ms, 5ms, 20ms}) {
    const int in = OpenFile("/dev/null", O_RDONLY);
    const int out = OpenFile(directory / "stdout.txt", O_WRONLY | O_CREAT | O_TRUNC);
    CarterRun run(directory, {"to-latlong", "-i", "in.txt"}, in, out);
    ::close(in);
    ::close(out);
    // Once the run is under way (its first block written), a moment later.
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (fs::file_size(directory / "stdout.txt") == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    std::this_thread::sleep_for(delay);
    ::kill(run.Pid(), SIGTERM);
    const int status = run.Wait();
    EXPECT_TRUE(status == 128 + SIGTERM || status == 0) << status;
    const std::string written = directory.Read("stdout.txt");
    EXPECT_EQ(written.size() % LatLong.size(), 0u) << delay.count();
    EXPECT_EQ(written, Repeat(LatLong, static_cast<int>(written.size() / LatLong.size())));
  }
}

TEST(CliSignals, AReaderThatGoesAwayEndsTheRunQuietly) {
  const WorkDirectory directory;
  directory.Write("in.txt", Repeat(Carter, 400000));
  const int in = OpenFile("/dev/null", O_RDONLY);
  CarterRun run(directory, {"to-latlong", "-i", "in.txt"}, in);
  ::close(in);
  char some[100];
  ASSERT_GT(::read(run.OutFd(), some, sizeof some), 0);
  run.CloseOut();
  EXPECT_EQ(run.Wait(), 141);
  EXPECT_EQ(run.err, "");
}

TEST(CliSignals, AKilledRunLeavesAtMostATemporaryFileThatSaysWhatItIs) {
  const WorkDirectory directory;
  int in[2];
  ASSERT_EQ(::pipe(in), 0);
  CarterRun run(directory, {"to-latlong", "-o", "out.txt"}, in[0]);
  ::close(in[0]);
  ASSERT_EQ(::write(in[1], Carter.data(), Carter.size()), static_cast<ssize_t>(Carter.size()));
  ASSERT_TRUE(WaitUntilAllRead(run.Pid(), in[1]));
  ::kill(run.Pid(), SIGKILL);
  EXPECT_EQ(run.Wait(), 1000 + SIGKILL);
  ::close(in[1]);
  const std::vector<std::string> names = directory.Names();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].rfind(".out.txt.carter-unfinished-", 0), 0u) << names[0];
}

// ---- a terminal as standard output ----

// Reads a pseudo-terminal's screen side until the program has ended.
std::string ReadScreen(int master, CarterRun& run, int& status) {
  std::string screen;
  const auto deadline = std::chrono::steady_clock::now() + Patience;
  for (;;) {
    pollfd fd{master, POLLIN, 0};
    if (::poll(&fd, 1, 200) > 0) {
      char buffer[4096];
      const ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got > 0) {
        screen.append(buffer, static_cast<std::size_t>(got));
        continue;
      }
    }
    if (run.Ended(status) || deadline < std::chrono::steady_clock::now()) {
      break;
    }
  }
  return screen;
}

TEST(CliTerminal, DataCannotDriveTheTerminal) {
  const WorkDirectory directory;
  directory.Write("in.csv",
                  "id,carter,note\n"
                  "\x1b]0;owned\x07,1200FNL 300FEL 10-C-23,\"\x1b[2J\rfake\"\n");
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios raw{};
  ::tcgetattr(slave, &raw);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // the bytes as written
  ::tcsetattr(slave, TCSANOW, &raw);
  const int in = OpenFile("/dev/null", O_RDONLY);
  CarterRun run(directory, {"to-latlong", "--from", "csv", "--to", "tsv", "-i", "in.csv"}, in,
                slave);
  ::close(in);
  ::close(slave);
  int status = -1;
  const std::string screen = ReadScreen(master, run, status);
  ::close(master);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(screen,
            "id\tcarter\tnote\tlatitude\tlongitude\terror\n"
            "^[]0;owned^G\t1200FNL 300FEL 10-C-23\t\"^[[2J^Mfake\"\t36.730037\t-87.584357\t\n");
}

// Reads the screen side until it holds text; false when that never came.
bool WaitForScreen(int master, std::string& screen, std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + Patience;
  while (screen.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd fd{master, POLLIN, 0};
    if (::poll(&fd, 1, 200) <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) return false;
    screen.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

TEST(CliTerminal, OneCtrlDEndsTheInputTypedAtATerminal) {
  const WorkDirectory directory;
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios settings{};
  ::tcgetattr(slave, &settings);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);  // the screen holds only the results
  ::tcsetattr(slave, TCSANOW, &settings);
  CarterRun run(directory, {"to-latlong"}, slave, slave);
  ::close(slave);
  std::string screen;
  ASSERT_EQ(::write(master, Carter.data(), Carter.size()), static_cast<ssize_t>(Carter.size()));
  // Each result shows as soon as its line is typed.
  EXPECT_TRUE(WaitForScreen(master, screen, "36.730037 -87.584357\r\n")) << screen;
  ASSERT_EQ(::write(master, "\x04", 1), 1);
  int status = -1;
  screen += ReadScreen(master, run, status);
  ::close(master);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(screen, "36.730037 -87.584357\r\n");
}

}  // namespace
