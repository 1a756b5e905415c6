// Lines read from a descriptor in blocks of a megabyte, the buffer kept for the whole input.
#include "cli/LineInput.hpp"

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "cli/Utf8.hpp"

namespace carter::cli {

namespace {

// Bytes asked of one read.
constexpr std::size_t BlockSize = 1 << 20;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Whether a read of fd can wait for a writer.
bool MayBlock(int fd) {
  struct stat status {};
  return ::isatty(fd) == 1 ||
         (::fstat(fd, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)));
}

// The line ends in text: LF, CR LF and a CR alone each count once.
std::size_t LineEnds(std::string_view text) {
  std::size_t ends = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))) {
      ++ends;
    }
  }
  return ends;
}

}  // namespace

LineInput::~LineInput() {
  if (ownsFd_ && fd_ >= 0) ::close(fd_);
  if (converter_ != nullptr) ::iconv_close(static_cast<iconv_t>(converter_));
}

bool LineInput::ConvertFrom(const std::string& encoding, std::string& error) {
  const iconv_t converter = ::iconv_open("UTF-8", encoding.c_str());
  if (converter == iconv_t(-1)) {
    error = "--encoding " + encoding + ": no such encoding known (try utf-8, cp1252, latin1)";
    return false;
  }
  converter_ = converter;
  encoding_ = encoding;
  return true;
}

long LineInput::ReadBlock() {
  if (converter_ == nullptr || !convertLines_) {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) error_ = "cannot read " + name_ + ": " + std::strerror(errno);
      return static_cast<long>(got);
    }
  }
  // Raw bytes first; a sequence cut by the block's end waits in raw_ for the next block.
  if (raw_.size() < BlockSize) raw_.resize(BlockSize);
  ssize_t got = 0;
  do {
    got = ::read(fd_, raw_.data() + rawSize_, raw_.size() - rawSize_);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    error_ = "cannot read " + name_ + ": " + std::strerror(errno);
    return -1;
  }
  rawSize_ += static_cast<std::size_t>(got);
  if (got == 0 && rawSize_ > 0) {
    error_ = name_ + ": the input ends inside a character of " + encoding_;
    return -1;
  }
  char* in = raw_.data();
  std::size_t inLeft = rawSize_;
  const std::size_t start = end_;
  for (;;) {
    char* out = buffer_.data() + end_;
    std::size_t outLeft = buffer_.size() - end_;
    const std::size_t done =
        ::iconv(static_cast<iconv_t>(converter_), &in, &inLeft, &out, &outLeft);
    end_ = static_cast<std::size_t>(out - buffer_.data());
    if (done != static_cast<std::size_t>(-1) || errno == EINVAL) break;
    if (errno == E2BIG) {
      buffer_.resize(buffer_.size() + BlockSize);
      continue;
    }
    const std::size_t lines =
        lineNumber_ + 1 + LineEnds(std::string_view(buffer_.data() + begin_, end_ - begin_));
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(*in));
    error_ = name_ + ":" + std::to_string(lines) + ": the byte " + hex + " is no character of " +
             encoding_;
    return -1;
  }
  std::memmove(raw_.data(), in, inLeft);
  rawSize_ = inLeft;
  const std::size_t converted = end_ - start;
  end_ = start;
  // Only part of a character read: read on.
  if (converted == 0 && got > 0) return ReadBlock();
  return static_cast<long>(converted);
}

bool LineInput::Convert(std::string_view text, std::string& out, std::string& error) {
  const auto converter = static_cast<iconv_t>(converter_);
  ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
  out.resize(4 * text.size() + 4);
  // iconv takes its input as char* but does not write it.
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* to = out.data();
  std::size_t outLeft = out.size();
  if (::iconv(converter, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1)) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(*in));
    error = std::string("the byte ") + hex + " is no character of " + encoding_;
    out.clear();
    return false;
  }
  out.resize(out.size() - outLeft);
  return true;
}

void LineInput::CheckUtf8() {
  if (converter_ != nullptr || firstInvalidLine_ != 0) {
    checked_ = end_;
    return;
  }
  // Up to the last line end: a character cut by the block's end is checked with the next one.
  std::string_view unchecked(buffer_.data() + checked_, end_ - checked_);
  if (!atEnd_) {
    const std::size_t lastEnd = unchecked.find_last_of("\r\n");
    unchecked = unchecked.substr(0, lastEnd == std::string_view::npos ? 0 : lastEnd + 1);
  }
  const std::size_t invalid = FirstInvalidUtf8(unchecked);
  if (invalid != std::string_view::npos) {
    const char* const bad = unchecked.data() + invalid;
    firstInvalidLine_ =
        lineNumber_ + 1 +
        LineEnds(std::string_view(buffer_.data() + begin_,
                                  static_cast<std::size_t>(bad - (buffer_.data() + begin_))));
  }
  checked_ += unchecked.size();
}

