// The command line of the built program, run as a user runs it: arguments, standard input and
// files in, standard output, standard error, files and the exit status compared whole. The
// expected results come from the conversion rules (worked examples and hand computation).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cli/CliRun.hpp"

namespace {

using carter::cli::test::Ran;
using carter::cli::test::RunCarter;
using carter::cli::test::WorkDirectory;

struct File {
  std::string name;
  std::string bytes;
};

struct Case {
  const char* name;
  std::vector<std::string> arguments;
  std::string input;        // standard input
  std::vector<File> files;  // written before the run
  std::string out;          // standard output
  std::string err;          // standard error
  int status;
  std::vector<File> after;  // files as they must be after the run
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Files of several cases.
const std::string WellsCsv =
    "\xEF\xBB\xBF"
    "api,Carter,note\r\n"
    "W1,1200FNL 300FEL 10-C-23,\"a, \"\"quoted\"\" note\"\r\n"
    "W2,\"0450FSL1200FWL05 C34\",\"two\r\nlines\"\r\n"
    "W3,1200FNL 300FNL 10-C-23,\r\n";

const Case Cases[] = {
    // Coordinates as arguments.
    {"CarterArgument",
     {"to-latlong", "1200FNL 300FEL 10-C-23"},
     "",
     {},
     "36.730037 -87.584357\n",
     "",
     0,
     {}},
    {"CarterArgumentsOneBad",
     {"to-latlong", "1200FNL 300FEL 10-C-23", "1200FNL 300FNL 10-C-23"},
     "",
     {},
     "36.730037 -87.584357\n*\n",
     "argument 2: Error: east or west footages missing\n",
     1,
     {}},
    {"LatLongArgumentNegativeIsAValue",
     {"to-carter", "37.51", "-85.03"},
     "",
     {},
     "2427FNL0967FWL22 M54\n",
     "",
     0,
     {}},
    {"LatLongArgumentsExpanded",
     {"to-carter", "--expanded", "37.51", "-85.03", "37.5", "-85"},
     "",
     {},
     "2427 FNL x 0967 FWL 22- M-54\n0000 FSL x 0000 FEL 21- M-54\n",
     "",
     0,
     {}},
    {"LatLongArgumentsInDegreesMinutesSeconds",
     {"to-carter", "37 30 36", "-85 1 48"},
     "",
     {},
     "2427FNL0967FWL22 M54\n",
     "",
     0,
     {}},
    {"LatLongArgumentsAfterDoubleDash",
     {"to-carter", "--", "37.51", "-85.03"},
     "",
     {},
     "2427FNL0967FWL22 M54\n",
     "",
     0,
     {}},
    {"LatLongArgumentsThatAreNoAngles",
     {"to-carter", "37 75", "-85", "37.5", "west"},
     "",
     {},
     "*\n*\n",
     "arguments 1 and 2: Bad input for latitude, \"37 75\": Bad number of minutes\n"
     "arguments 3 and 4: Bad input for longitude, \"west\"\n",
     1,
     {}},
    {"LatLongArgumentOutsideTheState",
     {"to-carter", "39.2", "-84.5"},
     "",
     {},
     "*\n",
     "arguments 1 and 2: Latitude  39.200000 is outside of Kentucky\n",
     1,
     {}},

    // Lines on standard input.
    {"CarterLines",
     {"to-latlong"},
     "1200FNL 300FEL 10-C-23\n1200FNL 300FEL 10-C-23\r\n0450FSL1200FWL05 C34",
     {},
     "36.730037 -87.584357\n36.730037 -87.584357\n36.734569 -86.745906\n",
     "",
     0,
     {}},
    {"CarterLinesBadAndEmptyLinesKeepTheirPlace",
     {"to-latlong"},
     "1200FNL 300FEL 10-C-23\n\n1200FNL 300FEL 10-C-92\n1200FNL 300FEL 10-C-23\n",
     {},
     "36.730037 -87.584357\n*\n*\n36.730037 -87.584357\n",
     "(standard input):2: Carter coordinate not complete\n"
     "(standard input):3: Error: 5-minute section number, 92, out of range\n",
     1,
     {}},
    {"LatLongLinesEverySeparator",
     {"to-carter"},
     "37.51 -85.03\n37.51,-85.03\n37.51\t-85.03\n37 30 36 -85 1 48\n37d30m36s, 85d1m48s\n",
     {},
     "2427FNL0967FWL22 M54\n2427FNL0967FWL22 M54\n2427FNL0967FWL22 M54\n2427FNL0967FWL22 M54\n"
     "2427FNL0967FWL22 M54\n",
     "",
     0,
     {}},
    {"LatLongLineThatCannotBeSplit",
     {"to-carter"},
     "37 30 -85\n",
     {},
     "*\n",
     "(standard input):1: cannot tell the latitude from the longitude in \"37 30 -85\": separate "
     "them with a comma or a tab\n",
     1,
     {}},
    {"EmptyInputGivesNothing", {"to-latlong"}, "", {}, "", "", 0, {}},

    // Strict and lenient Carter text.
    {"TextAfterTheLastElementIsRefused",
     {"to-latlong", "1200FNL 300FEL 10-C-23.5"},
     "",
     {},
     "*\n",
     "argument 1: Unexpected text after Carter coordinate, \".5\"\n",
     1,
     {}},
    {"LenientIgnoresTextAfterTheLastElement",
     {"to-latlong", "--lenient", "1200FNL 300FEL 10-C-23.5"},
     "",
     {},
     "36.730037 -87.584357\n",
     "",
     0,
     {}},
    {"LayoutFixedByTheFirstTextOfEachInput",
     {"to-latlong", "-i", "a.txt", "-i", "b.txt"},
     "",
     {{"a.txt", "10-C-23 1200FNL 300FEL\n1200FNL 300FEL 10-C-23\n"},
      {"b.txt", "1200FNL 300FEL 10-C-23\n"}},
     "36.730037 -87.584357\n*\n36.730037 -87.584357\n",
     "a.txt:2: Error: 1-minute section number out of range\n",
     1,
     {}},
    {"LayoutGiven",
     {"to-latlong", "--layout", "section-first", "1200FNL 300FEL 10-C-23"},
     "",
     {},
     "*\n",
     "argument 1: Error: 1-minute section number out of range\n",
     1,
     {}},

    // csv and tsv.
    {"CsvQuotedFieldsByteOrderMarkAndCrLf",
     {"to-latlong", "--from", "csv", "--to", "csv", "-i", "wells.csv"},
     "",
     {{"wells.csv", WellsCsv}},
     "api,Carter,note,latitude,longitude,error\n"
     "W1,1200FNL 300FEL 10-C-23,\"a, \"\"quoted\"\" note\",36.730037,-87.584357,\n"
     "W2,0450FSL1200FWL05 C34,\"two\r\nlines\",36.734569,-86.745906,\n"
     "W3,1200FNL 300FNL 10-C-23,,,,Error: east or west footages missing\n",
     "wells.csv:5: Error: east or west footages missing\n",
     1,
     {}},
    // A row of plain fields longer than the block a row is put together in.
    {"CsvLongPlainRow",
     {"to-latlong", "--from", "csv", "--to", "csv"},
     "note,carter\n" + std::string(3000, 'n') + ",1200FNL 300FEL 10-C-23\n",
     {},
     "note,carter,latitude,longitude,error\n" + std::string(3000, 'n') +
         ",1200FNL 300FEL 10-C-23,36.730037,-87.584357,\n",
     "",
     0,
     {}},
    {"FileNameWithoutOptionIsACoordinate",
     {"to-latlong", "--from", "csv", "wells.csv"},
     "",
     {{"wells.csv", WellsCsv}},
     "",
     "carter: --from is for input files and standard input, not for coordinates as arguments\n"
     "See 'carter to-latlong --help'.\n",
     2,
     {}},
    {"CsvTextWithIdentifier",
     {"to-latlong", "--from", "csv", "--column", "2", "--id", "api", "-i", "wells.csv"},
     "",
     {{"wells.csv", WellsCsv}},
     "W1\t36.730037 -87.584357\nW2\t36.734569 -86.745906\nW3\t*\n",
     "wells.csv:5: Error: east or west footages missing\n",
     1,
     {}},
    {"CsvMissingColumn",
     {"to-latlong", "--from", "csv"},
     "id,where\nW1,1200FNL 300FEL 10-C-23\n",
     {},
     "",
     "carter: (standard input): no column named carter (any case) in the header\n",
     2,
     {}},
    {"CsvRaggedRows",
     {"to-carter", "--from", "csv", "--to", "csv"},
     "Lat,Long,name\n37.51,-85.03,a\n37.51,-85.03\n37.51,-85.03,c,d\n",
     {},
     "Lat,Long,name,carter,error\n"
     "37.51,-85.03,a,2427FNL0967FWL22 M54,\n"
     "37.51,-85.03,,,\"record has 2 fields, the header 3\"\n"
     "37.51,-85.03,c,,\"record has 4 fields, the header 3\"\n",
     "(standard input):3: record has 2 fields, the header 3\n"
     "(standard input):4: record has 4 fields, the header 3\n",
     1,
     {}},
    {"CsvLineNumbersCountQuotedLineEnds",
     {"to-latlong", "--from", "csv"},
     "carter,note\n1200FNL 300FEL 10-C-23,\"one\ntwo\nthree\"\n\nbad,x\n",
     {},
     "36.730037 -87.584357\n*\n",
     "(standard input):6: Bad or unexpected character in Carter coordinate, \"b\"\n",
     1,
     {}},
    // A message quotes the input: a line end or an escape inside a field must not split the
    // message line or reach the terminal, while the csv keeps the bytes as they are.
    {"MessagesShowControlBytesOfTheInput",
     {"to-latlong", "--from", "csv", "--to", "csv", "--layout", "feet-first"},
     "carter\n\"\nx\"\n\"\x1b]0;title\x07\"\n",
     {},
     "carter,latitude,longitude,error\n"
     "\"\nx\",,,\"Bad or unexpected character in Carter coordinate, \"\"\n\"\"\"\n"
     "\x1b]0;title\x07,,,\"Bad or unexpected character in Carter coordinate, \"\"\x1b\"\"\"\n",
     "(standard input):2: Bad or unexpected character in Carter coordinate, \"^J\"\n"
     "(standard input):4: Bad or unexpected character in Carter coordinate, \"^[\"\n",
     1,
     {}},
    {"CsvBadQuotingSpoilsItsRecordOnly",
     {"to-latlong", "--from", "csv", "--to", "csv"},
     "carter,note\n1200FNL 300FEL 10-C-23,5\" pipe\n\"1200FNL 300FEL 10-C-23\"x,y\n"
     "1200FNL 300FEL 10-C-23,\"ok\"\n",
     {},
     "carter,note,latitude,longitude,error\n"
     "1200FNL 300FEL 10-C-23,,,,\"bad quoting: a quote inside a field that is not quoted, or text "
     "after a closing "
     "quote\"\n"
     ",,,,\"bad quoting: a quote inside a field that is not quoted, or text after a closing "
     "quote\"\n"
     "1200FNL 300FEL 10-C-23,ok,36.730037,-87.584357,\n",
     "(standard input):2: bad quoting: a quote inside a field that is not quoted, or text after a "
     "closing quote\n"
     "(standard input):3: bad quoting: a quote inside a field that is not quoted, or text after a "
     "closing quote\n",
     1,
     {}},
    {"CsvQuoteNotClosed",
     {"to-latlong", "--from", "csv"},
     "carter\n\"1200FNL 300FEL 10-C-23\n",
     {},
     "",
     "carter: (standard input):2: a quoted field is not closed before the end of the input\n",
     2,
     {}},
    {"TsvInTsvOut",
     {"to-carter", "--from", "tsv", "--to", "tsv", "--lat", "y", "--lon", "x"},
     "x\ty\tname\n-85.03\t37.51\t\"spring \"\"A\"\"\"\n",
     {},
     "x\ty\tname\tcarter\terror\n-85.03\t37.51\t\"spring \"\"A\"\"\"\t2427FNL0967FWL22 M54\t\n",
     "",
     0,
     {}},
    {"CsvInTsvOutQuotesFieldsHoldingTabs",
     {"to-carter", "--from", "csv", "--to", "tsv"},
     "lat,lon,note\n37.51,-85.03,a\tb\n",
     {},
     "lat\tlon\tnote\tcarter\terror\n37.51\t-85.03\t\"a\tb\"\t2427FNL0967FWL22 M54\t\n",
     "",
     0,
     {}},
    {"CrLfOutput",
     {"to-latlong", "--crlf", "--to", "csv", "1200FNL 300FEL 10-C-23"},
     "",
     {},
     "carter,latitude,longitude,error\r\n1200FNL 300FEL 10-C-23,36.730037,-87.584357,\r\n",
     "",
     0,
     {}},

    // Fixed positions.
    {"FixedRecords",
     {"to-latlong", "--from", "fixed", "--id", "0,5", "--column", "6,22"},
     "   W1 1200FNL 300FEL 10-C-23\n   W2 0450FSL1200FWL05 C34  \n   W3 short\n",
     {},
     "   W1\t36.730037 -87.584357\n   W2\t36.734569 -86.745906\n   W3\t*\n",
     "(standard input):3: the carter field (6,22) reaches past the end of the record, \"short\"\n",
     1,
     {}},
    {"FixedRecordsEndAtCrAndCtrlZ",
     {"to-latlong", "--from", "fixed", "--column", "0,22"},
     "1200FNL 300FEL 10-C-23\r0450FSL1200FWL05 C34  \r\n\x1a"
     "1200FNL 300FEL 10-C-23\n",
     {},
     "36.730037 -87.584357\n36.734569 -86.745906\n",
     "",
     0,
     {}},
    {"FixedLatLong",
     {"to-carter", "--from", "fixed", "--lat", "3,10", "--lon", "13,7", "--to", "csv"},
     "P1  37.51     -85.03\n",
     {},
     "latitude,longitude,carter,error\n 37.51    , -85.03,2427FNL0967FWL22 M54,\n",
     "",
     0,
     {}},

    // GeoJSON.
    {"GeoJson",
     {"to-latlong", "--to", "geojson"},
     "1200FNL 300FEL 10-C-23\nx\n",
     {},
     "{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":{\"name\":"
     "\"urn:ogc:def:crs:EPSG::4267\"}},\"features\":[\n"
     "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[-87.584357,36.730037]"
     "},"
     "\"properties\":{\"carter\":\"1200FNL 300FEL 10-C-23\",\"error\":null}},\n"
     "{\"type\":\"Feature\",\"geometry\":null,\"properties\":{\"carter\":\"x\",\"error\":\"Bad or "
     "unexpected character in Carter coordinate, \\\"x\\\"\"}}\n"
     "]}\n",
     "(standard input):2: Bad or unexpected character in Carter coordinate, \"x\"\n",
     1,
     {}},
    {"GeoJsonOfNothing",
     {"to-latlong", "--from", "csv", "--to", "geojson"},
     "",
     {},
     "{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":{\"name\":"
     "\"urn:ogc:def:crs:EPSG::4267\"}},\"features\":[\n]}\n",
     "",
     0,
     {}},
    {"GeoJsonInvalidUtf8IsReplaced",
     {"to-carter", "--from", "csv", "--to", "geojson"},
     "lat,lon,name\n37.51,-85.03,caf\xE9 \xC3\xA9\n",
     {},
     "{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":{\"name\":"
     "\"urn:ogc:def:crs:EPSG::4267\"}},\"features\":[\n"
     "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[-85.030000,37.510000]"
     "},"
     "\"properties\":{\"lat\":\"37.51\",\"lon\":\"-85.03\",\"name\":\"caf\xEF\xBF\xBD \xC3\xA9\","
     "\"carter\":\"2427FNL0967FWL22 M54\",\"error\":null}}\n"
     "]}\n",
     "",
     0,
     {}},

    // Output files.
    {"OutputFileReplacedWhenTheRunIsDone",
     {"to-latlong", "-o", "out.txt", "1200FNL 300FEL 10-C-23"},
     "",
     {{"out.txt", "old\n"}},
     "",
     "",
     0,
     {{"out.txt", "36.730037 -87.584357\n"}}},
    {"OutputFileKeptWhenTheRunFails",
     {"to-latlong", "--from", "csv", "-o", "out.csv", "-i", "good.csv", "-i", "bad.csv"},
     "",
     {{"out.csv", "old\n"},
      {"good.csv", "carter\n1200FNL 300FEL 10-C-23\n"},
      {"bad.csv", "where\n1200FNL 300FEL 10-C-23\n"}},
     "",
     "carter: bad.csv: no column named carter (any case) in the header\n",
     2,
     {{"out.csv", "old\n"}}},
    {"OutputThatIsAnInputIsRefused",
     {"to-latlong", "-i", "in.txt", "-o", "./in.txt"},
     "",
     {{"in.txt", "1200FNL 300FEL 10-C-23\n"}},
     "",
     "carter: the output ./in.txt is an input of the run\n",
     2,
     {{"in.txt", "1200FNL 300FEL 10-C-23\n"}}},
    {"OutputThatIsStandardInputIsRefused",
     {"to-latlong", "-o", ".stdin"},
     "1200FNL 300FEL 10-C-23\n",
     {},
     "",
     "carter: the output .stdin is an input of the run\n",
     2,
     {{".stdin", "1200FNL 300FEL 10-C-23\n"}}},
    {"InputThatCannotBeOpened",
     {"to-latlong", "-i", "missing.txt"},
     "",
     {},
     "",
     "carter: cannot open missing.txt: No such file or directory\n",
     2,
     {}},
    {"OutputThatCannotBeWritten",
     {"to-latlong", "-o", "no/such/dir.txt", "1200FNL 300FEL 10-C-23"},
     "",
     {},
     "",
     "carter: cannot write no/such/dir.txt: No such file or directory\n",
     2,
     {}},
    {"FullDisk",
     {"to-latlong", "-o", "/dev/full", "1200FNL 300FEL 10-C-23"},
     "",
     {},
     "",
     "carter: cannot write /dev/full: No space left on device\n",
     2,
     {}},

    // Usage.
    {"LatitudeWithoutLongitude",
     {"to-carter", "37.51"},
     "",
     {},
     "",
     "carter: latitudes and longitudes come by pairs, but 1 arguments were given\n"
     "See 'carter to-carter --help'.\n",
     2,
     {}},
    {"UnknownFormat",
     {"to-latlong", "--from", "xls"},
     "",
     {},
     "",
     "carter: --from: xls not in {lines,csv,tsv,fixed}\nSee 'carter to-latlong --help'.\n",
     2,
     {}},
    {"FixedWithoutItsField",
     {"to-latlong", "--from", "fixed"},
     "",
     {},
     "",
     "carter: fixed input needs --column OFFSET,LENGTH\nSee 'carter to-latlong --help'.\n",
     2,
     {}},
    {"ColumnOfLines",
     {"to-latlong", "--column", "2"},
     "",
     {},
     "",
     "carter: --column, --lat, --lon and --id name columns of csv, tsv or fixed input\n"
     "See 'carter to-latlong --help'.\n",
     2,
     {}},
    {"ArgumentAfterHelpIsReportedAsItself",
     {"--help", "extra"},
     "",
     {},
     "",
     "carter: The following argument was not expected: extra\nSee 'carter --help'.\n",
     2,
     {}},
    {"NoSuchCommand",
     {"to-utm"},
     "",
     {},
     "",
     "carter: The following argument was not expected: to-utm\nSee 'carter --help'.\n",
     2,
     {}},
    {"Version", {"--version"}, "", {}, "carter 1.0.0\n", "", 0, {}},
};

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, Runs) {
  const Case& c = GetParam();
  const WorkDirectory directory;
  for (const File& file : c.files) directory.Write(file.name, file.bytes);
  const Ran ran = RunCarter(directory.path(), c.arguments, c.input);
  EXPECT_EQ(ran.out, c.out);
  EXPECT_EQ(ran.err, c.err);
  EXPECT_EQ(ran.status, c.status);
  for (const File& file : c.after) EXPECT_EQ(directory.Read(file.name), file.bytes) << file.name;
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLine, testing::ValuesIn(Cases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(CommandLineHelp, NamesTheManualPageAndShowsExamples) {
  const WorkDirectory directory;
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--help"},
                                                    {"-h"},
                                                    {"to-latlong", "--help"},
                                                    {"to-carter", "-h"}}) {
    const Ran ran = RunCarter(directory.path(), arguments, "");
    EXPECT_EQ(ran.status, 0) << arguments[0];
    EXPECT_EQ(ran.err, "");
    EXPECT_NE(ran.out.find("carter(1)"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("NAD27"), std::string::npos) << ran.out;
  }
  EXPECT_NE(RunCarter(directory.path(), {"to-latlong", "-h"}, "").out.find("cs2cs"),
            std::string::npos);
  EXPECT_NE(RunCarter(directory.path(), {"to-carter", "-h"}, "")
                .out.find("carter to-carter 37.51 -85.03"),
            std::string::npos);
}

TEST(CommandLineHelp, FailsWhenItCannotBeWritten) {
  const WorkDirectory directory;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"--version"}, {"to-carter", "--help"}}) {
    const Ran ran = RunCarter(directory.path(), arguments, "", "/dev/full");
    EXPECT_EQ(ran.status, 2) << arguments[0];
    EXPECT_EQ(ran.err, "carter: cannot write to standard output: No space left on device\n");
  }
}

TEST(CommandLineOutput, LeavesNoTemporaryFileBehind) {
  const WorkDirectory directory;
  directory.Write("bad.csv", "where\nx\n");
  RunCarter(directory.path(), {"to-latlong", "--from", "csv", "-i", "bad.csv", "-o", "out.csv"},
            "");
  RunCarter(directory.path(), {"to-latlong", "-o", "out.txt", "x"}, "");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".stdin", "bad.csv", "out.txt"}));
}

// Standard input is read as the program finds it: a line its caller has read already is not
// read again, in every input format.
TEST(CommandLineInput, StandardInputIsReadOnFromWhereItStands) {
  const WorkDirectory directory;
  const std::string input = directory.Path("input");
  directory.Write("input", "header\n1200FNL 300FEL 10-C-23\n");
  for (const std::string from : {"lines", "fixed"}) {
    const std::string command = "read header; exec \"$0\" to-latlong --from " + from +
                                (from == "fixed" ? " --column 0,22" : "");
    const Ran ran = carter::test::RunProgram("/bin/sh", {"-c", command, CARTER_BINARY}, input);
    EXPECT_EQ(ran.out, "36.730037 -87.584357\n") << from;
    EXPECT_EQ(ran.err, "") << from;
    EXPECT_EQ(ran.status, 0) << from;
  }
}

}  // namespace
