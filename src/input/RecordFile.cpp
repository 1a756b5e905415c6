// Reading records from the input file and cutting their fields.
#include "input/RecordFile.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

#include "carter/NumberText.hpp"
#include "input/Angle.hpp"

namespace carter::input {

namespace {

// A read that failed ends the run with a runtime error.
void CheckRead(const platform::InputTextFile& file, std::string_view fileName) {
  if (file.Failed()) {
    throw dialogue::RunEnd{dialogue::RunEnd::Kind::IoError, 0, 100, std::string(fileName)};
  }
}

// The next record, a view valid until the next read (of the file's buffer or of storage);
// nothing at the end of the input file.
std::optional<std::string_view> NextRecord(platform::InputTextFile& file, std::string_view fileName,
                                           std::string& storage) {
  const bool atEnd = file.AtEnd();
  CheckRead(file, fileName);
  if (atEnd) return std::nullopt;
  const std::string_view record = file.ReadLineView(storage, MaxRecordLength);
  CheckRead(file, fileName);
  return record;
}

// A bad record's report: the heading with the field's name, then the text found, quoted, and
// the identifier unless the field is the identifier itself.
void ReportRecord(MessageSink& messages, std::string_view heading, std::string_view fieldName,
                  std::string_view fieldText, std::string_view idText, bool withId) {
  std::string line(heading);
  line += fieldName;
  messages.Line(line);
  line = "Found \"";
  line += fieldText;
  line += '"';
  if (withId) {
    line += " at id ";
    line += idText;
  }
  messages.Line(line);
}

// The report of a field that reaches past the end of its record, found holding fieldText.
[[gnu::noinline]] void ReportFieldPastEnd(MessageSink& messages, std::string_view idText,
                                          std::string_view fieldName, std::string_view fieldText) {
  ReportRecord(messages, "Attempt to read past end of string while reading ", fieldName, fieldText,
               idText, fieldName != "identifier");
}

// ExtractField into a view of the record. A record that holds no NUL, which the caller can tell
// once for all its fields, needs no search for one.
inline bool CutField(MessageSink& messages, std::string_view idText, std::string_view fieldName,
                     int offset, int length, std::string_view record, bool mayHoldNul,
                     std::string_view& fieldText) {
  fieldText = {};
  if (length <= 0) return true;
  const std::size_t first = offset > 0 ? static_cast<std::size_t>(offset) : 0;
  const std::size_t wanted = static_cast<std::size_t>(length);
  // The field ends at the record's end or at a NUL, whichever comes first.
  std::size_t available = first < record.size() ? std::min(record.size() - first, wanted) : 0;
  if (mayHoldNul && available > 0) {
    const void* nul = std::memchr(record.data() + first, '\0', available);
    if (nul != nullptr)
      available = static_cast<std::size_t>(static_cast<const char*>(nul) - (record.data() + first));
  }
  if (available > 0) fieldText = record.substr(first, available);
  if (available == wanted) return true;
  ReportFieldPastEnd(messages, idText, fieldName, fieldText);
  return false;
}

}  // namespace

bool ReadRecord(platform::InputTextFile& file, std::string_view fileName, std::string& record) {
  const bool atEnd = file.AtEnd();
  CheckRead(file, fileName);
  if (atEnd) return false;
  file.ReadLine(record, MaxRecordLength);
  CheckRead(file, fileName);
  return true;
}

bool ExtractField(MessageSink& messages, std::string_view idText, std::string_view fieldName,
                  int offset, int length, std::string_view record, std::string& fieldText) {
  std::string_view field;
  const bool taken = CutField(messages, idText, fieldName, offset, length, record, true, field);
  fieldText.assign(field);
  return taken;
}

bool ParseLatLongField(MessageSink& messages, std::string_view identifier,
                       std::string_view fieldName, std::string_view fieldText, double& value) {
  if (const auto real = ParseRealText(fieldText)) {
    value = *real;
    return true;
  }
  if (ParseAngle(messages, fieldText, value)) return true;
  ReportRecord(messages, "Bad input for ", fieldName, fieldText, identifier, true);
  return false;
}

bool NextCarterRequestFromFile(dialogue::Console& console, dialogue::Run& run) {
  auto& state = run.state;
  const auto& layout = run.layout;
  state.identifier = {};
  state.carterText = {};
  while (const auto record = NextRecord(state.inputFile, state.inputFileName, state.record)) {
    const bool mayHoldNul = state.inputFile.LineMayHoldNul();
    const bool taken =
        CutField(console, "", "identifier", layout.identifierOffset, run.options.identifierLength,
                 *record, mayHoldNul, state.identifier) &&
        CutField(console, state.identifier, "Carter coordinate", layout.carterOffset,
                 layout.carterLength, *record, mayHoldNul, state.carterText);
    console.CheckScreen();
    if (taken) return true;
    console.Pause();
  }
  return false;
}

bool NextLatLongRequestFromFile(dialogue::Console& console, dialogue::Run& run) {
  auto& state = run.state;
  const auto& layout = run.layout;
  state.identifier = {};
  state.latitude = 0;
  state.longitude = 0;
  while (const auto record = NextRecord(state.inputFile, state.inputFileName, state.record)) {
    const bool mayHoldNul = state.inputFile.LineMayHoldNul();
    std::string_view field;
    const bool taken =
        CutField(console, "", "identifier", layout.identifierOffset, run.options.identifierLength,
                 *record, mayHoldNul, state.identifier) &&
        CutField(console, state.identifier, "latitude", layout.latitudeOffset,
                 layout.latitudeLength, *record, mayHoldNul, field) &&
        ParseLatLongField(console, state.identifier, "latitude", field, state.latitude) &&
        CutField(console, state.identifier, "longitude", layout.longitudeOffset,
                 layout.longitudeLength, *record, mayHoldNul, field) &&
        ParseLatLongField(console, state.identifier, "longitude", field, state.longitude);
    console.CheckScreen();
    if (taken) return true;
    console.Pause();
  }
  return false;
}

}  // namespace carter::input
