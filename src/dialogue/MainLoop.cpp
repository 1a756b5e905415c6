// The main loop and its two directions of conversion.
#include "dialogue/MainLoop.hpp"

#include <algorithm>

#include "carter/CarterText.hpp"
#include "carter/NumberText.hpp"
#include "dialogue/NumericInput.hpp"
#include "input/RecordFile.hpp"
#include "platform/OutputBlock.hpp"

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

// The room that the full result line of a request needs at most.
std::size_t FullResultLineRoom(const RunOptions& options, std::string_view identifier,
                               std::size_t carterTextLength) {
  return std::max(Width(options), identifier.size()) + carterTextLength + 5 + 2 * MaxRealTextLength;
}

// Writes the start of the full result line at out: the identifier right-aligned, a space and
// the quote that opens the Carter text; its end.
char* WriteLineStart(char* out, const RunOptions& options, std::string_view identifier) {
  if (identifier.size() < Width(options)) {
    out = std::fill_n(out, Width(options) - identifier.size(), ' ');
  }
  out = platform::CopyBytes(out, identifier.data(), identifier.size());
  *out++ = ' ';
  *out++ = '"';
  return out;
}

// Writes the end of the full result line at out, after the Carter text: the closing quote,
// latitude and longitude with 6 decimals; its end.
char* WriteLineEnd(char* out, double latitude, double longitude) {
  *out++ = '"';
  *out++ = ' ';
  out = WriteRealText(out, latitude);
  *out++ = ' ';
  return WriteRealText(out, longitude);
}

// Room for a result line of at most room characters: in the output file's buffer when the run
// saves its results (then added by SaveLine, once it is on the screen), else in state.line.
char* ResultLineRoom(Run& run, std::size_t room) {
  if (run.options.saveToFile) return run.state.outputFile.LineRoom(room);
  // Long enough, never made shorter here: what is there is written over.
  if (run.state.line.size() < room) run.state.line.resize(room);
  return run.state.line.data();
}

// The full result line of the current request, with the point given, without its line end, in
// ResultLineRoom.
std::string_view FullResultLine(Run& run, double latitude, double longitude) {
  auto& state = run.state;
  char* const line = ResultLineRoom(
      run, FullResultLineRoom(run.options, state.identifier, state.carterText.size()));
  char* out = WriteLineStart(line, run.options, state.identifier);
  out = platform::CopyBytes(out, state.carterText.data(), state.carterText.size());
  out = WriteLineEnd(out, latitude, longitude);
  return {line, static_cast<std::size_t>(out - line)};
}

// Adds the result line, built in ResultLineRoom, to the output file.
void SaveLine(Console& console, Run& run, std::string_view line) {
  if (!run.state.outputFile.AddLine(line.size())) console.OutputFileFailed();
  // A typed request's line is in the file as soon as it is on the screen; a file run writes in
  // large blocks.
  if (run.options.keyboardInput) console.SaveOutput();
}

// The full result line on the screen and, when saving, in the output file; then the pause that
// file input shown on the screen only makes after each success.
void WriteSuccess(Console& console, Run& run, std::string_view line) {
  console.WriteUntrustedLine(line);
  if (run.options.saveToFile) SaveLine(console, run, line);
  if (!run.options.saveToFile && !run.options.keyboardInput) console.Pause();
}

// The failure line on the screen, already built in state.line; the full line in the output
// file.
void WriteFailure(Console& console, Run& run, double latitude, double longitude) {
  console.WriteUntrustedLine(run.state.line);
  if (run.options.saveToFile) SaveLine(console, run, FullResultLine(run, latitude, longitude));
  if (run.options.pauseOnError) console.Pause();
}

// The next record of the input file into record; false at its end. A read that fails ends the
// run with a runtime error; a signal that came while the file was waited for ends it as the
// signal does.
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

// A record that could not be taken: its problem's lines on the screen, then the pause.
void ReportRecordAndPause(Console& console, const input::RecordProblem& problem) {
  for (const std::string& line : input::ProblemLines(problem)) console.Line(line);
  console.CheckScreen();
  console.Pause();
}

bool NextCarterRequestFromFile(Console& console, Run& run) {
  auto& state = run.state;
  const input::CarterFields fields{{run.layout.identifierOffset, run.options.identifierLength},
                                   {run.layout.carterOffset, run.layout.carterLength}};
  state.identifier = {};
  state.carterText = {};
  std::string_view record;
  input::RecordProblem problem;
  while (NextRecord(state, record)) {
    if (input::TakeCarterRequest(record, fields, state.identifier, state.carterText, problem)) {
      console.CheckScreen();
      return true;
    }
    ReportRecordAndPause(console, problem);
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
  input::RecordProblem problem;
  while (NextRecord(state, record)) {
    if (input::TakeLatLongRequest(record, fields, state.identifier, state.latitude, state.longitude,
                                  problem)) {
      console.CheckScreen();
      return true;
    }
    ReportRecordAndPause(console, problem);
  }
  return false;
}

}  // namespace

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
  double latitude = 0;
  double longitude = 0;
  const bool converted = CarterToLatLong(state.carterLayout, console, state.identifier,
                                         state.carterText, latitude, longitude);
  console.CheckScreen();
  if (state.carterLayout.programTerminated) throw RunEnd{RunEnd::Kind::Terminated, 0, 0, {}};
  if (converted) {
    WriteSuccess(console, run, FullResultLine(run, latitude, longitude));
    return;
  }
  state.line.clear();
  AppendPadLeft(state.line, state.identifier, Width(run.options));
  state.line += " \"";
  state.line += state.carterText;
  state.line += '"';
  WriteFailure(console, run, latitude, longitude);
}

void ConvertLatLongRequest(Console& console, Run& run) {
  auto& state = run.state;
  // The Carter text is written straight into the result line, which is built around it. A
  // failure has no Carter text, and its line is built anew.
  state.carterText = {};
  char* const line =
      ResultLineRoom(run, FullResultLineRoom(run.options, state.identifier, MaxCarterTextLength));
  char* const carterText = WriteLineStart(line, run.options, state.identifier);
  const TextForm form = run.options.expandedFormat ? TextForm::Expanded : TextForm::Normal;
  char* const carterEnd =
      LatLongToCarter(console, state.identifier, state.latitude, state.longitude, form, carterText);
  console.CheckScreen();
  if (carterEnd != nullptr) {
    const char* const end = WriteLineEnd(carterEnd, state.latitude, state.longitude);
    WriteSuccess(console, run, {line, static_cast<std::size_t>(end - line)});
    return;
  }
  state.line.clear();
  AppendPadLeft(state.line, state.identifier, Width(run.options));
  state.line += ' ';
  AppendRealText(state.line, state.latitude);
  state.line += ' ';
  AppendRealText(state.line, state.longitude);
  WriteFailure(console, run, state.latitude, state.longitude);
}

namespace {

// The loop of one direction, with its own next and convert: the direction is told once per run,
// not twice per request.
template <bool (*next)(Console&, Run&), void (*convert)(Console&, Run&)>
void RunRequests(Console& console, Run& run) {
  for (;;) {
    console.CheckForEscape();
    if (next(console, run)) {
      convert(console, run);
    } else if (!run.options.keyboardInput || console.AskYesNo("Do you really want to quit")) {
      return;
    }
  }
}

}  // namespace

void RunMainLoop(Console& console, Run& run) {
  if (run.options.carterToLatLong) {
    RunRequests<NextCarterRequest, ConvertCarterRequest>(console, run);
  } else {
    RunRequests<NextLatLongRequest, ConvertLatLongRequest>(console, run);
  }
}

}  // namespace carter::dialogue
