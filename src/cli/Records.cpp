// Lines, csv/tsv and fixed-position records.
#include "cli/Records.hpp"

#include <algorithm>
#include <utility>

#include "input/RecordFile.hpp"
#include "platform/ByteScan.hpp"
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

// Csv and tsv records: fields apart by the delimiter, records ended by LF or CR, a field in
// quotes holding anything, a quote in it doubled; nothing is trimmed. Strict: a quote inside a
// field that is not quoted, or anything but the delimiter or a line end after a closing quote,
// spoils the record (it is reported, and reading goes on with the next line). Blank lines hold no
// record. These are the rules of libcsv in its strict mode without trimming, which the tests read
// the same inputs with. The input is read a line at a time, so that every record knows the line
// it starts on.
class CsvReader final : public RecordReader {
 public:
  CsvReader(LineInput& input, char delimiter)
      : input_(input), delimiter_(delimiter), endsPlainField_(delimiter, '"', '\r', '\n') {}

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
  // Where the reading stands: between records, between two fields of a record, inside a field,
  // or just after a quote inside a quoted field (its end, or the first of a doubled quote).
  enum class State { BetweenRecords, BetweenFields, InField, AfterQuote };

  // A field read: a view of the line being read (view), or bytes of storage_ from begin on.
  struct Span {
    const char* view;
    std::size_t begin;
    std::size_t size;
  };

  struct RecordEnd {
    std::size_t spans;  // spans_ index after the record's last field
    std::size_t line;   // line the record starts on
    bool malformed;     // its quoting is broken
  };

