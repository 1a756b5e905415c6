// Lines, csv/tsv and fixed-position records.
#include "cli/Records.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "input/RecordFile.hpp"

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

// Csv and tsv records read as Python's csv module and the spreadsheets' exports have them: a
// field that begins with a quote is quoted (a doubled quote inside is one quote, line ends are
// part of it, text after its closing quote is added as it stands); anywhere else a quote is a
// character of its field. Lines are taken one at a time, so that every record knows the line it
// starts on; a blank line between records is no record. A line holds at most one record's end,
// at its line end.
//
// A field is handed out as a view of the line it lies in, as read; only a field whose text is
// not one run of its line (a doubled quote, text after a closing quote) and a record that goes
// on to the next line are copied, into storage_, whose record then lasts beyond its line.
class CsvReader final : public RecordReader {
 public:
  CsvReader(LineInput& input, char delimiter) : input_(input), delimiter_(delimiter) {}

  Status Start(std::vector<std::string>& columns) override {
    Record header;
    const Status status = Take(header);
    if (status != Status::Record) return status;
    columns.assign(header.fields.begin(), header.fields.end());
    width_ = columns.size();
    return Status::Record;
  }

  Status Next(Record& record) override {
    const Status status = Take(record);
    if (status != Status::Record) return status;
    record.problem.clear();
    if (record.fields.size() != width_) {
      record.problem = "record has " + std::to_string(record.fields.size()) + " field" +
                       (record.fields.size() == 1 ? "" : "s") + ", the header " +
                       std::to_string(width_);
      record.fields.resize(width_);
    }
    return Status::Record;
  }

 private:
  // A field's text: bytes begin to end of the line being read, or of storage_.
  struct Span {
    bool stored = false;
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  // Where the reader stands in a record.
  enum class State {
    FieldStart,     // before a field's first character
    Plain,          // in a field that is not quoted
    Quoted,         // in a quoted field
    QuoteInQuoted,  // after a quote in a quoted field: its end, or the first of two
  };

  // Reads lines until one ends a record, and hands that record out.
  Status Take(Record& record) {
    storage_.clear();
    fields_.clear();
    for (;;) {
      if (ended_) return Status::End;
      const LineInput::Status status = input_.Next(line_);
      if (status == LineInput::Status::Failed) {
        error_ = input_.Error();
        return Status::Failed;
      }
      if (status == LineInput::Status::End) {
        ended_ = true;
        line_ = {};
        // The end of the input ends the record still open, unless a quote is still open.
        if (state_ == State::Quoted) {
          error_ = input_.Name() + ":" + std::to_string(startLine_) +
                   ": a quoted field is not closed before the end of the input";
          return Status::Failed;
        }
        if (!inRecord_) return Status::End;
        EndRecord();
        break;
      }
      if (Feed()) break;
      if (!inRecord_) continue;
      // The record goes on: its fields so far outlive the line.
      Store();
      if (storage_.size() > MaxCsvRecordLength) {
        error_ = input_.Name() + ":" + std::to_string(startLine_) + ": record longer than " +
                 std::to_string(MaxCsvRecordLength) + " bytes (a quote that is not closed?)";
        return Status::Failed;
      }
    }
    record.line = startLine_;
    record.fields.resize(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const Span& span = fields_[i];
      record.fields[i] = std::string_view(
          (span.stored ? storage_.data() : line_.data()) + span.begin, span.end - span.begin);
    }
    return Status::Record;
  }

  // Reads line_ into the open record: true when the record ends in it. The characters of a
  // field are taken by runs: up to the next delimiter or the line end in a field that is not
  // quoted, up to the next quote in a quoted one (line ends included).
  bool Feed() {
    const std::string_view line = line_;
    // Where the line end begins (line.size() on a last line without one).
    const std::size_t lineEnd = WithoutLineEnd(line).size();
    std::size_t at = 0;
    while (at < line.size()) {
      switch (state_) {
        case State::FieldStart:
          // At the line end: a record ends in an empty field after its delimiter; a blank line
          // is no record.
          if (at == lineEnd) return inRecord_ && EndRecord();
          if (!inRecord_) {
            inRecord_ = true;
            startLine_ = input_.LineNumber();
          }
          if (line[at] == '"') {
            field_ = {false, at + 1, at + 1};
            ++at;
            state_ = State::Quoted;
          } else {
            field_ = {false, at, at};
            state_ = State::Plain;
          }
          break;
        case State::Plain: {
          const std::size_t stop = std::min(line.find(delimiter_, at), lineEnd);
          Add(at, stop);
          if (stop == lineEnd) return lineEnd < line.size() && EndRecord();
          at = stop + 1;
          EndField();
          state_ = State::FieldStart;
          break;
        }
        case State::Quoted: {
          const std::size_t quote = std::min(line.find('"', at), line.size());
          Add(at, quote);
          if (quote == line.size()) return false;
          at = quote + 1;
          state_ = State::QuoteInQuoted;
          break;
        }
        case State::QuoteInQuoted:
          if (at == lineEnd) return EndRecord();
          if (line[at] == '"') {
            Add(at, at + 1);
            ++at;
            state_ = State::Quoted;
          } else if (line[at] == delimiter_) {
            ++at;
            EndField();
            state_ = State::FieldStart;
          } else {
            state_ = State::Plain;  // text after the closing quote, this character first
          }
          break;
      }
    }
    return false;
  }

