// The run of a command: inputs opened before anything is written, the columns found in each
// input's header, every record converted through the engine and written by the output format.
#include "cli/Run.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <carter/carter.hpp>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "cli/Datum.hpp"
#include "cli/GeoPackageWriter.hpp"
#include "cli/HeldRecords.hpp"
#include "cli/LatLongText.hpp"
#include "cli/Output.hpp"
#include "cli/Records.hpp"
#include "cli/Utf8.hpp"
#include "platform/SignalReader.hpp"
#include "platform/TextFile.hpp"
#include "platform/VisibleText.hpp"

namespace carter::cli {

namespace {

// Bytes of messages gathered before they are written to standard error.
constexpr std::size_t MessageFlushSize = 64 * 1024;

// Records whose points go to PROJ in one call, when the datum is shifted.
constexpr std::size_t ShiftBatch = 4096;

// Messages for standard error, written in blocks.
class Messages {
 public:
  ~Messages() { Flush(); }
  Messages() = default;
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;

  // A message quotes input text: its control bytes, line ends too, are shown in caret notation,
  // so that each message stays one line and cannot drive a terminal.
  void Line(std::string_view text) {
    platform::AppendVisibleLine(text_, text);
    text_ += '\n';
    if (text_.size() >= MessageFlushSize) Flush();
  }
  // A run that could not be done: "carter: " and the reason.
  int RunFailed(std::string_view reason) {
    Line("carter: " + std::string(reason));
    return ExitRunFailed;
  }
  void Flush() {
    std::string_view rest = text_;
    while (!rest.empty()) {
      const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
      if (written <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    text_.clear();
  }

 private:
  std::string text_;
};

// The coordinates given as arguments, as records: one Carter text, or a latitude and a
// longitude, a record.
class ArgumentsReader final : public RecordReader {
 public:
  ArgumentsReader(const std::vector<std::string>& arguments, std::size_t perRecord, Order order)
      : arguments_(arguments), perRecord_(perRecord), order_(order) {}

  Status Start(std::vector<std::string>& columns) override {
    columns = perRecord_ == 1            ? std::vector<std::string>{"carter"}
              : order_ == Order::LatLong ? std::vector<std::string>{"latitude", "longitude"}
                                         : std::vector<std::string>{"longitude", "latitude"};
    return Status::Record;
  }

  Status Next(Record& record) override {
    if (next_ + perRecord_ > arguments_.size()) return Status::End;
    record.fields.clear();
    for (std::size_t i = 0; i < perRecord_; ++i) record.fields.emplace_back(arguments_[next_ + i]);
    record.line = next_ + 1;
    record.problem.clear();
    next_ += perRecord_;
    return Status::Record;
  }

 private:
  const std::vector<std::string>& arguments_;
  std::size_t perRecord_;
  Order order_;
  std::size_t next_ = 0;
};

// What a header that lacks a column holds: its names, and the delimiter it seems to have.
std::string HeaderFound(const std::vector<std::string>& columns, char delimiter) {
  std::string found = "; the header has ";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::string name;
    AppendValidUtf8(name, columns[i]);
    found += (i == 0 ? "\"" : ", \"") + name + "\"";
  }
  if (columns.empty()) found += "no columns";
  const bool oneColumn = columns.size() == 1;
  if (oneColumn && delimiter != ';' && columns[0].find(';') != std::string::npos &&
      columns[0].find(delimiter) == std::string::npos) {
    found += " (semicolons: give --delimiter ';')";
  } else if (oneColumn && delimiter != '\t' && columns[0].find('\t') != std::string::npos) {
    found += " (tabs: give --from tsv)";
  }
  return found;
}

// A column named by number (from 1) or header name, or by its default names, any case.
std::optional<std::size_t> FindColumn(const std::vector<std::string>& columns,
                                      std::string_view wanted,
                                      std::initializer_list<std::string_view> defaults,
                                      char delimiter, std::string& problem) {
  if (!wanted.empty()) {
    // A number of any size names a column by its place; one beyond the header names none.
    std::size_t place = 0;
    const auto [end, error] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), place);
    const bool digits =
        end == wanted.data() + wanted.size() && error != std::errc::invalid_argument;
    const std::optional<std::int16_t> number = digits ? std::nullopt : ParseInteger(wanted);
    if (digits || number) {
      if (digits && error == std::errc() && place >= 1 && place <= columns.size()) return place - 1;
      if (number && *number >= 1 && static_cast<std::size_t>(*number) <= columns.size()) {
        return static_cast<std::size_t>(*number - 1);
      }
      problem = "there is no column " + std::string(wanted) + ": the header has " +
                std::to_string(columns.size());
      return std::nullopt;
    }
    const auto exact = std::find(columns.begin(), columns.end(), wanted);
    if (exact != columns.end()) return static_cast<std::size_t>(exact - columns.begin());
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (SameColumnName(columns[i], wanted)) return i;
    }
    problem = "no column named \"" + std::string(wanted) + "\"" + HeaderFound(columns, delimiter);
    return std::nullopt;
  }
  for (const std::string_view name : defaults) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (SameColumnName(columns[i], name)) return i;
    }
  }
  std::string names;
  for (const std::string_view name : defaults)
    names += (names.empty() ? "" : " or ") + std::string(name);
  const std::string option = defaults.size() == 1              ? "--column"
                             : *defaults.begin() == "latitude" ? "--lat"
                                                               : "--lon";
  problem = "no column named " + names + " (any case)" + HeaderFound(columns, delimiter) +
            "; name it with " + option;
  return std::nullopt;
}

