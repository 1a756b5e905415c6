// The real console: standard input as the keyboard and standard output as the screen.
// A terminal is switched to non-canonical mode without echo for the whole run and given its old
// settings back on every way out; SIGINT, SIGTERM and SIGHUP arrive as Signal keys; Ctrl-Z
// suspends with the old settings and resumes with the run's own.
#pragma once

#include <memory>

#include "platform/KeyboardScreen.hpp"

namespace carter::platform {

class RealConsole {
 public:
  // Starts the console on file descriptors 0 and 1.
  RealConsole();
  // Gives the terminal its old settings back.
  ~RealConsole();
  RealConsole(const RealConsole&) = delete;
  RealConsole& operator=(const RealConsole&) = delete;

  Keyboard& keyboard();
  Screen& screen();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace carter::platform
