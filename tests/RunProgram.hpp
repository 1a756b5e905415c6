// Runs a built program as a user runs it: arguments, a file on standard input, and standard
// output and standard error gathered whole, both at once, so that neither pipe can fill and
// stall the program.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace carter::test {

struct Ran {
  std::string out;
  std::string err;
  int status = -1;  // the exit code, or 1000 and the signal that ended the program
};

struct Streams {
  const char* stdoutPath = nullptr;  // receives standard output instead of a pipe
  bool closeStdout = false;          // the program starts without a standard output
  const char* directory = nullptr;   // the working directory, else the test's own
};

// An empty stdinPath starts the program without a standard input.
inline Ran RunProgram(const char* program, const std::vector<std::string>& arguments,
                      const std::string& stdinPath, const Streams& streams = {}) {
  std::vector<char*> argv{const_cast<char*>(program)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int out[2];
  int err[2];
  if (::pipe(out) != 0) return {};
  if (::pipe(err) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return {};
  }
  const pid_t child = ::fork();
  if (child == 0) {
    if (streams.directory != nullptr && ::chdir(streams.directory) != 0) ::_exit(126);
    if (stdinPath.empty()) {
      ::close(0);  // the program starts without a standard input
    } else {
      ::dup2(::open(stdinPath.c_str(), O_RDONLY), 0);
    }
    if (streams.closeStdout) {
      ::close(1);
    } else {
      ::dup2(streams.stdoutPath != nullptr ? ::open(streams.stdoutPath, O_WRONLY) : out[1], 1);
    }
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(out[1]);
    ::close(err[0]);
    ::close(err[1]);
    ::execv(program, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Ran ran;
  pollfd pipes[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&ran.out, &ran.err};
  int open = 2;
  while (open > 0) {
    if (::poll(pipes, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (pipes[i].fd < 0 || pipes[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t got = ::read(pipes[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        ::close(pipes[i].fd);
        pipes[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& pipe : pipes) {
    if (pipe.fd >= 0) ::close(pipe.fd);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  return ran;
}

}  // namespace carter::test