  // Hands out the next complete record, reading more lines while there is none.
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
      if (Read(line) == Status::Failed) return Status::Failed;
    }
    const std::size_t first = delivered_ == 0 ? 0 : ends_[delivered_ - 1].spans;
    const RecordEnd& end = ends_[delivered_++];
    const std::size_t last = end.spans;
    record.line = end.line;
    malformed_ = end.malformed;
    record.fields.clear();
    for (std::size_t i = first; i < last; ++i) {
      const Span& span = spans_[i];
      record.fields.emplace_back(span.view != nullptr ? span.view : storage_.data() + span.begin,
                                 span.size);
    }
    return Status::Record;
  }

  // Drops the records handed out; the fields of a record still open stay.
  void Compact() {
    if (ends_.empty()) return;
    const std::size_t keptSpans = ends_.back().spans;
    ends_.clear();
    delivered_ = 0;
    viewedBytes_ = 0;
    if (keptSpans == spans_.size() && !IsInField()) {
      // Nothing of a record is open: nothing is kept.
      spans_.clear();
      storage_.clear();
      return;
    }
    const std::size_t keptBytes = keptSpans < spans_.size() ? spans_[keptSpans].begin
                                  : IsInField()             ? fieldBegin_
                                                            : storage_.size();
    storage_.erase(0, keptBytes);
    spans_.erase(spans_.begin(), spans_.begin() + static_cast<std::ptrdiff_t>(keptSpans));
    for (Span& span : spans_) span.begin -= keptBytes;
    if (IsInField()) fieldBegin_ -= keptBytes;
  }

  // The fields of the open record that are views of the line, kept in storage_ before the line
  // is gone.
  // The field being read stays the last bytes of storage_.
  void KeepOpenRecord() {
    std::string openField;
    if (IsInField()) {
      openField.assign(storage_, fieldBegin_);
      storage_.resize(fieldBegin_);
    }
    const std::size_t first = ends_.empty() ? 0 : ends_.back().spans;
    for (std::size_t i = first; i < spans_.size(); ++i) {
      Span& span = spans_[i];
      if (span.view == nullptr) continue;
      viewedBytes_ -= span.size;
      span.begin = storage_.size();
      storage_.append(span.view, span.size);
      span.view = nullptr;
    }
    if (IsInField()) {
      fieldBegin_ = storage_.size();
      storage_ += openField;
    }
  }

  // Whether a field is being read; its bytes stand in storage_ from fieldBegin_ on.
  bool IsInField() const { return state_ == State::InField || state_ == State::AfterQuote; }

  void StartRecord() {
    if (inRecord_) return;
    inRecord_ = true;
    startLine_ = input_.LineNumber();
  }

  void StartField(bool quoted) {
    state_ = State::InField;
    quoted_ = quoted;
    fieldBegin_ = storage_.size();
  }

  // The field read, and a field that follows.
  void EndField() {
    StartRecord();
    const std::size_t begin = IsInField() ? fieldBegin_ : storage_.size();
    spans_.push_back({nullptr, begin, storage_.size() - begin});
    state_ = State::BetweenFields;
    quoted_ = false;
  }

  // A field that is not quoted, read whole in the line: a view of it.
  void EndFieldIn(std::string_view field) {
    StartRecord();
    spans_.push_back({field.data(), 0, field.size()});
    viewedBytes_ += field.size();
    state_ = State::BetweenFields;
  }

  // The record read, ended by a line end.
  void EndRecord() {
    StartRecord();
    ends_.push_back({spans_.size(), startLine_, false});
    inRecord_ = false;
    state_ = State::BetweenRecords;
  }

  // A record with broken quoting: the fields read of it, and reading goes on between records.
  void SpoilRecord() {
    StartRecord();
    if (IsInField()) storage_.resize(fieldBegin_);
    ends_.push_back({spans_.size(), startLine_, true});
    inRecord_ = false;
    state_ = State::BetweenRecords;
    quoted_ = false;
  }

  bool IsLineEnd(char c) const { return c == '\r' || c == '\n'; }

  // One line, with its line end.
  Status Read(std::string_view line) {
    // A line that is not blank starts a record, even when its first field ends on a later line.
    if (!inRecord_ && !WithoutLineEnd(line).empty()) StartRecord();
    const char delimiter = delimiter_;
    std::size_t at = 0;
    while (at < line.size()) {
      const char c = line[at];
      switch (state_) {
        case State::BetweenRecords:
        case State::BetweenFields:
          if (IsLineEnd(c)) {
            if (state_ == State::BetweenFields) {
              EndField();
              EndRecord();
            }
            ++at;
          } else if (c == delimiter) {
            EndField();
            ++at;
          } else if (c == '"') {
            StartField(true);
            ++at;
          } else {
            StartField(false);
          }
          break;
        case State::InField: {
          // The run of characters that the field holds as they are.
          const std::size_t end = quoted_ ? platform::FindFirstOf(line, at, platform::ByteSet('"'))
                                          : platform::FindFirstOf(line, at, endsPlainField_);
          // A field not quoted that ends in the line, begun in it (nothing stored of it yet), is
          // a view of the line; every other field is kept in storage_.
          const bool isView =
              !quoted_ && end < line.size() && line[end] != '"' && fieldBegin_ == storage_.size();
          if (!isView) storage_.append(line.data() + at, end - at);
          const std::string_view run(line.data() + at, end - at);
          at = end;
          if (at == line.size()) break;
          const char stop = line[at++];
          if (stop == '"') {
            if (!quoted_) {
              SpoilRecord();
              at = line.size();
            } else {
              state_ = State::AfterQuote;
            }
          } else {
            if (isView) {
              EndFieldIn(run);
            } else {
              EndField();
            }
            if (stop != delimiter) EndRecord();
          }
          break;
        }
        case State::AfterQuote:
          ++at;
          if (c == '"') {
            // A doubled quote: one quote in the field.
            storage_ += '"';
            state_ = State::InField;
          } else if (c == delimiter) {
            EndField();
          } else if (IsLineEnd(c)) {
            EndField();
            EndRecord();
          } else {
            SpoilRecord();
            at = line.size();
          }
          break;
      }
    }
    // A record begun after a CR inside the line, not yet ended.
    if (state_ != State::BetweenRecords) StartRecord();
    if (inRecord_) KeepOpenRecord();
    // The bytes of the records read and not handed out, the field being read with the quote
    // that may close it.
    const std::size_t held = storage_.size() + viewedBytes_ + (state_ == State::AfterQuote ? 1 : 0);
    if (inRecord_ && held > MaxCsvRecordLength) {
      error_ = input_.Name() + ":" + std::to_string(startLine_) + ": record longer than " +
               std::to_string(MaxCsvRecordLength) + " bytes (a quote that is not closed?)";
      return Status::Failed;
    }
    return Status::Record;
  }

  // The end of the input: the record still open is ended, unless a quoted field is not closed.
  Status Finish() {
    ended_ = true;
    if (state_ == State::InField && quoted_) {
      error_ = input_.Name() + ":" + std::to_string(startLine_) +
               ": a quoted field is not closed before the end of the input";
      return Status::Failed;
    }
    if (state_ != State::BetweenRecords) {
      EndField();
      EndRecord();
    }
    return Status::Record;
  }

  LineInput& input_;
  char delimiter_;
  // The characters that end a field not quoted: the delimiter, a quote, CR and LF.
  platform::ByteSet<4> endsPlainField_;
  State state_ = State::BetweenRecords;
  bool quoted_ = false;
  // Where the field being read starts in storage_.
  std::size_t fieldBegin_ = 0;
  // Bytes of the fields that are views of the line.
  std::size_t viewedBytes_ = 0;
  bool malformed_ = false;
  std::string storage_;
  std::vector<Span> spans_;
  std::vector<RecordEnd> ends_;
  std::size_t delivered_ = 0;
  std::size_t width_ = 0;
  std::size_t startLine_ = 0;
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
    for (const FixedField& field : fields_) {
      const input::Field cut = input::CutField(line, {field.offset, field.length});
      record.fields.push_back(cut.text);
      if (!cut.isWhole && record.problem.empty()) {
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
