// The options of both commands, parsed with CLI11, and the help texts with their examples.
#include "cli/CommandLine.hpp"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "cli/Options.hpp"
#include "cli/Run.hpp"
#include "platform/VisibleText.hpp"

namespace carter::cli {

namespace {

// RunCommandLine writes this text as it stands for -h or --help in front of a command; CLI11
// generates no part of it. A new command, option form or exit code therefore has to be written in
// here by hand, while a command's own help is built from the option descriptions and its footer.
constexpr std::string_view ProgramHelp =
    "Usage: carter\n"
    "       carter to-latlong [OPTIONS] [CARTER...]\n"
    "       carter to-carter [OPTIONS] [LATITUDE LONGITUDE...]\n"
    "       carter (-h | --help | --version)\n"
    "\n"
    "Converts the Carter coordinates of oil and gas wells in Kentucky to latitude and\n"
    "longitude, and latitude and longitude to Carter coordinates.\n"
    "\n"
    "Started without a command, carter is a dialogue in the console: it asks its questions on\n"
    "the screen (the direction, keyboard or file input, the record layout, an output file) and\n"
    "converts one request after another. The answers can come from a piped file of keystrokes:\n"
    "\n"
    "    carter < answers.txt\n"
    "\n"
    "Commands, filters in the manner of cs2cs: coordinates as arguments, or records from files\n"
    "or standard input (lines, csv, tsv, fixed positions), results on standard output (text,\n"
    "csv, tsv, GeoJSON), one result per record:\n"
    "\n"
    "  to-latlong   Carter coordinates to latitude and longitude\n"
    "               carter to-latlong '1200FNL 300FEL 10-C-23'   gives 36.730037 -87.584357\n"
    "  to-carter    latitude and longitude to Carter coordinates\n"
    "               carter to-carter 37.51 -85.03                gives 2427FNL0967FWL22 M54\n"
    "\n"
    "'carter COMMAND --help' shows a command's options and examples.\n"
    "\n"
    "Latitudes and longitudes are decimal degrees on NAD27, the datum of the Carter grid (west\n"
    "negative). NAD83 and WGS84 lie about 10 m away in Kentucky: see carter to-latlong --help.\n"
    "\n"
    "Exit codes of the dialogue: 0 at every regular end, 255 after Ctrl-C, 128 + the signal\n"
    "number after SIGTERM, SIGHUP or SIGQUIT, the runtime error's number when a file or the\n"
    "screen fails (101: a write did not complete). Of the commands: 0 when every record\n"
    "converted, 1 when some could not be, 2 when the run could not be done, 128 + the signal\n"
    "number after SIGINT, SIGTERM, SIGHUP or SIGQUIT, 141 when nobody reads the output any\n"
    "more. 2 for a command line not understood.\n"
    "\n"
    "The manual page: man carter (carter(1)).\n";

// Both commands put this note in their footers, between their examples and CommonNote, so its
// wording has to hold for latitudes and longitudes that are read as well as for those that are
// written.
constexpr std::string_view DatumNote =
    "Datum: Carter coordinates are defined on the North American Datum of 1927 (NAD27), the\n"
    "default of every latitude and longitude carter reads and writes. NAD83 and WGS84 positions\n"
    "of the same well lie about 10 m away in Kentucky: --datum NAD83 (or WGS84, or EPSG:NNNN of\n"
    "a geographic CRS) has PROJ shift them, with the operation PROJ chooses for Kentucky, the\n"
    "one cs2cs takes. Standard error names it and its accuracy once. Its exact operations need\n"
    "the NADCON grid us_noaa_conus.tif, which Debian's proj-data does not hold: without it PROJ\n"
    "falls back to one of about 10 to 14 m, and carter warns. Install the grid with\n"
    "'projsync --file us_noaa_conus.tif' (proj-bin), or set PROJ_NETWORK=ON.\n"
    "GeoJSON and GeoPackage output name their datum's CRS (EPSG:4267 for NAD27; GeoJSON on WGS84\n"
    "names none, as RFC 7946 wants); KML is always WGS84.\n";

// The last part of both footers. What it says about extensions, empty rows and exit codes is
// prose, so a change to ExtensionFormats or to the formats accepted needs a look here too.
constexpr std::string_view CommonNote =
    "Input: the arguments, else the files of -i (- for standard input), else standard input; an\n"
    "argument - is standard input too. Without --from and --to, the extensions of -i and -o\n"
    "choose the formats: .csv, .tsv or .tab, .geojson or .json (output), .txt (lines, text).\n"
    "Every record gives one result, in order: a record that cannot be converted gives * (text),\n"
    "an empty result with its message in the error column (csv, tsv), a feature without a\n"
    "geometry (geojson, gpkg) or a placemark without a point in the folder Not converted (kml),\n"
    "and FILE:LINE: message on standard error. A row whose fields are all empty gives an empty\n"
    "row. Exit status: 0 when every record converted, 1 when some could not be, 2 when the run\n"
    "could not be done.\n"
    "csv and tsv input has a header row; columns are named by header or by number from 1;\n"
    "fixed input names each field by OFFSET,LENGTH in bytes of the line as stored (OFFSET: the\n"
    "bytes in front of it). In lines input, # comment lines and text after the coordinates pass\n"
    "through after the result. Input is UTF-8 unless --encoding names another encoding; output\n"
    "is UTF-8. csv and tsv output keep the input's byte-order mark and line ends.\n"
    "\n"
    "See the manual page carter(1) for more.\n";

// A raw text whose columns are aligned by hand. It opens the footer of to-latlong and ends with an
// empty line, which separates it from DatumNote.
constexpr std::string_view ToLatLongExamples =
    "Examples:\n"
    "  carter to-latlong '1200FNL 300FEL 10-C-23'\n"
    "      36.730037 -87.584357\n"
    "  carter to-latlong < wells.txt                      one Carter text a line\n"
    "  carter to-latlong -i wells.csv -o wells-located.csv\n"
    "  carter to-latlong --column location -i wells.csv -o wells.geojson\n"
    "  carter to-latlong --delimiter ';' --encoding cp1252 -i export.csv -o wells.csv\n"
    "  carter to-latlong --datum NAD83 -i wells.csv -o wells.gpkg      a GeoPackage\n"
    "  carter to-latlong --id api -i wells.csv -o wells.kml            for Google Earth\n"
    "  carter to-latlong --precision 8 --order longlat < wells.txt       x first, 8 decimals\n"
    "  carter to-latlong --from fixed --id 0,5 --column 5,22 -i records.txt\n"
    "\n";

constexpr std::string_view ToCarterExamples =
    "Examples:\n"
    "  carter to-carter 37.51 -85.03\n"
    "      2427FNL0967FWL22 M54\n"
    "  carter to-carter --expanded '37 30 36' '-85 1 48'\n"
    "      2427 FNL x 0967 FWL 22- M-54\n"
    "  carter to-carter < points.txt       a latitude and a longitude a line: 37.51 -85.03\n"
    "  carter to-carter --lat y --lon x -i points.csv -o points-carter.csv\n"
    "  carter to-carter --decimal-comma '37,51' '-85,03'\n"
    "  carter to-carter --from fixed --id 0,8 --lat 9,10 --lon 20,11 -i records.txt\n"
    "  carter to-carter --datum WGS84 38.2 -84.9        a GPS reading\n"
    "\n";

// Writes all of text; false when it could not be written whole.
bool WriteAll(int fd, std::string_view text) {
  // write may take less than it was offered, to a pipe for instance, so the loop drops the part
  // taken from the front of the view and offers the rest. An empty text succeeds without a call.
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    // A signal arrived before a byte was written: nothing is lost, and the same text is offered
    // again.
    if (written < 0 && errno == EINTR) continue;
    // A result of 0 counts as a failure too, since going on would offer the same text for ever.
    // write sets no errno in that case, which is why Answer has a fallback for it.
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Writes a text that was asked for (help, version) on standard output.
int Answer(std::string_view text) {
  if (WriteAll(STDOUT_FILENO, text)) return ExitConverted;
  // errno is copied first, because building the message and writing it to standard error can both
  // change it.
  const int error = errno;
  // When errno is 0 there is no reason to name, and strerror(0) would report success in an error
  // message; ENOSPC stands in for it.
  WriteAll(STDERR_FILENO, std::string("carter: cannot write to standard output: ") +
                              std::strerror(error != 0 ? error : ENOSPC) + "\n");
  return ExitRunFailed;
}

// The message quotes option values as given: their control bytes, line ends too, are shown in
// caret notation, so that it stays one line and cannot drive a terminal.
int UsageError(std::string_view message, std::string_view helpCommand) {
  // Just the message goes through AppendVisibleLine. The line ends and the help hint are added
  // afterwards, because they are meant to reach the terminal as real line ends. The result of the
  // write is ignored: the exit code still tells of the failure.
  std::string text = "carter: ";
  platform::AppendVisibleLine(text, message);
  WriteAll(STDERR_FILENO, text + "\nSee '" + std::string(helpCommand) + " --help'.\n");
  return ExitRunFailed;
}

// What a command line gives beside the options of its command.
struct Parsed {
  // Both commands bind their common options to this one object. They do not disturb each other,
  // because RunCommandLine lets CLI11 accept at most one command a run. The two help flags are
  // separate, since one asks for ProgramHelp and the other for the command's generated help.
  bool programHelp = false;
  bool version = false;
  bool commandHelp = false;
  // The formats stay empty when not given, and FormatsFromNames takes that as the request to
  // choose them from the file names.
  std::string from;
  std::string to;
  std::string layout = "auto";
  std::string delimiter;
  std::string order = "latlong";
  // Two flags for one setting make three cases: yes, no and not given. When neither is given,
  // RunCommandLine leaves the value in CommandOptions as it is. The byte-order mark flags below
  // work the same way.
  bool crlf = false;
  bool lf = false;
  bool bom = false;
  bool noBom = false;
};

// The options both commands have.
void AddCommonOptions(CLI::App& command, CommandOptions& options, Parsed& parsed) {
  // Takes away CLI11's own help flag, which would end the parse with an exception. The plain flag
  // added next merely sets commandHelp, and RunCommandLine answers it after the parse.
  command.set_help_flag();
  command.add_flag("-h,--help", parsed.commandHelp, "Show this help and exit");
  command.add_flag("--version", parsed.version, "Show the version and exit");
  // One value for each -i, with extra arguments refused, keeps the option from swallowing the
  // coordinates behind it; TakeAll collects the repetitions. "-i a.csv -i b.csv" gives two inputs,
  // while in "-i a.csv b.csv" the second name is left over as a positional argument.
  command
      .add_option("-i,--input", options.inputs,
                  "Read records from FILE (- for standard input); repeatable, one FILE each")
      ->type_name("FILE")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->allow_extra_args(false);
  command
      .add_option("-o,--output", options.output,
                  "Write to FILE (through a temporary file, renamed at the end)")
      ->type_name("FILE");
  // The names allowed here have to be keys of the map in InputFormatNamed, which throws on an
  // unknown one. The same holds for --to and OutputFormatNamed.
  command
      .add_option("--from", parsed.from,
                  "Input format: lines, csv, tsv, fixed (default: by the extension of -i, else "
                  "lines)")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"lines", "csv", "tsv", "fixed"}));
  command
      .add_option("--to", parsed.to,
                  "Output format: text, csv, tsv, geojson, gpkg (GeoPackage), kml (default: by "
                  "the extension of -o, else text)")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"text", "csv", "tsv", "geojson", "gpkg", "kml"}));
  // The description depends on options.direction, as that of --order does, so the caller has to
  // set the direction before it adds the options.
  command
      .add_option("--datum", options.datum,
                  std::string(options.direction == Direction::ToLatLong
                                  ? "Datum of the latitudes and longitudes written"
                                  : "Datum of the latitudes and longitudes read") +
                      ": NAD27 (default; WGS84 for kml), NAD83, WGS84 or EPSG:NNNN of a "
                      "geographic CRS, shifted by PROJ")
      ->type_name("DATUM");
  command
      .add_option("--precision", options.precision,
                  "Decimals of the latitudes and longitudes written, 0 to 12 (default 6)")
      ->type_name("N");
  command
      .add_option("--order", parsed.order,
                  options.direction == Direction::ToLatLong
                      ? "latlong (default) or longlat: the order of the numbers in text, csv "
                        "and tsv output"
                      : "latlong (default) or longlat: the order of the numbers in a line or "
                        "the arguments")
      ->type_name("ORDER")
      ->check(CLI::IsMember({"latlong", "longlat"}));
  command
      .add_option("--id", options.id, "Column of an identifier (written in front of text results)")
      ->type_name("COLUMN");
  command
      .add_option("--encoding", options.encoding,
                  "Encoding of the input: utf-8 (default), cp1252, latin1, or any other iconv "
                  "knows")
      ->type_name("NAME");
  // Kept as text, because the tab may be given by name; DelimiterOf turns it into one byte after
  // the parse.
  command.add_option("--delimiter", parsed.delimiter, "Field delimiter of csv (default ,)")
      ->type_name("CHARACTER");
  command.add_flag("--keep-columns", options.keepColumns,
                   "Keep input columns named like the added ones; name the added ones _2, _3");
  command.add_flag("--crlf", parsed.crlf, "End output lines with CR LF");
  command.add_flag("--lf", parsed.lf, "End output lines with LF");
  command.add_flag("--bom", parsed.bom, "Start csv and tsv output with a byte-order mark");
  command.add_flag("--no-bom", parsed.noBom, "Write no byte-order mark");
}