  // Adds bytes begin to end of line_ to the open field: its view grows while they follow it in
  // the line; else the field is built in storage_.
  void Add(std::size_t begin, std::size_t end) {
    if (begin == end) return;
    if (!field_.stored && begin != field_.end) Store();
    if (field_.stored) {
      storage_.append(line_.data() + begin, end - begin);
      field_.end = storage_.size();
    } else {
      field_.end = end;
    }
  }

  // Copies the open record's fields that are views of line_ into storage_, in their order, so
  // that the open field is the last there and grows at its end.
  void Store() {
    const auto stored = [this](Span& span) {
      if (span.stored) return;
      const std::size_t begin = storage_.size();
      storage_.append(line_.data() + span.begin, span.end - span.begin);
      span = {true, begin, storage_.size()};
    };
    for (Span& span : fields_) stored(span);
    stored(field_);
  }

  void EndField() {
    fields_.push_back(field_);
    field_ = {};
  }
  bool EndRecord() {
    EndField();
    inRecord_ = false;
    state_ = State::FieldStart;
    return true;
  }

  LineInput& input_;
  char delimiter_;
  State state_ = State::FieldStart;
  // The line being read; the fields of the open record, closed ones and the open one.
  std::string_view line_;
  std::vector<Span> fields_;
  Span field_;
  // The text of fields that are no views of line_.
  std::string storage_;
  std::size_t width_ = 0;
  std::size_t startLine_ = 0;
  bool inRecord_ = false;
  bool ended_ = false;
};

// Fixed-position records: the input's lines (ended by CR LF, CR or LF) as stored, each cut into
// its fields by the input layer, as the dialogue cuts them, and each field converted from the
// input's encoding. A Ctrl-Z is an old DOS end mark only where
// nothing but line ends follows it; anywhere else it is a byte of its record, so that every
// line of the input gives its record.
class FixedReader final : public RecordReader {
 public:
  FixedReader(LineInput& input, std::vector<FixedField> fields)
      : input_(input), fields_(std::move(fields)) {}

  Status Start(std::vector<std::string>& columns) override {
    columns.clear();
    for (const FixedField& field : fields_) columns.push_back(field.name);
    // Fields are cut in bytes as stored, then converted from the input's encoding.
    input_.ReadBytesAsStored();
    return Status::Record;
  }

  Status Next(Record& record) override {
    std::string_view line;
    const Status status = NextText(line);
    if (status != Status::Record) return status;
    record.line = records_;
    record.fields.clear();
    record.problem.clear();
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
  static constexpr char CtrlZ = 26;

  // The next line's text without its line end: the lines looked ahead at first.
  Status TakeLine(std::string_view& text) {
    if (emptyAhead_ > 0) {
      --emptyAhead_;
      text = {};
      return Status::Record;
    }
    if (lineAhead_) {
      lineAhead_ = false;
      text = ahead_;
      return Status::Record;
    }
    std::string_view line;
    const Status status = FromInput(input_.Next(line));
    if (status == Status::Failed) error_ = input_.Error();
    text = WithoutLineEnd(line);
    return status;
  }

  // The next record's text. A line that ends in a Ctrl-Z has the lines after it looked at: when
  // only line ends follow, the text ends at the Ctrl-Z.
  Status NextText(std::string_view& text) {
    if (ended_) return Status::End;
    Status status = TakeLine(text);
    if (status != Status::Record) return status;
    ++records_;
    if (text.empty() || text.back() != CtrlZ) return Status::Record;
    held_.assign(text);
    std::size_t empty = 0;
    for (;;) {
      std::string_view next;
      status = TakeLine(next);
      if (status == Status::Failed) return status;
      if (status == Status::End) {
        ended_ = true;
        held_.pop_back();
        // A Ctrl-Z alone on the last line is no record.
        if (held_.empty()) return Status::End;
        text = held_;
        return Status::Record;
      }
      if (next.empty()) {
        ++empty;
        continue;
      }
      // Text follows: the Ctrl-Z is data, and the lines looked at come next.
      ahead_.assign(next);
      lineAhead_ = true;
      emptyAhead_ = empty;
      text = held_;
      return Status::Record;
    }
  }

  LineInput& input_;
  std::vector<FixedField> fields_;
  std::size_t records_ = 0;
  // The line that ends in a Ctrl-Z, kept while the lines after it are read.
  std::string held_;
  // Lines read ahead of their turn: so many empty ones, then ahead_.
  std::size_t emptyAhead_ = 0;
  bool lineAhead_ = false;
  std::string ahead_;
  bool ended_ = false;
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
