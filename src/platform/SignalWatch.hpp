// The run's signals as a file operation that may wait sees them: a descriptor to poll beside
// the file's own, and the signal that ends the run once one has come. The console provides it;
// without one (scripted tests) nothing is watched.
#pragma once

namespace carter::platform {

class SignalWatch {
 public:
  virtual ~SignalWatch() = default;
  // Polls readable when a signal has arrived and not been read; -1 when there is none.
  virtual int Descriptor() const = 0;
  // The signal that ends the run (SIGINT, SIGTERM, SIGHUP or SIGQUIT) once one has been read,
  // else 0; no system call.
  virtual int EndingSignal() const = 0;
  // Reads the signals that have arrived (Ctrl-Z suspends and resumes in here), then gives
  // EndingSignal().
  virtual int ReadSignals() = 0;
};

}  // namespace carter::platform