// at throws std::out_of_range for a name not in the map. That does not come up here: the name is
// one that IsMember let through, a non-empty input of ExtensionFormats, or the default "lines".
InputFormat InputFormatNamed(const std::string& name) {
  static const std::map<std::string, InputFormat> formats = {{"lines", InputFormat::Lines},
                                                             {"csv", InputFormat::Csv},
                                                             {"tsv", InputFormat::Tsv},
                                                             {"fixed", InputFormat::Fixed}};
  return formats.at(name);
}

// The same contract as InputFormatNamed: a new output name has to be added here, in the check of
// --to and, if it has an extension, in ExtensionFormats.
OutputFormat OutputFormatNamed(const std::string& name) {
  static const std::map<std::string, OutputFormat> formats = {
      {"text", OutputFormat::Text},       {"csv", OutputFormat::Csv},
      {"tsv", OutputFormat::Tsv},         {"geojson", OutputFormat::GeoJson},
      {"gpkg", OutputFormat::GeoPackage}, {"kml", OutputFormat::Kml}};
  return formats.at(name);
}

// A file name's extension and the formats it stands for; an empty input: no format read.
struct ExtensionFormat {
  // Lower case with the dot, because FormatOfName compares it with a lowered extension.
  std::string_view extension;
  std::string_view input;
  std::string_view output;
};
// The extensions differ from one another, so the order of the entries does not matter. The array's
// size has to follow the number of entries: too small a size does not compile, too large a one
// leaves entries with an empty extension, which match no name.
constexpr std::array<ExtensionFormat, 8> ExtensionFormats = {{
    {".csv", "csv", "csv"},
    {".tsv", "tsv", "tsv"},
    {".tab", "tsv", "tsv"},
    {".geojson", "", "geojson"},
    {".json", "", "geojson"},
    {".gpkg", "", "gpkg"},
    {".kml", "", "kml"},
    {".txt", "lines", "text"},
}};

