// Requests read from the fixed-position records of the input file: one record a line, each
// field at an offset (the characters in front of it) and a length given by the record layout.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "carter/MessageSink.hpp"
#include "dialogue/Console.hpp"
#include "dialogue/RunState.hpp"
#include "platform/TextFile.hpp"

namespace carter::input {

// Characters a record holds at most; the rest of a longer line is skipped.
inline constexpr std::size_t MaxRecordLength = 2048;

// Reads the next line of the input file into record; false at the end of the input file.
// A read that fails ends the run with a runtime error.
bool ReadRecord(platform::InputTextFile& file, std::string_view fileName, std::string& record);

// Cuts the field at places offset + 1 .. offset + length out of record. A field that reaches
// past the end of the record (or onto a NUL) is reported and gives false; the caller pauses.
bool ExtractField(MessageSink& messages, std::string_view idText, std::string_view fieldName,
                  int offset, int length, std::string_view record, std::string& fieldText);

// A latitude or longitude field as decimal degrees: a real text, else degrees, minutes and
// seconds; else "Bad input for " is reported and false given; the caller pauses.
bool ParseLatLongField(MessageSink& messages, std::string_view identifier,
                       std::string_view fieldName, std::string_view fieldText, double& value);

// The next complete request of the input file; records that cannot be taken are reported,
// paused on and skipped. False at the end of the input file.
bool NextCarterRequestFromFile(dialogue::Console& console, dialogue::Run& run);
bool NextLatLongRequestFromFile(dialogue::Console& console, dialogue::Run& run);

}  // namespace carter::input