// A fixed field given as OFFSET,LENGTH.
std::optional<FixedField> FixedFieldOf(std::string name, std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::optional<std::int16_t> offset = ParseInteger(text.substr(0, comma));
  const std::optional<std::int16_t> length = ParseInteger(text.substr(comma + 1));
  if (!offset || !length || *offset < 0 || *length < 1) return std::nullopt;
  if (*offset + *length > static_cast<int>(MaxFixedRecordLength)) return std::nullopt;
  return FixedField{std::move(name), *offset, *length};
}

// Where each value of a record stands among its fields.
struct Columns {
  std::size_t carter = 0;
  std::size_t latitude = 0;
  std::size_t longitude = 0;
  std::optional<std::size_t> id;
  // The latitude and the longitude share one field, a line.
  bool sharedLatLong = false;
  // A pair of a line or of the arguments comes longitude first (--order longlat).
  bool longitudeFirst = false;
  // Text after the coordinates of a line passes through after the result, and a comment line
  // passes through whole.
  bool restPasses = false;
};

// One input with its reader.
struct Source {
  std::unique_ptr<LineInput> input;
  std::unique_ptr<RecordReader> reader;
  bool isArguments = false;
};

// The fields of a fixed record, in the order of its columns.
std::vector<FixedField> FixedFieldsOf(const CommandOptions& options) {
  std::vector<FixedField> fields;
  if (!options.id.empty()) fields.push_back(*FixedFieldOf("id", options.id));
  if (options.direction == Direction::ToLatLong) {
    fields.push_back(*FixedFieldOf("carter", options.column));
  } else {
    fields.push_back(*FixedFieldOf("latitude", options.latitude));
    fields.push_back(*FixedFieldOf("longitude", options.longitude));
  }
  return fields;
}

std::unique_ptr<RecordReader> ReaderOf(const CommandOptions& options, LineInput& input) {
  switch (options.from) {
    case InputFormat::Lines:
      return MakeLinesReader(input,
                             options.direction == Direction::ToLatLong ? "carter" : "latlong");
    case InputFormat::Csv:
      return MakeCsvReader(input, options.delimiter);
    case InputFormat::Tsv:
      return MakeCsvReader(input, '\t');
    case InputFormat::Fixed:
      return MakeFixedReader(input, FixedFieldsOf(options));
  }
  return nullptr;
}

// The columns of an input's records; false with the reason when one cannot be found.
bool ColumnsOf(const CommandOptions& options, const std::vector<std::string>& header,
               bool isArguments, Columns& columns, std::string& problem) {
  columns = {};
  if (isArguments || options.from == InputFormat::Lines) {
    columns.sharedLatLong = !isArguments && options.direction == Direction::ToCarter;
    columns.longitude = columns.sharedLatLong ? 0 : 1;
    columns.longitudeFirst = options.order == Order::LongLat;
    columns.restPasses = !isArguments;
    return true;
  }
  if (options.from == InputFormat::Fixed) {
    std::size_t at = 0;
    if (!options.id.empty()) columns.id = at++;
    columns.carter = at;
    columns.latitude = at;
    columns.longitude = at + 1;
    return true;
  }
  if (!options.id.empty()) {
    columns.id = FindColumn(header, options.id, {}, options.delimiter, problem);
    if (!columns.id) return false;
  }
  if (options.direction == Direction::ToLatLong) {
    const auto carter = FindColumn(header, options.column, {"carter"}, options.delimiter, problem);
    if (!carter) return false;
    columns.carter = *carter;
    return true;
  }
  const auto latitude =
      FindColumn(header, options.latitude, {"latitude", "lat"}, options.delimiter, problem);
  if (!latitude) return false;
  const auto longitude = FindColumn(header, options.longitude, {"longitude", "lon", "long"},
                                    options.delimiter, problem);
  if (!longitude) return false;
  columns.latitude = *latitude;
  columns.longitude = *longitude;
  return true;
}

