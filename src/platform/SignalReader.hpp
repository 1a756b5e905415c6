// Signals read as events instead of acting at once: they are blocked and read through a
// signalfd, a descriptor that a wait polls beside its file. A signal ignored when the program
// started (nohup, a background job) stays ignored; SIGCONT is always read. The old signal mask
// comes back at the end. Also the end signals of a run without a console, and SIGPIPE ignored.
#pragma once

#include <signal.h>

#include <array>
#include <initializer_list>

#include "platform/SignalWatch.hpp"

namespace carter::platform {

// The signals that end a run: the program stops cleanly and exits with 128 + the signal.
inline constexpr std::array<int, 4> EndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

class SignalReader {
 public:
  explicit SignalReader(std::initializer_list<int> signals);
  ~SignalReader();
  SignalReader(const SignalReader&) = delete;
  SignalReader& operator=(const SignalReader&) = delete;

  // Polls readable when a signal waits to be read; -1 without a signalfd, when the signals keep
  // their usual actions rather than being lost.
  int Descriptor() const { return fd_; }
  // The next signal that has arrived and not been read, else 0; never waits.
  int Next();

 private:
  int fd_ = -1;
  sigset_t handled_{};
  sigset_t oldMask_{};
};

// SIGPIPE ignored while it lives, so that a write to a pipe nobody reads fails with EPIPE and
// the run can end in its own way.
class PipeSignalIgnored {
 public:
  PipeSignalIgnored();
  ~PipeSignalIgnored();
  PipeSignalIgnored(const PipeSignalIgnored&) = delete;
  PipeSignalIgnored& operator=(const PipeSignalIgnored&) = delete;

 private:
  struct sigaction old_ {};
};

// The watch of a run without a console: the ending signals read as events; Ctrl-Z keeps its
// usual action, as nothing about the terminal needs to be given back.
class EndingSignalWatch final : public SignalWatch {
 public:
  EndingSignalWatch();
  int Descriptor() const override { return reader_.Descriptor(); }
  int EndingSignal() const override { return ending_; }
  int ReadSignals() override;

 private:
  SignalReader reader_;
  int ending_ = 0;
};

}  // namespace carter::platform
