// The real console on file descriptors 0 (keyboard) and 1 (screen): terminal settings saved and
// given back in one place each, signals read through a signalfd, one key decoder. A screen that
// can block (a pipe, a socket, a terminal) is written only when poll says it takes more, so a
// signal ends the run even while the screen is not being read.
//
// Escape sequences used:
//   ESC [ H        cursor to the top left corner (clear screen, with the next one)
//   ESC [ 2 J      erase the whole screen
// Escape sequences read as one key without a character code:
//   ESC [ params final   (CSI: arrows, Home, End, Insert, Delete, Page Up/Down, F5 and above)
//   ESC O x              (SS3: arrows and Home/End in application mode, F1 to F4)
#include "platform/Terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/OutputBlock.hpp"
#include "platform/SignalReader.hpp"
#include "platform/VisibleText.hpp"

namespace carter::platform {

namespace {

constexpr int InputFd = 0;
constexpr int OutputFd = 1;
// How long the byte after an ESC may take to count as part of an escape sequence, in ms.
constexpr int EscapeTimeoutMs = 30;
// Calls of TakeWaitingKey between two looks at the keyboard and the signals, unless a key was
// read in between: a file run makes a call for every record, a fraction of a microsecond apart.
constexpr int WaitingKeyCalls = 256;
// Screen bytes gathered before they are written out without a Flush.
constexpr std::size_t ScreenBufferLimit = 64 * 1024;
// Bytes written to a screen that can block after poll has found room: a pipe takes that many
// without blocking once it has room at all.
constexpr std::size_t ScreenWriteLimit = PIPE_BUF;
// Once a signal ends the run, how long the screen may take to accept more, in ms, before what is
// left for it is dropped.
constexpr int EndingScreenPatienceMs = 1000;
constexpr unsigned char CrCode = 13;
constexpr unsigned char LfCode = 10;

// Whether a write to the screen may wait for its reader: a pipe, a socket or a terminal.
bool ScreenMayBlock() {
  struct stat info {};
  if (::fstat(OutputFd, &info) != 0) return false;
  return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || ::isatty(OutputFd) == 1;
}

bool ClearScreenWanted() {
  if (::isatty(OutputFd) != 1) return false;
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

Key CharKey(unsigned char code) {
  return Key{KeyKind::Char, code, 0};
}

// A closed fd 0 or 1 gets /dev/null, read-only: the keyboard then ends and the screen fails,
// and a file opened later cannot take its number and be read as keys or written as the screen.
void OccupyIfClosed(int fd) {
  if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
  const int opened = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (opened >= 0 && opened != fd) {
    ::dup2(opened, fd);
    ::close(opened);
  } else if (opened == fd) {
    ::fcntl(fd, F_SETFD, 0);  // a standard stream stays open across exec
  }
}

}  // namespace

struct RealConsole::Impl final : Keyboard, Screen, SignalWatch {
  Impl();
  ~Impl() override;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  Key ReadKey() override;
  bool TakeWaitingKey(Key& key) override;
  bool Write(std::string_view text) override;
  bool WriteLine(std::string_view text) override;
  bool WriteUntrustedLine(std::string_view text) override;
  bool Flush() override;
  bool ClearScreen() override;
  SignalWatch* Signals() override { return this; }
  int Descriptor() const override { return signals_->Descriptor(); }
  int EndingSignal() const override { return endingSignal_; }
  int ReadSignals() override;

 private:
  // ---- terminal settings: saved once, given back in one place ----
  void ApplyRunSettings();
  void RestoreSettings();
  // ---- signals ----
  void TakeSignals();
  std::optional<Key> SignalKey();
  void Suspend();
  // ---- screen bytes ----
  bool FlushOutput(bool watchSignals);
  bool WaitForScreen();
  // ---- keyboard bytes ----
  bool Fill();
  bool WaitForByte(int timeoutMs);
  bool ByteNow();
  unsigned char TakeByte() { return input_[inBegin_++]; }
  void DropLfAfterCr();
  Key DecodeKey();
  Key DecodeEscape();

  bool isTerminal_ = false;
  bool settingsApplied_ = false;
  termios savedSettings_{};
  termios runSettings_{};

  // A broken screen pipe gives EPIPE on write instead of ending the process.
  PipeSignalIgnored pipeIgnored_;
  // Made after fd 0 and 1 are occupied, so that its descriptor is neither; the signals that the
  // console reads as events instead of letting them act at once.
  std::unique_ptr<SignalReader> signals_;
  int signalFd_ = -1;
  // The signal that ends the run, once one has been read; it stays for every later look.
  int endingSignal_ = 0;
  // The run went on after a stop, and the keyboard has not said so yet.
  bool resumed_ = false;

