// The title screen and the setup questions.
#include "dialogue/Setup.hpp"

#include <cerrno>
#include <string>

#include "dialogue/BuildInfo.hpp"
#include "dialogue/NumericInput.hpp"

namespace carter::dialogue {

namespace {

// The runtime error number of a file that could not be opened or created. No error number at
// all (an empty name is refused before the system is asked) counts as a file not found.
int OpenErrorNumber(int error) {
  // The callers set errno to 0 just before opening, so a 0 here means that no system call reported
  // an error.
  switch (error) {
    case 0:
    case ENOENT: return 2;   // file not found
    case ENOTDIR: return 3;  // path not found
    case EMFILE:
    case ENFILE: return 4;   // too many open files
    default: return 5;       // access denied
  }
}

// One length question followed by its offset question. A length that leaves no valid offset
// writes the offset question's range message and asks the length again.
struct FieldQuestion {
  // The limits and texts of one field. The upper limit of the offset is missing because it depends
  // on the length typed, so AskField works it out.
  std::string_view lengthPrompt;
  std::int16_t lengthLow;
  std::int16_t lengthHigh;
  std::string_view lengthMessage;
  std::string_view offsetPrompt;
  // The lowest offset accepted: 0 lets the field start at the record's first character, 1 at its
  // second.
  std::int16_t offsetLow;
  // Serves twice: for an offset out of range, and for a length that leaves no valid offset.
  std::string_view offsetMessage;
};

// Writes the answers straight into the caller's length and offset. A length that has to be asked
// again is simply overwritten, and offset is set only once a length fits.
void AskField(Console& console, const FieldQuestion& question, std::int16_t recordLength,
              std::int16_t& length, std::int16_t& offset) {
  for (;;) {
    length = ReadInteger(console, question.lengthPrompt, question.lengthLow,
                                question.lengthHigh, question.lengthMessage);
    // The last offset at which the field still ends inside the record. With a record of 20 and a
    // length of 8 it is 12. It goes below zero when the field is longer than the record, for
    // example 9 - 255 = -246, hence the signed int.
    const int high = recordLength - length;
    // Keeps ReadInteger's requirement that low <= high; otherwise no answer could be accepted and
    // the question would never end. A record of 9 and a length of 9 leave offset 0 only, which is
    // valid for an identifier but not for a latitude, whose offsets start at 1.
    if (high >= question.offsetLow) {
      offset = ReadInteger(console, question.offsetPrompt, question.offsetLow,
                                  static_cast<std::int16_t>(high), question.offsetMessage);
      return;
    }
    console.WriteLine(question.offsetMessage);
  }
}

// The record length comes first because every field is measured against it. Fields are checked
// against the record only, not against each other. The direction must already be chosen, since it
// decides which fields are asked.
void AskRecordLayout(Console& console, Run& run) {
  auto& layout = run.layout;
  layout.recordLength = ReadInteger(console, "Enter record length:                  ", 9,
                                           2048, "Record length must be between 9 and 2048");
  // The identifier's length goes into the options, not the layout, because it is also the
  // identifier's width in result lines. It replaces the default of 5.
  AskField(console,
           {"Enter length of record identifier:    ", 1, 255,
            "Identifier must be at least 1 but no more than 255 characters",
            "Enter offset to start of identifier:  ", 0,
            "Identifier cannot extend beyond end of record"},
           layout.recordLength, run.options.identifierLength, layout.identifierOffset);
  if (run.options.carterToLatLong) {
    // The shortest record, 9, still has room for the shortest Carter field, 7, with offsets 0 to
    // 2, so there is always a valid answer.
    AskField(console,
             {"Enter length of Carter coordinate:    ", 7, 255,
              "Carter coordinate must be at least 7 but no more than 255 characters",
              "Enter offset to start of coordinates: ", 0,
              "Carter coordinate cannot extend beyond end of record"},
             layout.recordLength, layout.carterLength, layout.carterOffset);
    // A Carter record has no latitude or longitude field, so their places in the layout stay 0.
    return;
  }
  AskField(console,
           {"Enter length of latitude:             ", 1, 255,
            "Latitude should be between 1 and 255 characters",
            "Enter offset to start of latitude:    ", 1,
            "Latitude cannot extend beyond end of record"},
           layout.recordLength, layout.latitudeLength, layout.latitudeOffset);
  AskField(console,
           {"Enter length of longitude:            ", 1, 255,
            "Longitude should be between 1 and 255 characters",
            "Enter offset to start of longitude:   ", 1,
            "Longitude cannot extend beyond end of record"},
           layout.recordLength, layout.longitudeLength, layout.longitudeOffset);
}

// A name that is not found is asked again, but a file that exists and then fails to open ends the
// run with a runtime error.
void OpenInputFile(Console& console, Run& run) {
  auto& state = run.state;
  for (;;) {
    console.Write("Enter input data file specification: ");
    state.inputFileName = console.ReadLine();
    if (platform::FileExists(state.inputFileName)) break;
    console.Bell();
    console.WriteLine("Can't find file or bad file name");
  }
  // Clears what an earlier call may have left, so that OpenErrorNumber sees only the error of this
  // open.
  errno = 0;
  if (!state.inputFile.Open(state.inputFileName)) {
    throw RunEnd{RunEnd::Kind::IoError, 0, OpenErrorNumber(errno), state.inputFileName};
  }
}

// Must run after OpenInputFile in a file run, because the name typed is compared with the input
// file's. The loop ends with a name that is not in use or whose replacement was confirmed.
void CreateOutputFile(Console& console, Run& run) {
  auto& state = run.state;
  for (;;) {
    console.Write("Enter output data file specification: ");
    state.outputFileName = console.ReadLine();
    // Replacing the input file would destroy the records about to be read.
    if (!run.options.keyboardInput && platform::SameFile(state.outputFileName, state.inputFileName)) {
      console.Bell();
      console.WriteLine("Output file cannot be the input file");
      continue;
    }
    // A file that exists but cannot be read is asked about too: replacing it loses it as well.
    if (!platform::EntryExists(state.outputFileName)) break;
    // The \a rings the bell together with the question. Answering no goes back to asking for a
    // name.
    if (console.AskYesNo("\a" + state.outputFileName + " already exists, replace it")) break;
  }
  // Reset after the checks above, which may have set errno themselves, so that the number thrown
  // belongs to Create.
  errno = 0;
  if (!state.outputFile.Create(state.outputFileName)) {
    throw RunEnd{RunEnd::Kind::IoError, 0, OpenErrorNumber(errno), state.outputFileName};
  }
}

}  // namespace

void ShowTitleScreen(Console& console) {
  const std::string contact = "     ";
  console.ClearScreen();
  console.WriteLine(std::string("carter ") + build::ProgramVersion +
                    ": Carter coordinate conversions for Kentucky");
  console.WriteLine();
  console.WriteLine(build::Organisation);
  console.WriteLine(std::string("Carter coordinate conversion engine, version ") +
                    build::ProgramVersion + ", released " + build::EngineDate);
  console.WriteLine();
  console.WriteLine("This program performs conversions between the Carter coordinate system");
  console.WriteLine("in Kentucky and latitude and longitude.  For input requiring a yes or");
  console.WriteLine("no answer, press \"Y\" or \"N\", pressing enter is not required.");
  console.WriteLine();
  console.WriteLine("If you have any questions or problems, please contact:");
  console.WriteLine();
  console.WriteLine(contact + build::ContactName);
  console.WriteLine(contact + build::ContactOrganisation);
  console.WriteLine(contact + build::ContactStreet);
  console.WriteLine(contact + build::ContactParent);
  console.WriteLine(contact + build::ContactCity);
  console.WriteLine();
  console.WriteLine(contact + "Phone: " + build::ContactPhone);
  // Holds the title on the screen until the user goes on; the setup dialogue begins by clearing
  // it.
  console.Pause();
}

// The order of the questions matters: the direction decides whether the expanded format is asked
// and which record fields are needed, and the input file must be known before the output file is
// named.
void RunSetupDialogue(Console& console, Run& run) {
  auto& options = run.options;
  // Asked only in a file run, so a keyboard run keeps false and does not pause after a failed
  // conversion.
  options.pauseOnError = false;
  console.ClearScreen();
  // The number is raised before it is used, so the first typed request gets identifier 1.
  run.state.requestNumber = 0;
  options.identifierLength = 5;
  // The question names the opposite direction, so a yes has to set the flag to false.
  options.carterToLatLong =
      !console.AskYesNo("Do you want to convert latitude and longitude to Carters");
  options.keyboardInput = console.AskYesNo("Do you want to enter input data from the keyboard");
  // Only a Carter result has an expanded form; in the other direction the option is left as it
  // was.
  if (!options.carterToLatLong) {
    options.expandedFormat = console.AskYesNo("Do you want the expanded format Carter coordinate");
  }
  if (!options.keyboardInput) {
    // The file is opened before the layout is asked, so a file that cannot be opened ends the run
    // before those questions.
    OpenInputFile(console, run);
    options.pauseOnError = console.AskYesNo("Do you want to pause whenever there is an error");
    AskRecordLayout(console, run);
  }
  console.WriteLine();
  options.saveToFile = console.AskYesNo("Do you want to save data to a file");
  if (options.saveToFile) CreateOutputFile(console, run);
}

}  // namespace carter::dialogue
