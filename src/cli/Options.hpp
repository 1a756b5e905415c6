// The options of a command as parsed from the command line, and the exit statuses.
#pragma once

#include <carter/carter.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/Writers.hpp"

namespace carter::cli {

// Exit statuses of the command line.
inline constexpr int ExitConverted = 0;   // every record converted
inline constexpr int ExitSomeFailed = 1;  // some records could not be converted
inline constexpr int ExitRunFailed = 2;   // bad usage, an input or output that failed
// A run ended by a signal exits with this plus the signal's number, as the shell reports it.
inline constexpr int ExitBySignal = 128;
// Nobody reads standard output any more: the status of a process ended by SIGPIPE, quietly.
inline constexpr int ExitBrokenPipe = 141;

enum class InputFormat { Lines, Csv, Tsv, Fixed };

// A command as parsed from the command line.
struct CommandOptions {
  Direction direction = Direction::ToLatLong;
  // Coordinates given as arguments: Carter texts, or latitudes and longitudes by pairs.
  std::vector<std::string> coordinates;
  // Input files, "-" for standard input; none: standard input.
  std::vector<std::string> inputs;
  // Output file; empty: standard output.
  std::string output;
  InputFormat from = InputFormat::Lines;
  OutputFormat to = OutputFormat::Text;
  // Columns: a header name or a 1-based number (csv, tsv), OFFSET,LENGTH (fixed); empty: default.
  std::string column;
  std::string latitude;
  std::string longitude;
  std::string id;
  bool expanded = false;
  Layout layout = Layout::Auto;
  bool lenient = false;
  // The character encoding of the input, as iconv names it; empty: UTF-8, passed through.
  std::string encoding;
  // The field delimiter of csv input and output.
  char delimiter = ',';
  // A comma inside a latitude or longitude is its decimal point.
  bool decimalComma = false;
  // Columns of the input named like those carter adds are kept; the added ones get "_2".
  bool keepColumns = false;
  // Output line ends CR LF (true) or LF (false); unset: csv and tsv as the input has them, LF
  // for every other format.
  std::optional<bool> crlf;
  // A byte-order mark at the start of csv and tsv output; unset: as the input has one.
  std::optional<bool> bom;
  // The datum of the latitudes and longitudes written (to-latlong) or read (to-carter), as
  // --datum names it; empty: NAD27, or WGS84 for KML.
  std::string datum;
  // Decimals of the latitudes and longitudes written.
  int precision = 6;
  // Whether the format was chosen by --to, not told from the output's name.
  bool formatGiven = false;
  Order order = Order::LatLong;
};

}  // namespace carter::cli
