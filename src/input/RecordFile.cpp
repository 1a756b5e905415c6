// Reading records from the input file, cutting their fields and taking them as requests.
#include "input/RecordFile.hpp"

#include <algorithm>
#include <cstring>

#include "carter/NumberText.hpp"
#include "input/Angle.hpp"

namespace carter::input {

namespace {

// The heading with the field's name, then the text found, quoted, and the identifier unless the
// field is the identifier itself.
void ReportField(MessageSink& messages, std::string_view heading, const RecordProblem& problem) {
  std::string line(heading);
  line += problem.fieldName;
  messages.Line(line);
  line = "Found \"";
  line += problem.fieldText;
  line += '"';
  if (problem.fieldName != IdentifierField) {
    line += " at id ";
    line += problem.identifier;
  }
  messages.Line(line);
}

// Characters a field at place has when whole.
std::size_t WholeLength(FieldPlace place) {
  return place.length > 0 ? static_cast<std::size_t>(place.length) : 0;
}

// The text of CutField, told whether the record may hold a NUL: a record without one, which the
// caller can tell once for all its fields, needs no search for one. The field is whole when the
// text has its WholeLength. (A view alone, without branches to join: GCC keeps a structure joined
// from two ways in memory and reads it back at once, a stall on every record.)
inline std::string_view CutText(std::string_view record, FieldPlace place, bool mayHoldNul) {
  const std::size_t first =
      std::min(place.offset > 0 ? static_cast<std::size_t>(place.offset) : 0, record.size());
  // The field ends at the record's end or at a NUL, whichever comes first.
  std::size_t available = std::min(record.size() - first, WholeLength(place));
  if (mayHoldNul && available > 0) {
    const void* nul = std::memchr(record.data() + first, '\0', available);
    if (nul != nullptr)
      available = static_cast<std::size_t>(static_cast<const char*>(nul) - (record.data() + first));
  }
  return record.substr(first, available);
}

bool MayHoldNul(std::string_view record) {
  return record.find('\0') != std::string_view::npos;
}

RecordProblem PastEnd(std::string_view fieldName, std::string_view found,
                      std::string_view identifier) {
  return {RecordProblem::Kind::FieldPastEnd, fieldName, found, identifier, {}};
}

// A latitude or longitude field: whole, then a real text or else an angle (ParseLatLongText,
// with the common real text read in place); false with the problem set otherwise.
bool TakeAngleField(std::string_view record, FieldPlace place, bool mayHoldNul,
                    std::string_view fieldName, std::string_view identifier, double& degrees,
                    RecordProblem& problem) {
  const std::string_view text = CutText(record, place, mayHoldNul);
  if (text.size() != WholeLength(place)) {
    problem = PastEnd(fieldName, text, identifier);
    return false;
  }
  if (ReadRealText(text, degrees)) return true;
  const AngleReading angle = ParseAngle(text);
  if (!angle.isRead) {
    problem = {RecordProblem::Kind::BadLatLong, fieldName, text, identifier, angle.problem};
    return false;
  }
  degrees = angle.degrees;
  return true;
}

// Why the file gave no record, after a read that may have failed.
RecordStatus Unread(const platform::InputTextFile& file) {
  return file.Interrupted() != 0 ? RecordStatus::Interrupted : RecordStatus::Failed;
}

}  // namespace

RecordStatus ReadRecordView(platform::InputTextFile& file, std::string& storage,
                            std::string_view& record) {
  record = {};
  const bool atEnd = file.AtEnd();
  if (file.Failed() || file.Interrupted() != 0) return Unread(file);
  if (atEnd) return RecordStatus::End;
  const std::string_view line = file.ReadLineView(storage, MaxRecordLength);
  if (file.Failed() || file.Interrupted() != 0) return Unread(file);
  record = line;
  return RecordStatus::Read;
}

RecordStatus ReadRecord(platform::InputTextFile& file, std::string& record) {
  const bool atEnd = file.AtEnd();
  if (file.Failed() || file.Interrupted() != 0) return Unread(file);
  if (atEnd) return RecordStatus::End;
  file.ReadLine(record, MaxRecordLength);
  return file.Failed() || file.Interrupted() != 0 ? Unread(file) : RecordStatus::Read;
}

Field CutField(std::string_view record, FieldPlace place) {
  const std::string_view text = CutText(record, place, true);
  return {text, text.size() == WholeLength(place)};
}

void ReportRecordProblem(MessageSink& messages, const RecordProblem& problem) {
  switch (problem.kind) {
    case RecordProblem::Kind::None:
      return;
    case RecordProblem::Kind::FieldPastEnd:
      ReportField(messages, "Attempt to read past end of string while reading ", problem);
      return;
    case RecordProblem::Kind::BadLatLong:
      if (!problem.angleProblem.empty()) messages.Line(problem.angleProblem);
      ReportField(messages, "Bad input for ", problem);
      return;
  }
}

bool TakeCarterRequest(std::string_view record, const CarterFields& fields,
                       std::string_view& identifier, std::string_view& carterText,
                       RecordProblem& problem) {
  const bool mayHoldNul = MayHoldNul(record);
  const std::string_view identifierText = CutText(record, fields.identifier, mayHoldNul);
  if (identifierText.size() != WholeLength(fields.identifier)) {
    problem = PastEnd(IdentifierField, identifierText, {});
    return false;
  }
  const std::string_view carterTextCut = CutText(record, fields.carterText, mayHoldNul);
  if (carterTextCut.size() != WholeLength(fields.carterText)) {
    problem = PastEnd(CarterField, carterTextCut, identifierText);
    return false;
  }
  identifier = identifierText;
  carterText = carterTextCut;
  return true;
}

bool TakeLatLongRequest(std::string_view record, const LatLongFields& fields,
                        std::string_view& identifier, double& latitude, double& longitude,
                        RecordProblem& problem) {
  const bool mayHoldNul = MayHoldNul(record);
  const std::string_view identifierText = CutText(record, fields.identifier, mayHoldNul);
  if (identifierText.size() != WholeLength(fields.identifier)) {
    problem = PastEnd(IdentifierField, identifierText, {});
    return false;
  }
  // Read straight into place: numbers put aside first are copied as a pair, read back at once
  // from where they were just written, a stall on every record.
  if (!TakeAngleField(record, fields.latitude, mayHoldNul, LatitudeField, identifierText, latitude,
                      problem) ||
      !TakeAngleField(record, fields.longitude, mayHoldNul, LongitudeField, identifierText,
                      longitude, problem)) {
    return false;
  }
  identifier = identifierText;
  return true;
}

bool ExtractField(MessageSink& messages, std::string_view identifier, std::string_view fieldName,
                  int offset, int length, std::string_view record, std::string& fieldText) {
  const Field field = CutField(record, {offset, length});
  fieldText.assign(field.text);
  if (field.isWhole) return true;
  ReportRecordProblem(messages, PastEnd(fieldName, field.text, identifier));
  return false;
}

bool ParseLatLongField(MessageSink& messages, std::string_view identifier,
                       std::string_view fieldName, std::string_view fieldText, double& value) {
  const AngleReading angle = ParseLatLongText(fieldText);
  value = angle.degrees;
  if (angle.isRead) return true;
  ReportRecordProblem(
      messages, {RecordProblem::Kind::BadLatLong, fieldName, fieldText, identifier, angle.problem});
  return false;
}

}  // namespace carter::input