// The entry for the name's extension, in any case; nullptr for another one.
const ExtensionFormat* FormatOfName(std::string_view name) {
  // The last dot counts, so "wells.csv.gz" has the extension ".gz" and no entry. A slash behind
  // the dot means that the dot belongs to a directory, as in "runs.d/wells", and the file itself
  // has no extension. "-" and an empty name hold no dot and give nullptr as well.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos) {
    return nullptr;
  }
  std::string extension(name.substr(dot));
  // tolower is defined for the values of unsigned char and EOF; a byte of a UTF-8 name may be
  // negative as a char, hence the cast.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const ExtensionFormat& entry : ExtensionFormats) {
    if (entry.extension == extension) return &entry;
  }
  return nullptr;
}

// The formats not given as options, from the names of the files; false with the problem when
// the names cannot say, or the output's contradicts --to.
bool FormatsFromNames(const CommandOptions& options, Parsed& parsed, std::string& problem) {
  if (parsed.from.empty()) {
    const ExtensionFormat* chosen = nullptr;
    for (const std::string& name : options.inputs) {
      const ExtensionFormat* format = FormatOfName(name);
      // A name that says nothing is skipped instead of refused: "a.csv" with "b.dat" reads both as
      // csv.
      if (format == nullptr) continue;
      // The extension is known, but for output alone, as with ".kml". Falling back to lines would
      // read such a file as Carter texts or points, so the user has to ask for that with --from.
      if (format->input.empty()) {
        problem = name + ": " + std::string(format->output) +
                  " is not read; give --from to read it as lines, csv, tsv or fixed";
        return false;
      }
      // The formats are compared, not the extensions: ".tsv" and ".tab" go together, while ".csv"
      // and ".tsv" do not, because one input format serves the whole run.
      if (chosen != nullptr && chosen->input != format->input) {
        problem = "the inputs' extensions name different formats (" + std::string(chosen->input) +
                  ", " + std::string(format->input) + "): give --from";
        return false;
      }
      chosen = format;
    }
    parsed.from = chosen != nullptr ? std::string(chosen->input) : "lines";
  }
  // The output's extension is looked up even when --to is given, because the two may contradict
  // each other: "--to csv -o wells.kml" is refused, whereas "-o wells.dat" goes with every format
  // and gives text when --to is missing.
  const ExtensionFormat* output = options.output == "-" ? nullptr : FormatOfName(options.output);
  if (parsed.to.empty()) {
    parsed.to = output != nullptr ? std::string(output->output) : "text";
  } else if (output != nullptr && output->output != parsed.to) {
    problem = "the output " + options.output + " is named for " + std::string(output->output) +
              ", but --to is " + parsed.to;
    return false;
  }
  return true;
}

