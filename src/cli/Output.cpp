// Results written with write(2) in blocks; a file is made under a temporary name and renamed.
#include "cli/Output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace carter::cli {

namespace {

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

}  // namespace

Output::~Output() {
  Abandon();
  if (fd_ > STDERR_FILENO) ::close(fd_);
}

bool Output::Open(const std::string& name, std::string& error) {
  buffer_.reserve(FlushSize + 4096);
  if (name.empty() || name == "-") {
    fd_ = STDOUT_FILENO;
    name_ = "(standard output)";
    return true;
  }
  name_ = name;
  struct stat status {};
  const bool exists = ::stat(name.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) {
    error = "cannot write " + name + ": it is a directory";
    return false;
  }
  // A device or a pipe cannot be replaced: it is written directly.
  if (exists && !S_ISREG(status.st_mode)) {
    fd_ = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) {
      error = "cannot write " + name + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }
  std::string pattern = DirectoryOf(name) + "/." + BaseOf(name) + ".carter-XXXXXX";
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  fd_ = ::mkstemp(path.data());
  if (fd_ < 0) {
    error = "cannot write " + name + ": " + std::strerror(errno);
    return false;
  }
  temporaryName_ = path.data();
  // The file keeps the permissions of the one it replaces, or gets those of a new file.
  ::fchmod(fd_, exists ? (status.st_mode & 07777) : NewFileMode());
  return true;
}

bool Output::Flush() {
  const char* data = buffer_.data();
  std::size_t size = buffer_.size();
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error_ = "cannot write " + name_ + ": " + std::strerror(written < 0 ? errno : ENOSPC);
      buffer_.clear();
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  buffer_.clear();
  return true;
}

bool Output::Finish(std::string& error) {
  if (!Flush()) {
    error = error_;
    return false;
  }
  if (temporaryName_.empty()) return true;
  if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
    fd_ = -1;
    error = "cannot write " + name_ + ": " + std::strerror(errno);
    return false;
  }
  fd_ = -1;
  if (::rename(temporaryName_.c_str(), name_.c_str()) != 0) {
    error = "cannot write " + name_ + ": " + std::strerror(errno);
    return false;
  }
  temporaryName_.clear();
  return true;
}

void Output::Abandon() {
  if (temporaryName_.empty()) return;
  ::unlink(temporaryName_.c_str());
  temporaryName_.clear();
}

}  // namespace carter::cli
