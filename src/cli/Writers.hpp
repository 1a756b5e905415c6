// The output formats of the command line: text (one result a line), csv and tsv (every input
// column, then the new columns and an error column) and GeoJSON (a FeatureCollection of points
// on NAD27, every input column a property). One output record per input record.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Records.hpp"

namespace carter::cli {

enum class Direction { ToLatLong, ToCarter };
enum class OutputFormat { Text, Csv, Tsv, GeoJson };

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
};

struct WriterSettings {
  Direction direction = Direction::ToLatLong;
  OutputFormat format = OutputFormat::Text;
  std::string_view lineEnd = "\n";
};

class ResultWriter {
 public:
  virtual ~ResultWriter() = default;
  // Once, before the first record, with the names of the input's columns.
  virtual void Begin(const std::vector<std::string>& columns) = 0;
  virtual void Write(const Record& record, const Outcome& outcome) = 0;
  // Once, after the last record (also when there was none).
  virtual void End() = 0;
};

// A writer appending to out.
std::unique_ptr<ResultWriter> MakeWriter(const WriterSettings& settings, std::string& out);

// A latitude or longitude as the command line writes it: WriteDegrees, 6 decimals, no padding.
void AppendNumber(std::string& out, double value);

// Two numbers as AppendNumber writes them, the separator between them.
void AppendPair(std::string& out, double first, char separator, double second);

// A csv field, quoted when it holds the delimiter, a quote, CR or LF.
void AppendCsvField(std::string& out, std::string_view field, char delimiter);

// A JSON string, quotes included, always valid UTF-8: a byte that is no part of a valid UTF-8
// sequence becomes U+FFFD.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace carter::cli