// The delimiter given: one byte, not a quote or a line end; "\t" and "tab" name the tab.
bool DelimiterOf(const std::string& text, char& delimiter, std::string& problem) {
  // Not given: delimiter keeps the value the caller put there.
  if (text.empty()) return true;
  // The first form is the two characters backslash and t, as a shell hands on '\t' in quotes; a
  // real tab passes the one-byte test below.
  if (text == "\\t" || text == "tab") {
    delimiter = '\t';
    return true;
  }
  // size counts bytes, so a character outside ASCII, two bytes or more in UTF-8, is refused as
  // well. A quote or a line end would clash with the marks that csv itself uses for fields and
  // records.
  if (text.size() != 1 || text[0] == '"' || text[0] == '\r' || text[0] == '\n') {
    problem = "--delimiter " + text + ": the delimiter is one character, not a quote or a line end";
    return false;
  }
  delimiter = text[0];
  return true;
}

// The number of single-character edits between two words.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // One row of the usual edit-distance table is kept in place of the whole. Before step i, row[j]
  // is the distance from the first i - 1 characters of a to the first j of b. For "ab" and "b" the
  // row goes from 0 1 to 1 1 to 2 1, and the answer is its last number, 1.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The old value is saved before it is overwritten, because the next column needs it as its
      // diagonal: the distance without the current character of either word.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The nearest of the names to a mistyped word, within a third of its length; empty when none is.
