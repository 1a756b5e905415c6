// Text files on POSIX file descriptors: input read in large chunks and cut into lines at CR LF,
// CR or LF (Ctrl-Z ends the text), output gathered in a buffer and written out at line
// boundaries. Every system call is checked and EINTR is retried.
#include "platform/TextFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace carter::platform {

namespace {

// Size of one read from an input file and of the output buffer, in bytes.
constexpr std::size_t ChunkSize = 64 * 1024;
// Ctrl-Z, the character that ends a text wherever it stands.
constexpr char CtrlZ = 26;
constexpr char Cr = '\r';
constexpr char Lf = '\n';

// Writes all of data; false when a write failed or could not make progress (a full disk).
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// The high bit of each of the 8 bytes of word that is below 27, the codes of CR, LF and Ctrl-Z
// included (the test for a byte below n of bit-twiddling lore, for n <= 128). A byte above one
// that is below 27 may be marked too, so only the lowest mark is sure.
constexpr std::uint64_t BytesBelow27(std::uint64_t word) {
  constexpr std::uint64_t Ones = 0x0101010101010101u;
  constexpr std::uint64_t Highs = 0x8080808080808080u;
  return (word - Ones * 27) & ~word & Highs;
}

constexpr bool IsLineStop(char c) {
  return c == Cr || c == Lf || c == CtrlZ;
}

// The first line end or Ctrl-Z in [first, last), or last.
const char* FindLineStop(const char* first, const char* last) {
  // Eight bytes at a time past the text, which holds no control codes at all; on a little-endian
  // machine the lowest mark is the first control code of the eight.
  while (last - first >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, first, sizeof word);
    const std::uint64_t marks = BytesBelow27(word);
    if (marks == 0) {
      first += 8;
    } else if constexpr (std::endian::native == std::endian::little) {
      const char* const control = first + std::countr_zero(marks) / 8;
      if (IsLineStop(*control)) return control;
      first = control + 1;
    } else {
      break;
    }
  }
  for (; first != last; ++first) {
    const auto c = static_cast<unsigned char>(*first);
    // Every stop character is a control code: one compare passes over almost every byte.
    if (c <= static_cast<unsigned char>(CtrlZ) && IsLineStop(*first)) return first;
  }
  return last;
}

}  // namespace

bool FileExists(const std::string& name) {
  if (name.empty()) return false;
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const bool isFile = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  ::close(fd);
  return isFile;
}

bool EntryExists(const std::string& name) {
  struct stat info {};
  return !name.empty() && ::stat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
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

bool InputTextFile::Open(const std::string& name) {
  Close();
  failed_ = false;
  ended_ = false;
  begin_ = end_ = 0;
  if (name.empty()) return false;
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  // A directory opens but is no text file.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  buffer_.resize(ChunkSize);
  return true;
}

bool InputTextFile::Fill() {
  begin_ = end_ = 0;
  if (ended_ || fd_ < 0) return false;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      end_ = static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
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
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  ended_ = true;
  begin_ = end_ = 0;
  return closed;
}

// ---- OutputTextFile ----

OutputTextFile::~OutputTextFile() {
  Close();
}

bool OutputTextFile::Create(const std::string& name) {
  Close();
  failed_ = false;
  buffer_.clear();
  if (name.empty()) return false;
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  fd_ = fd;
  buffer_.Reserve(ChunkSize);
  return true;
}

bool OutputTextFile::WriteLine(std::string_view line) {
  if (fd_ < 0 || failed_) return false;
  // The buffer always ends at a line boundary when it is written out.
  if (!buffer_.empty() && buffer_.size() + line.size() + 2 > ChunkSize && !Flush()) return false;
  buffer_.Append(line);
  buffer_.Append('\r');
  buffer_.Append('\n');
  return buffer_.size() < ChunkSize || Flush();
}

bool OutputTextFile::Flush() {
  if (fd_ < 0 || failed_) return false;
  if (!WriteAll(fd_, buffer_.data(), buffer_.size())) failed_ = true;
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