// A blank: a space or a tab.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Whether a field holds nothing but blanks.
bool IsBlankText(std::string_view text) {
  for (const char c : text) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

// Whether a line is a comment: "#" first after any blanks.
bool IsComment(std::string_view line) {
  for (const char c : line) {
    if (!IsBlank(c)) return c == '#';
  }
  return false;
}

std::string_view LayoutName(Layout layout) {
  return layout == Layout::FeetFirst ? "feet-first" : "section-first";
}

// The conversions of one run, with the storage their outcomes point into.
class Converter {
 public:
  explicit Converter(const CommandOptions& options) : options_(options) {}

  // Sets every field of outcome.
  void Convert(const Record& record, const Columns& columns, Outcome& outcome) {
    if (options_.direction == Direction::ToCarter) {
      if (ReadPoint(record, columns, outcome)) Locate(outcome.latitude, outcome.longitude, outcome);
      return;
    }
    if (!Start(record, columns, outcome)) return;
    const std::string_view line = outcome.carter;
    if (IsBlankText(line)) {
      Missing("Carter text is missing", outcome);
      return;
    }
    ToLatLong(line, outcome);
    // A Carter text with more after a tab (the identifier of a pipe through cs2cs): the text
    // before the tab, the rest passed through. A Carter text may hold tabs itself: the first tab
    // before which a whole Carter text stands.
    if (outcome.converted || !columns.restPasses || errorCode_ != ErrorCode::TrailingText) return;
    const std::string wholeError = error_;
    for (std::size_t tab = line.find('\t'); tab != std::string_view::npos;
         tab = line.find('\t', tab + 1)) {
      Outcome before = outcome;
      ToLatLong(line.substr(0, tab), before);
      if (before.converted) {
        outcome = before;
        outcome.rest = line.substr(tab);
        return;
      }
    }
    // The whole line's message stands.
    error_ = wholeError;
    outcome.error = error_;
  }

  // The first half of to-carter: the point of a record read into outcome (hasPoint), not yet
  // converted; false, with the reason in outcome, when there is none.
  bool ReadPoint(const Record& record, const Columns& columns, Outcome& outcome) {
    if (!Start(record, columns, outcome)) return false;
    std::string_view latitudeText = record.fields[columns.latitude];
    std::string_view longitudeText = record.fields[columns.longitude];
    if (!columns.sharedLatLong) {
      if (IsBlankText(latitudeText)) return Missing("Latitude is missing", outcome);
      if (IsBlankText(longitudeText)) return Missing("Longitude is missing", outcome);
    }
    double latitude = 0;
    double longitude = 0;
    const bool read = (!columns.sharedLatLong ||
                       SplitLatLong(record.fields[0], latitudeText, longitudeText, error_)) &&
                      ReadPair(columns, latitudeText, longitudeText, latitude, longitude);
    if (!read && !ReadNumbersAndRest(record.fields[0], columns, latitude, longitude, outcome)) {
      outcome.error = error_;
      return false;
    }
    outcome.hasPoint = true;
    outcome.latitude = latitude;
    outcome.longitude = longitude;
    return true;
  }

  // The second half of to-carter: the Carter text of a NAD27 point into outcome, which keeps
  // the point it holds.
  void Locate(double latitude, double longitude, Outcome& outcome) {
    const TextForm form = options_.expanded ? TextForm::Expanded : TextForm::Normal;
    const Result<CarterLocation> location = ToCarterLocation(LatLong{latitude, longitude});
    if (!location) return Failed(location.error(), outcome);
    // A location of ToCarterLocation has every field in range: WriteCarter writes it.
    const char* const end = WriteCarter(carterText_.data(), location.value(), form);
    outcome.converted = true;
    outcome.carter =
        std::string_view(carterText_.data(), static_cast<std::size_t>(end - carterText_.data()));
    outcome.error = {};
  }

 private:
  // What every record starts with: its identifier (and to-latlong's text); false when there is
  // nothing to convert: a problem of the record, an empty row (a spreadsheet's trailing ",,", an
  // empty line, which gives an empty row), a comment line (which passes through whole).
  bool Start(const Record& record, const Columns& columns, Outcome& outcome) {
    outcome = {};
    if (columns.id) outcome.id = record.fields[*columns.id];
    if (options_.direction == Direction::ToLatLong) outcome.carter = record.fields[columns.carter];
    if (!record.problem.empty()) {
      outcome.error = record.problem;
      return false;
    }
    const bool isComment = columns.restPasses && IsComment(record.fields[0]);
    if (isComment || std::all_of(record.fields.begin(), record.fields.end(), IsBlankText)) {
      outcome.carter = {};
      outcome.blank = true;
      if (isComment) outcome.rest = record.fields[0];
      return false;
    }
    return true;
  }

  static bool Missing(std::string_view message, Outcome& outcome) {
    outcome.error = message;
    return false;
  }

  // text to its point, its layout told by itself unless --layout fixes it.
  void ToLatLong(std::string_view text, Outcome& outcome) {
    outcome.carter = text;
    outcome.converted = false;
    outcome.hasPoint = false;
    outcome.error = {};
    const Result<LatLong> point =
        carter::ToLatLong(text, ReadOptions{options_.layout, options_.lenient});
    if (point) {
      outcome.converted = true;
      outcome.hasPoint = true;
      outcome.latitude = point.value().latitude;
      outcome.longitude = point.value().longitude;
      return;
    }
    error_ = point.error().message;
    errorCode_ = point.error().code;
    // A text whose layout cannot be told: what is wrong with it read feet first, the usual way.
    if (errorCode_ == ErrorCode::LayoutUnknown) {
      const Result<LatLong> feetFirst =
          carter::ToLatLong(text, ReadOptions{Layout::FeetFirst, options_.lenient});
      if (!feetFirst) {
        error_ = feetFirst.error().message;
        errorCode_ = feetFirst.error().code;
      }
    }
    // A layout given that the text does not have: say so, when the other reads it.
    if (options_.layout != Layout::Auto) {
      const Layout other =
          options_.layout == Layout::FeetFirst ? Layout::SectionFirst : Layout::FeetFirst;
      if (carter::ToLatLong(text, ReadOptions{other, options_.lenient})) {
        error_ += " (the text reads " + std::string(LayoutName(other)) +
                  "; --layout auto reads each text by itself)";
      }
    }
    outcome.error = error_;
  }

  // A line that does not read as it stands, read as two numbers and more text (cs2cs's lines,
  // "37.51 -85.03 W1"): only when the point lies in the state, so that a line of degrees,
  // minutes and seconds with text after it keeps its own message.
  bool ReadNumbersAndRest(std::string_view line, const Columns& columns, double& latitude,
                          double& longitude, Outcome& outcome) {
    std::string_view first;
    std::string_view second;
    std::string_view rest;
    if (!columns.sharedLatLong || !columns.restPasses ||
        !SplitNumbersAndRest(line, first, second, rest)) {
      return false;
    }
    const std::string wholeError = error_;
    double y = 0;
    double x = 0;
    if (!ReadPair(columns, first, second, y, x) || !ToCarterLocation(LatLong{y, x})) {
      error_ = wholeError;
      return false;
    }
    latitude = y;
    longitude = x;
    outcome.rest = rest;
    return true;
  }

  // The latitude and longitude texts of a record as people write them, the pair of a line or
  // of the arguments x first with --order longlat; false with the reason in error_.
  bool ReadPair(const Columns& columns, std::string_view latitudeText,
                std::string_view longitudeText, double& latitude, double& longitude) {
    if (columns.longitudeFirst) std::swap(latitudeText, longitudeText);
    return ReadLatitudeOrLongitude(latitudeText, AsWritten(AngleKind::Latitude), latitude,
                                   error_) &&
           ReadLatitudeOrLongitude(longitudeText, AsWritten(AngleKind::Longitude), longitude,
                                   error_);
  }

  // The reading of a latitude or longitude text as people and spreadsheets write it.
  AngleOptions AsWritten(AngleKind kind) const {
    AngleOptions angle;
    angle.asWritten = true;
    angle.kind = kind;
    angle.decimalComma = options_.decimalComma;
    return angle;
  }

  // A record that could not be converted, with the engine's message.
  void Failed(const Error& error, Outcome& outcome) {
    error_ = error.message;
    errorCode_ = error.code;
    outcome.error = error_;
  }

  const CommandOptions& options_;
  std::string error_;
  ErrorCode errorCode_ = ErrorCode::NotComplete;
  std::array<char, MaxCarterTextLength> carterText_{};
};

// Whether the file of that name is what standard input reads (carter ... -o x < x).
bool IsStandardInput(const std::string& name) {
  struct stat input {};
  struct stat file {};
  return ::fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode) &&
         ::stat(name.c_str(), &file) == 0 && input.st_dev == file.st_dev &&
         input.st_ino == file.st_ino;
}

