// The output formats of the command line: text (one result a line), csv and tsv (every input
// column, then the new columns and an error column) and GeoJSON (a FeatureCollection of points
// on NAD27, every input column a property). One output record per input record.
#pragma once

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/OutputText.hpp"
#include "cli/Records.hpp"
#include "platform/ByteScan.hpp"

namespace carter::cli {

enum class Direction { ToLatLong, ToCarter };
enum class OutputFormat { Text, Csv, Tsv, GeoJson, GeoPackage, Kml };
// The order of latitude and longitude in text, csv and tsv: latitude first, or x first.
enum class Order { LatLong, LongLat };

// Decimals of latitudes and longitudes that --precision takes.
inline constexpr int MaxPrecision = 12;

// What became of one record.
struct Outcome {
  bool converted = false;
  // The point: the result of to-latlong, the point read by to-carter.
  bool hasPoint = false;
  double latitude = 0.0;
  double longitude = 0.0;
  // The Carter text: the one read by to-latlong, the result of to-carter (empty when it failed).
  std::string_view carter;
  // Why the record was not converted.
  std::string_view error;
  // The identifier written in front of a text result, when there is one.
  std::optional<std::string_view> id;
  // The text after the coordinates of a line, its separator in front, written after a text
  // result; of a comment line, the whole line.
  std::string_view rest;
  // A record with nothing in it (all its fields empty), or a comment line: no result, no error.
  bool blank = false;
};

struct WriterSettings {
  Direction direction = Direction::ToLatLong;
  OutputFormat format = OutputFormat::Text;
  std::string_view lineEnd = "\n";
  // The delimiter of csv output (tsv: always a tab).
  char delimiter = ',';
  // csv and tsv start with a UTF-8 byte-order mark.
  bool byteOrderMark = false;
  // Input columns named like an added column are kept, the added one named with "_2", "_3".
  bool keepColumns = false;
  // Decimals of latitudes and longitudes.
  int precision = 6;
  Order order = Order::LatLong;
  // The EPSG code of the points' CRS: 4267 (NAD27), 4326 (WGS84), ...
  int epsg = 4267;
};

class ResultWriter {
 public:
  virtual ~ResultWriter() = default;
  // Once, before the first record, with the names of the input's columns. Gives the names of
  // the input's columns whose values the added columns replace.
  virtual std::vector<std::string> Begin(const std::vector<std::string>& columns) = 0;
  virtual void Write(const Record& record, const Outcome& outcome) = 0;
  // Once, after the last record (also when there was none).
  virtual void End() = 0;
  // Why a writer that writes a file of its own failed (a GeoPackage); empty while it has not.
  virtual std::string_view Problem() const { return {}; }
};

// Column names compared as a person reads them: any case, blanks at the ends left out.
bool SameColumnName(std::string_view a, std::string_view b);

// A column carter adds: its name, and whether it is appended when the input has none of that
// name (KML has the point as its geometry, and only replaces latitude and longitude).
struct AddedColumn {
  std::string_view name;
  bool appended;
};

// Where the added columns go, the one rule of every format: each replaces the input's column of
// its name (any case), so that no stale value stays under the name; with keepColumns (or when
// the input has none of that name) it comes after the input's columns, named with "_2", "_3"
// when the name is taken.
struct ColumnPlaces {
  std::vector<std::string> names;          // the added columns as named in the output
  std::vector<std::size_t> replaces;       // the input column each replaces, or npos
  std::vector<std::size_t> replacedBy;     // for each input column, the added one, or npos
  std::vector<std::string> replacedNames;  // the input's names of the columns replaced
};
ColumnPlaces PlaceColumns(const std::vector<std::string>& columns,
                          const std::vector<AddedColumn>& added, bool keepColumns);

// A writer appending to out.
std::unique_ptr<ResultWriter> MakeWriter(const WriterSettings& settings, OutputText& out);

// A latitude or longitude as the command line writes it: WriteDegrees with decimals
// (0..MaxPrecision) decimals, no padding. Text: std::string or OutputText.
template <typename Text>
void AppendDegrees(Text& out, double value, int decimals);

// The bytes that make a csv field quoted: the delimiter, a quote, CR and LF.
using CsvQuotedBytes = platform::ByteSet<4>;
CsvQuotedBytes CsvQuotedBytesOf(char delimiter);

// Characters a csv field takes at most: quoted, every character a doubled quote.
constexpr std::size_t CsvFieldRoom(std::string_view field) {
  return 2 * field.size() + 2;
}

// Writes a csv field at out, which has room for CsvFieldRoom(field) characters, quoted (each
// quote inside doubled) when it holds one of the quoted bytes; returns the end of what it wrote.
inline char* WriteCsvField(char* out, std::string_view field, const CsvQuotedBytes& quoted) {
  if (platform::FindFirstOf(field, 0, quoted) == field.size()) {
    if (!field.empty()) std::memcpy(out, field.data(), field.size());
    return out + field.size();
  }
  *out++ = '"';
  for (const char c : field) {
    *out++ = c;
    if (c == '"') *out++ = '"';
  }
  *out++ = '"';
  return out;
}

// The length of the valid UTF-8 sequence at the front of text, or 0 when its first byte starts
// none (a stray continuation byte, an overlong form, a surrogate, a value above U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view text);

// A JSON string, quotes included, always valid UTF-8: a byte that is no part of a valid UTF-8
// sequence becomes U+FFFD.
template <typename Text>
void AppendJsonString(Text& out, std::string_view text);

}  // namespace carter::cli
