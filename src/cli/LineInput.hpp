// An input of the command line read line by line: a file, standard input or a text in memory,
// read in large blocks and handed out as views of its buffer. A UTF-8 byte-order mark at the
// start is skipped. Lines end at LF; a CR in front of the LF is left to the reader of the line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ByteScan.hpp"

namespace carter::cli {

class LineInput {
 public:
  // The longest line taken, in bytes; a longer one fails the input.
  static constexpr std::size_t MaxLineLength = 1 << 20;

  LineInput() = default;
  ~LineInput();
  LineInput(const LineInput&) = delete;
  LineInput& operator=(const LineInput&) = delete;

  // Opens a file, or standard input for "-". false with the reason in error.
  bool Open(const std::string& name, std::string& error);
  // Reads this text instead of a file; name is used in messages.
  void FromText(std::string_view text, std::string name);

  enum class Status { Line, End, Failed };
  // The next line, with its LF when it has one; valid until the next call.
  Status Next(std::string_view& line) {
    // A whole line in the buffer, the usual case, is taken here, in the reader's loop.
    if (started_) {
      const std::string_view unread(buffer_.data() + begin_, end_ - begin_);
      const std::size_t lf = platform::FindFirstOf(unread, 0, platform::ByteSet('\n'));
      if (lf != unread.size()) return TakeLineTo(begin_ + lf, line);
    }
    return NextFromFill(line);
  }

  // The name used in messages: the file's name, or "(standard input)".
  const std::string& Name() const { return name_; }
  bool IsStandardInput() const { return path_ == "-"; }
  // The descriptor read, for a reader that reads it in a way of its own before any line is
  // taken; -1 for a text in memory.
  int Descriptor() const { return fd_; }
  // The number of the line last returned, from 1.
  std::size_t LineNumber() const { return lineNumber_; }
  // Why the input failed.
  const std::string& Error() const { return error_; }

 private:
  bool Fill();
  // Hands out the line that ends with the LF at stop.
  Status TakeLineTo(std::size_t stop, std::string_view& line) {
    line = std::string_view(buffer_.data() + begin_, stop + 1 - begin_);
    begin_ = stop + 1;
    ++lineNumber_;
    return Status::Line;
  }
  // Next for the first line, and for a line not yet wholly read.
  Status NextFromFill(std::string_view& line);
  int fd_ = -1;
  bool ownsFd_ = false;
  bool atEnd_ = false;
  bool started_ = false;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::size_t lineNumber_ = 0;
  std::string name_;
  std::string path_;
  std::string error_;
};

}  // namespace carter::cli
