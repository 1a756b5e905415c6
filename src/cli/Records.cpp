// Lines, csv/tsv and fixed-position records.
#include "cli/Records.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "input/RecordFile.hpp"
#include "platform/ByteScan.hpp"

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
// A field is handed out as a view of the line it lies in, as read. Only a record with a field
// whose text is not one run of its line (a doubled quote, text after a closing quote), or one
// that goes on to the next line, is copied: its fields one after another into storage_, which
// lasts beyond the line.
class CsvReader final : public RecordReader {
 public:
  CsvReader(LineInput& input, char delimiter)
      : input_(input), delimiter_(delimiter), plainStops_(delimiter, '\r', '\n') {}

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
      record.problem = RaggedProblem(record.fields.size());
      record.fields.resize(width_);
    }
    return Status::Record;
  }

 private:
  // Reads lines until one ends a record, and hands that record out.
  Status Take(Record& record) {
    record.fields.clear();
    if (stored_) {
      storage_.clear();
      ends_.clear();
      stored_ = false;
    }
    for (;;) {
      const LineInput::Status status = input_.Ahead(lines_);
      if (status == LineInput::Status::Failed) {
        error_ = input_.Error();
        return Status::Failed;
      }
      // The input's last line ends its record, unless a quote is still open.
      if (status == LineInput::Status::End) {
        if (!inRecord_) return Status::End;
        return FailAtRecord("a quoted field is not closed before the end of the input");
      }
      if (Feed(record)) break;
      if (!inRecord_) continue;
      // The record goes on: its fields so far outlive the line.
      Store(record);
      if (storage_.size() > MaxCsvRecordLength) {
        return FailAtRecord("record longer than " + std::to_string(MaxCsvRecordLength) +
                            " bytes (a quote that is not closed?)");
      }
    }
    if (stored_) {
      std::size_t begin = 0;
      for (const std::size_t end : ends_) {
        record.fields.emplace_back(storage_.data() + begin, end - begin);
        begin = end;
      }
    }
    record.line = startLine_;
    return Status::Record;
  }

  // Why a record has another number of fields than the header.
  std::string RaggedProblem(std::size_t fields) const {
    return "record has " + std::to_string(fields) + " field" + (fields == 1 ? "" : "s") +
           ", the header " + std::to_string(width_);
  }

  // Fails the input at the open record.
  Status FailAtRecord(std::string_view problem) {
    error_ = input_.Name() + ":" + std::to_string(startLine_) + ": " + std::string(problem);
    return Status::Failed;
  }

  // Reads the first of lines_ into the open record, field by field, and takes it: true when the
  // record ends in it, false when it is blank or a quoted field goes on in the next line. The
  // characters of a field are taken by runs: up to the next delimiter or line end in a field
  // that is not quoted, up to the next quote in a quoted one (line ends included).
  bool Feed(Record& record) {
    const std::string_view lines = lines_;
    std::size_t at = 0;
    if (!inRecord_) {
      if (IsLineEnd(lines[0])) {
        input_.Take(LineInput::LineLength(lines, 0));
        return false;
      }
      inRecord_ = true;
      startLine_ = input_.LineNumber() + 1;
    }
    for (;;) {
      if (inQuotes_) {
        at = QuotedRuns(record, at);
        if (at == std::string_view::npos) return false;
      } else {
        fieldBegin_ = at;
        fieldEnd_ = at;
        if (at < lines.size() && lines[at] == '"') {
          inQuotes_ = true;
          ++at;
          continue;
        }
      }
      // Up to the field's end: a delimiter, a line end or the end of the input. After a closing
      // quote, what follows it.
      const std::size_t stop = platform::FindFirstOf(lines, at, plainStops_);
      Add(record, at, stop);
      EndField(record);
      if (stop < lines.size() && lines[stop] == delimiter_) {
        at = stop + 1;
        continue;
      }
      input_.Take(LineInput::LineLength(lines, stop));
      inRecord_ = false;
      return true;
    }
  }

  // Reads the open quoted field on from at, its opening quote behind, up to its closing quote,
  // and gives where that ends; npos when the line ends before it (the line is taken, its line
  // end added to the field).
  std::size_t QuotedRuns(Record& record, std::size_t at) {
    constexpr platform::ByteSet QuotedStops('"', '\r', '\n');
    const std::string_view lines = lines_;
    for (;;) {
      const std::size_t quote = platform::FindFirstOf(lines, at, QuotedStops);
      if (quote == lines.size() || lines[quote] != '"') {
        const std::size_t length = LineInput::LineLength(lines, quote);
        Add(record, at, length);
        input_.Take(length);
        return std::string_view::npos;
      }
      Add(record, at, quote);
      at = quote + 1;
      if (at == lines.size() || lines[at] != '"') {
        inQuotes_ = false;
        return at;
      }
      Add(record, at, at + 1);  // a doubled quote: one quote in the field
      ++at;
    }
  }

  static bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

  // Adds bytes begin to end of lines_ to the open field: its view grows while they follow it in
  // the line; else the record is copied, and the field grows at the end of storage_.
  void Add(Record& record, std::size_t begin, std::size_t end) {
    if (begin == end) return;
    if (!stored_ && begin != fieldEnd_) Store(record);
    if (stored_) {
      storage_.append(lines_.data() + begin, end - begin);
    } else {
      fieldEnd_ = end;
    }
  }

  // Copies the open record's fields, views of lines_ so far, into storage_, the open one last.
  void Store(Record& record) {
    if (stored_) return;
    stored_ = true;
    for (const std::string_view field : record.fields) {
      storage_.append(field);
      ends_.push_back(storage_.size());
    }
    record.fields.clear();
    storage_.append(lines_.data() + fieldBegin_, fieldEnd_ - fieldBegin_);
  }

  void EndField(Record& record) {
    if (stored_) {
      ends_.push_back(storage_.size());
    } else {
      record.fields.emplace_back(lines_.data() + fieldBegin_, fieldEnd_ - fieldBegin_);
    }
  }

  LineInput& input_;
  const char delimiter_;
  // The bytes that end a run of a field outside quotes.
  const platform::ByteSet<3> plainStops_;
  // The lines ahead in the input, the first being read; the open field, bytes fieldBegin_ to
  // fieldEnd_ of them, while the record is not copied.
  std::string_view lines_;
  std::size_t fieldBegin_ = 0;
  std::size_t fieldEnd_ = 0;
  // A record, and a quoted field in it, begun and not yet ended.
  bool inRecord_ = false;
  bool inQuotes_ = false;
  // A copied record: the text of its fields one after another, where each closed one ends.
  bool stored_ = false;
  std::string storage_;
  std::vector<std::size_t> ends_;
  std::size_t width_ = 0;
  std::size_t startLine_ = 0;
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
