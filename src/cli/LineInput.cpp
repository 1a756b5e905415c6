// Lines read from a descriptor in blocks of a megabyte, the buffer kept for the whole input.
#include "cli/LineInput.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace carter::cli {

namespace {

// Bytes asked of one read.
constexpr std::size_t BlockSize = 1 << 20;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

LineInput::~LineInput() {
  if (ownsFd_ && fd_ >= 0) ::close(fd_);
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
}

// Moves what is left to the front and reads more behind it; false at the end or on a failure.
bool LineInput::Fill() {
  if (atEnd_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (buffer_.size() - end_ < BlockSize) buffer_.resize(end_ + BlockSize);
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error_ = "cannot read " + name_ + ": " + std::strerror(errno);
      atEnd_ = true;
      return false;
    }
    if (got == 0) {
      atEnd_ = true;
      return false;
    }
    end_ += static_cast<std::size_t>(got);
    return true;
  }
}

LineInput::Status LineInput::NextFromFill(std::string_view& line) {
  if (!started_) {
    started_ = true;
    while (end_ - begin_ < ByteOrderMark.size() && Fill()) {
    }
    if (!error_.empty()) return Status::Failed;
    if (std::string_view(buffer_.data() + begin_, end_ - begin_).substr(0, 3) == ByteOrderMark) {
      begin_ += ByteOrderMark.size();
    }
  }
  std::size_t searched = begin_;
  for (;;) {
    const std::string_view unsearched(buffer_.data() + searched, end_ - searched);
    const std::size_t lf = platform::FindFirstOf(unsearched, 0, platform::ByteSet('\n'));
    if (lf != unsearched.size()) {
      const std::size_t stop = searched + lf;
      line = std::string_view(buffer_.data() + begin_, stop + 1 - begin_);
      begin_ = stop + 1;
      ++lineNumber_;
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
