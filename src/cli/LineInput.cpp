// Lines read from a descriptor in blocks of a megabyte, the buffer kept for the whole input.
#include "cli/LineInput.hpp"

#include <fcntl.h>
#include <poll.h>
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

namespace {

// Whether a read of fd can wait for a writer.
bool MayBlock(int fd) {
  struct stat status {};
  return ::isatty(fd) == 1 ||
         (::fstat(fd, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)));
}

}  // namespace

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
  if (!WaitForInput()) {
    error_ = "interrupted";
    atEnd_ = true;
    return false;
  }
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
    const std::string_view front(buffer_.data() + begin_, end_ - begin_);
    if (front.substr(0, 3) == ByteOrderMark) begin_ += ByteOrderMark.size();
    // Read as UTF-8, UTF-16 text would be a column of names with a NUL between every letter.
    if (front.substr(0, 2) == "\xFF\xFE" || front.substr(0, 2) == "\xFE\xFF") {
      error_ = name_ + ": the text is UTF-16 (its byte-order mark says so), carter reads UTF-8: " +
               "convert it first, as iconv -f UTF-16 -t UTF-8 does";
      return Status::Failed;
    }
  }
  std::size_t searched = begin_;
  for (;;) {
    std::size_t stop = searched;
    while (stop < end_ && buffer_[stop] != '\n' && buffer_[stop] != '\r') ++stop;
    // A CR at the end of what is read may be the first half of CR LF: the next read tells.
    const bool crWaits = stop + 1 == end_ && buffer_[stop] == '\r' && !atEnd_;
    if (stop < end_ && !crWaits) {
      if (buffer_[stop] == '\r' && stop + 1 < end_ && buffer_[stop + 1] == '\n') ++stop;
      line = std::string_view(buffer_.data() + begin_, stop + 1 - begin_);
      begin_ = stop + 1;
      ++lineNumber_;
      return Status::Line;
    }
    if (atEnd_) {
      // The last line, without a line end.
      if (begin_ == end_) return Status::End;
      line = std::string_view(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      ++lineNumber_;
      return Status::Line;
    }
    if (end_ - begin_ > MaxLineLength) {
      error_ = name_ + ":" + std::to_string(lineNumber_ + 1) + ": line longer than " +
               std::to_string(MaxLineLength) + " bytes";
      return Status::Failed;
    }
    const std::size_t kept = stop - begin_;
    if (!Fill() && !error_.empty()) return Status::Failed;
    // Fill moved the unread bytes to the front: go on searching behind them.
    searched = begin_ + kept;
  }
}

}  // namespace carter::cli
