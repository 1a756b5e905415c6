// Where the results go: standard output, or what -o names. A regular file (also at the end of
// symbolic links, which are kept) is written through a temporary file beside it that replaces it
// only when the whole run has been written, so that a failed run leaves no half-written file and
// an existing file as it was; the new file keeps the old one's permissions and, where the
// process may, its owner and group. Anything else (a terminal, a FIFO, a device, /dev/stdout,
// /dev/fd/N) is written directly. Text is gathered in a buffer and written in large blocks, each
// block ending at a record's end; a wait for room watches the run's signals. On a terminal,
// control bytes are shown in caret notation.
#pragma once

#include <cstddef>
#include <string>

#include "cli/OutputText.hpp"
#include "platform/SignalWatch.hpp"

namespace carter::cli {

class Output {
 public:
  Output() = default;
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Standard output for an empty name or "-"; else what the name leads to. A wait for room ends
  // when signals say the run ends. false with the reason in error.
  bool Open(const std::string& name, platform::SignalWatch* signals, std::string& error);

  // The buffer to append text to, whole records at a time; call Written after each record.
  OutputText& Text() { return buffer_; }
  // Writes the buffer out once it is large, or at once when each record is to be seen as soon
  // as it is converted (someone typing at a terminal); false after a failed write or a signal.
  bool Written() { return (buffer_.Size() < FlushSize && !eachRecord_) || Flush(); }
  void WriteEachRecord(bool eachRecord) { eachRecord_ = eachRecord; }
  // Whether the results go to a terminal.
  bool IsTerminal() const { return isTerminal_; }

  // Writes the rest and puts the file in place; false with the reason in error.
  bool Finish(std::string& error);
  // A run ended by a signal: what is written directly gets the whole records still buffered,
  // a temporary file is removed.
  void EndBySignal();
  // Removes the temporary file of a run that failed.
  void Abandon();

  const std::string& Name() const { return name_; }
  // The file being written, under its temporary name, for a writer of its own (SQLite); empty
  // for standard output, a device or a pipe.
  const std::string& File() const { return temporaryName_; }
  // Why the last write failed.
  const std::string& Error() const { return error_; }
  // The last write failed because nobody reads the pipe any more.
  bool BrokenPipe() const { return brokenPipe_; }
  // The signal that ended the run while the output was written, else 0.
  int Interrupted() const { return interrupted_; }

 private:
  static constexpr std::size_t FlushSize = 1 << 20;
  bool OpenDirectly(const std::string& path, std::string& error);
  bool OpenTemporary(const std::string& path, std::string& error);
  void Described();
  bool Flush();
  bool WriteOut(const char* data, std::size_t size);
  bool WaitForRoom();
  int fd_ = -1;
  bool ownsFd_ = false;
  bool eachRecord_ = false;
  bool isTerminal_ = false;
  // A pipe, a socket or a terminal: its writes can wait for the reader, so each waits in poll.
  bool mayBlock_ = false;
  bool brokenPipe_ = false;
  int interrupted_ = 0;
  platform::SignalWatch* signals_ = nullptr;
  std::string name_;
  // The file that the temporary file replaces at the end, the links to it resolved.
  std::string path_;
  std::string temporaryName_;
  OutputText buffer_;
  std::string visible_;
  std::string error_;
};

}  // namespace carter::cli
