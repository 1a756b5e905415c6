// Results written with write(2) in blocks; a regular file is made under a temporary name beside
// it and renamed, anything else is written directly.
#include "cli/Output.hpp"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/VisibleText.hpp"

namespace carter::cli {

namespace {

// Symbolic links followed from the name to the file, at most, as the kernel allows.
constexpr int MaxLinks = 40;
// The end of a temporary file's name: what it is, and room for mkstemp's six characters.
constexpr std::string_view TemporarySuffix = ".carter-unfinished-XXXXXX";
// Once a signal ends the run, how long a pipe or a terminal may take to accept more, in ms,
// before what is left for it is dropped.
constexpr int EndingPatienceMs = 1000;
// How long to wait before trying again to open a FIFO that has no reader yet, in ms.
constexpr int ReaderRetryMs = 20;

std::string DirectoryOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

std::string BaseOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The permissions a new file gets from the umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// Whether a directory lies in /proc, whose links (/proc/self/fd/1, which /dev/stdout and
// /dev/fd/1 lead to) stand for open files, not for names that could be replaced.
bool IsProcessDirectory(const std::string& directory) {
  struct statfs info {};
  return ::statfs(directory.c_str(), &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

// The descriptor of this process that a link /proc/<this process>/fd/N stands for.
std::optional<int> OwnDescriptor(const std::string& path) {
  char* const real = ::realpath(DirectoryOf(path).c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  const bool own = std::string(real) == "/proc/" + std::to_string(::getpid()) + "/fd";
  std::free(real);
  const std::string base = BaseOf(path);
  if (!own || base.empty() || base.find_first_not_of("0123456789") != std::string::npos ||
      base.size() > 9) {
    return std::nullopt;
  }
  return std::stoi(base);
}

// The name of a temporary file beside the file at path: hidden, saying what it is, within the
// directory's limit on the length of a name (a long base is cut, never inside a UTF-8 character).
std::string TemporaryPattern(const std::string& path) {
  const std::string directory = DirectoryOf(path);
  const long limit = ::pathconf(directory.c_str(), _PC_NAME_MAX);
  const std::size_t maxName = limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
  std::string base = BaseOf(path);
  const std::size_t room = maxName - 1 - TemporarySuffix.size();
  if (base.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base.resize(cut);
  }
  return (directory == "/" ? "" : directory) + "/." + base + std::string(TemporarySuffix);
}

// Opens a file that is written directly; a FIFO without a reader is waited for, watching the
// signals (-1 with EINTR when they end the run).
int OpenForWriting(const std::string& path, platform::SignalWatch* signals) {
  for (;;) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    const int reason = errno;
    struct stat status {};
    if (reason != ENXIO || ::stat(path.c_str(), &status) != 0 || !S_ISFIFO(status.st_mode)) {
      errno = reason;
      return -1;
    }
    pollfd signal{signals != nullptr ? signals->Descriptor() : -1, POLLIN, 0};
    if (::poll(&signal, 1, ReaderRetryMs) > 0 && signals->ReadSignals() != 0) {
      errno = EINTR;
      return -1;
    }
  }
}

std::string Reason(int error) {
  return std::strerror(error);
}

}  // namespace

Output::~Output() {
  Abandon();
  if (ownsFd_) ::close(fd_);
}

bool Output::Open(const std::string& name, platform::SignalWatch* signals, std::string& error) {
  signals_ = signals;
  buffer_.Reserve(FlushSize + 4096);
  if (name.empty() || name == "-") {
    fd_ = STDOUT_FILENO;
    name_ = "(standard output)";
    Described();
    return true;
  }
  name_ = name;
  const auto failed = [&](const std::string& reason) {
    error = "cannot write " + name + ": " + reason;
    return false;
  };
  if (name.back() == '/') {
    struct stat status {};
    if (::stat(name.c_str(), &status) == 0) return failed("it is a directory");
    return failed("a name ending in / names a directory, not a file");
  }
  // The links are followed one by one: the file at their end is the one replaced.
  std::string path = name;
  for (int links = 0;; ++links) {
    if (IsProcessDirectory(DirectoryOf(path))) return OpenDirectly(path, error);
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      if (errno == ENOENT) return OpenTemporary(path, error);
      return failed(Reason(errno));
    }
    if (S_ISDIR(status.st_mode)) return failed("it is a directory");
    if (!S_ISLNK(status.st_mode)) {
      if (S_ISREG(status.st_mode)) return OpenTemporary(path, error);
      return OpenDirectly(path, error);
    }
    if (links == MaxLinks) return failed(Reason(ELOOP));
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t size = ::readlink(path.c_str(), target.data(), target.size() - 1);
    if (size < 0) return failed(Reason(errno));
    const std::string next(target.data(), static_cast<std::size_t>(size));
    path = next.front() == '/' ? next : DirectoryOf(path) + "/" + next;
  }
}

// A terminal, a FIFO, a device or an open file of /proc: written as it stands.
bool Output::OpenDirectly(const std::string& path, std::string& error) {
  if (const std::optional<int> own = OwnDescriptor(path)) {
    // One of this process's own descriptors (-o /dev/stdout): written where it stands, at its
    // offset, as the shell opened it (> or >>).
    fd_ = ::fcntl(*own, F_DUPFD_CLOEXEC, 3);
  } else {
    fd_ = OpenForWriting(path, signals_);
  }
  if (fd_ < 0) {
    error = "cannot write " + name_ + ": " + Reason(errno);
    return false;
  }
  ownsFd_ = true;
  struct stat status {};
  if (::fstat(fd_, &status) == 0 && S_ISDIR(status.st_mode)) {
    error = "cannot write " + name_ + ": it is a directory";
    return false;
  }
  Described();
  return true;
}

bool Output::OpenTemporary(const std::string& path, std::string& error) {
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  std::string pattern = TemporaryPattern(path);
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error = "cannot write " + name_ + ": cannot make a file in the directory " + DirectoryOf(path) +
            ": " + Reason(errno);
    return false;
  }
  ownsFd_ = true;
  temporaryName_ = pattern;
  path_ = path;
  if (exists) {
    // The owner and group of the old file where the process may give them (root may), else at
    // least the group; the permissions without set-user and set-group bits, which would give
    // the new owner's rights to whoever runs the file.
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
      [[maybe_unused]] const int ignored = ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
    }
    ::fchmod(fd_, old.st_mode & 0777);
  } else {
    ::fchmod(fd_, NewFileMode());
  }
  Described();
  return true;
}