std::string Nearest(std::string_view word, const std::vector<std::string>& names) {
  std::string best;
  // The limit is one more than the largest distance accepted, as the test below is strict. Short
  // words may still differ by 2: "--percision" has 11 characters, 11 / 3 gives 3, and
  // "--precision" at distance 2 is found. Between equally near names the first wins.
  std::size_t bestDistance = std::max<std::size_t>(2, word.size() / 3) + 1;
  for (const std::string& name : names) {
    const std::size_t distance = EditDistance(word, name);
    if (distance < bestDistance) {
      best = name;
      bestDistance = distance;
    }
  }
  return best;
}

// The long option names of a command, with their dashes.
std::vector<std::string> OptionNames(const CLI::App& command) {
  std::vector<std::string> names;
  // get_options returns the positional arguments too, but these have no long names and so add
  // nothing. Short names such as -i are left out, being too short for a useful suggestion.
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

// A parse error's message, with the command or option meant when a word not understood is near
// one.
std::string ParseProblem(const CLI::ParseError& error, const CLI::App& app,
                         const CLI::App* command) {
  std::string message = error.what();
  // The words CLI11 could not place. When there are none, the error is of another kind, such as a
  // value that a check refused, and CLI11's message stands unchanged.
  const std::vector<std::string> rest = command != nullptr ? command->remaining() : app.remaining();
  if (rest.empty()) return message;
  const std::string& word = rest.front();
  // Without a command, a first word that is no option was probably meant as one, so CLI11's
  // message is replaced: "to-latlon" is one edit from "to-latlong" and gets the suggestion, while
  // a word near neither command gets the list of both.
  if (command == nullptr && !word.empty() && word[0] != '-') {
    const std::string nearest = Nearest(word, {"to-latlong", "to-carter"});
    message = "no command " + word + "; the commands are to-latlong and to-carter";
    if (!nearest.empty()) message = "no command " + word + "; did you mean " + nearest + "?";
  } else if (command != nullptr && word.size() > 2 && word.compare(0, 2, "--") == 0) {
    // The value is cut off before the comparison, since it would add to the distance:
    // "--percision=3" is compared as "--percision". Without an equals sign find gives npos and the
    // whole word is taken.
    const std::string nearest = Nearest(word.substr(0, word.find('=')), OptionNames(*command));
    if (!nearest.empty()) message += "; did you mean " + nearest + "?";
  }
  return message;
}

}  // namespace

