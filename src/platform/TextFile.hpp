// Text files: an input file read line by line (lines end at CR LF, CR or LF; Ctrl-Z ends the
// text) and an output file written through a buffer, every line ended by CR LF. Every read, write,
// flush and close is checked; the caller turns a failure into the run's runtime error. A wait for
// a FIFO's partner, for a FIFO's data or for room in it ends when the run's signals say so.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/OutputBlock.hpp"
#include "platform/SignalWatch.hpp"

namespace carter::platform {

// The calls through which a text file reads or writes its descriptor: ::read and ::write unless a
// test puts a stand-in with a fault in their place.
using ReadCall = std::function<ssize_t(int fd, void* data, std::size_t size)>;
using WriteCall = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

// Whether a file of that name exists and can be opened for reading; a directory is no file.
bool FileExists(const std::string& name);

// Whether something that is not a directory stands at that name, readable or not, a link that
// leads nowhere included: what replacing it would destroy.
bool EntryExists(const std::string& name);

// Whether two names name the same existing file (also through another path or a link).
bool SameFile(const std::string& first, const std::string& second);

class InputTextFile {
 public:
  InputTextFile() = default;
  ~InputTextFile();
  InputTextFile(const InputTextFile&) = delete;
  InputTextFile& operator=(const InputTextFile&) = delete;

  // False when it cannot be opened (errno tells why). Never waits: a FIFO without a writer is
  // waited for at the first read, with signals watched.
  bool Open(const std::string& name, SignalWatch* signals = nullptr);
  // Reads a descriptor opened elsewhere (standard input, say), which it leaves open; nothing for
  // a negative descriptor.
  void ReadDescriptor(int fd, SignalWatch* signals = nullptr);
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
  // The signal that ended the run while the file was read, else 0; the text then counts as ended.
  int Interrupted() const { return interrupted_; }
  bool Close();
  // Reads through read instead of ::read (a fault for a test).
  void UseReadCall(ReadCall read) { read_ = std::move(read); }

 private:
  bool Fill();
  int fd_ = -1;
  bool ownsFd_ = true;
  bool failed_ = false;
  bool ended_ = false;
  int interrupted_ = 0;
  SignalWatch* signals_ = nullptr;
  ReadCall read_;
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

  // Creates a new, empty file. Never follows a link: whatever stands at the name makes it fail
  // with EEXIST. False when it cannot be created (errno tells why).
  bool Create(const std::string& name, SignalWatch* signals = nullptr);
  // Replaces what stands at the name by an empty file: a file, also through a link to it, is
  // emptied; a link that leads nowhere is itself replaced by a new file, never followed; a FIFO
  // is waited for until it has a reader or a signal ends the run; a name gone meanwhile is
  // created anew.
  bool Replace(const std::string& name, SignalWatch* signals = nullptr);
  bool IsOpen() const { return fd_ >= 0; }
  // Appends the line and CR LF; false when a write did not complete.
  bool WriteLine(std::string_view line);
  // The same in two steps, for a line built in place: room for a line of at most n characters,
  // at the end of the buffer, then AddLine with its length. What is written there is no part of
  // the file before AddLine, and the room is valid until the next call of any other member.
  char* LineRoom(std::size_t n) { return buffer_.Free(n); }
  bool AddLine(std::size_t length);
  // Writes out every buffered line. A write that the file takes only in part leaves it ending
  // at the last whole line.
  bool Flush();
  // Flushes and closes; false when that failed.
  bool Close();
  // The signal that ended the run while the file waited for its reader, else 0.
  int Interrupted() const { return interrupted_; }
  // Writes through write instead of ::write (a fault for a test).
  void UseWriteCall(WriteCall write) { write_ = std::move(write); }

 private:
  bool Opened(int fd, SignalWatch* signals);
  bool WaitForReader();
  int fd_ = -1;
  bool failed_ = false;
  int interrupted_ = 0;
  SignalWatch* signals_ = nullptr;
  WriteCall write_;
  // Bytes of whole lines in the file.
  off_t written_ = 0;
  // The file is a FIFO: it is written in pieces of whole lines that it takes whole or not at all.
  bool isFifo_ = false;
  OutputBlock buffer_;
};

}  // namespace carter::platform
