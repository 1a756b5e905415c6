// The input file's records and the requests they hold, for every face that reads them (the
// dialogue, the command line). No console and no run state: these functions read, cut and
// convert, and hand back either a request or the reason a record cannot be taken; the caller
// decides what to show and whether to pause.
//
// A record is one line of the input file (line ends CR LF, CR or LF; Ctrl-Z ends the text), cut
// to MaxRecordLength characters. A field lies at a place in the record: offset characters in
// front of it, then length characters. A field that reaches past the end of the record, or onto
// a NUL, cannot be taken; neither can a latitude or longitude field that is no angle
// (carter::ParseAngle: a real number, or degrees, minutes and seconds).
//
//   Record "  A17 37.5 -85.25", places identifier {0, 5}, latitude {6, 4}, longitude {11, 6}:
//   TakeLatLongRequest gives "  A17", 37.5, -85.25. Record "  A17 37.5" with the same places
//   gives the problem FieldPastEnd of "longitude", found "", at identifier "  A17".
#pragma once

#include <carter/carter.hpp>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextFile.hpp"

namespace carter::input {

// Characters a record holds at most; the rest of a longer line is skipped.
inline constexpr std::size_t MaxRecordLength = 2048;

// How reading a record went. Failed: a read of the file failed (the file's Failed() and error
// number tell more); Interrupted: a signal that ends the run came while the file was waited for
// (the file's Interrupted() tells which). Nothing was read then.
enum class RecordStatus { Read, End, Failed, Interrupted };

// Reads the next record of file, as a view of the file's buffer or of storage; valid until the
// next read.
RecordStatus ReadRecordView(platform::InputTextFile& file, std::string& storage,
                            std::string_view& record);

// Where a field lies: offset characters in front of it (a negative offset counts as 0), then
// length characters (0 or less: an empty field, always taken).
struct FieldPlace {
  int offset = 0;
  int length = 0;
};

// A field cut from a record: a view of it. Not whole when the field reaches past the end of the
// record or onto a NUL; text then holds what the record has of it, up to the end or the NUL.
struct Field {
  std::string_view text;
  bool isWhole = true;
};

Field CutField(std::string_view record, FieldPlace place);

// The field names used in the reports.
inline constexpr std::string_view IdentifierField = "identifier";
inline constexpr std::string_view CarterField = "Carter coordinate";
inline constexpr std::string_view LatitudeField = "latitude";
inline constexpr std::string_view LongitudeField = "longitude";

// Why a record cannot be taken. The views are of the record (and of static texts).
struct RecordProblem {
  enum class Kind {
    None,          // the record was taken
    FieldPastEnd,  // fieldName reaches past the end; fieldText is what was found
    BadLatLong,    // fieldName (latitude or longitude) holds fieldText, no angle
  };
  Kind kind = Kind::None;
  std::string_view fieldName;
  std::string_view fieldText;
  // The record's identifier; not shown when the identifier field itself is past the end.
  std::string_view identifier;
  // BadLatLong: "Bad number of minutes" or "Bad number of seconds" when the field read as
  // degrees-minutes-seconds with a number outside 0..60, else empty.
  std::string angleProblem;
};

// The problem's lines, as the faces show them:
//   FieldPastEnd  Attempt to read past end of string while reading latitude
//                 Found "37.5" at id   A17      (only Found "AB" for the identifier field)
//   BadLatLong    Bad number of minutes         (only with an angleProblem)
//                 Bad input for latitude
//                 Found "37 75" at id   A17
std::vector<std::string> ProblemLines(const RecordProblem& problem);

// The message of a failed angle (ParseAngle) that the faces show beside their own words: that of
// minutes or seconds out of range ("Bad number of minutes"); empty for a text that is no angle.
std::string_view AngleRangeMessage(const Error& error);

// The places of the fields of each direction's records.
struct CarterFields {
  FieldPlace identifier;
  FieldPlace carterText;
};
struct LatLongFields {
  FieldPlace identifier;
  FieldPlace latitude;
  FieldPlace longitude;
};

// A record taken as a request: its fields (views of the record) into the out-parameters, and
// true; else false with the problem, the out-parameters then holding nothing of use (the
// identifier is untouched, a number may have been read into place). The fields are taken in
// order, identifier first; the first that fails is the problem.
bool TakeCarterRequest(std::string_view record, const CarterFields& fields,
                       std::string_view& identifier, std::string_view& carterText,
                       RecordProblem& problem);
// latitude and longitude: decimal degrees as written (north positive; the conversion ignores
// the longitude's sign).
bool TakeLatLongRequest(std::string_view record, const LatLongFields& fields,
                        std::string_view& identifier, double& latitude, double& longitude,
                        RecordProblem& problem);

}  // namespace carter::input
