// Reading records from the input file and cutting their fields.
#include "input/RecordFile.hpp"

#include <algorithm>
#include <cstring>

#include "carter/NumberText.hpp"
#include "input/Angle.hpp"

namespace carter::input {

bool ReadRecord(platform::InputTextFile& file, std::string_view fileName, std::string& record) {
  const bool atEnd = file.AtEnd();
  if (file.Failed()) {
    throw dialogue::RunEnd{dialogue::RunEnd::Kind::IoError, 0, 100, std::string(fileName)};
  }
  if (atEnd) return false;
  file.ReadLine(record, MaxRecordLength);
  if (file.Failed()) {
    throw dialogue::RunEnd{dialogue::RunEnd::Kind::IoError, 0, 100, std::string(fileName)};
  }
  return true;
}

bool ExtractField(MessageSink& messages, std::string_view idText, std::string_view fieldName,
                  int offset, int length, std::string_view record, std::string& fieldText) {
  fieldText.clear();
  if (length <= 0) return true;
  const std::size_t first = offset > 0 ? static_cast<std::size_t>(offset) : 0;
  const std::size_t wanted = static_cast<std::size_t>(length);
  // The field ends at the record's end or at a NUL, whichever comes first.
  std::size_t available = first < record.size() ? std::min(record.size() - first, wanted) : 0;
  if (available > 0) {
    const void* nul = std::memchr(record.data() + first, '\0', available);
    if (nul != nullptr)
      available = static_cast<std::size_t>(static_cast<const char*>(nul) - (record.data() + first));
    fieldText.assign(record.data() + first, available);
  }
  if (available == wanted) return true;

  std::string line = "Attempt to read past end of string while reading ";
  line += fieldName;
  messages.Line(line);
  line = "Found \"";
  line += fieldText;
  line += '"';
  if (fieldName != "identifier") {
    line += " at id ";
    line += idText;
  }
  messages.Line(line);
  return false;
}

bool ParseLatLongField(MessageSink& messages, std::string_view identifier,
                       std::string_view fieldName, std::string_view fieldText, double& value) {
  if (const auto real = ParseRealText(fieldText)) {
    value = *real;
    return true;
  }
  if (ParseAngle(messages, fieldText, value)) return true;
  std::string line = "Bad input for ";
  line += fieldName;
  messages.Line(line);
  line = "Found \"";
  line += fieldText;
  line += "\" at id ";
  line += identifier;
  messages.Line(line);
  return false;
}

bool NextCarterRequestFromFile(dialogue::Console& console, dialogue::Run& run) {
  auto& state = run.state;
  const auto& layout = run.layout;
  state.identifier.clear();
  state.carterText.clear();
  while (ReadRecord(state.inputFile, state.inputFileName, state.record)) {
    const bool taken =
        ExtractField(console, "", "identifier", layout.identifierOffset,
                     run.options.identifierLength, state.record, state.identifier) &&
        ExtractField(console, state.identifier, "Carter coordinate", layout.carterOffset,
                     layout.carterLength, state.record, state.carterText);
    console.CheckScreen();
    if (taken) return true;
    console.Pause();
  }
  return false;
}

bool NextLatLongRequestFromFile(dialogue::Console& console, dialogue::Run& run) {
  auto& state = run.state;
  const auto& layout = run.layout;
  state.identifier.clear();
  state.latitude = 0;
  state.longitude = 0;
  std::string& field = state.field;
  while (ReadRecord(state.inputFile, state.inputFileName, state.record)) {
    const bool taken =
        ExtractField(console, "", "identifier", layout.identifierOffset,
                     run.options.identifierLength, state.record, state.identifier) &&
        ExtractField(console, state.identifier, "latitude", layout.latitudeOffset,
                     layout.latitudeLength, state.record, field) &&
        ParseLatLongField(console, state.identifier, "latitude", field, state.latitude) &&
        ExtractField(console, state.identifier, "longitude", layout.longitudeOffset,
                     layout.longitudeLength, state.record, field) &&
        ParseLatLongField(console, state.identifier, "longitude", field, state.longitude);
    console.CheckScreen();
    if (taken) return true;
    console.Pause();
  }
  return false;
}

}  // namespace carter::input