// A GeoPackage's layer: its file's name without the folder and the .gpkg.
std::string LayerName(const std::string& output) {
  std::string name = output.substr(output.rfind('/') + 1);
  constexpr std::string_view Extension = ".gpkg";
  if (HasExtension(name, Extension)) name.resize(name.size() - Extension.size());
  return name.empty() ? "wells" : name;
}

// Where a record's message points: FILE:LINE, or the argument.
std::string WhereOf(const Source& source, const Record& record, const CommandOptions& options) {
  if (!source.isArguments) return source.input->Name() + ":" + std::to_string(record.line);
  if (options.direction == Direction::ToLatLong) return "argument " + std::to_string(record.line);
  return "arguments " + std::to_string(record.line) + " and " + std::to_string(record.line + 1);
}

// The settings of the output: the line ends and the byte-order mark as the options say, else
// csv and tsv as their first input has them.
WriterSettings SettingsFor(const CommandOptions& options, const LineInput* first) {
  WriterSettings settings;
  settings.direction = options.direction;
  settings.format = options.to;
  settings.precision = options.precision;
  settings.order = options.order;
  settings.delimiter = options.delimiter;
  settings.keepColumns = options.keepColumns;
  const bool isTable = options.to == OutputFormat::Csv || options.to == OutputFormat::Tsv;
  const bool inputCrLf = isTable && first != nullptr && first->FirstLineEndsWithCrLf();
  settings.lineEnd = options.crlf.value_or(inputCrLf) ? "\r\n" : "\n";
  settings.byteOrderMark =
      isTable && options.bom.value_or(first != nullptr && first->HasByteOrderMark());
  return settings;
}

