// Text files: an input file read line by line (lines end at CR LF, CR or LF; Ctrl-Z ends the
// text) and an output file written through a buffer, every line ended by CR LF. Every read, write,
// flush and close is checked; the caller turns a failure into the run's runtime error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/OutputBlock.hpp"

namespace carter::platform {

// Whether a file of that name exists and can be opened for reading; a directory is no file.
bool FileExists(const std::string& name);

// Whether something that is not a directory stands at that name, readable or not: what
// replacing it would destroy.
bool EntryExists(const std::string& name);

// Whether two names name the same existing file (also through another path or a link).
bool SameFile(const std::string& first, const std::string& second);

class InputTextFile {
 public:
  InputTextFile() = default;
  ~InputTextFile();
  InputTextFile(const InputTextFile&) = delete;
  InputTextFile& operator=(const InputTextFile&) = delete;

  bool Open(const std::string& name);  // false when it cannot be opened
  bool IsOpen() const { return fd_ >= 0; }
  // Whether the text has ended: the end of the file or a Ctrl-Z. Reads ahead when needed.
  bool AtEnd();
  // Reads the rest of the current line into line (at most maxLength characters; the rest of a
  // longer line is skipped) and skips its line end. Precondition: !AtEnd().
  void ReadLine(std::string& line, std::size_t maxLength);
  // The same as ReadLine, without copying when it can: the line is a view of the file's buffer
  // when it lies there whole, else of storage, which ReadLine fills. It stays valid until the
  // next read. Precondition: !AtEnd().
  std::string_view ReadLineView(std::string& storage, std::size_t maxLength);
  // Whether a read failed (an I/O error, not the end of the file).
  bool Failed() const { return failed_; }
  bool Close();

 private:
  bool Fill();
  int fd_ = -1;
  bool failed_ = false;
  bool ended_ = false;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

class OutputTextFile {
 public:
  OutputTextFile() = default;
  ~OutputTextFile();
  OutputTextFile(const OutputTextFile&) = delete;
  OutputTextFile& operator=(const OutputTextFile&) = delete;

  // Creates the file, or replaces an existing one by an empty file.
  bool Create(const std::string& name);
  bool IsOpen() const { return fd_ >= 0; }
  // Appends the line and CR LF; false when a write did not complete.
  bool WriteLine(std::string_view line);
  bool Flush();
  // Flushes and closes; false when that failed.
  bool Close();

 private:
  int fd_ = -1;
  bool failed_ = false;
  OutputBlock buffer_;
};

}  // namespace carter::platform
