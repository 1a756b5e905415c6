// The real console in a child process: on a pseudo-terminal (settings, key decoding, line
// editing, signals) and on pipes (stream mode, end of input, the waiting-key test, a broken
// screen). The child writes what it got; the parent compares. Timeouts only guard against hangs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/LineEditor.hpp"
#include "platform/Terminal.hpp"

namespace carter::platform {
namespace {

using namespace std::literals;

// Longest wait for a child's output or its end before the test gives up.
constexpr auto Patience = std::chrono::seconds(10);

// ---- the child's side ----

void Say(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(1, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// A key as the child reports it: C<code>, S (no character code), E (end of input), G<signal>.
// Texts are built by appending, which keeps g++ 12's -Wrestrict quiet in optimised builds.
std::string KeyText(const Key& key) {
  switch (key.kind) {
    case KeyKind::Char:
      return std::string("C").append(std::to_string(key.code));
    case KeyKind::Special:
      return "S";
    case KeyKind::EndOfInput:
      return "E";
    case KeyKind::Signal:
      return std::string("G").append(std::to_string(key.signal));
    case KeyKind::Resumed:
      return "R";
  }
  return "?";
}

// The key-waiting test's key, or N when none was taken.
std::string WaitingKeyText(Keyboard& keyboard) {
  Key key;
  return keyboard.TakeWaitingKey(key) ? KeyText(key) : "N";
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// ---- the parent's side ----

class Child {
 public:
  // Runs body in a child on a new pseudo-terminal; its return value is the exit code.
  static Child OnTerminal(const std::function<int()>& body) {
    Child child;
    child.pid_ = ::forkpty(&child.fd_, nullptr, nullptr, nullptr);
    if (child.pid_ == 0) ::_exit(body());
    return child;
  }

  // Runs body in a child whose standard input holds input and then ends, and whose standard
  // output comes back through a pipe (or goes nowhere when screenReadable is false).
  static Child OnPipes(std::string_view input, const std::function<int()>& body,
                       bool screenReadable = true) {
    Child child;
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return child;
    Say(in[1], input);
    ::close(in[1]);
    if (!screenReadable) ::close(out[0]);
    child.pid_ = ::fork();
    if (child.pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[0]);
      ::close(out[1]);
      if (screenReadable) ::close(out[0]);
      ::_exit(body());
    }
    ::close(in[0]);
    ::close(out[1]);
    child.fd_ = screenReadable ? out[0] : -1;
    return child;
  }

  Child(Child&& other) noexcept : pid_(other.pid_), fd_(other.fd_), output_(other.output_) {
    other.pid_ = -1;
    other.fd_ = -1;
  }
  Child& operator=(Child&&) = delete;
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) ::close(fd_);
  }

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  int TerminalFd() const { return fd_; }
  const std::string& Output() const { return output_; }

  void Type(std::string_view keys) { Say(fd_, keys); }

  // Reads the child's output until it holds marker; false when it never came.
  bool WaitFor(std::string_view marker) {
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (output_.find(marker) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || fd_ < 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got <= 0) return output_.find(marker) != std::string::npos;  // EIO: the child closed it
      output_.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }

  // The child's exit code, or -1 when it did not end in time or ended by a signal.
  int Wait() {
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        // A child that ended before the first drain has left all of its output unread.
        if (fd_ >= 0) WaitFor("\x01never");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (fd_ >= 0) WaitFor("\x01never");  // drains the output while waiting (bounded by EIO)
      ::usleep(1000);
    }
    return -1;
  }

