// The run of a command: inputs opened before anything is written, the columns found in each
// input's header, every record converted through the engine and written by the output format.
#include "cli/Run.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <carter/carter.hpp>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/LatLongText.hpp"
#include "cli/Output.hpp"
#include "cli/Records.hpp"
#include "platform/TextFile.hpp"
#include "platform/VisibleText.hpp"

namespace carter::cli {

namespace {

// Bytes of messages gathered before they are written to standard error.
constexpr std::size_t MessageFlushSize = 64 * 1024;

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
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
      platform::AppendVisible(text_, text.substr(0, end));
      text_ += "^J";
      text.remove_prefix(end + 1);
    }
    platform::AppendVisible(text_, text);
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
  ArgumentsReader(const std::vector<std::string>& arguments, std::size_t perRecord)
      : arguments_(arguments), perRecord_(perRecord) {}

  Status Start(std::vector<std::string>& columns) override {
    columns = perRecord_ == 1 ? std::vector<std::string>{"carter"}
                              : std::vector<std::string>{"latitude", "longitude"};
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
  std::size_t next_ = 0;
};

// A column named by number (from 1) or header name, or by its default names, any case.
std::optional<std::size_t> FindColumn(const std::vector<std::string>& columns,
                                      std::string_view wanted,
                                      std::initializer_list<std::string_view> defaults,
                                      std::string& problem) {
  const auto sameName = [](std::string_view a, std::string_view b) {
    const auto trim = [](std::string_view text) {
      const std::size_t first = text.find_first_not_of(" \t");
      if (first == std::string_view::npos) return std::string_view();
      return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
    };
    a = trim(a);
    b = trim(b);
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
      };
      return lower(x) == lower(y);
    });
  };
  if (!wanted.empty()) {
    if (const std::optional<std::int16_t> number = ParseInteger(wanted)) {
      if (*number >= 1 && static_cast<std::size_t>(*number) <= columns.size()) {
        return static_cast<std::size_t>(*number - 1);
      }
      problem = "there is no column " + std::string(wanted) + ": the header has " +
                std::to_string(columns.size());
      return std::nullopt;
    }
    const auto exact = std::find(columns.begin(), columns.end(), wanted);
    if (exact != columns.end()) return static_cast<std::size_t>(exact - columns.begin());
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (sameName(columns[i], wanted)) return i;
    }
    problem = "no column named \"" + std::string(wanted) + "\" in the header";
    return std::nullopt;
  }
  for (const std::string_view name : defaults) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (sameName(columns[i], name)) return i;
    }
  }
  std::string names;
  for (const std::string_view name : defaults)
    names += (names.empty() ? "" : " or ") + std::string(name);
  problem = "no column named " + names + " (any case) in the header";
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
      return MakeCsvReader(input, ',');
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
    columns.id = FindColumn(header, options.id, {}, problem);
    if (!columns.id) return false;
  }
  if (options.direction == Direction::ToLatLong) {
    const auto carter = FindColumn(header, options.column, {"carter"}, problem);
    if (!carter) return false;
    columns.carter = *carter;
    return true;
  }
  const auto latitude = FindColumn(header, options.latitude, {"latitude", "lat"}, problem);
  if (!latitude) return false;
  const auto longitude =
      FindColumn(header, options.longitude, {"longitude", "lon", "long"}, problem);
  if (!longitude) return false;
  columns.latitude = *latitude;
  columns.longitude = *longitude;
  return true;
}

// The conversions of one run, with the storage their outcomes point into.
class Converter {
 public:
  explicit Converter(const CommandOptions& options) : options_(options) {}

  // A new input: auto layout is told again from its first text.
  void StartInput() { layout_ = options_.layout; }

  // Sets every field of outcome.
  void Convert(const Record& record, const Columns& columns, Outcome& outcome) {
    outcome = {};
    if (columns.id) outcome.id = record.fields[*columns.id];
    const bool toLatLong = options_.direction == Direction::ToLatLong;
    if (toLatLong) outcome.carter = record.fields[columns.carter];
    if (!record.problem.empty()) {
      outcome.error = record.problem;
      return;
    }
    if (toLatLong) return ToLatLong(outcome);
    if (!columns.sharedLatLong) {
      return ToCarter(record.fields[columns.latitude], record.fields[columns.longitude], outcome);
    }
    std::string_view latitude;
    std::string_view longitude;
    if (!SplitLatLong(record.fields[0], latitude, longitude, error_)) {
      outcome.error = error_;
      return;
    }
    ToCarter(latitude, longitude, outcome);
  }

 private:
  // outcome.carter to its point. The conversions are the engine's column calls, here on a
  // column of one row: the point and the Carter text land in the outcome itself.
  void ToLatLong(Outcome& outcome) {
    if (layout_ == Layout::Auto) {
      const Result<Layout> layout = DetectLayout(outcome.carter);
      if (!layout) return Failed(layout.error(), outcome);
      layout_ = layout.value();
    }
    const std::vector<RowError> failed = ToLatLongMany(
        &outcome.carter, 1, &outcome.latitude, &outcome.longitude, {layout_, options_.lenient});
    if (!failed.empty()) return Failed(failed.front().error, outcome);
    outcome.converted = true;
    outcome.hasPoint = true;
  }

