// The run's options, the record layout of the input file and the run state: one instance of
// each for the whole run, owned by the entry and passed down.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "carter/Parser.hpp"
#include "platform/TextFile.hpp"

namespace carter::dialogue {

struct RunOptions {
  bool carterToLatLong = true;  // direction: Carter text to latitude/longitude, or back
  bool keyboardInput = true;    // requests typed, or read from the input file
  bool saveToFile = false;      // result lines also go to the output file
  bool expandedFormat = false;  // Carter results in the expanded text form
  bool pauseOnError = false;    // pause after every failed conversion
  // The identifier's width in result lines and its field's length in records.
  std::int16_t identifierLength = 5;
};

// Positions of the request fields in the input file's records; an offset counts the characters
// in front of its field.
struct RecordLayout {
  std::int16_t recordLength = 0;
  std::int16_t identifierOffset = 0;
  std::int16_t carterLength = 0;
  std::int16_t carterOffset = 0;
  std::int16_t latitudeLength = 0;
  std::int16_t latitudeOffset = 0;
  std::int16_t longitudeLength = 0;
  std::int16_t longitudeOffset = 0;
};

struct RunState {
  // Keyboard requests begun so far; wide enough never to wrap in a run.
  long long requestNumber = 0;
  // The current request. In a file run identifier and carterText are views of the record just
  // read, valid until the next record is read; else of identifierText and carterTextKept. A
  // request of latitude and longitude has no Carter text: its result is written straight into
  // the result line.
  std::string_view identifier;
  std::string_view carterText;
  std::string identifierText;  // a keyboard request's number
  std::string carterTextKept;  // a typed Carter text
  // A request of latitude and longitude, as read. (The Carter direction keeps its point in
  // locals.)
  double latitude = 0;
  double longitude = 0;
  // Where a record just read from the input file is put together when it is not read in place.
  std::string record;
  std::string inputFileName;
  std::string outputFileName;
  platform::InputTextFile inputFile;
  platform::OutputTextFile outputFile;
  // The Carter text layout, fixed by the run's first Carter text.
  CarterTextLayout carterLayout;
  // The result line being built.
  std::string line;
};

struct Run {
  RunOptions options;
  RecordLayout layout;
  RunState state;
};

}  // namespace carter::dialogue