 private:
  Child() = default;
  static void Say(int fd, std::string_view text) {
    while (!text.empty()) {
      const ssize_t written = ::write(fd, text.data(), text.size());
      if (written <= 0) return;
      text.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  std::string output_;
};

// ---- pseudo-terminal ----

// A child that reports each key it reads, flushed at once, until it reads 'q' or no key comes.
int ReportKeys() {
  RealConsole console;
  Say("READY\n");
  for (;;) {
    const Key key = console.keyboard().ReadKey();
    Say(KeyText(key) + " ");
    if (key.kind == KeyKind::EndOfInput || key.kind == KeyKind::Signal) break;
    if (key.kind == KeyKind::Char && key.code == 'q') break;
  }
  Say("END\n");
  return 0;
}

TEST(TerminalConsole, LeavesTheSettingsAsItFoundThem) {
  Child child = Child::OnTerminal([] {
    termios before{};
    termios during{};
    termios after{};
    ::tcgetattr(0, &before);
    ::setenv("TERM", "xterm", 1);
    {
      RealConsole console;
      ::tcgetattr(0, &during);
      console.screen().ClearScreen();
      console.screen().Write("<cleared>");
      console.screen().Flush();
    }
    ::tcgetattr(0, &after);
    Say("icanon=" + std::to_string((during.c_lflag & ICANON) != 0) +
        " echo=" + std::to_string((during.c_lflag & ECHO) != 0) +
        " isig=" + std::to_string((during.c_lflag & ISIG) != 0) +
        " opost=" + std::to_string((during.c_oflag & OPOST) != 0) +
        (SameSettings(before, after) ? " SAME" : " CHANGED") + "\n");
    return 0;
  });
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitFor("\n")) << child.Output();
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_NE(child.Output().find("\x1b[H\x1b[2J<cleared>"), std::string::npos) << child.Output();
  EXPECT_NE(child.Output().find("icanon=0 echo=0 isig=1 opost=1 SAME"), std::string::npos)
      << child.Output();
}

TEST(TerminalConsole, ClearsNothingOnADumbTerminal) {
  Child child = Child::OnTerminal([] {
    ::setenv("TERM", "dumb", 1);
    RealConsole console;
    console.screen().ClearScreen();
    console.screen().Write("<done>\n");
    return console.screen().Flush() ? 0 : 1;
  });
  ASSERT_TRUE(child.WaitFor("<done>")) << child.Output();
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(child.Output().find('\x1b'), std::string::npos) << child.Output();
}

TEST(TerminalConsole, AnEscapeSequenceIsOneKeyAndALoneEscIsEsc) {
  Child child = Child::OnTerminal(ReportKeys);
  ASSERT_TRUE(child.WaitFor("READY")) << child.Output();
  // Up, F5, F1 (SS3), Ctrl-Right, then ESC followed by a plain key.
  child.Type("\x1b[A\x1b[15~\x1bOP\x1b[1;5Cx\x1bx");
  ASSERT_TRUE(child.WaitFor("S S S S C120 C27 C120 ")) << child.Output();
  // An ESC with nothing after it: the child decides on its own that it was ESC.
  child.Type("\x1b");
  ASSERT_TRUE(child.WaitFor("C120 C27 ")) << child.Output();
  child.Type("q");
  ASSERT_TRUE(child.WaitFor("END")) << child.Output();
  EXPECT_EQ(child.Wait(), 0);
}

TEST(TerminalConsole, BackspaceAndEscEditATypedLine) {
  Child child = Child::OnTerminal([] {
    RealConsole console;
    LineEditor editor(console.screen());
    Say("READY\n");
    editor.Start();
    while (true) {
      const Key key = console.keyboard().ReadKey();
      if (key.kind == KeyKind::EndOfInput || key.kind == KeyKind::Signal) return 1;
      if (editor.Feed(key)) break;
      console.screen().Flush();
    }
    console.screen().Write("LINE[" + editor.Text() + "]\n");
    return console.screen().Flush() ? 0 : 1;
  });
  ASSERT_TRUE(child.WaitFor("READY\r\n")) << child.Output();
  child.Type(
      "abX\x7f"
      "c\x1b"
      "de\x1b[Df\r");
  ASSERT_TRUE(child.WaitFor("]")) << child.Output();
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(child.Output(), "READY\r\nabX\b \bc\b \b\b \b\b \bdef\r\nLINE[def]\r\n");
}

// What the program writes of its own and a line quoting an input text with escape sequences.
int WriteOwnAndUntrusted() {
  RealConsole console;
  Screen& screen = console.screen();
  const bool written = screen.Write("own:\a\b \b\n") &&
                       screen.WriteUntrustedLine("\x1b]0;owned\x07\x1b[2J\x7f\xc3\xa9") &&
                       screen.WriteLine("plain:\x1b[0m");
  return written && screen.Flush() ? 0 : 1;
}

TEST(TerminalConsole, InputTextsShowTheirControlBytesInCaretNotation) {
  Child child = Child::OnTerminal(WriteOwnAndUntrusted);
  ASSERT_TRUE(child.WaitFor("plain:")) << child.Output();
  EXPECT_EQ(child.Wait(), 0);
  // The program's own bytes unchanged; the untrusted line's controls visible, UTF-8 kept.
  EXPECT_EQ(child.Output(), "own:\a\b \b\r\n^[]0;owned^G^[[2J^?\xc3\xa9\r\nplain:\x1b[0m\r\n");
}

TEST(StreamConsole, InputTextsKeepTheirBytes) {
  Child child = Child::OnPipes("", WriteOwnAndUntrusted);
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(child.Output(), "own:\a\b \b\n\x1b]0;owned\x07\x1b[2J\x7f\xc3\xa9\nplain:\x1b[0m\n");
}

struct SignalCase {
  int signo;
  std::string_view typed;  // what the user types to raise it; empty: sent with kill()
};

TEST(TerminalConsole, SignalsArriveAsKeysAndTheSettingsComeBack) {
  const SignalCase cases[] = {{SIGINT, "\x03"}, {SIGINT, ""},      {SIGTERM, ""},
                              {SIGHUP, ""},     {SIGQUIT, "\x1c"}, {SIGQUIT, ""}};
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "signal " << c.signo << " typed " << !c.typed.empty());
    Child child = Child::OnTerminal([] {
      termios before{};
      termios after{};
      ::tcgetattr(0, &before);
      std::string got;
      {
        RealConsole console;
        Say("READY\n");
        got = KeyText(console.keyboard().ReadKey());
      }
      ::tcgetattr(0, &after);
      Say("RESULT " + got + (SameSettings(before, after) ? " SAME\n" : " CHANGED\n"));
      return 0;
    });
    ASSERT_TRUE(child.WaitFor("READY")) << child.Output();
    if (c.typed.empty()) {
      ::kill(child.Pid(), c.signo);
    } else {
      child.Type(c.typed);
    }
    ASSERT_TRUE(child.WaitFor("RESULT")) << child.Output();
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_NE(child.Output().find(std::string("G").append(std::to_string(c.signo)).append(" SAME")),
              std::string::npos)
        << child.Output();
  }
}

