// Lines, csv/tsv and fixed-position records.
#include "cli/Records.hpp"

#include <algorithm>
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
// character of its field. Lines are fed one at a time, so that every record knows the line it
// starts on; a blank line between records is no record.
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
  struct Span {
    std::size_t begin;
    std::size_t size;
  };
  struct RecordEnd {
    std::size_t spans;  // spans_ index after the record's last field
    std::size_t line;   // line the record starts on
  };
  // Where the reader stands in a record.
  enum class State {
    FieldStart,     // before a field's first character
    Plain,          // in a field that is not quoted
    Quoted,         // in a quoted field
    QuoteInQuoted,  // after a quote in a quoted field: its end, or the first of two
  };

  // Hands out the next complete record, feeding more lines while there is none.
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
    const auto [last, line] = ends_[delivered_++];
    record.line = line;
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
    const std::size_t keptBytes = inRecord_ ? recordBegin_ : storage_.size();
    storage_.erase(0, keptBytes);
    spans_.erase(spans_.begin(), spans_.begin() + static_cast<std::ptrdiff_t>(keptSpans));
    for (Span& span : spans_) span.begin -= keptBytes;
    recordBegin_ -= keptBytes;
    fieldBegin_ -= keptBytes;
    ends_.clear();
    delivered_ = 0;
  }

  void StartRecord() {
    if (inRecord_) return;
    inRecord_ = true;
    startLine_ = input_.LineNumber();
    recordBegin_ = storage_.size();
    fieldBegin_ = storage_.size();
  }
  void EndField() {
    spans_.push_back({fieldBegin_, storage_.size() - fieldBegin_});
    fieldBegin_ = storage_.size();
  }
  void EndRecord() {
    EndField();
    ends_.push_back({spans_.size(), startLine_});
    inRecord_ = false;
    state_ = State::FieldStart;
  }

  // The end of the input: the record still open ends there, unless a quote is still open.
  Status Finish() {
    ended_ = true;
    if (state_ == State::Quoted) {
      error_ = input_.Name() + ":" + std::to_string(startLine_) +
               ": a quoted field is not closed before the end of the input";
      return Status::Failed;
    }
    if (inRecord_) EndRecord();
    return Status::Record;
  }

  // One line, with its line end. The characters of a field go in by runs: up to the next
  // delimiter or line end in a field that is not quoted, up to the next quote in a quoted one.
  Status Feed(std::string_view line) {
    const char delimiter = delimiter_;
    for (std::size_t at = 0; at < line.size(); ++at) {
      if (state_ == State::Plain || state_ == State::Quoted) {
        std::size_t end = at;
        if (state_ == State::Plain) {
          while (end < line.size() && line[end] != delimiter && line[end] != '\n' &&
                 line[end] != '\r') {
            ++end;
          }
        } else {
          while (end < line.size() && line[end] != '"') ++end;
        }
        storage_.append(line.data() + at, end - at);
        if (end == line.size()) break;
        at = end;
      }
      const char c = line[at];
      const bool lineEnd = c == '\n' || c == '\r';
      switch (state_) {
        case State::FieldStart:
          if (lineEnd) {
            if (inRecord_) EndRecord();  // else a blank line, or the LF of a CR LF
            break;
          }
          StartRecord();
          if (c == '"') {
            state_ = State::Quoted;
          } else if (c == delimiter_) {
            EndField();
          } else {
            storage_ += c;
            state_ = State::Plain;
          }
          break;
        case State::Plain:
          if (lineEnd) {
            EndRecord();
          } else if (c == delimiter_) {
            EndField();
            state_ = State::FieldStart;
          } else {
            storage_ += c;
          }
          break;
        case State::Quoted:
          if (c == '"') {
            state_ = State::QuoteInQuoted;
          } else {
            storage_ += c;
          }
          break;
        case State::QuoteInQuoted:
          if (c == '"') {
            storage_ += c;
            state_ = State::Quoted;
          } else if (lineEnd) {
            EndRecord();
          } else if (c == delimiter_) {
            EndField();
            state_ = State::FieldStart;
          } else {
            storage_ += c;
            state_ = State::Plain;
          }
          break;
      }
    }
    if (inRecord_ && storage_.size() - recordBegin_ > MaxCsvRecordLength) {
      error_ = input_.Name() + ":" + std::to_string(startLine_) + ": record longer than " +
               std::to_string(MaxCsvRecordLength) + " bytes (a quote that is not closed?)";
      return Status::Failed;
    }
    return Status::Record;
  }

  LineInput& input_;
  char delimiter_;
  State state_ = State::FieldStart;
  // The fields' characters, one after another; spans_ cut them into fields, ends_ into records.
  std::string storage_;
  std::vector<Span> spans_;
  std::vector<RecordEnd> ends_;
  std::size_t delivered_ = 0;
  std::size_t width_ = 0;
  std::size_t startLine_ = 0;
  // Where the open record and its open field begin in storage_.
  std::size_t recordBegin_ = 0;
  std::size_t fieldBegin_ = 0;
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
