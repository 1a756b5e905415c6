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
  // Whether the first line ends with CR LF (known after Peek).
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
    std::string_view lines;
    const Status status = Ahead(lines);
    if (status != Status::Line) return status;
    constexpr platform::ByteSet LineEnds('\n', '\r');
    const std::size_t length = LineLength(lines, platform::FindFirstOf(lines, 0, LineEnds));
    line = lines.substr(0, length);
    Take(length);
    return Status::Line;
  }

  // The lines read and not yet taken, for a reader that finds the line ends itself, in the same
  // look at the bytes as for its own delimiters, and then takes the line: whole lines, each with
  // its line end, or the input's last line without one. Valid until the next call of Ahead or
  // Next.
  Status Ahead(std::string_view& lines) {
    if (begin_ < whole_) {
      lines = std::string_view(buffer_.data() + begin_, whole_ - begin_);
      return Status::Line;
    }
    return AheadFromFill(lines);
  }
  // The length of the first line of lines whose line end starts at lineEnd (lines.size() for
  // the input's last line without one).
  static std::size_t LineLength(std::string_view lines, std::size_t lineEnd) {
    if (lineEnd == lines.size()) return lineEnd;
    const bool crLf =
        lines[lineEnd] == '\r' && lineEnd + 1 < lines.size() && lines[lineEnd + 1] == '\n';
    return lineEnd + (crLf ? 2 : 1);
  }
  // Takes the first line of Ahead's, length bytes long with its line end.
  void Take(std::size_t length) {
    begin_ += length;
    ++lineNumber_;
  }

  // The name used in messages: the file's name, or "(standard input)".
  const std::string& Name() const { return name_; }
  bool IsStandardInput() const { return path_ == "-"; }
  // The descriptor read, for a reader that reads it in a way of its own before any line is
  // taken; -1 for a text in memory.
  int Descriptor() const { return fd_; }
  // The number of the line last taken, from 1.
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
  // Finds where the whole lines read end, after what is read.
  void FindWholeLines();
  // Ahead for the first line, and for a line not yet wholly read.
  Status AheadFromFill(std::string_view& lines);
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
  // Bytes of buffer_ from begin_ to this are whole lines.
  std::size_t whole_ = 0;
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