// Ctrl-Z stops a job only when its process group has a parent in the same session, as under a
// shell: the terminal's session leader runs the console in a child job in the foreground.
int RunKeysAsAJob() {
  int go[2];
  if (::pipe(go) != 0) return 2;
  const pid_t job = ::fork();
  if (job == 0) {
    ::setpgid(0, 0);
    char byte = 0;
    if (::read(go[0], &byte, 1) != 1) ::_exit(2);  // wait until the job has the terminal
    ::_exit(ReportKeys());
  }
  ::signal(SIGTTOU, SIG_IGN);  // the leader works the terminal from the background
  ::setpgid(job, job);
  ::tcsetpgrp(0, job);
  if (::write(go[1], "g", 1) != 1) return 2;
  for (;;) {
    int status = 0;
    if (::waitpid(job, &status, WUNTRACED) != job) return 2;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (!WIFSTOPPED(status)) return 2;
    termios stopped{};
    ::tcgetattr(0, &stopped);
    Say("STOPPED icanon=" + std::to_string((stopped.c_lflag & ICANON) != 0) +
        " echo=" + std::to_string((stopped.c_lflag & ECHO) != 0) + "\n");
    ::kill(job, SIGCONT);
  }
}

TEST(TerminalConsole, CtrlZSuspendsWithTheOldSettingsAndResumesWithItsOwn) {
  Child child = Child::OnTerminal(RunKeysAsAJob);
  ASSERT_TRUE(child.WaitFor("READY")) << child.Output();
  child.Type("a");
  ASSERT_TRUE(child.WaitFor("C97 ")) << child.Output();
  child.Type("\x1a");  // the terminal itself drops unread input on Ctrl-Z, so "a" went first
  ASSERT_TRUE(child.WaitFor("STOPPED icanon=1 echo=1")) << child.Output();
  // The job puts its own settings back once it runs again.
  termios settings{};
  const auto deadline = std::chrono::steady_clock::now() + Patience;
  do {
    ::usleep(1000);
    ::tcgetattr(child.TerminalFd(), &settings);
  } while ((settings.c_lflag & ECHO) != 0 && std::chrono::steady_clock::now() < deadline);
  EXPECT_EQ(settings.c_lflag & (ECHO | ICANON), 0u);
  child.Type("bq");
  ASSERT_TRUE(child.WaitFor("END")) << child.Output();
  EXPECT_EQ(child.Wait(), 0);
  // Resumed comes first, once, so that the dialogue writes its question again.
  EXPECT_NE(child.Output().find("\nR C98 C113 END"), std::string::npos) << child.Output();
}

