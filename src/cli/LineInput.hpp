// An input of the command line read line by line: a file, standard input or a text in memory,
// read in large blocks and handed out as views of its buffer. A UTF-8 byte-order mark at the
// start is skipped, UTF-16 refused. Lines end at LF, CR LF or a CR alone (old Mac files), and the
// line end is left to the reader of the line.
// Input in another encoding is converted to UTF-8 as it is read (iconv); UTF-8 input is checked
// as it is read, and the first line holding bytes that are no UTF-8 is kept for a warning.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ByteScan.hpp"
#include "platform/SignalWatch.hpp"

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
  // A wait for input ends, and the input fails, when signals say the run ends; a file that
  // never waits looks at them once a block.
  void WatchSignals(platform::SignalWatch* signals) { signals_ = signals; }
  // Converts the input from that encoding (an iconv name) to UTF-8. false with the reason in
  // error when iconv does not know it.
  bool ConvertFrom(const std::string& encoding, std::string& error);

  // Reads ahead to the end of the first line without taking it, for what the start of the input
  // shows: its byte-order mark and its line end.
  void Peek();
  bool HasByteOrderMark() const { return hasByteOrderMark_; }
  // Whether the first line ends with CR LF (known after Peek or the first line).
  bool FirstLineEndsWithCrLf() const { return firstLineCrLf_; }
  // The first line holding bytes that are no UTF-8, from 1; 0 while none has been read.
  std::size_t FirstInvalidLine() const { return firstInvalidLine_; }

  // A text's conversion from the input's encoding into out, for a reader that converts what it
  // cuts from lines as stored (false with the reason in error when it holds a byte the encoding
  // has not).
  bool Converts() const { return converter_ != nullptr; }
  // Hands out lines in bytes as stored, for a reader that converts what it cuts from them.
  void ReadBytesAsStored() { convertLines_ = false; }
  bool Convert(std::string_view text, std::string& out, std::string& error);

  enum class Status { Line, End, Failed };
  // The next line, with its line end when it has one; valid until the next call.
  Status Next(std::string_view& line) {
    // A whole line in the buffer, the usual case, is taken here, in the reader's loop.
    if (started_) {
      constexpr platform::ByteSet LineEnds('\n', '\r');
      const std::size_t at =
          platform::FindFirstOf(std::string_view(buffer_.data(), end_), begin_, LineEnds);
      if (at < end_) {
        if (buffer_[at] == '\n') return TakeLineTo(at, line);
        // A CR is a line end by itself, or the first half of CR LF: the next byte tells.
        if (at + 1 < end_) return TakeLineTo(buffer_[at + 1] == '\n' ? at + 1 : at, line);
      }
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
  bool WaitForInput();
  // Reads the next block into buffer_ at end_, converted when there is an encoding; the bytes
  // got, 0 at the end, -1 on a failure (error_ says why).
  long ReadBlock();
  // Starts the input: the byte-order mark, the line end of the first line.
  bool Start();
  // Checks the UTF-8 of the bytes read and not yet checked.
  void CheckUtf8();
  // Hands out the line whose line end ends at stop.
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
  // A pipe, a socket or a terminal: a read can wait for the writer, so each waits in poll.
  bool mayBlock_ = false;
  platform::SignalWatch* signals_ = nullptr;
  bool atEnd_ = false;
  bool started_ = false;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::size_t lineNumber_ = 0;
  bool hasByteOrderMark_ = false;
  bool firstLineCrLf_ = false;
  // Bytes of buffer_ before this were checked as UTF-8 (or converted to it).
  std::size_t checked_ = 0;
  std::size_t firstInvalidLine_ = 0;
  // The conversion from the input's encoding (an iconv_t), and the bytes read for it.
  void* converter_ = nullptr;
  bool convertLines_ = true;
  std::vector<char> raw_;
  std::size_t rawSize_ = 0;
  std::string encoding_;
  std::string name_;
  std::string path_;
  std::string error_;
};

}  // namespace carter::cli