  void ToCarter(std::string_view latitudeText, std::string_view longitudeText, Outcome& outcome) {
    if (!ReadLatitudeOrLongitude(latitudeText, "latitude", outcome.latitude, error_) ||
        !ReadLatitudeOrLongitude(longitudeText, "longitude", outcome.longitude, error_)) {
      outcome.latitude = outcome.longitude = 0;
      outcome.error = error_;
      return;
    }
    outcome.hasPoint = true;
    const TextForm form = options_.expanded ? TextForm::Expanded : TextForm::Normal;
    std::size_t length = 0;
    const std::vector<RowError> failed =
        ToCarterMany(&outcome.latitude, &outcome.longitude, 1, form, carterText_.data(), &length);
    if (!failed.empty()) return Failed(failed.front().error, outcome);
    outcome.converted = true;
    outcome.carter = std::string_view(carterText_.data(), length);
  }

  // A record that could not be converted, with the engine's message.
  void Failed(const Error& error, Outcome& outcome) {
    error_ = error.message;
    outcome.error = error_;
  }

  const CommandOptions& options_;
  Layout layout_ = Layout::Auto;
  std::string error_;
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

// Where a record's message points: FILE:LINE, or the argument.
std::string WhereOf(const Source& source, const Record& record, const CommandOptions& options) {
  if (!source.isArguments) return source.input->Name() + ":" + std::to_string(record.line);
  if (options.direction == Direction::ToLatLong) return "argument " + std::to_string(record.line);
  return "arguments " + std::to_string(record.line) + " and " + std::to_string(record.line + 1);
}

}  // namespace

bool CheckOptions(const CommandOptions& options, std::string& problem) {
  const bool toLatLong = options.direction == Direction::ToLatLong;
  if (!options.coordinates.empty()) {
    if (!options.inputs.empty()) {
      problem = "coordinates as arguments and input files (-i) cannot be mixed";
      return false;
    }
    if (options.from != InputFormat::Lines) {
      problem = "--from is for input files and standard input, not for coordinates as arguments";
      return false;
    }
    if (!toLatLong && options.coordinates.size() % 2 != 0) {
      problem = "latitudes and longitudes come by pairs, but " +
                std::to_string(options.coordinates.size()) + " arguments were given";
      return false;
    }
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
                  std::to_string(MaxFixedRecordLength) + " characters";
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
  Messages messages;
  std::vector<Source> sources;
  if (!options.coordinates.empty()) {
    Source source;
    source.isArguments = true;
    source.reader = std::make_unique<ArgumentsReader>(
        options.coordinates, options.direction == Direction::ToLatLong ? 1 : 2);
    sources.push_back(std::move(source));
  } else {
    const std::vector<std::string> names =
        options.inputs.empty() ? std::vector<std::string>{"-"} : options.inputs;
    for (const std::string& name : names) {
      Source source;
      source.input = std::make_unique<LineInput>();
      std::string error;
      if (!source.input->Open(name, error)) return messages.RunFailed(error);
      if (!options.output.empty() && options.output != "-" &&
          (name == "-" ? IsStandardInput(options.output)
                       : platform::SameFile(options.output, name))) {
        return messages.RunFailed("the output " + options.output + " is an input of the run");
      }
      source.reader = ReaderOf(options, *source.input);
      sources.push_back(std::move(source));
    }
  }

  Output output;
  std::string error;
  if (!output.Open(options.output, error)) return messages.RunFailed(error);
  // Typed at a terminal or read there, each result shows at once; else it goes in large blocks.
  const bool readsTerminal =
      options.coordinates.empty() &&
      std::any_of(sources.begin(), sources.end(),
                  [](const Source& source) { return source.input->IsStandardInput(); }) &&
      ::isatty(STDIN_FILENO) == 1;
  const bool eachRecord = readsTerminal || (options.output.empty() && ::isatty(STDOUT_FILENO) == 1);
  output.WriteEachRecord(eachRecord);
  WriterSettings settings;
  settings.direction = options.direction;
  settings.format = options.to;
  settings.lineEnd = options.crlf ? "\r\n" : "\n";
  const std::unique_ptr<ResultWriter> writer = MakeWriter(settings, output.Text());

  Converter converter(options);
  std::optional<std::vector<std::string>> firstHeader;
  std::string firstName;
  bool someFailed = false;
  Record record;
  Outcome outcome;
  for (Source& source : sources) {
    std::vector<std::string> header;
    const std::string name = source.isArguments ? "the arguments" : source.input->Name();
    RecordReader::Status status = source.reader->Start(header);
    if (status == RecordReader::Status::Failed) return messages.RunFailed(source.reader->Error());
    if (status == RecordReader::Status::End) continue;
    Columns columns;
    std::string problem;
    if (!ColumnsOf(options, header, source.isArguments, columns, problem)) {
      return messages.RunFailed(name + ": " + problem);
    }
    if (!firstHeader) {
      firstHeader = header;
      firstName = name;
      writer->Begin(header);
    } else if (header != *firstHeader && options.to != OutputFormat::Text) {
      return messages.RunFailed("the header of " + name + " differs from the header of " +
                                firstName);
    }
    converter.StartInput();
    for (;;) {
      status = source.reader->Next(record);
      if (status == RecordReader::Status::Failed) return messages.RunFailed(source.reader->Error());
      if (status == RecordReader::Status::End) break;
      converter.Convert(record, columns, outcome);
      if (!outcome.converted) {
        someFailed = true;
        messages.Line(WhereOf(source, record, options) + ": " + std::string(outcome.error));
      }
      writer->Write(record, outcome);
      if (!output.Written()) return messages.RunFailed(output.Error());
      if (eachRecord) messages.Flush();
    }
  }
  // An input without a header gives no csv at all, but still a valid GeoJSON document.
  if (!firstHeader && options.to == OutputFormat::GeoJson) writer->Begin({});
  if (firstHeader || options.to == OutputFormat::GeoJson) writer->End();
  if (!output.Finish(error)) return messages.RunFailed(error);
  return someFailed ? ExitSomeFailed : ExitConverted;
}

}  // namespace carter::cli