// Declares the options, lets CLI11 parse, answers help and version, then completes the chosen
// CommandOptions step by step and hands it to Convert. The result is the exit code. CLI11 writes
// the values straight into parsed and the two option objects, so these have to live until the
// parse is over.
int RunCommandLine(int argc, char** argv) {
  Parsed parsed;
  CommandOptions toLatLongOptions;
  CommandOptions toCarterOptions;
  // Set before the AddCommonOptions calls below, which word their descriptions by the direction.
  toLatLongOptions.direction = Direction::ToLatLong;
  toCarterOptions.direction = Direction::ToCarter;

  CLI::App app("Carter coordinates to latitude and longitude and back", "carter");
  app.set_help_flag();
  app.add_flag("-h,--help", parsed.programHelp, "Show the usage and exit");
  app.add_flag("--version", parsed.version, "Show the version and exit");
  // No command is allowed at this point so that "carter --version" and "carter --help" parse; a
  // missing command is refused after these two have been answered.
  app.require_subcommand(0, 1);

  CLI::App* toLatLong =
      app.add_subcommand("to-latlong", "Carter coordinates to latitude and longitude");
  toLatLong
      ->add_option("carter", toLatLongOptions.coordinates,
                   "Carter coordinates to convert, one an argument ('1200FNL 300FEL 10-C-23'); "
                   "- for standard input")
      ->type_name("CARTER");
  AddCommonOptions(*toLatLong, toLatLongOptions, parsed);
  toLatLong
      ->add_option(
          "--column", toLatLongOptions.column,
          "Column of the Carter text: a header name, a number from 1, or OFFSET,LENGTH in bytes "
          "(fixed); default: the column named carter, any case")
      ->type_name("COLUMN");
  toLatLong
      ->add_option("--layout", parsed.layout,
                   "Carter text layout: auto (told from each text by itself), feet-first, "
                   "section-first")
      ->type_name("LAYOUT")
      ->check(CLI::IsMember({"auto", "feet-first", "section-first"}));
  toLatLong->add_flag("--lenient", toLatLongOptions.lenient,
                      "Ignore text after the last element of a Carter text, as the dialogue does");
  toLatLong->footer(std::string(ToLatLongExamples) + std::string(DatumNote) + "\n" +
                    std::string(CommonNote));

  CLI::App* toCarter =
      app.add_subcommand("to-carter", "Latitude and longitude to Carter coordinates");
  toCarter
      ->add_option("latlong", toCarterOptions.coordinates,
                   "Latitudes and longitudes by pairs, decimal (37.51 -85.03) or degrees, "
                   "minutes and seconds ('37 30 36' '-85 1 48', 37°30'36\"N); - for standard "
                   "input")
      ->type_name("LATITUDE LONGITUDE");
  AddCommonOptions(*toCarter, toCarterOptions, parsed);
  toCarter
      ->add_option("--lat", toCarterOptions.latitude,
                   "Column of the latitude (default: latitude or lat, any case)")
      ->type_name("COLUMN");
  toCarter
      ->add_option("--lon", toCarterOptions.longitude,
                   "Column of the longitude (default: longitude, lon or long, any case)")
      ->type_name("COLUMN");
  toCarter->add_flag("--expanded", toCarterOptions.expanded,
                     "Write the expanded form (2427 FNL x 0967 FWL 22- M-54)");
  toCarter->add_flag("--decimal-comma", toCarterOptions.decimalComma,
                     "Read a comma in a latitude or longitude as its decimal point (37,51)");
  toCarter->footer(std::string(ToCarterExamples) + std::string(DatumNote) + "\n" +
                   std::string(CommonNote));

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // A command counts as parsed as soon as its word was met, even when the parse failed later, so
    // the message can point to the help of the command the user was typing.
    const CLI::App* command = toLatLong->parsed()  ? toLatLong
                              : toCarter->parsed() ? toCarter
                                                   : nullptr;
    const char* helpCommand = command == toLatLong  ? "carter to-latlong"
                              : command == toCarter ? "carter to-carter"
                                                    : "carter";
    return UsageError(ParseProblem(error, app, command), helpCommand);
  }

  // Help and version come before the test for a command, as they need none. The command's help
  // comes after it, because the text depends on which command was parsed.
  if (parsed.programHelp) return Answer(ProgramHelp);
  // The literals are joined by the compiler, so CARTER_VERSION has to be defined as a string
  // literal.
  if (parsed.version) return Answer("carter " CARTER_VERSION "\n");
  // toCarter is also the choice when neither command was parsed; the next test sorts that case
  // out.
  CLI::App* command = toLatLong->parsed() ? toLatLong : toCarter;
  if (!command->parsed()) return UsageError("a command is wanted", "carter");
  // The program's help delegates to the command parsed, and names it "carter to-latlong".
  if (parsed.commandHelp) return Answer(app.help());

  CommandOptions& options = command == toLatLong ? toLatLongOptions : toCarterOptions;
  // Asked of CLI11 here because parsed.to cannot tell it later: FormatsFromNames fills it when the
  // option was not given.
  options.formatGiven = command->count("--to") > 0;
  options.order = parsed.order == "longlat" ? Order::LongLat : Order::LatLong;
  const std::string helpCommand = command == toLatLong ? "carter to-latlong" : "carter to-carter";
  // A command word among the coordinates is a second command, not a text to convert.
  for (const std::string& word : options.coordinates) {
    if (word == toLatLong->get_name() || word == toCarter->get_name()) {
      return UsageError("one command a run: " + word + " cannot follow " + command->get_name(),
                        helpCommand);
    }
  }
  std::string problem;
  // An argument "-" is standard input, as for other filters.
  if (std::find(options.coordinates.begin(), options.coordinates.end(), "-") !=
      options.coordinates.end()) {
    if (options.coordinates.size() != 1 || !options.inputs.empty()) {
      return UsageError("- (standard input) cannot be mixed with other arguments or -i",
                        helpCommand);
    }
    // From here on "-" as an argument is the same as "-i -". This has to precede FormatsFromNames,
    // which looks at the inputs: "-" has no extension, so the format is lines unless --from says
    // otherwise.
    options.coordinates.clear();
    options.inputs = {"-"};
  }
  if (parsed.crlf && parsed.lf) return UsageError("--crlf and --lf cannot be mixed", helpCommand);
  if (parsed.bom && parsed.noBom) {
    return UsageError("--bom and --no-bom cannot be mixed", helpCommand);
  }
  // Since the two flags exclude each other by now, crlf alone carries the answer: true for --crlf,
  // false for --lf. Without either, the setting is not touched. The next line does the same for
  // the byte-order mark.
  if (parsed.crlf || parsed.lf) options.crlf = parsed.crlf;
  if (parsed.bom || parsed.noBom) options.bom = parsed.bom;
  // Both functions report through problem, and the delimiter is looked at just when the formats
  // are settled, so the user gets one message at a time.
  if (!FormatsFromNames(options, parsed, problem) ||
      !DelimiterOf(parsed.delimiter, options.delimiter, problem)) {
    return UsageError(problem, helpCommand);
  }
  // Not before this point: parsed.from and parsed.to may be empty until FormatsFromNames has
  // filled them, and the maps hold no empty name.
  options.from = InputFormatNamed(parsed.from);
  options.to = OutputFormatNamed(parsed.to);
  // Tested on the formats finally chosen, so an extension is enough: "--delimiter ';' -i a.csv -o
  // b.geojson" passes, because one csv side suffices, but tsv on both sides is refused.
  if (!parsed.delimiter.empty() && options.from != InputFormat::Csv &&
      options.to != OutputFormat::Csv) {
    return UsageError("--delimiter is for csv input or output", helpCommand);
  }
  options.layout = parsed.layout == "feet-first"      ? Layout::FeetFirst
                   : parsed.layout == "section-first" ? Layout::SectionFirst
                                                      : Layout::Auto;
  // Last, because it judges the options as a whole, after the formats, delimiter, order and layout
  // have been filled in. Convert starts just when it agrees.
  if (!CheckOptions(options, problem)) return UsageError(problem, helpCommand);
  return Convert(options);
}

}  // namespace carter::cli
