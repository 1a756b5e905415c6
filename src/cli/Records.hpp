// The record readers of the command line: each input record as a list of fields, the columns
// the output passes through. Formats: lines (the whole line is the one field), csv and tsv
// (RFC 4180 quoting, a header row) and fixed (fields cut at offsets and lengths).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/LineInput.hpp"
#include "input/RecordFile.hpp"

namespace carter::cli {

// Bytes a csv record holds at most, its fields together: a longer one is most likely an
// unclosed quote, and the input fails rather than growing without end.
inline constexpr std::size_t MaxCsvRecordLength = 1 << 20;

struct Record {
  // The line of the input where the record starts, from 1.
  std::size_t line = 0;
  // One view per column of the input; valid until the next record is read.
  std::vector<std::string_view> fields;
  // Why the record cannot be converted as read (a ragged row, a field past its end), or empty.
  std::string problem;
};

class RecordReader {
 public:
  enum class Status { Record, End, Failed };
  virtual ~RecordReader() = default;
  // Reads the header, where the format has one, and gives the names of the columns.
  virtual Status Start(std::vector<std::string>& columns) = 0;
  virtual Status Next(Record& record) = 0;
  // Why the reader failed: a read error or input that cannot be read as records.
  const std::string& Error() const { return error_; }

 protected:
  std::string error_;
};

// A line without its line end (LF or CR LF).
std::string_view WithoutLineEnd(std::string_view line);

// One field a line, named column.
std::unique_ptr<RecordReader> MakeLinesReader(LineInput& input, std::string column);

// The header row gives the columns; every later record has as many fields (fewer are filled with
// empty fields, more are cut, and the record gets its problem). delimiter: ',' or '\t'.
std::unique_ptr<RecordReader> MakeCsvReader(LineInput& input, char delimiter);

// Characters of a fixed-position record that fields may occupy.
inline constexpr std::size_t MaxFixedRecordLength = input::MaxRecordLength;

// A field of a fixed-position record: the characters in front of it and its length.
struct FixedField {
  std::string name;
  int offset = 0;
  int length = 0;
};
std::unique_ptr<RecordReader> MakeFixedReader(LineInput& input, std::vector<FixedField> fields);

}  // namespace carter::cli
