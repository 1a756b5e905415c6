// The record readers of the command line: each input record as a list of fields, the columns
// the output passes through. Formats: lines (the whole line is the one field), csv and tsv
// (RFC 4180 quoting, a header row; read with libcsv) and fixed (fields cut at offsets and
// lengths).
#pragma once

#include <cstddef>
#include <cstdint>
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
  // A delimiter for which no field needs quotes (it holds no quote, CR, LF or that delimiter),
  // as the reader knows from reading them; 0 when it does not know.
  char plainFor = 0;
  // With plainFor: the fields as they stand in the line, each two apart by the delimiter.
  std::string_view plainText;
};

// Marks the bytes of an 8-byte word (read in memory order) that are a control code, a quote or
// the delimiter: the high bit of each such byte. Only the lowest mark is sure; a byte above it
// may be marked as well.
constexpr std::uint64_t SpecialBytes(std::uint64_t word, char delimiter) {
  constexpr std::uint64_t Ones = 0x0101010101010101u;
  constexpr std::uint64_t Highs = 0x8080808080808080u;
  const auto zeroBytes = [](std::uint64_t x) { return (x - Ones) & ~x & Highs; };
  const std::uint64_t controls = (word - Ones * 0x20) & ~word & Highs;
  return controls | zeroBytes(word ^ (Ones * '"')) |
         zeroBytes(word ^ (Ones * static_cast<unsigned char>(delimiter)));
}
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