// What kind of file the results go to.
void Output::Described() {
  struct stat status {};
  isTerminal_ = ::isatty(fd_) == 1;
  mayBlock_ = isTerminal_ || (::fstat(fd_, &status) == 0 &&
                              (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)));
}

bool Output::Flush() {
  if (buffer_.Empty()) return true;
  const char* data = buffer_.View().data();
  std::size_t size = buffer_.Size();
  if (isTerminal_) {
    visible_.clear();
    platform::AppendVisibleResults(visible_, buffer_.View());
    data = visible_.data();
    size = visible_.size();
  }
  const bool written = WriteOut(data, size);
  buffer_.Clear();
  if (!written) return false;
  // A file never waits: the signals are looked at once a block.
  if (!mayBlock_ && signals_ != nullptr && signals_->ReadSignals() != 0) {
    interrupted_ = signals_->EndingSignal();
    error_ = "interrupted";
    return false;
  }
  return true;
}

// Writes a block of whole records. Once a signal ends the run, the block is still written whole
// when the reader takes it in time, so that it ends at a record's end.
bool Output::WriteOut(const char* data, std::size_t size) {
  while (size > 0) {
    std::size_t piece = size;
    if (mayBlock_) {
      if (!WaitForRoom()) return false;
      // poll has found room: a pipe takes that much without waiting.
      piece = std::min<std::size_t>(size, PIPE_BUF);
    }
    const ssize_t written = ::write(fd_, data, piece);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int reason = written < 0 ? errno : ENOSPC;
      brokenPipe_ = reason == EPIPE;
      error_ = "cannot write " + name_ + ": " + Reason(reason);
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  if (signals_ != nullptr && signals_->EndingSignal() != 0) {
    interrupted_ = signals_->EndingSignal();
    error_ = "interrupted";
    return false;
  }
  return true;
}

// Waits until the output takes more, watching the signals; false when it should get nothing
// more: a signal ends the run and the reader has taken nothing for a while.
bool Output::WaitForRoom() {
  for (;;) {
    const bool ending = signals_ == nullptr || signals_->EndingSignal() != 0;
    const int signalFd = ending ? -1 : signals_->Descriptor();
    pollfd fds[2] = {{fd_, POLLOUT, 0}, {signalFd, POLLIN, 0}};
    const bool patient = ending && signals_ != nullptr;
    const int ready = ::poll(fds, 2, patient ? EndingPatienceMs : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return true;  // the write itself then tells what is wrong
    if (ready == 0) {
      interrupted_ = signals_->EndingSignal();
      error_ = "interrupted";
      return false;
    }
    if (fds[1].revents != 0) signals_->ReadSignals();
    if (fds[0].revents != 0) return true;
  }
}

bool Output::Finish(std::string& error) {
  if (!Flush()) {
    error = error_;
    return false;
  }
  if (temporaryName_.empty()) {
    if (ownsFd_) {
      ownsFd_ = false;
      if (::close(fd_) != 0 && errno != EINTR) {
        error = "cannot write " + name_ + ": " + Reason(errno);
        return false;
      }
    }
    return true;
  }
  ownsFd_ = false;
  if (::fsync(fd_) != 0) {
    error = "cannot write " + name_ + ": " + Reason(errno);
    ::close(fd_);
    return false;
  }
  if (::close(fd_) != 0) {
    error = "cannot write " + name_ + ": " + Reason(errno);
    return false;
  }
  if (::rename(temporaryName_.c_str(), path_.c_str()) != 0) {
    error = "cannot write " + name_ + ": " + Reason(errno);
    return false;
  }
  temporaryName_.clear();
  return true;
}

void Output::EndBySignal() {
  if (!temporaryName_.empty()) return Abandon();
  Flush();
}

void Output::Abandon() {
  if (temporaryName_.empty()) return;
  ::unlink(temporaryName_.c_str());
  temporaryName_.clear();
  buffer_.Clear();
}

}  // namespace carter::cli