// What a person typing at the terminal is to give, and how to end.
std::string TerminalHint(const CommandOptions& options) {
  const bool toLatLong = options.direction == Direction::ToLatLong;
  return std::string("carter: reading ") +
         (toLatLong ? "Carter coordinates, one a line (1200FNL 300FEL 10-C-23)"
                    : "latitudes and longitudes, a pair a line (37.51 -85.03)") +
         ", from the terminal; Ctrl-D ends (carter " + (toLatLong ? "to-latlong" : "to-carter") +
         " --help)";
}

// The one notice of the input's columns that the added ones replace.
std::string ReplacedNotice(const std::vector<std::string>& replaced) {
  std::string names;
  for (const std::string& column : replaced) {
    names += names.empty() ? "" : ", ";
    AppendValidUtf8(names, column);
  }
  return "carter: the input's column" + std::string(replaced.size() == 1 ? " " : "s ") + names +
         (replaced.size() == 1 ? " holds" : " hold") +
         " the new values (--keep-columns keeps the old ones)";
}

// A record's message as standard error shows it: valid UTF-8, and for an argument that names a
// file the hint to read it.
std::string MessageOf(const Source& source, const Record& record, const CommandOptions& options,
                      const Outcome& outcome) {
  std::string message;
  AppendValidUtf8(message, outcome.error);
  if (source.isArguments && options.direction == Direction::ToLatLong &&
      platform::FileExists(std::string(record.fields[0]))) {
    message += " (a file: to read it, give -i " + std::string(record.fields[0]) + ")";
  }
  return message;
}

}  // namespace

bool HasExtension(std::string_view name, std::string_view extension) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return name.size() > extension.size() &&
         std::equal(extension.begin(), extension.end(),
                    name.end() - static_cast<std::ptrdiff_t>(extension.size()),
                    [&](char a, char b) { return lower(a) == lower(b); });
}

