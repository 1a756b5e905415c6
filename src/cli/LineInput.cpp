// Lines read from a descriptor in blocks of a megabyte, the buffer kept for the whole input.
#include "cli/LineInput.hpp"

#include <fcntl.h>
#include <iconv.h>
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
  if (converter_ == nullptr) {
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
        lineNumber_ + 1 +
        static_cast<std::size_t>(std::count(buffer_.data() + begin_, buffer_.data() + end_, '\n'));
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

void LineInput::CheckLine(std::string_view line, std::size_t number) {
  if (converter_ == nullptr && firstInvalidLine_ == 0 &&
      FirstInvalidUtf8(line) != std::string_view::npos) {
    firstInvalidLine_ = number;
  }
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
    const std::size_t lastLf = unchecked.rfind('\n');
    unchecked = unchecked.substr(0, lastLf == std::string_view::npos ? 0 : lastLf + 1);
  }
  const std::size_t invalid = FirstInvalidUtf8(unchecked);
  if (invalid != std::string_view::npos) {
    const char* const bad = unchecked.data() + invalid;
    firstInvalidLine_ = lineNumber_ + 1 +
                        static_cast<std::size_t>(std::count(
                            static_cast<const char*>(buffer_.data() + begin_), bad, '\n'));
  }
  checked_ += unchecked.size();
}

bool LineInput::Open(const std::string& name, std::string& error) {
  path_ = name;
  if (name == "-") {
    fd_ = STDIN_FILENO;
    name_ = "(standard input)";
    return true;
  }
  name_ = name;
  fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    error = "cannot open " + name + ": " + std::strerror(errno);
    return false;
  }
  ownsFd_ = true;
  struct stat status {};
  if (::fstat(fd_, &status) == 0 && S_ISDIR(status.st_mode)) {
    error = "cannot read " + name + ": it is a directory";
    return false;
  }
  return true;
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
    begin_ = 0;
  }
  if (buffer_.size() - end_ < BlockSize) buffer_.resize(end_ + BlockSize);
  const long got = ReadBlock();
  if (got <= 0) {
    atEnd_ = true;
    CheckUtf8();
    return false;
  }
  end_ += static_cast<std::size_t>(got);
  CheckUtf8();
  return true;
}

bool LineInput::Start() {
  started_ = true;
  while (end_ - begin_ < ByteOrderMark.size() && Fill()) {
  }
  if (!error_.empty()) return false;
  if (std::string_view(buffer_.data() + begin_, end_ - begin_).substr(0, 3) == ByteOrderMark) {
    begin_ += ByteOrderMark.size();
    hasByteOrderMark_ = true;
  }
  return true;
}

void LineInput::Peek() {
  if (!started_ && !Start()) return;
  std::size_t searched = begin_;
  for (;;) {
    const std::string_view rest(buffer_.data() + begin_, end_ - begin_);
    const std::size_t lf = rest.find('\n', searched - begin_);
    if (lf != std::string_view::npos) {
      firstLineCrLf_ = lf > 0 && rest[lf - 1] == '\r';
      return;
    }
    if (rest.size() > MaxLineLength) return;
    const std::size_t kept = rest.size();
    if (!Fill()) return;
    searched = kept;
  }
}

LineInput::Status LineInput::NextFromFill(std::string_view& line) {
  if (!started_ && !Start()) return Status::Failed;
  std::size_t searched = begin_;
  for (;;) {
    const void* lf =
        end_ > searched ? std::memchr(buffer_.data() + searched, '\n', end_ - searched) : nullptr;
    if (lf != nullptr) {
      const std::size_t stop =
          static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.data());
      line = std::string_view(buffer_.data() + begin_, stop + 1 - begin_);
      begin_ = stop + 1;
      if (++lineNumber_ == 1) firstLineCrLf_ = line.size() >= 2 && line[line.size() - 2] == '\r';
      return Status::Line;
    }
    if (end_ - begin_ > MaxLineLength) {
      error_ = name_ + ":" + std::to_string(lineNumber_ + 1) + ": line longer than " +
               std::to_string(MaxLineLength) + " bytes";
      return Status::Failed;
    }
    const std::size_t kept = end_ - begin_;
    if (!Fill()) {
      if (!error_.empty()) return Status::Failed;
      if (begin_ == end_) return Status::End;
      line = std::string_view(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      ++lineNumber_;
      return Status::Line;
    }
    // Fill moved the unread bytes to the front: go on searching behind them.
    searched = kept;
  }
}

}  // namespace carter::cli
