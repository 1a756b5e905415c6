// Lines, csv/tsv and fixed-position records. The csv reader feeds libcsv one line at a time, so
// that every record knows the line it starts on, and gathers the fields libcsv hands back.
#include "cli/Records.hpp"

#include <csv.h>

#include <algorithm>
#include <utility>

#include "input/RecordFile.hpp"
#include "platform/TextFile.hpp"

namespace carter::cli {

std::string_view WithoutLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

namespace {

using Status = RecordReader::Status;

Status FromInput(LineInput::Status status) {
  return status == LineInput::Status::Line  ? Status::Record
         : status == LineInput::Status::End ? Status::End
                                            : Status::Failed;
}

class LinesReader final : public RecordReader {
 public:
  LinesReader(LineInput& input, std::string column) : input_(input), column_(std::move(column)) {}

  Status Start(std::vector<std::string>& columns) override {
    columns = {column_};
    return Status::Record;
  }

  Status Next(Record& record) override {
    std::string_view line;
    const Status status = FromInput(input_.Next(line));
    if (status == Status::Failed) error_ = input_.Error();
    if (status != Status::Record) return status;
    record.line = input_.LineNumber();
    record.fields.assign(1, WithoutLineEnd(line));
    record.problem.clear();
    return Status::Record;
  }

 private:
  LineInput& input_;
  std::string column_;
};

// The characters libcsv trims from unquoted fields: none, so that every field passes through
// as it stands.
int NoSpace(unsigned char) {
  return 0;
}

class CsvReader final : public RecordReader {
 public:
  CsvReader(LineInput& input, char delimiter) : input_(input), delimiter_(delimiter) { Init(); }
  ~CsvReader() override { csv_free(&parser_); }
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  Status Start(std::vector<std::string>& columns) override {
    Record header;
    const Status status = Take(header);
    if (status != Status::Record) return status;
    if (malformed_) {
      error_ = input_.Name() + ":" + std::to_string(header.line) +
               ": bad quoting in the header: a quote inside a field that is not quoted, or text "
               "after a closing quote";
      return Status::Failed;
    }
    columns.assign(header.fields.begin(), header.fields.end());
    width_ = columns.size();
    return Status::Record;
  }

  Status Next(Record& record) override {
    const Status status = Take(record);
    if (status != Status::Record) return status;
    record.problem.clear();
    if (malformed_) {
      record.problem =
          "bad quoting: a quote inside a field that is not quoted, or text after a closing quote";
      record.fields.resize(width_);
    } else if (record.fields.size() != width_) {
      record.problem = "record has " + std::to_string(record.fields.size()) + " field" +
                       (record.fields.size() == 1 ? "" : "s") + ", the header " +
                       std::to_string(width_);
      record.fields.resize(width_);
    }
    return Status::Record;
  }

 private:
  struct Span {
    std::size_t begin;
    std::size_t size;
  };

  static void OnField(void* text, std::size_t size, void* data) {
    auto& self = *static_cast<CsvReader*>(data);
    self.StartRecord();
    const std::size_t begin = self.storage_.size();
    if (text != nullptr) self.storage_.append(static_cast<const char*>(text), size);
    self.spans_.push_back({begin, size});
  }

  static void OnRecordEnd(int, void* data) {
    auto& self = *static_cast<CsvReader*>(data);
    self.StartRecord();
    self.ends_.push_back({self.spans_.size(), self.startLine_, false});
    self.inRecord_ = false;
  }

  void StartRecord() {
    if (inRecord_) return;
    inRecord_ = true;
    startLine_ = input_.LineNumber();
    recordBytes_ = 0;
  }

  // Hands out the next complete record, feeding libcsv more lines while there is none.
  Status Take(Record& record) {
    while (delivered_ == ends_.size()) {
      Compact();
      if (ended_) return Status::End;
      std::string_view line;
      const LineInput::Status status = input_.Next(line);
      if (status == LineInput::Status::Failed) {
        error_ = input_.Error();
        return Status::Failed;
      }
      if (status == LineInput::Status::End) {
        if (Finish() == Status::Failed) return Status::Failed;
        continue;
      }
      if (Feed(line) == Status::Failed) return Status::Failed;
    }
    const std::size_t first = delivered_ == 0 ? 0 : ends_[delivered_ - 1].spans;
    const auto [last, line, malformed] = ends_[delivered_++];
    record.line = line;
    malformed_ = malformed;
    record.fields.clear();
    for (std::size_t i = first; i < last; ++i) {
      record.fields.emplace_back(storage_.data() + spans_[i].begin, spans_[i].size);
    }
    return Status::Record;
  }

  // Drops the records handed out; the fields of a record still open stay.
  void Compact() {
    if (ends_.empty()) return;
    const std::size_t keptSpans = ends_.back().spans;
    const std::size_t keptBytes =
        keptSpans < spans_.size() ? spans_[keptSpans].begin : storage_.size();
    storage_.erase(0, keptBytes);
    spans_.erase(spans_.begin(), spans_.begin() + static_cast<std::ptrdiff_t>(keptSpans));
    for (Span& span : spans_) span.begin -= keptBytes;
    ends_.clear();
    delivered_ = 0;
  }

  // The end of the input: libcsv hands out the record still open.
  Status Finish() {
    ended_ = true;
    if (csv_fini(&parser_, OnField, OnRecordEnd, this) != 0) {
      error_ = input_.Name() + ":" + std::to_string(startLine_) +
               ": a quoted field is not closed before the end of the input";
      return Status::Failed;
    }
    return Status::Record;
  }

