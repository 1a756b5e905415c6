// Signals through a signalfd, the descriptor kept above the standard streams.
#include "platform/SignalReader.hpp"

#include <fcntl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

namespace carter::platform {

namespace {

bool IsIgnored(int signo) {
  struct sigaction action {};
  // A null new action makes sigaction only report the current one; a failed query counts as not
  // ignored.
  return ::sigaction(signo, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

// Moves a descriptor above the standard streams, so that a stream opened later cannot be it.
int AboveStandardStreams(int fd) {
  if (fd < 0 || fd > 2) return fd;
  // The copy gets the lowest free number from 3 up. If that fails, the result is -1, which the
  // constructor treats as having no signalfd.
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return moved;
}

}  // namespace

SignalReader::SignalReader(std::initializer_list<int> signals) {
  ::sigemptyset(&handled_);
  for (const int signo : signals) {
    if (signo == SIGCONT || !IsIgnored(signo)) ::sigaddset(&handled_, signo);
  }
  ::sigprocmask(SIG_BLOCK, &handled_, &oldMask_);
  // The signals are blocked before this, so one arriving in between stays pending and can still be
  // read here.
  fd_ = AboveStandardStreams(::signalfd(-1, &handled_, SFD_NONBLOCK | SFD_CLOEXEC));
  if (fd_ < 0) ::sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
}

SignalReader::~SignalReader() {
  // Without a descriptor the constructor has already put the old mask back.
  if (fd_ < 0) return;
  ::close(fd_);
  ::sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
}

int SignalReader::Next() {
  if (fd_ < 0) return 0;
  for (;;) {
    signalfd_siginfo info{};
    const ssize_t got = ::read(fd_, &info, sizeof info);
    if (got < 0 && errno == EINTR) continue;
    // The descriptor is non-blocking, so with nothing pending read fails with EAGAIN and this
    // gives 0.
    if (got != static_cast<ssize_t>(sizeof info)) return 0;
    return static_cast<int>(info.ssi_signo);
  }
}

PipeSignalIgnored::PipeSignalIgnored() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &old_);
}

PipeSignalIgnored::~PipeSignalIgnored() {
  ::sigaction(SIGPIPE, &old_, nullptr);
}

EndingSignalWatch::EndingSignalWatch()
    : reader_{EndingSignals[0], EndingSignals[1], EndingSignals[2], EndingSignals[3]} {}

int EndingSignalWatch::ReadSignals() {
  while (const int signo = reader_.Next()) {
    // Later signals are read but dropped: 15 and then 2 leaves ending_ at 15.
    if (ending_ == 0) ending_ = signo;
  }
  return ending_;
}

}  // namespace carter::platform
