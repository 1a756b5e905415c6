// Fuzz target: the record reader and the field cutting on arbitrary bytes (NUL, Ctrl-Z, CR, LF,
// lines longer than a record or than one read of the file). Checks: the records are exactly the
// lines of an independent splitting of the bytes (ended by CR LF, CR or LF; Ctrl-Z ends the
// text), each cut to 2048 characters and holding no CR, LF or Ctrl-Z; a field is whole exactly
// when it lies inside the record and holds no NUL, and otherwise gives the part found; a
// latitude/longitude field reads as a real text, else as an angle, else gives its report. Each
// record lies in a heap block of exactly its size while its fields are cut.
//
// Input: a header of a few bytes, then the file's bytes. The header gives a run of filler bytes put
// in front of the file (short, or just short of the size of one read, so that line ends fall on
// the boundary), the filler byte, and four field positions to cut from every record.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.hpp"
#include "carter/NumberText.hpp"
#include "carter/carter.hpp"
#include "input/RecordFile.hpp"
#include "platform/TextFile.hpp"

namespace {

using carter::fuzz::ByteReader;
using carter::fuzz::ExactText;
using carter::fuzz::Require;

constexpr char CtrlZ = 26;
// Bytes of one read of an input file: filler of about this length moves line ends onto the edge.
constexpr std::size_t ReadSize = 64 * 1024;
// Records of one input whose fields are cut and checked.
constexpr std::size_t MaxRecordsCut = 32;

struct FieldPosition {
  int offset;
  int length;
};

// The records of a file, split independently of the reader.
std::vector<std::string> ReferenceRecords(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find(CtrlZ));
  std::vector<std::string> records;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t stop = std::min(bytes.find_first_of("\r\n", at), bytes.size());
    records.emplace_back(bytes.substr(at, std::min<std::size_t>(stop - at, 2048)));
    at = stop + 1;
    if (stop < bytes.size() && bytes[stop] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
  }
  return records;
}

// The records as the program reads them, from a file in memory.
std::vector<std::string> ReadAllRecords(std::string_view bytes) {
  const int fd = ::memfd_create("records", 0);
  Require(fd >= 0, "memfd_create failed");
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    Require(n > 0, "writing the record file failed");
    written += static_cast<std::size_t>(n);
  }
  carter::platform::InputTextFile file;
  Require(file.Open("/proc/self/fd/" + std::to_string(fd)), "the record file does not open");
  std::vector<std::string> records;
  std::string storage;
  std::string_view record;
  carter::input::RecordStatus status = carter::input::RecordStatus::Read;
  while ((status = carter::input::ReadRecordView(file, storage, record)) ==
         carter::input::RecordStatus::Read) {
    records.emplace_back(record);
    // More records than bytes would be a reader that does not advance.
    Require(records.size() <= bytes.size(), "the reader does not advance");
  }
  Require(status == carter::input::RecordStatus::End, "reading a file in memory failed");
  file.Close();
  ::close(fd);
  return records;
}

// A field that fits, taken as the latitude (and the longitude) of a record that is nothing else.
void CheckLatLongField(std::string_view fieldText) {
  const int length = static_cast<int>(fieldText.size());
  std::string_view identifier;
  double latitude = 99;
  double longitude = 99;
  carter::input::RecordProblem problem;
  const bool isTaken = carter::input::TakeLatLongRequest(
      fieldText, {{0, 0}, {0, length}, {0, length}}, identifier, latitude, longitude, problem);
  if (const std::optional<double> real = carter::ParseRealText(fieldText)) {
    Require(isTaken && latitude == *real && longitude == *real, "a real field reads otherwise",
            fieldText);
    return;
  }
  const carter::Result<double> angle = carter::ParseAngle(fieldText);
  Require(isTaken == angle.ok(), "a field reads otherwise than as an angle", fieldText);
  if (isTaken) {
    Require(std::isfinite(latitude) && latitude == angle.value() && longitude == latitude,
            "an angle field reads otherwise", fieldText);
    return;
  }
  const std::vector<std::string> lines = carter::input::ProblemLines(problem);
  const std::string_view rangeMessage = carter::input::AngleRangeMessage(angle.error());
  const std::size_t angleLines = rangeMessage.empty() ? 0 : 1;
  Require(lines.size() == angleLines + 2 && (angleLines == 0 || lines[0] == rangeMessage),
          "a bad field's report is wrong", fieldText);
  Require(lines[lines.size() - 2] == "Bad input for latitude" &&
              lines.back() == "Found \"" + std::string(fieldText) + "\" at id ",
          "a bad field's report is wrong", fieldText);
}

void CheckFields(std::string_view recordText, const std::array<FieldPosition, 4>& positions) {
  const ExactText exact(recordText);
  const std::string_view record = exact.View();
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const FieldPosition position = positions[i];
    const carter::input::Field field =
        carter::input::CutField(record, {position.offset, position.length});
    if (position.length <= 0) {
      Require(field.isWhole && field.text.empty(), "an empty field is not empty");
      continue;
    }
    const auto offset = static_cast<std::size_t>(position.offset);
    const auto length = static_cast<std::size_t>(position.length);
    // The part of the field the record holds, up to its first NUL.
    std::string_view held = offset < record.size() ? record.substr(offset, length) : "";
    held = held.substr(0, held.find('\0'));
    const bool fits = held.size() == length;
    Require(field.isWhole == fits, "a field is cut where it should not be, or the reverse", record);
    Require(field.text == held, "a field's text is not the record's", record);
    if (fits && i > 0) CheckLatLongField(field.text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader reader(data, size);
  const std::uint8_t fillerChoice = reader.Byte();
  const std::uint8_t fillerLength = reader.Byte();
  const char filler = static_cast<char>(reader.Byte());
  std::array<FieldPosition, 4> positions{};
  for (FieldPosition& position : positions) {
    position.offset = reader.Word() % 2100;
    position.length = static_cast<int>(reader.Byte() % 4 == 0 ? 255 : reader.Byte()) - 2;
  }
  const std::size_t fill =
      (fillerChoice & 0xF0) == 0xF0 ? ReadSize - 128 + fillerLength : fillerLength % 16;
  std::string bytes(fill, filler);
  bytes += reader.Rest();

  const std::vector<std::string> records = ReadAllRecords(bytes);
  const std::vector<std::string> expected = ReferenceRecords(bytes);
  Require(records == expected, "the records differ from the lines of the file");
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string& record = records[i];
    Require(record.size() <= 2048, "a record longer than 2048 characters", record);
    Require(record.find_first_of("\r\n\x1a") == std::string::npos,
            "a record holds a line end or Ctrl-Z", record);
    // The fields of the first records are enough; a file of empty lines has thousands.
    if (i < MaxRecordsCut) CheckFields(record, positions);
  }
  return 0;
}