  std::array<unsigned char, 4096> input_{};
  std::size_t inBegin_ = 0;
  std::size_t inEnd_ = 0;
  bool inputEnded_ = false;
  // In a stream a CR was the last byte read: an LF that comes next is the rest of its line end.
  bool lfMayFollowCr_ = false;
  // Calls of TakeWaitingKey left before it looks at the kernel again; reading a key makes the
  // next call look.
  int callsBeforeLook_ = 0;

  OutputBlock output_;
  std::string visible_;  // a line of untrusted text with its control bytes made visible
  bool outputFailed_ = false;
  bool clearWanted_ = false;
  bool screenMayBlock_ = false;
  // The run ends by a signal and the screen has not taken its text in time: it gets no more.
  bool screenAbandoned_ = false;
  // The screen is a terminal: texts of the input are shown with their control bytes visible.
  bool showControls_ = false;
};

RealConsole::Impl::Impl() {
  OccupyIfClosed(InputFd);
  OccupyIfClosed(OutputFd);
  clearWanted_ = ClearScreenWanted();
  screenMayBlock_ = ScreenMayBlock();
  // A buffer that is almost full still takes a line or two before it is written out.
  output_.Reserve(ScreenBufferLimit + 4096);
  showControls_ = ::isatty(OutputFd) == 1;
  signals_ = std::make_unique<SignalReader>(
      std::initializer_list<int>{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT});
  signalFd_ = signals_->Descriptor();

  isTerminal_ = ::isatty(InputFd) == 1 && ::tcgetattr(InputFd, &savedSettings_) == 0;
  if (isTerminal_) {
    runSettings_ = savedSettings_;
    // Keys come one at a time, not a line at a time after Enter: the line editor is ours.
    runSettings_.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    // The program echoes what it accepts itself; a yes/no key is not echoed at all.
    runSettings_.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // ISIG stays on so that Ctrl-C, Ctrl-Z and Ctrl-\ still raise their signals; output
    // processing (OPOST, ONLCR) stays on so that "\n" shows as CR LF.
    // A read returns as soon as one byte is there; poll() does the waiting.
    runSettings_.c_cc[VMIN] = 1;
    runSettings_.c_cc[VTIME] = 0;
    ApplyRunSettings();
  }
}

RealConsole::Impl::~Impl() {
  Flush();
  RestoreSettings();
}

void RealConsole::Impl::ApplyRunSettings() {
  if (!isTerminal_) return;
  // TCSADRAIN, not TCSAFLUSH: keys typed ahead are kept.
  while (::tcsetattr(InputFd, TCSADRAIN, &runSettings_) != 0 && errno == EINTR) {
  }
  settingsApplied_ = true;
}

void RealConsole::Impl::RestoreSettings() {
  if (!settingsApplied_) return;
  // A terminal that stopped taking output would never drain: its settings come back at once.
  const int when = screenAbandoned_ ? TCSANOW : TCSADRAIN;
  while (::tcsetattr(InputFd, when, &savedSettings_) != 0 && errno == EINTR) {
  }
  settingsApplied_ = false;
}

// Stops the process as Ctrl-Z would, with the terminal as it was found, until SIGCONT.
void RealConsole::Impl::Suspend() {
  FlushOutput(false);
  RestoreSettings();
  sigset_t stop;
  ::sigemptyset(&stop);
  ::sigaddset(&stop, SIGTSTP);
  // The default action of the pending SIGTSTP stops the process when it is unblocked; the
  // kernel drops it in an orphaned process group, where nobody could continue the process.
  ::raise(SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  ApplyRunSettings();
}

// Reads the signals that have arrived: Ctrl-Z suspends, SIGCONT resumes, and the first of
// SIGINT, SIGTERM, SIGHUP and SIGQUIT becomes the signal that ends the run. After a stop, a
// terminal's keyboard gives a Resumed key, so that the dialogue can write its question again:
// the shell has written its own lines in the meantime.
void RealConsole::Impl::TakeSignals() {
  while (const int signo = signals_->Next()) {
    if (signo == SIGTSTP) {
      if (endingSignal_ == 0) Suspend();
    } else if (signo == SIGCONT) {
      if (endingSignal_ == 0) {
        ApplyRunSettings();
        resumed_ = isTerminal_;
      }
    } else if (endingSignal_ == 0) {
      endingSignal_ = signo;
    }
  }
}

// For a file operation's wait: no question is waited at, so a resume asks for no new one.
int RealConsole::Impl::ReadSignals() {
  TakeSignals();
  resumed_ = false;
  return endingSignal_;
}

// The key that the signals taken make: the signal that ends the run, else Resumed once.
std::optional<Key> RealConsole::Impl::SignalKey() {
  if (endingSignal_ != 0) return Key{KeyKind::Signal, 0, endingSignal_};
  if (!resumed_) return std::nullopt;
  resumed_ = false;
  return Key{KeyKind::Resumed, 0, 0};
}

// Reads what fd 0 has (at least one byte unless it has ended); false when nothing came.
bool RealConsole::Impl::Fill() {
  if (inputEnded_) return false;
  if (inBegin_ == inEnd_) inBegin_ = inEnd_ = 0;
  if (inEnd_ == input_.size()) {
    std::memmove(input_.data(), input_.data() + inBegin_, inEnd_ - inBegin_);
    inEnd_ -= inBegin_;
    inBegin_ = 0;
  }
  for (;;) {
    const ssize_t got = ::read(InputFd, input_.data() + inEnd_, input_.size() - inEnd_);
    if (got > 0) {
      inEnd_ += static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    // The end of the stream, a hang-up or a read error: no key will ever come again.
    inputEnded_ = true;
    return false;
  }
}

// Whether a byte is buffered, or arrives on fd 0 within timeoutMs.
bool RealConsole::Impl::WaitForByte(int timeoutMs) {
  while (inBegin_ == inEnd_ && !inputEnded_) {
    pollfd in{InputFd, POLLIN, 0};
    const int ready = ::poll(&in, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    if ((in.revents & POLLNVAL) != 0) {
      inputEnded_ = true;
      return false;
    }
    if (!Fill()) return inBegin_ < inEnd_;
  }
  return inBegin_ < inEnd_;
}

bool RealConsole::Impl::ByteNow() {
  return WaitForByte(0);
}

void RealConsole::Impl::DropLfAfterCr() {
  if (!lfMayFollowCr_ || inBegin_ == inEnd_) return;
  lfMayFollowCr_ = false;
  if (input_[inBegin_] == LfCode) ++inBegin_;
}

// One key from the buffered bytes. Precondition: a byte is buffered.
Key RealConsole::Impl::DecodeKey() {
  const unsigned char c = TakeByte();
  if (c == EscCode && isTerminal_) return DecodeEscape();
  if (c == CrCode) {
    // CR LF is one Enter; the LF counts when it is there without waiting.
    if (ByteNow() && input_[inBegin_] == LfCode) {
      ++inBegin_;
    } else if (!isTerminal_) {
      lfMayFollowCr_ = true;
    }
  }
  return CharKey(c);
}

// After an ESC on a terminal: an escape sequence is one Special key, a lone ESC is ESC.
Key RealConsole::Impl::DecodeEscape() {
  if (!WaitForByte(EscapeTimeoutMs)) return CharKey(EscCode);
  const unsigned char introducer = input_[inBegin_];
  if (introducer != '[' && introducer != 'O') return CharKey(EscCode);
  ++inBegin_;
  const Key special{KeyKind::Special, 0, 0};
  if (introducer == 'O') {
    if (WaitForByte(EscapeTimeoutMs)) ++inBegin_;
    return special;
  }
  // CSI: parameter and intermediate bytes (0x20 to 0x3F), then a final byte (0x40 to 0x7E).
  while (WaitForByte(EscapeTimeoutMs)) {
    const unsigned char b = input_[inBegin_];
    if (b < 0x20 || b > 0x7E) break;  // not part of a sequence: it stays a key of its own
    ++inBegin_;
    if (b >= 0x40) break;
  }
  return special;
}

Key RealConsole::Impl::ReadKey() {
  callsBeforeLook_ = 0;
  for (;;) {
    if (auto signal = SignalKey()) return *signal;
    DropLfAfterCr();
    if (inBegin_ < inEnd_) return DecodeKey();
    if (inputEnded_) return Key{KeyKind::EndOfInput, 0, 0};
    Flush();
    std::array<pollfd, 2> fds{{{InputFd, POLLIN, 0}, {signalFd_, POLLIN, 0}}};
    const nfds_t count = signalFd_ >= 0 ? 2 : 1;
    const int ready = ::poll(fds.data(), count, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      inputEnded_ = true;  // poll itself fails: waiting again would not help
      continue;
    }
    if (count == 2 && fds[1].revents != 0) {
      TakeSignals();
      if (auto signal = SignalKey()) return *signal;
    }
    if ((fds[0].revents & POLLNVAL) != 0) {
      inputEnded_ = true;
    } else if (fds[0].revents != 0) {
      Fill();
    }
  }
}

bool RealConsole::Impl::TakeWaitingKey(Key& key) {
  // key = the key taken; true.
  const auto taken = [&key](const Key& k) {
    key = k;
    return true;
  };
  if (auto signal = SignalKey()) return taken(*signal);
  DropLfAfterCr();
  const bool buffered = inBegin_ < inEnd_;
  if (buffered && isTerminal_) return taken(DecodeKey());
  if (buffered && input_[inBegin_] == EscCode) return taken(CharKey(TakeByte()));
  // Looking at the kernel costs system calls: between two reads of a key, do it only every so
  // many calls, which in a file run is still well within a millisecond.
  if (callsBeforeLook_ > 0) {
    --callsBeforeLook_;
    return false;
  }
  callsBeforeLook_ = WaitingKeyCalls;
  TakeSignals();
  if (auto signal = SignalKey()) return taken(*signal);
  // A stream's waiting byte that is not ESC stays the next key.
  if (buffered || inputEnded_) return false;
  if (!ByteNow()) return false;
  DropLfAfterCr();
  if (inBegin_ == inEnd_) return false;
  if (isTerminal_) return taken(DecodeKey());
  if (input_[inBegin_] == EscCode) return taken(CharKey(TakeByte()));
  return false;
}

bool RealConsole::Impl::Write(std::string_view text) {
  if (outputFailed_) return false;
  output_.Append(text);
  if (output_.size() >= ScreenBufferLimit) return Flush();
  return true;
}

bool RealConsole::Impl::WriteLine(std::string_view text) {
  if (outputFailed_) return false;
  output_.Append(text, '\n');
  if (output_.size() >= ScreenBufferLimit) return Flush();
  return true;
}

bool RealConsole::Impl::WriteUntrustedLine(std::string_view text) {
  if (!showControls_) return WriteLine(text);
  if (outputFailed_) return false;
  visible_.clear();
  AppendVisible(visible_, text);
  output_.Append(visible_, '\n');
  if (output_.size() >= ScreenBufferLimit) return Flush();
  return true;
}

bool RealConsole::Impl::Flush() {
  return FlushOutput(true);
}

// Waits until a screen that can block takes more; false when it should get nothing more: a
// signal ends the run and the screen has not taken anything for a while.
bool RealConsole::Impl::WaitForScreen() {
  for (;;) {
    if (screenAbandoned_) return false;
    const bool ending = endingSignal_ != 0;
    std::array<pollfd, 2> fds{{{OutputFd, POLLOUT, 0}, {ending ? -1 : signalFd_, POLLIN, 0}}};
    const int ready = ::poll(fds.data(), fds.size(), ending ? EndingScreenPatienceMs : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return true;  // the write itself then tells what is wrong
    if (ready == 0) {
      screenAbandoned_ = true;
      return false;
    }
    if (fds[1].revents != 0) ReadSignals();
    if (fds[0].revents != 0) return true;
  }
}

bool RealConsole::Impl::FlushOutput(bool watchSignals) {
  std::size_t done = 0;
  while (!outputFailed_ && done < output_.size()) {
    std::size_t size = output_.size() - done;
    if (screenMayBlock_ && watchSignals) {
      if (!WaitForScreen()) break;
      size = std::min(size, ScreenWriteLimit);
    }
    const ssize_t written = ::write(OutputFd, output_.data() + done, size);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking screen: wait until it takes more.
      pollfd out{OutputFd, POLLOUT, 0};
      if (::poll(&out, 1, -1) < 0 && errno != EINTR) outputFailed_ = true;
    } else {
      outputFailed_ = true;
    }
  }
  output_.clear();
  return !outputFailed_;
}

bool RealConsole::Impl::ClearScreen() {
  if (!clearWanted_) return !outputFailed_;
  return Write("\x1b[H\x1b[2J");
}

RealConsole::RealConsole() : impl_(std::make_unique<Impl>()) {}

RealConsole::~RealConsole() = default;

Keyboard& RealConsole::keyboard() {
  return *impl_;
}

Screen& RealConsole::screen() {
  return *impl_;
}

}  // namespace carter::platform