  // One line, with its line end, through libcsv. libcsv ends a record at a CR as well as at an
  // LF, and then begins the next one in the same line; the line goes in as pieces that each end
  // after a CR, so that a record begun after one is known to start on this line.
  Status Feed(std::string_view line) {
    // A line that is not blank starts a record, even when libcsv sees its first field later.
    if (!inRecord_ && !WithoutLineEnd(line).empty()) StartRecord();
    for (std::string_view rest = line; !rest.empty();) {
      const std::size_t cr = rest.find('\r');
      const std::string_view piece = rest.substr(0, cr == std::string_view::npos ? cr : cr + 1);
      const bool afterCr = rest.size() < line.size();
      rest.remove_prefix(piece.size());
      if (afterCr && !inRecord_ && piece.find_first_not_of("\r\n") != std::string_view::npos) {
        StartRecord();
      }
      if (csv_parse(&parser_, piece.data(), piece.size(), OnField, OnRecordEnd, this) !=
          piece.size()) {
        if (csv_error(&parser_) != CSV_EPARSE) {
          error_ = input_.Name() + ":" + std::to_string(input_.LineNumber()) + ": " +
                   csv_strerror(csv_error(&parser_));
          return Status::Failed;
        }
        // Bad quoting spoils the record it stands in: that record is reported, and reading goes
        // on with the next line.
        StartRecord();
        ends_.push_back({spans_.size(), startLine_, true});
        inRecord_ = false;
        csv_free(&parser_);
        Init();
        break;
      }
      if (inRecord_) recordBytes_ += piece.size();
    }
    if (inRecord_ && recordBytes_ > MaxCsvRecordLength) {
      error_ = input_.Name() + ":" + std::to_string(startLine_) + ": record longer than " +
               std::to_string(MaxCsvRecordLength) + " bytes (a quote that is not closed?)";
      return Status::Failed;
    }
    return Status::Record;
  }

  struct RecordEnd {
    std::size_t spans;  // spans_ index after the record's last field
    std::size_t line;   // line the record starts on
    bool malformed;     // its quoting is broken
  };

  void Init() {
    csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI);
    csv_set_delim(&parser_, static_cast<unsigned char>(delimiter_));
    csv_set_space_func(&parser_, NoSpace);
  }

  LineInput& input_;
  char delimiter_;
  csv_parser parser_{};
  bool malformed_ = false;
  std::string storage_;
  std::vector<Span> spans_;
  std::vector<RecordEnd> ends_;
  std::size_t delivered_ = 0;
  std::size_t width_ = 0;
  std::size_t startLine_ = 0;
  // Bytes fed to libcsv since the open record started.
  std::size_t recordBytes_ = 0;
  bool inRecord_ = false;
  bool ended_ = false;
};

// Fixed-position records are read and cut by the input layer, as the dialogue reads them: lines
// end at CR LF, CR or LF, Ctrl-Z ends the text, a record holds at most 2048 characters.
class FixedReader final : public RecordReader {
 public:
  FixedReader(LineInput& input, std::vector<FixedField> fields)
      : input_(input), fields_(std::move(fields)) {}

  Status Start(std::vector<std::string>& columns) override {
    columns.clear();
    for (const FixedField& field : fields_) columns.push_back(field.name);
    file_.ReadDescriptor(input_.Descriptor());
    return Status::Record;
  }

  Status Next(Record& record) override {
    std::string_view line;
    const input::RecordStatus status = input::ReadRecordView(file_, storage_, line);
    if (status == input::RecordStatus::Failed) {
      error_ = "cannot read " + input_.Name();
      return Status::Failed;
    }
    if (status == input::RecordStatus::End) return Status::End;
    // A byte-order mark in front of the first record is no part of its fields.
    if (++records_ == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    record.line = records_;
    record.fields.clear();
    record.problem.clear();
    input_.CheckLine(line, records_);
    // An empty line is an empty record, not one whose fields reach past its end.
    const bool isBlank = line.find_first_not_of(" \t") == std::string_view::npos;
    converted_.resize(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const FixedField& field = fields_[i];
      const input::Field cut = input::CutField(line, {field.offset, field.length});
      record.fields.push_back(cut.text);
      // Cut in bytes of the line as stored, then converted from its encoding.
      std::string problem;
      if (input_.Converts() && !input_.Convert(cut.text, converted_[i], problem)) {
        error_ = input_.Name() + ":" + std::to_string(records_) + ": " + problem;
        return Status::Failed;
      }
      if (input_.Converts()) record.fields.back() = converted_[i];
      if (!cut.isWhole && !isBlank && record.problem.empty()) {
        record.problem = "the " + field.name + " field (" + std::to_string(field.offset) + "," +
                         std::to_string(field.length) + ") reaches past the end of the record, \"" +
                         std::string(cut.text) + "\"";
      }
    }
    return Status::Record;
  }

 private:
  LineInput& input_;
  std::vector<FixedField> fields_;
  platform::InputTextFile file_;
  std::string storage_;
  std::size_t records_ = 0;
  // The fields converted from the input's encoding.
  std::vector<std::string> converted_;
};

}  // namespace

std::unique_ptr<RecordReader> MakeFixedReader(LineInput& input, std::vector<FixedField> fields) {
  return std::make_unique<FixedReader>(input, std::move(fields));
}

std::unique_ptr<RecordReader> MakeLinesReader(LineInput& input, std::string column) {
  return std::make_unique<LinesReader>(input, std::move(column));
}

std::unique_ptr<RecordReader> MakeCsvReader(LineInput& input, char delimiter) {
  return std::make_unique<CsvReader>(input, delimiter);
}

}  // namespace carter::cli
