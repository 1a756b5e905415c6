// Where the results go: standard output, or a file written through a temporary file in the same
// directory that replaces the file only when the whole run has been written, so that a failed
// run leaves no half-written file and an existing file as it was. Text is gathered in a buffer
// and written in large blocks.
#pragma once

#include <cstddef>
#include <string>

namespace carter::cli {

class Output {
 public:
  Output() = default;
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Standard output for an empty name or "-"; else the file. false with the reason in error.
  bool Open(const std::string& name, std::string& error);

  // The buffer to append text to; call Written after appending.
  std::string& Text() { return buffer_; }
  // Writes the buffer out once it is large, or at once when each record is to be seen as soon
  // as it is converted (someone typing at a terminal); false after a failed write.
  bool Written() { return (buffer_.size() < FlushSize && !eachRecord_) || Flush(); }
  void WriteEachRecord(bool eachRecord) { eachRecord_ = eachRecord; }

  // Writes the rest and puts the file in place; false with the reason in error.
  bool Finish(std::string& error);
  // Removes the temporary file of a run that failed.
  void Abandon();

  const std::string& Name() const { return name_; }
  // The file being written, under its temporary name, for a writer of its own (SQLite); empty
  // for standard output, a device or a pipe.
  const std::string& File() const { return temporaryName_; }
  // Why the last write failed.
  const std::string& Error() const { return error_; }

 private:
  static constexpr std::size_t FlushSize = 1 << 20;
  bool Flush();
  int fd_ = -1;
  bool eachRecord_ = false;
  std::string name_;
  std::string temporaryName_;
  std::string buffer_;
  std::string error_;
};

}  // namespace carter::cli
