// Text files on POSIX file descriptors: input read in large chunks and cut into lines at CR LF,
// CR or LF (Ctrl-Z ends the text), output gathered in a buffer and written out at line
// boundaries. Every system call is checked and EINTR is retried. Descriptors are non-blocking:
// every wait is a poll that watches the run's signals too.
#include "platform/TextFile.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/ByteScan.hpp"

namespace carter::platform {

namespace {

// Size of one read from an input file and of the output buffer, in bytes.
constexpr std::size_t ChunkSize = 64 * 1024;
// Ctrl-Z, the character that ends a text wherever it stands.
constexpr char CtrlZ = 26;
constexpr char Cr = '\r';
constexpr char Lf = '\n';

// How long to wait before trying again to open a FIFO for writing that has no reader, in ms.
constexpr int ReaderRetryMs = 20;

// Waits until fd is ready for events, watching the signals; the signal that ends the run, else
// 0. A regular file is always ready: then this is one look at the signals for a whole chunk.
int WaitReady(int fd, short events, SignalWatch* signals) {
  for (;;) {
    if (signals != nullptr && signals->EndingSignal() != 0) return signals->EndingSignal();
    pollfd fds[2] = {{fd, events, 0}, {signals != nullptr ? signals->Descriptor() : -1, POLLIN, 0}};
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return 0;  // the read or write itself then tells what is wrong
    if (fds[1].revents != 0 && signals->ReadSignals() != 0) return signals->EndingSignal();
    if (fds[0].revents != 0) return 0;
  }
}

enum class WriteOutcome { Done, Failed, Interrupted };

// Writes all of data, waiting while a pipe is full; done counts the bytes written. Failed when
// a write failed or could not make progress (a full disk).
WriteOutcome WriteAll(int fd, const char* data, std::size_t size, const WriteCall& write,
                      SignalWatch* signals, std::size_t& done) {
  done = 0;
  while (done < size) {
    const ssize_t written =
        write ? write(fd, data + done, size - done) : ::write(fd, data + done, size - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return WriteOutcome::Failed;
      if (WaitReady(fd, POLLOUT, signals) != 0) return WriteOutcome::Interrupted;
      continue;
    }
    if (written == 0) return WriteOutcome::Failed;
    done += static_cast<std::size_t>(written);
  }
  return WriteOutcome::Done;
}

// The first line end or Ctrl-Z in [first, last), or last.
const char* FindLineStop(const char* first, const char* last) {
  const std::string_view text(first, static_cast<std::size_t>(last - first));
  constexpr ByteSet LineStops(Cr, Lf, CtrlZ);
  return first + FindFirstOf(text, 0, LineStops);
}

}  // namespace

bool FileExists(const std::string& name) {
  if (name.empty()) return false;
  struct stat named {};
  // A FIFO is not opened just to look at it: a writer waiting for its reader would get in and
  // then find nobody there.
  if (::stat(name.c_str(), &named) == 0 && S_ISFIFO(named.st_mode)) {
    return ::access(name.c_str(), R_OK) == 0;
  }
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const bool isFile = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  ::close(fd);
  return isFile;
}

bool EntryExists(const std::string& name) {
  struct stat info {};
  if (name.empty()) return false;
  if (::stat(name.c_str(), &info) == 0) return !S_ISDIR(info.st_mode);
  return ::lstat(name.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool SameFile(const std::string& first, const std::string& second) {
  struct stat a {};
  struct stat b {};
  if (first.empty() || second.empty()) return false;
  if (::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// ---- InputTextFile ----

InputTextFile::~InputTextFile() {
  Close();
}

bool InputTextFile::Open(const std::string& name, SignalWatch* signals) {
  Close();
  failed_ = false;
  ended_ = false;
  interrupted_ = 0;
  begin_ = end_ = 0;
  if (name.empty()) return false;
  // Non-blocking: a FIFO opens at once, and its writer is waited for with the signals watched.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  // A directory opens but is no text file.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  ownsFd_ = true;
  signals_ = signals;
  buffer_.resize(ChunkSize);
  return true;
}

void InputTextFile::ReadDescriptor(int fd, SignalWatch* signals) {
  Close();
  failed_ = false;
  ended_ = false;
  interrupted_ = 0;
  begin_ = end_ = 0;
  if (fd < 0) return;
  fd_ = fd;
  ownsFd_ = false;
  signals_ = signals;
  buffer_.resize(ChunkSize);
}

bool InputTextFile::Fill() {
  begin_ = end_ = 0;
  if (ended_ || fd_ < 0) return false;
  for (;;) {
    // Also before a read that would not wait: an endless file still lets a signal end the run.
    if (const int signo = WaitReady(fd_, POLLIN, signals_)) {
      interrupted_ = signo;
      ended_ = true;
      return false;
    }
    const ssize_t got = read_ ? read_(fd_, buffer_.data(), buffer_.size())
                              : ::read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      end_ = static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (got < 0) failed_ = true;
    ended_ = true;
    return false;
  }
}

bool InputTextFile::AtEnd() {
  if (begin_ == end_ && !Fill()) return true;
  if (buffer_[begin_] == CtrlZ) {
    // Nothing after a Ctrl-Z belongs to the text.
    ended_ = true;
    begin_ = end_ = 0;
    return true;
  }
  return false;
}

void InputTextFile::ReadLine(std::string& line, std::size_t maxLength) {
  line.clear();
  for (;;) {
    if (begin_ == end_ && !Fill()) return;  // a last line without line end
    const char* first = buffer_.data() + begin_;
    const char* last = buffer_.data() + end_;
    const char* stop = FindLineStop(first, last);
    const std::size_t room = maxLength - std::min(maxLength, line.size());
    line.append(first, std::min(room, static_cast<std::size_t>(stop - first)));
    begin_ = static_cast<std::size_t>(stop - buffer_.data());
    if (stop == last) continue;
    const char c = *stop;
    if (c == CtrlZ) {
      ended_ = true;
      begin_ = end_ = 0;
      return;
    }
    ++begin_;
    // A CR may be followed by its LF in the next chunk.
    if (c == Cr && (begin_ < end_ || Fill()) && buffer_[begin_] == Lf) ++begin_;
    return;
  }
}

std::string_view InputTextFile::ReadLineView(std::string& storage, std::size_t maxLength) {
  const char* first = buffer_.data() + begin_;
  const char* last = buffer_.data() + end_;
  const char* stop = FindLineStop(first, last);
  // A line cut by the end of the buffer, or a CR whose LF may be in the next chunk, is put
  // together in storage.
  if (stop == last || (*stop == Cr && stop + 1 == last)) {
    ReadLine(storage, maxLength);
    return storage;
  }
  const std::string_view line(first, std::min(maxLength, static_cast<std::size_t>(stop - first)));
  begin_ = static_cast<std::size_t>(stop - buffer_.data()) + 1;
  if (*stop == CtrlZ) {
    // The buffer stays as it is: nothing is read after a Ctrl-Z.
    ended_ = true;
    begin_ = end_ = 0;
  } else if (*stop == Cr && buffer_[begin_] == Lf) {
    ++begin_;
  }
  return line;
}

bool InputTextFile::Close() {
  if (fd_ < 0) return true;
  const bool closed = !ownsFd_ || ::close(fd_) == 0;
  fd_ = -1;
  ended_ = true;
  begin_ = end_ = 0;
  return closed;
}

// ---- OutputTextFile ----

OutputTextFile::~OutputTextFile() {
  Close();
}

bool OutputTextFile::Opened(int fd, SignalWatch* signals) {
  struct stat info {};
  fd_ = fd;
  signals_ = signals;
  isFifo_ = ::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
  // A buffer that is almost full still has the room of a line or two to build in place
  // (LineRoom) without growing.
  buffer_.Reserve(ChunkSize + 4096);
  return true;
}

bool OutputTextFile::Create(const std::string& name, SignalWatch* signals) {
  Close();
  failed_ = false;
  interrupted_ = 0;
  written_ = 0;
  buffer_.clear();
  if (name.empty()) return false;
  // O_EXCL: a link planted at the name since it was looked at is not followed.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666);
  return fd >= 0 && Opened(fd, signals);
}

// Waits a moment for a FIFO to get its reader; false when a signal ends the run instead.
bool OutputTextFile::WaitForReader() {
  pollfd fd{signals_ != nullptr ? signals_->Descriptor() : -1, POLLIN, 0};
  if (signals_ != nullptr && signals_->EndingSignal() == 0 && ::poll(&fd, 1, ReaderRetryMs) > 0) {
    signals_->ReadSignals();
  } else if (signals_ == nullptr) {
    ::poll(nullptr, 0, ReaderRetryMs);
  }
  interrupted_ = signals_ != nullptr ? signals_->EndingSignal() : 0;
  return interrupted_ == 0;
}

bool OutputTextFile::Replace(const std::string& name, SignalWatch* signals) {
  Close();
  failed_ = false;
  interrupted_ = 0;
  written_ = 0;
  buffer_.clear();
  signals_ = signals;
  if (name.empty()) return false;
  for (;;) {
    // No O_CREAT: nothing is ever created through a link here.
    const int fd = ::open(name.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) return Opened(fd, signals);
    if (errno == EINTR) continue;
    // A FIFO that nobody reads yet: a blocking open would wait for its reader.
    if (errno == ENXIO) {
      if (!WaitForReader()) return false;
      continue;
    }
    if (errno != ENOENT) return false;
    struct stat info {};
    // A link that leads nowhere is replaced itself; its target is not made.
    if (::lstat(name.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && ::unlink(name.c_str()) != 0) {
      return false;
    }
    return Create(name, signals);
  }
}

bool OutputTextFile::WriteLine(std::string_view line) {
  char* const room = LineRoom(line.size());
  if (!line.empty()) std::memcpy(room, line.data(), line.size());
  return AddLine(line.size());
}

bool OutputTextFile::AddLine(std::size_t length) {
  if (fd_ < 0 || failed_) return false;
  // The buffer always ends at a line boundary when it is written out: the lines before this one
  // go first, and it moves to the front.
  if (!buffer_.empty() && buffer_.size() + length + 2 > ChunkSize) {
    const std::size_t at = buffer_.size();
    if (!Flush()) return false;
    buffer_.MoveToFront(at, length);
  } else {
    buffer_.Add(length);
  }
  // The line end, CR LF.
  buffer_.Append(std::string_view("\r\n"));
  return buffer_.size() < ChunkSize || Flush();
}

bool OutputTextFile::Flush() {
  if (fd_ < 0 || failed_) return false;
  if (buffer_.empty()) return true;
  const std::string_view held = buffer_.view();
  std::size_t done = 0;
  WriteOutcome outcome = WriteOutcome::Done;
  if (!isFifo_) {
    outcome = WriteAll(fd_, buffer_.data(), buffer_.size(), write_, signals_, done);
  }
  // A FIFO takes a write of at most PIPE_BUF bytes whole or not at all: in pieces of whole lines
  // that size, it never holds half a line when a signal stops the writing.
  while (isFifo_ && outcome == WriteOutcome::Done && done < buffer_.size()) {
    const std::size_t last = std::min(buffer_.size(), done + PIPE_BUF) - 1;
    std::size_t end = held.rfind('\n', last);
    if (end == std::string_view::npos || end < done) end = held.find('\n', done);  // a long line
    const std::size_t piece =
        end == std::string_view::npos ? buffer_.size() - done : end + 1 - done;
    std::size_t pieceDone = 0;
    outcome = WriteAll(fd_, buffer_.data() + done, piece, write_, signals_, pieceDone);
    done += pieceDone;
  }
  if (outcome == WriteOutcome::Done) {
    written_ += static_cast<off_t>(done);
  } else {
    failed_ = true;
    if (outcome == WriteOutcome::Interrupted) interrupted_ = signals_->EndingSignal();
    // A line taken in part is cut off again (a file; a pipe keeps what it took). Lines hold no
    // LF of their own, so the last LF taken ends the last whole line.
    const std::size_t lastLf = done > 0 ? held.rfind('\n', done - 1) : std::string_view::npos;
    const std::size_t whole = lastLf == std::string_view::npos ? 0 : lastLf + 1;
    if (whole < done) {
      const int error = errno;
      // The write has failed already and is reported as such; a cut that fails too adds nothing.
      [[maybe_unused]] const int cut = ::ftruncate(fd_, written_ + static_cast<off_t>(whole));
      errno = error;
    }
    written_ += static_cast<off_t>(whole);
  }
  buffer_.clear();
  return !failed_;
}

bool OutputTextFile::Close() {
  if (fd_ < 0) return !failed_;
  const bool flushed = Flush();
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!closed) failed_ = true;
  return flushed && closed;
}

}  // namespace carter::platform