bool CheckOptions(const CommandOptions& options, std::string& problem) {
  const bool toLatLong = options.direction == Direction::ToLatLong;
  if (!options.coordinates.empty()) {
    if (!options.inputs.empty()) {
      problem =
          "coordinates as arguments and input files (-i) cannot be mixed (-i takes one file: "
          "-i a.csv -i b.csv)";
      return false;
    }
    if (options.from != InputFormat::Lines) {
      problem = "--from is for input files and standard input, not for coordinates as arguments";
      return false;
    }
    if (!toLatLong && options.coordinates.size() % 2 != 0) {
      const std::size_t count = options.coordinates.size();
      problem = "latitudes and longitudes come by pairs, but " + std::to_string(count) +
                (count == 1 ? " argument was given" : " arguments were given");
      if (count == 1 && platform::FileExists(options.coordinates[0])) {
        problem +=
            "; to read the file " + options.coordinates[0] + ", give -i " + options.coordinates[0];
      }
      return false;
    }
  }
  if (options.precision < 0 || options.precision > MaxPrecision) {
    problem = "--precision " + std::to_string(options.precision) + ": decimals are 0 to " +
              std::to_string(MaxPrecision);
    return false;
  }
  const bool toFile = !options.output.empty() && options.output != "-";
  if (options.to == OutputFormat::GeoPackage && !toFile) {
    problem = "a GeoPackage (--to gpkg) is a file: name it with -o FILE.gpkg";
    return false;
  }
  const bool columnsGiven = !options.column.empty() || !options.latitude.empty() ||
                            !options.longitude.empty() || !options.id.empty();
  if (options.from == InputFormat::Lines && columnsGiven) {
    problem = "--column, --lat, --lon and --id name columns of csv, tsv or fixed input";
    return false;
  }
  if (options.from == InputFormat::Fixed) {
    const auto check = [&problem](std::string_view option, const std::string& value) {
      if (value.empty()) {
        problem = "fixed input needs " + std::string(option) + " OFFSET,LENGTH";
        return false;
      }
      if (!FixedFieldOf("", value)) {
        problem = std::string(option) + " " + value +
                  ": a fixed field is OFFSET,LENGTH, the offset 0 or more, the length 1 or "
                  "more, the field within " +
                  std::to_string(MaxFixedRecordLength) + " bytes";
        return false;
      }
      return true;
    };
    if (toLatLong && !check("--column", options.column)) return false;
    if (!toLatLong && (!check("--lat", options.latitude) || !check("--lon", options.longitude))) {
      return false;
    }
    if (!options.id.empty() && !check("--id", options.id)) return false;
  }
  return true;
}