bool LineInput::Open(const std::string& name, std::string& error) {
  path_ = name;
  if (name == "-") {
    fd_ = STDIN_FILENO;
    name_ = "(standard input)";
    mayBlock_ = MayBlock(fd_);
    return true;
  }
  name_ = name;
  // Opened without waiting for a FIFO's writer, which poll then waits for, watching signals.
  fd_ = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    error = "cannot open " + name + ": " + std::strerror(errno);
    return false;
  }
  ownsFd_ = true;
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  struct stat status {};
  if (::fstat(fd_, &status) == 0 && S_ISDIR(status.st_mode)) {
    error = "cannot read " + name + ": it is a directory";
    return false;
  }
  mayBlock_ = MayBlock(fd_);
  return true;
}

// Waits until the input has more, watching the signals; false when a signal ends the run.
bool LineInput::WaitForInput() {
  if (signals_ == nullptr) return true;
  if (!mayBlock_) return signals_->ReadSignals() == 0;
  for (;;) {
    if (signals_->EndingSignal() != 0) return false;
    pollfd fds[2] = {{fd_, POLLIN, 0}, {signals_->Descriptor(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return true;  // the read itself then tells what is wrong
    if (fds[1].revents != 0 && signals_->ReadSignals() != 0) return false;
    if (fds[0].revents != 0) return true;
  }
}

void LineInput::FromText(std::string_view text, std::string name) {
  name_ = std::move(name);
  path_ = name_;
  buffer_.assign(text.begin(), text.end());
  begin_ = 0;
  end_ = buffer_.size();
  atEnd_ = true;
  CheckUtf8();
}

// Moves what is left to the front and reads more behind it; false at the end or on a failure.
bool LineInput::Fill() {
  if (atEnd_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    checked_ -= std::min(checked_, begin_);
    whole_ -= std::min(whole_, begin_);
    begin_ = 0;
  }
  if (buffer_.size() - end_ < BlockSize) buffer_.resize(end_ + BlockSize);
  if (!WaitForInput()) {
    error_ = "interrupted";
    atEnd_ = true;
    return false;
  }
  const long got = ReadBlock();
  if (got <= 0) {
    atEnd_ = true;
    CheckUtf8();
    FindWholeLines();
    return false;
  }
  end_ += static_cast<std::size_t>(got);
  CheckUtf8();
  FindWholeLines();
  return true;
}

void LineInput::FindWholeLines() {
  // At the end of the input its last line needs no line end; not after a failure, which ends
  // the input after its last whole line.
  if (atEnd_ && error_.empty()) {
    whole_ = end_;
    return;
  }
  // A CR read last may be the first half of CR LF: the next read tells.
  std::size_t searched = end_;
  if (!atEnd_ && searched > whole_ && buffer_[searched - 1] == '\r') --searched;
  const std::string_view unseen(buffer_.data() + whole_, searched - whole_);
  const std::size_t lastEnd = unseen.find_last_of("\r\n");
  if (lastEnd != std::string_view::npos) whole_ += lastEnd + 1;
}

bool LineInput::Start() {
  started_ = true;
  while (end_ - begin_ < ByteOrderMark.size() && Fill()) {
  }
  if (!error_.empty()) return false;
  const std::string_view front(buffer_.data() + begin_, end_ - begin_);
  if (front.substr(0, 3) == ByteOrderMark) {
    begin_ += ByteOrderMark.size();
    hasByteOrderMark_ = true;
  }
  // Read as UTF-8, UTF-16 text would be a column of names with a NUL between every letter.
  if (converter_ == nullptr &&
      (front.substr(0, 2) == "\xFF\xFE" || front.substr(0, 2) == "\xFE\xFF")) {
    error_ = name_ + ": the text is UTF-16 (its byte-order mark says so), carter reads UTF-8: " +
             "convert it first, as iconv -f UTF-16 -t UTF-8 does";
    // No line is taken: every call of Next fails.
    started_ = false;
    whole_ = begin_;
    return false;
  }
  whole_ = std::max(whole_, begin_);
  FindWholeLines();
  return true;
}

void LineInput::Peek() {
  std::string_view lines;
  if (Ahead(lines) != Status::Line) return;
  const std::size_t lineEnd = lines.find_first_of("\r\n");
  firstLineCrLf_ = lineEnd != std::string_view::npos && LineLength(lines, lineEnd) == lineEnd + 2;
}

LineInput::Status LineInput::AheadFromFill(std::string_view& lines) {
  if (!started_ && !Start()) return Status::Failed;
  for (;;) {
    if (begin_ < whole_) {
      lines = std::string_view(buffer_.data() + begin_, whole_ - begin_);
      return Status::Line;
    }
    if (atEnd_) return error_.empty() ? Status::End : Status::Failed;
    if (end_ - begin_ > MaxLineLength) {
      error_ = name_ + ":" + std::to_string(lineNumber_ + 1) + ": line longer than " +
               std::to_string(MaxLineLength) + " bytes";
      return Status::Failed;
    }
    if (!Fill() && !error_.empty()) return Status::Failed;
  }
}

}  // namespace carter::cli
