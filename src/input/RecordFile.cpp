// Reading records from the input file, cutting their fields and taking them as requests.
#include "input/RecordFile.hpp"

#include <algorithm>
#include <carter/carter.hpp>
#include <cstring>
#include <utility>

namespace carter::input {

namespace {

// The heading with the field's name, then the text found, quoted, and the identifier unless the
// field is the identifier itself.
void AddFieldLines(std::vector<std::string>& lines, std::string_view heading,
                   const RecordProblem& problem) {
  lines.emplace_back(heading).append(problem.fieldName);
  std::string found = "Found \"";
  found += problem.fieldText;
  found += '"';
  if (problem.fieldName != IdentifierField) {
    found += " at id ";
    found += problem.identifier;
  }
  lines.push_back(std::move(found));
}

// Characters a field at place has when whole.
std::size_t WholeLength(FieldPlace place) {
  return place.length > 0 ? static_cast<std::size_t>(place.length) : 0;
}

// The text of CutField, told whether the record may hold a NUL: a record without one, which the
// caller can tell once for all its fields, needs no search for one. The field is whole when the
// text has its WholeLength.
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

// A latitude or longitude field: whole, then an angle; false with the problem set otherwise.
bool TakeAngleField(std::string_view record, FieldPlace place, bool mayHoldNul,
                    std::string_view fieldName, std::string_view identifier, double& degrees,
                    RecordProblem& problem) {
  const std::string_view text = CutText(record, place, mayHoldNul);
  if (text.size() != WholeLength(place)) {
    problem = PastEnd(fieldName, text, identifier);
    return false;
  }
  const Result<double> angle = ParseAngle(text);
  if (angle) {
    degrees = angle.value();
    return true;
  }
  problem = {RecordProblem::Kind::BadLatLong, fieldName, text, identifier,
             std::string(AngleRangeMessage(angle.error()))};
  return false;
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

Field CutField(std::string_view record, FieldPlace place) {
  const std::string_view text = CutText(record, place, true);
  return {text, text.size() == WholeLength(place)};
}

std::vector<std::string> ProblemLines(const RecordProblem& problem) {
  std::vector<std::string> lines;
  switch (problem.kind) {
    case RecordProblem::Kind::None:
      break;
    case RecordProblem::Kind::FieldPastEnd:
      AddFieldLines(lines, "Attempt to read past end of string while reading ", problem);
      break;
    case RecordProblem::Kind::BadLatLong:
      if (!problem.angleProblem.empty()) lines.push_back(problem.angleProblem);
      AddFieldLines(lines, "Bad input for ", problem);
      break;
  }
  return lines;
}

std::string_view AngleRangeMessage(const Error& error) {
  const bool outOfRange =
      error.code == ErrorCode::MinutesOutOfRange || error.code == ErrorCode::SecondsOutOfRange;
  return outOfRange ? std::string_view(error.message) : std::string_view();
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
  if (!TakeAngleField(record, fields.latitude, mayHoldNul, LatitudeField, identifierText, latitude,
                      problem) ||
      !TakeAngleField(record, fields.longitude, mayHoldNul, LongitudeField, identifierText,
                      longitude, problem)) {
    return false;
  }
  identifier = identifierText;
  return true;
}

}  // namespace carter::input