int Convert(const CommandOptions& options) {
  // Made first, so that a signal during the run is read, not acted on at once.
  platform::PipeSignalIgnored pipeIgnored;
  platform::EndingSignalWatch signals;
  Messages messages;
  const bool fromArguments = !options.coordinates.empty();
  const std::vector<std::string> names = fromArguments            ? std::vector<std::string>{}
                                         : options.inputs.empty() ? std::vector<std::string>{"-"}
                                                                  : options.inputs;
  // Every input is looked at before anything is written, and each is opened again when its turn
  // comes, so that descriptors and memory do not grow with the number of inputs.
  for (const std::string& name : names) {
    LineInput input;
    std::string error;
    // A FIFO is not opened to look at it: its writer would meet a reader that goes away.
    struct stat status {};
    const bool isFifo = ::stat(name.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
    if (!isFifo && !input.Open(name, error)) return messages.RunFailed(error);
    if (!options.encoding.empty() && !input.ConvertFrom(options.encoding, error)) {
      return messages.RunFailed(error);
    }
    if (!options.output.empty() && options.output != "-" &&
        (name == "-" ? IsStandardInput(options.output)
                     : platform::SameFile(options.output, name))) {
      return messages.RunFailed("the output " + options.output + " is an input of the run");
    }
  }

  Output output;
  std::string error;
  // The end of a run that cannot go on: by a signal (the whole records converted so far
  // written, the temporary file removed), by a reader of the output gone, or by a failure.
  const auto stopped = [&](std::string_view reason) {
    if (const int signo = signals.EndingSignal()) {
      output.EndBySignal();
      return ExitBySignal + signo;
    }
    if (output.BrokenPipe()) return ExitBrokenPipe;
    return messages.RunFailed(reason);
  };
  if (!output.Open(options.output, &signals, error)) return stopped(error);
  // Typed at a terminal or read there, each result shows at once; else it goes in large blocks.
  const bool readsTerminal =
      std::find(names.begin(), names.end(), "-") != names.end() && ::isatty(STDIN_FILENO) == 1;
  const bool eachRecord = readsTerminal || output.IsTerminal();
  output.WriteEachRecord(eachRecord);
  if (readsTerminal) {
    messages.Line(TerminalHint(options));
    messages.Flush();
  }
  const bool toLatLong = options.direction == Direction::ToLatLong;
  const bool kml = options.to == OutputFormat::Kml;
  // The datum of the points written (to-latlong) or read (to-carter); KML is WGS84 by its
  // definition.
  const std::string datumName = !options.datum.empty() ? options.datum
                                : kml && toLatLong     ? "WGS84"
                                                       : "NAD27";
  if (kml && !DatumsAvailable()) {
    return messages.RunFailed(
        "KML is WGS84 by its definition, which this carter, built without "
        "PROJ, cannot give: write GeoJSON or a GeoPackage (on NAD27)");
  }
  const std::optional<Datum> datum = DatumNamed(datumName, error);
  if (!datum) return messages.RunFailed(error);
  if (kml && toLatLong && datum->epsg != Wgs84Code) {
    return messages.RunFailed(
        "KML is WGS84 by its definition: --to kml takes no --datum but "
        "WGS84 (the default for KML)");
  }
  // The shifts of a batch of points: into the datum asked for from NAD27 (to-latlong), from it
  // to NAD27 (to-carter), and for to-carter's KML from it to WGS84.
  std::unique_ptr<DatumShift> fromNad27;
  std::unique_ptr<DatumShift> toNad27;
  std::unique_ptr<DatumShift> toMap;
  if (!datum->IsNad27()) {
    auto& shift = toLatLong ? fromNad27 : toNad27;
    shift = toLatLong ? DatumShift::Between(Nad27(), *datum, error)
                      : DatumShift::Between(*datum, Nad27(), error);
    if (!shift) return messages.RunFailed(error);
  }
  if (kml && !toLatLong && datum->epsg != Wgs84Code) {
    std::optional<Datum> wgs84 = DatumNamed("WGS84", error);
    if (wgs84) toMap = DatumShift::Between(*datum, *wgs84, error);
    if (!toMap) return messages.RunFailed(error);
  }
  const bool shifted = fromNad27 || toNad27 || toMap;

  if (options.to == OutputFormat::GeoPackage && output.File().empty()) {
    return messages.RunFailed("cannot write a GeoPackage to " + options.output +
                              ": it is written to a file of its own");
  }
  // Made when the first input has shown its byte-order mark and line ends, which csv and tsv
  // keep.
  std::unique_ptr<ResultWriter> writer;
  const auto makeWriter = [&](const LineInput* first) {
    WriterSettings settings = SettingsFor(options, first);
    settings.epsg = kml ? Wgs84Code : datum->epsg;
    if (options.to == OutputFormat::GeoPackage) {
      writer =
          MakeGeoPackageWriter(settings, output.File(), LayerName(options.output), *datum, error);
    } else {
      writer = MakeWriter(settings, output.Text());
    }
    return writer != nullptr;
  };
  // Writes a result; false when it could not be written.
  const auto write = [&](const Record& record, const Outcome& outcome) {
    writer->Write(record, outcome);
    return output.Written() && writer->Problem().empty();
  };
  const auto writeFailed = [&] {
    return stopped(writer->Problem().empty() ? output.Error() : std::string(writer->Problem()));
  };
  Converter converter(options);
  std::optional<std::vector<std::string>> firstHeader;
  std::string firstName;
  bool someFailed = false;
  bool warnedOfEncoding = false;
  Record record;
  Outcome outcome;

  // With another datum: the records of a batch held, their points shifted in one call each way,
  // then to-carter's located, and all written in order.
  HeldRecords held(eachRecord ? 1 : ShiftBatch);
  std::vector<double> latitudes;
  std::vector<double> longitudes;
  std::vector<double> mapLatitudes;
  std::vector<double> mapLongitudes;
  const auto shiftPoints = [&](DatumShift& shift, std::vector<double>& lats,
                               std::vector<double>& longs) {
    shift.Shift(lats.data(), longs.data(), lats.size());
    for (const std::string& line : shift.Report()) messages.Line(line);
  };
  const auto writeHeld = [&]() -> bool {
    latitudes.clear();
    longitudes.clear();
    for (std::size_t i = 0; i < held.Size(); ++i) {
      held.Get(i, record, outcome);
      if (outcome.hasPoint && (outcome.converted || !toLatLong)) {
        latitudes.push_back(outcome.latitude);
        longitudes.push_back(outcome.longitude);
      }
    }
    mapLatitudes = latitudes;
    mapLongitudes = longitudes;
    if (fromNad27) shiftPoints(*fromNad27, latitudes, longitudes);
    if (toNad27) shiftPoints(*toNad27, latitudes, longitudes);
    if (toMap) shiftPoints(*toMap, mapLatitudes, mapLongitudes);
    std::size_t point = 0;
    for (std::size_t i = 0; i < held.Size(); ++i) {
      held.Get(i, record, outcome);
      if (outcome.hasPoint && (outcome.converted || !toLatLong)) {
        const double latitude = latitudes[point];
        const double longitude = longitudes[point];
        const double mapLatitude = mapLatitudes[point];
        const double mapLongitude = mapLongitudes[point];
        ++point;
        if (std::isnan(latitude) || std::isnan(mapLatitude)) {
          error = "PROJ cannot shift this point from " + (toLatLong ? "NAD27" : datum->name) +
                  " to " +
                  (toLatLong ? datum->name
                   : toNad27 ? "NAD27"
                             : "WGS84");
          outcome.converted = false;
          outcome.error = error;
        } else if (toLatLong) {
          outcome.latitude = latitude;
          outcome.longitude = longitude;
        } else {
          converter.Locate(latitude, longitude, outcome);
          if (toMap) {
            outcome.latitude = mapLatitude;
            outcome.longitude = mapLongitude;
          }
        }
      }
      if (!outcome.converted && !outcome.blank) {
        someFailed = true;
        std::string message = held.Where(i) + ": ";
        AppendValidUtf8(message, outcome.error);
        messages.Line(message);
      }
      if (!write(record, outcome)) return false;
      if (eachRecord) messages.Flush();
    }
    held.Clear();
    return true;
  };

  for (std::size_t next = 0; next < (fromArguments ? 1 : names.size()); ++next) {
    Source source;
    if (fromArguments) {
      source.isArguments = true;
      source.reader = std::make_unique<ArgumentsReader>(
          options.coordinates, options.direction == Direction::ToLatLong ? 1 : 2, options.order);
    } else {
      source.input = std::make_unique<LineInput>();
      source.input->WatchSignals(&signals);
      if (!source.input->Open(names[next], error) ||
          (!options.encoding.empty() && !source.input->ConvertFrom(options.encoding, error))) {
        return messages.RunFailed(error);
      }
      source.reader = ReaderOf(options, *source.input);
    }
    std::vector<std::string> header;
    const std::string name = source.isArguments ? "the arguments" : source.input->Name();
    // The first input's start shows the line ends and the byte-order mark the output keeps.
    if (!writer && source.input && options.from != InputFormat::Fixed) source.input->Peek();
    RecordReader::Status status = source.reader->Start(header);
    if (status == RecordReader::Status::Failed) return stopped(source.reader->Error());
    if (!writer && !makeWriter(source.input.get())) return messages.RunFailed(error);
    if (status == RecordReader::Status::End) continue;
    Columns columns;
    std::string problem;
    if (!ColumnsOf(options, header, source.isArguments, columns, problem)) {
      return messages.RunFailed(name + ": " + problem);
    }
    if (!firstHeader) {
      firstHeader = header;
      firstName = name;
      const std::vector<std::string> replaced = writer->Begin(header);
      if (!replaced.empty()) messages.Line(ReplacedNotice(replaced));
    } else if (header != *firstHeader && options.to != OutputFormat::Text) {
      return messages.RunFailed("the header of " + name + " differs from the header of " +
                                firstName);
    }
    for (;;) {
      status = source.reader->Next(record);
      if (status == RecordReader::Status::Failed) return stopped(source.reader->Error());
      if (status == RecordReader::Status::End) break;
      if (shifted) {
        if (toLatLong) {
          converter.Convert(record, columns, outcome);
        } else {
          converter.ReadPoint(record, columns, outcome);
        }
        held.Add(record, outcome, WhereOf(source, record, options));
        if (held.Full() && !writeHeld()) return writeFailed();
        continue;
      }
      converter.Convert(record, columns, outcome);
      if (!outcome.converted && !outcome.blank) {
        someFailed = true;
        messages.Line(WhereOf(source, record, options) + ": " +
                      MessageOf(source, record, options, outcome));
      }
      if (!write(record, outcome)) return writeFailed();
      if (eachRecord) messages.Flush();
    }
    if (source.input && source.input->FirstInvalidLine() != 0 && !warnedOfEncoding) {
      warnedOfEncoding = true;
      messages.Line("carter: warning: " + name + ":" +
                    std::to_string(source.input->FirstInvalidLine()) +
                    ": the input is not UTF-8; give its encoding with --encoding (a Windows "
                    "export: --encoding cp1252)");
    }
  }
  if (!writer && !makeWriter(nullptr)) return messages.RunFailed(error);
  if (shifted && !writeHeld()) return writeFailed();
  // An input without a header gives no csv at all, but still a valid GeoJSON, GeoPackage or
  // KML document.
  const bool document = options.to != OutputFormat::Text && options.to != OutputFormat::Csv &&
                        options.to != OutputFormat::Tsv;
  if (!firstHeader && document) writer->Begin({});
  if (firstHeader || document) writer->End();
  if (!writer->Problem().empty()) return writeFailed();
  if (!output.Finish(error)) return stopped(error);
  return someFailed ? ExitSomeFailed : ExitConverted;
}

}  // namespace carter::cli
