// The main loop and its two directions of conversion.
#include "dialogue/MainLoop.hpp"

#include <algorithm>

#include "carter/CarterText.hpp"
#include "carter/NumberText.hpp"
#include "dialogue/NumericInput.hpp"
#include "input/RecordFile.hpp"

namespace carter::dialogue {

namespace {

std::size_t Width(const RunOptions& options) {
  return options.identifierLength > 0 ? static_cast<std::size_t>(options.identifierLength) : 0;
}

void NextKeyboardIdentifier(RunState& state) {
  ++state.requestNumber;
  state.identifierText = IntegerText(state.requestNumber);
  state.identifier = state.identifierText;
}

void WriteToOutputFile(Console& console, Run& run, std::string_view line) {
  if (!run.state.outputFile.WriteLine(line)) console.OutputFileFailed();
  // A typed request's line is in the file as soon as it is on the screen; a file run writes in
  // large blocks.
  if (run.options.keyboardInput) console.SaveOutput();
}

// The full result line on the screen and, when saving, in the output file; then the pause that
// file input shown on the screen only makes after each success.
void WriteSuccess(Console& console, Run& run) {
  auto& state = run.state;
  BuildFullResultLine(state.line, run.options, state.identifier, state.carterText, state.latitude,
                      state.longitude);
  console.WriteUntrustedLine(state.line);
  if (run.options.saveToFile) WriteToOutputFile(console, run, state.line);
  if (!run.options.saveToFile && !run.options.keyboardInput) console.Pause();
}

// The failure line on the screen, already built; the full line in the output file.
void WriteFailure(Console& console, Run& run) {
  auto& state = run.state;
  console.WriteUntrustedLine(state.line);
  if (run.options.saveToFile) {
    BuildFullResultLine(state.line, run.options, state.identifier, state.carterText, state.latitude,
                        state.longitude);
    WriteToOutputFile(console, run, state.line);
  }
  if (run.options.pauseOnError) console.Pause();
}

// The next record of the input file into record; false at its end. A read that fails ends the
// run with a runtime error; a signal that came while the file was waited for ends it as the
// signal does. (A bool, not an optional view: an optional comes back through memory in pieces
// that the processor cannot hand on quickly, a stall on every record.)
bool NextRecord(RunState& state, std::string_view& record) {
  switch (input::ReadRecordView(state.inputFile, state.record, record)) {
    case input::RecordStatus::Read:
      return true;
    case input::RecordStatus::End:
      return false;
    case input::RecordStatus::Failed:
      break;
    case input::RecordStatus::Interrupted:
      throw RunEnd{RunEnd::Kind::Signal, state.inputFile.Interrupted(), 0, {}};
  }
  throw RunEnd{RunEnd::Kind::IoError, 0, 100, state.inputFileName};
}

// A record that cannot be taken: its report, then the pause before the next record.
template <typename Taken>
bool IsTaken(Console& console, const Taken& taken) {
  if (!taken.isTaken) input::ReportRecordProblem(console, taken.problem);
  console.CheckScreen();
  if (taken.isTaken) return true;
  console.Pause();
  return false;
}

bool NextCarterRequestFromFile(Console& console, Run& run) {
  auto& state = run.state;
  const input::CarterFields fields{{run.layout.identifierOffset, run.options.identifierLength},
                                   {run.layout.carterOffset, run.layout.carterLength}};
  state.identifier = {};
  state.carterText = {};
  std::string_view record;
  while (NextRecord(state, record)) {
    const input::CarterRecord taken = input::TakeCarterRequest(record, fields);
    if (IsTaken(console, taken)) {
      state.identifier = taken.identifier;
      state.carterText = taken.carterText;
      return true;
    }
  }
  return false;
}

bool NextLatLongRequestFromFile(Console& console, Run& run) {
  auto& state = run.state;
  const input::LatLongFields fields{{run.layout.identifierOffset, run.options.identifierLength},
                                    {run.layout.latitudeOffset, run.layout.latitudeLength},
                                    {run.layout.longitudeOffset, run.layout.longitudeLength}};
  state.identifier = {};
  state.latitude = 0;
  state.longitude = 0;
  std::string_view record;
  while (NextRecord(state, record)) {
    const input::LatLongRecord taken = input::TakeLatLongRequest(record, fields);
    if (IsTaken(console, taken)) {
      state.identifier = taken.identifier;
      state.latitude = taken.latitude;
      state.longitude = taken.longitude;
      return true;
    }
  }
  return false;
}

}  // namespace

void BuildFullResultLine(std::string& line, const RunOptions& options, std::string_view identifier,
                         std::string_view carterText, double latitude, double longitude) {
  // The two numbers first, then the line in one piece, its length known.
  char numbers[2 * MaxRealTextLength + 2];
  char* numbersEnd = numbers;
  *numbersEnd++ = ' ';
  numbersEnd = WriteRealText(numbersEnd, latitude);
  *numbersEnd++ = ' ';
  numbersEnd = WriteRealText(numbersEnd, longitude);
  const std::size_t numbersLength = static_cast<std::size_t>(numbersEnd - numbers);
  const std::size_t padding =
      identifier.size() < Width(options) ? Width(options) - identifier.size() : 0;
  line.resize(padding + identifier.size() + carterText.size() + 3 + numbersLength);
  char* out = std::fill_n(line.data(), padding, ' ');
  out = std::copy(identifier.begin(), identifier.end(), out);
  *out++ = ' ';
  *out++ = '"';
  out = std::copy(carterText.begin(), carterText.end(), out);
  *out++ = '"';
  std::copy_n(numbers, numbersLength, out);
}

bool NextCarterRequest(Console& console, Run& run) {
  if (!run.options.keyboardInput) return NextCarterRequestFromFile(console, run);
  auto& state = run.state;
  NextKeyboardIdentifier(state);
  console.WriteLine();
  console.Write("Enter Carter coordinate or QUIT to quit: ");
  state.carterTextKept = console.ReadLine();
  state.carterText = state.carterTextKept;
  const bool quit = !state.carterText.empty() &&
                    (state.carterText.front() == 'Q' || state.carterText.front() == 'q');
  return !quit;
}

bool NextLatLongRequest(Console& console, Run& run) {
  if (!run.options.keyboardInput) return NextLatLongRequestFromFile(console, run);
  auto& state = run.state;
  NextKeyboardIdentifier(state);
  console.WriteLine();
  state.latitude = ReadAngle(console, "Enter latitude (or 0.0 to quit):  ");
  if (!(state.latitude > 0)) return false;
  state.longitude = ReadAngle(console, "Enter longitude:                  ");
  return true;
}

void ConvertCarterRequest(Console& console, Run& run) {
  auto& state = run.state;
  const bool converted = CarterToLatLong(state.carterLayout, console, state.identifier,
                                         state.carterText, state.latitude, state.longitude);
  console.CheckScreen();
  if (state.carterLayout.programTerminated) throw RunEnd{RunEnd::Kind::Terminated, 0, 0, {}};
  if (converted) {
    WriteSuccess(console, run);
    return;
  }
  state.line.clear();
  AppendPadLeft(state.line, state.identifier, Width(run.options));
  state.line += " \"";
  state.line += state.carterText;
  state.line += '"';
  WriteFailure(console, run);
}

void ConvertLatLongRequest(Console& console, Run& run) {
  auto& state = run.state;
  const bool converted = LatLongToCarter(console, state.identifier, state.latitude, state.longitude,
                                         run.options.expandedFormat, state.carterTextKept);
  state.carterText = state.carterTextKept;
  console.CheckScreen();
  if (converted) {
    WriteSuccess(console, run);
    return;
  }
  state.line.clear();
  AppendPadLeft(state.line, state.identifier, Width(run.options));
  state.line += ' ';
  AppendRealText(state.line, state.latitude);
  state.line += ' ';
  AppendRealText(state.line, state.longitude);
  WriteFailure(console, run);
}

void RunMainLoop(Console& console, Run& run) {
  bool moreRequests = true;
  while (moreRequests) {
    console.CheckForEscape();
    moreRequests = run.options.carterToLatLong ? NextCarterRequest(console, run)
                                               : NextLatLongRequest(console, run);
    if (moreRequests) {
      if (run.options.carterToLatLong) {
        ConvertCarterRequest(console, run);
      } else {
        ConvertLatLongRequest(console, run);
      }
    } else if (run.options.keyboardInput) {
      moreRequests = !console.AskYesNo("Do you really want to quit");
    }
  }
}

}  // namespace carter::dialogue