// ---- stream mode ----

TEST(StreamConsole, EveryByteIsAKeyAndTheEndStaysTheEnd) {
  Child child = Child::OnPipes("a\x1b[A\r\nb\n", [] {
    RealConsole console;
    console.screen().ClearScreen();  // no terminal: nothing
    std::string got;
    for (int i = 0; i < 10; ++i) got += KeyText(console.keyboard().ReadKey()) + " ";
    got += WaitingKeyText(console.keyboard());
    console.screen().Write(got);
    return console.screen().Flush() ? 0 : 1;
  });
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(child.Output(), "C97 C27 C91 C65 C13 C98 C10 E E E N");
}

TEST(StreamConsole, AClosedKeyboardIsTheEndOfInput) {
  Child child = Child::OnPipes("", [] {
    ::close(0);
    RealConsole console;
    std::string got;
    for (int i = 0; i < 3; ++i) got += KeyText(console.keyboard().ReadKey()) + " ";
    console.screen().Write(got);
    return console.screen().Flush() ? 0 : 1;
  });
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(child.Output(), "E E E ");
}

TEST(StreamConsole, TheWaitingKeyTestTakesOnlyAnEsc) {
  Child child = Child::OnPipes("\x1bx\x1bz\r\n\x1b", [] {
    RealConsole console;
    Keyboard& keys = console.keyboard();
    std::string got;
    got += WaitingKeyText(keys) + " ";  // the ESC
    got += WaitingKeyText(keys) + " ";  // x stays
    got += KeyText(keys.ReadKey()) + " ";
    got += WaitingKeyText(keys) + " ";
    got += WaitingKeyText(keys) + " ";  // z stays
    got += KeyText(keys.ReadKey()) + " ";
    got += KeyText(keys.ReadKey()) + " ";  // CR LF is one key
    got += WaitingKeyText(keys) + " ";
    got += KeyText(keys.ReadKey());
    console.screen().Write(got);
    return console.screen().Flush() ? 0 : 1;
  });
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(child.Output(), "C27 N C120 C27 N C122 C13 C27 E");
}

TEST(StreamConsole, AResumeIsNoKey) {
  // A stream's transcript stays as it is: nothing is written again after a stop.
  Child child = Child::OnPipes("x", [] {
    RealConsole console;
    ::raise(SIGCONT);
    std::string got = KeyText(console.keyboard().ReadKey());
    got.append(" ").append(KeyText(console.keyboard().ReadKey()));
    console.screen().Write(got);
    return console.screen().Flush() ? 0 : 1;
  });
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(child.Output(), "C120 E");
}

TEST(StreamConsole, ABrokenScreenFailsInsteadOfKilling) {
  Child child = Child::OnPipes(
      "",
      [] {
        RealConsole console;
        const bool buffered = console.screen().Write("lost");
        const bool flushed = console.screen().Flush();
        const bool after = console.screen().Write("more");
        return buffered && !flushed && !after ? 0 : 1;
      },
      false);
  EXPECT_EQ(child.Wait(), 0);
}

}  // namespace
}  // namespace carter::platform
