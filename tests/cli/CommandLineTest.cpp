// The command line of the built program, run as a user runs it: arguments, standard input and
// files in, standard output, standard error, files and the exit status compared whole. The
// expected results come from the conversion rules (worked examples and hand computation).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "RunProgram.hpp"
#include "cli/CliRun.hpp"

namespace {

using carter::cli::test::Ran;
using carter::cli::test::RunCarter;
using carter::cli::test::WorkDirectory;

// Starts the carter executable in work directories and compares what comes back, byte for byte
// where the result is fixed. Rows of one table describe most behaviour, and a single parameterized
// test writes a row's files, runs the program and checks both streams, the status and the files
// left behind. The separate tests after the table cover what a row cannot express: closed or full
// output, symbolic links, leftover files, a shared input offset, block boundaries, and results
// judged by cs2cs or ogrinfo. Those last ones skip themselves where the tool or the build feature
// is absent. RunCarter feeds input through a file named .stdin in the work directory; tests that
// need another standard input or another executable call RunProgram directly.
struct File {
  std::string name;
  std::string bytes;
};

// One row of the table. Rows are filled by position, without member names, so the order of the
// members is part of every row. The two neighbouring strings out and err would swap without a
// compile error if their order changed here.
struct Case {
  // Becomes the last part of the test's name, so it must be unique in the table and hold nothing
  // but letters, digits and underscores, as GoogleTest demands of parameter names.
  const char* name;
  std::vector<std::string> arguments;
  // An empty string still gives the program a standard input: RunCarter writes it to an empty
  // file, so a run that reads standard input meets the end at once. EmptyInputGivesNothing rests
  // on this.
  std::string input;        // standard input
  // Names are relative to the work directory, which is also the program's working directory, so
  // arguments such as -i wells.csv find them. Do not name a file .stdin here: RunCarter writes its
  // input file of that name afterwards and would overwrite it.
  std::vector<File> files;  // written before the run
  // Stays empty when -o sends the results to a file, and in the rows that end with status 2, where
  // not even the results of good records read before the failure may appear.
  std::string out;          // standard output
  std::string err;          // standard error
  // The rows use three values: 0 when nothing failed, 1 when at least one coordinate or record
  // failed but the run went on to its end, and 2 when the run was refused or broken off. A warning
  // alone leaves 0, as GeoJsonInvalidUtf8IsReplaced shows, and blank records do not count as
  // failures.
  int status;
  // Just the files listed are read back, so an empty list checks nothing about the directory. It
  // serves both ways: out.txt must hold the new result after a good run, while out.csv must still
  // hold "old" after a failed one.
  std::vector<File> after;  // files as they must be after the run
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Case. Without it a parameter would be printed as a dump of the object's raw bytes.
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
     "36.730037 -87.584357\n\n*\n36.730037 -87.584357\n",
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
    {"LayoutToldFromEachText",
     {"to-latlong", "-i", "a.txt", "-i", "b.txt"},
     "",
     {{"a.txt", "10-C-23 1200FNL 300FEL\n1200FNL 300FEL 10-C-23\n"},
      {"b.txt", "1200FNL 300FEL 10-C-23\n"}},
     "36.730037 -87.584357\n36.730037 -87.584357\n36.730037 -87.584357\n",
     "",
     0,
     {}},
    {"LayoutGivenThatTheTextHasNot",
     {"to-latlong", "--layout", "section-first", "1200FNL 300FEL 10-C-23"},
     "",
     {},
     "*\n",
     "argument 1: Error: 1-minute section number out of range (the text reads feet-first; "
     "--layout auto reads each text by itself)\n",
     1,
     {}},
    {"LayoutGivenThatNeitherReads",
     {"to-latlong", "--layout", "feet-first", "1200FNL 300FNL 10-C-23"},
     "",
     {},
     "*\n",
     "argument 1: Error: east or west footages missing\n",
     1,
     {}},

    // csv and tsv.
    {"CsvQuotedFieldsByteOrderMarkAndCrLf",
     {"to-latlong", "--from", "csv", "--to", "csv", "-i", "wells.csv"},
     "",
     {{"wells.csv", WellsCsv}},
     "\xEF\xBB\xBF"
     "api,Carter,note,latitude,longitude,error\r\n"
     "W1,1200FNL 300FEL 10-C-23,\"a, \"\"quoted\"\" note\",36.730037,-87.584357,\r\n"
     "W2,0450FSL1200FWL05 C34,\"two\r\nlines\",36.734569,-86.745906,\r\n"
     "W3,1200FNL 300FNL 10-C-23,,,,Error: east or west footages missing\r\n",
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
    // Output line N is the result of record N: an identifier's line ends stay on its line.
    {"TextIdentifierKeepsOneLinePerRecord",
     {"to-latlong", "--from", "csv", "--id", "api"},
     "api,carter\n\"W\r\n1\",1200FNL 300FEL 10-C-23\n\"W\t2\\x\",x\nW3,1200FNL 300FEL 10-C-23\n",
     {},
     "W\\r\\n1\t36.730037 -87.584357\nW\\t2\\\\x\t*\nW3\t36.730037 -87.584357\n",
     "(standard input):4: Bad or unexpected character in Carter coordinate, \"x\"\n",
     1,
     {}},
    {"Utf16InputIsNamed",
     {"to-latlong", "--from", "csv", "-i", "wells.csv"},
     "",
     {{"wells.csv", std::string("\xFF\xFE"
                                "c\0a\0r\0t\0e\0r\0\n\0",
                                16)}},
     "",
     "carter: wells.csv: the text is UTF-16 (its byte-order mark says so), carter reads UTF-8: "
     "convert it first, as iconv -f UTF-16 -t UTF-8 does\n",
     2,
     {}},
    {"CsvCrLineEndsNumberEveryLine",
     {"to-latlong", "--from", "csv", "--to", "csv"},
     "carter,note\r1200FNL 300FEL 10-C-23,\"a\rb\"\rx,\r1200FNL 300FEL 10-C-23,\r",
     {},
     "carter,note,latitude,longitude,error\n1200FNL 300FEL 10-C-23,\"a\rb\",36.730037,-87.584357,\n"
     "x,,,,\"Bad or unexpected character in Carter coordinate, \"\"x\"\"\"\n"
     "1200FNL 300FEL 10-C-23,,36.730037,-87.584357,\n",
     "(standard input):4: Bad or unexpected character in Carter coordinate, \"x\"\n",
     1,
     {}},
    {"LinesWithEveryLineEnd",
     {"to-latlong"},
     "1200FNL 300FEL 10-C-23\rx\r\n1200FNL 300FEL 10-C-23\ny\r",
     {},
     "36.730037 -87.584357\n*\n36.730037 -87.584357\n*\n",
     "(standard input):2: Bad or unexpected character in Carter coordinate, \"x\"\n"
     "(standard input):4: Bad or unexpected character in Carter coordinate, \"y\"\n",
     1,
     {}},
    {"CsvMissingColumn",
     {"to-latlong", "--from", "csv"},
     "id,where\nW1,1200FNL 300FEL 10-C-23\n",
     {},
     "",
     "carter: (standard input): no column named carter (any case); the header has \"id\", "
     "\"where\"; name it with --column\n",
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
    // No field is emptied by another field's quoting: the Carter text beside an odd quote is
    // converted, and a good row follows a badly quoted one.
    {"CsvQuotesInsideFieldsAreCharacters",
     {"to-latlong", "--from", "csv", "--to", "csv"},
     "carter,note\n1200FNL 300FEL 10-C-23,5\" pipe\n\"1200FNL 300FEL 10-C-23\"x,y\n"
     "1200FNL 300FEL 10-C-23,\"ok\"\n",
     {},
     "carter,note,latitude,longitude,error\n"
     "1200FNL 300FEL 10-C-23,\"5\"\" pipe\",36.730037,-87.584357,\n"
     "1200FNL 300FEL 10-C-23x,y,,,\"Unexpected text after Carter coordinate, \"\"x\"\"\"\n"
     "1200FNL 300FEL 10-C-23,ok,36.730037,-87.584357,\n",
     "(standard input):3: Unexpected text after Carter coordinate, \"x\"\n",
     1,
     {}},
    {"TsvQuoteOnlyAtAFieldsStart",
     {"to-carter", "--from", "tsv", "--to", "tsv"},
     "lat\tlon\tnote\n37.51\t-85.03\t5\" pipe, \"new\"\n",
     {},
     "lat\tlon\tnote\tcarter\terror\n37.51\t-85.03\t\"5\"\" pipe, \"\"new\"\"\"\t2427FNL0967FWL22 "
     "M54\t\n",
     "",
     0,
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
    // Every line end ends a record; a Ctrl-Z with text after it is a byte of its record, so
    // that each record gives its result.
    {"FixedRecordsEndAtCrAndCtrlZIsData",
     {"to-latlong", "--from", "fixed", "--column", "0,22"},
     "1200FNL 300FEL 10-C-23\r0450FSL1200FWL05 C34  \r\n\x1a"
     "1200FNL 300FEL 10-C-23\n1200FNL\x1a"
     "300FEL 10-C-23\n",
     {},
     "36.730037 -87.584357\n36.734569 -86.745906\n*\n*\n",
     "(standard input):3: Bad or unexpected character in Carter coordinate, \"^Z\"\n"
     "(standard input):4: Bad or unexpected character in Carter coordinate, \"^Z\"\n",
     1,
     {}},
    // A Ctrl-Z followed by nothing but line ends is an old DOS end mark.
    {"FixedCtrlZEndMark",
     {"to-latlong", "--from", "fixed", "--column", "0,22"},
     "1200FNL 300FEL 10-C-23\r\n\x1a\r\n\r\n",
     {},
     "36.730037 -87.584357\n",
     "",
     0,
     {}},
    {"FixedCtrlZEndMarkAtTheEndOfARecord",
     {"to-latlong", "--from", "fixed", "--column", "0,22"},
     "1200FNL 300FEL 10-C-23\n\n0450FSL1200FWL05 C34  \x1a",
     {},
     "36.730037 -87.584357\n\n36.734569 -86.745906\n",
     "",
     0,
     {}},
    {"FixedCtrlZAtALineEndBeforeMoreRecords",
     {"to-latlong", "--from", "fixed", "--id", "0,2", "--column", "2,22"},
     "W1\x1a\n\n\nW2"
     "1200FNL 300FEL 10-C-23\x1a\n",
     {},
     "W1\t*\n\n\nW2\t36.730037 -87.584357\n",
     "(standard input):1: the carter field (2,22) reaches past the end of the record, \"^Z\"\n",
     1,
     {}},
    {"FixedPositionsCountBytesAsStoredAndEmptyLinesStayEmpty",
     {"to-carter", "--from", "fixed", "--id", "0,6", "--lat", "7,5", "--lon", "13,6", "--to", "csv",
      "--encoding", "latin1"},
     "M\xFCller 37.51 -85.03\n\nPe\xF1"
     "a   37.51 -85.03\n",
     {},
     "id,latitude,longitude,carter,error\nM\xC3\xBCller,37.51,-85.03,2427FNL0967FWL22 M54,\n,,,,\n"
     "Pe\xC3\xB1"
     "a  ,37.51,-85.03,2427FNL0967FWL22 M54,\n",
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

    {"FixedLatLongWithIdentifier",
     {"to-carter", "--from", "fixed", "--id", "0,2", "--lat", "3,5", "--lon", "9,6"},
     "P1 37.51 -85.03\nP2 37.50 -85.00\n",
     {},
     "P1\t2427FNL0967FWL22 M54\nP2\t0000FSL0000FEL21 M54\n",
     "",
     0,
     {}},
    {"FixedShortRecordThenGoodOnes",
     {"to-latlong", "--from", "fixed", "--column", "0,22"},
     "short\n1200FNL 300FEL 10-C-23\n1200FNL 300FEL 10-C-23\n",
     {},
     "*\n36.730037 -87.584357\n36.730037 -87.584357\n",
     "(standard input):1: the carter field (0,22) reaches past the end of the record, \"short\"\n",
     1,
     {}},
    {"CsvColumnOneByNumber",
     {"to-latlong", "--from", "csv", "--column", "1"},
     "where,id\n1200FNL 300FEL 10-C-23,W1\n",
     {},
     "36.730037 -87.584357\n",
     "",
     0,
     {}},
    {"CsvColumnNumberBeyondTheHeader",
     {"to-latlong", "--from", "csv", "--column", "65536"},
     "where,id\n1200FNL 300FEL 10-C-23,W1\n",
     {},
     "",
     "carter: (standard input): there is no column 65536: the header has 2\n",
     2,
     {}},
    {"CsvColumnNameTrimmed",
     {"to-latlong", "--from", "csv", "--column", " Carter\t"},
     "id,carter\nW1,1200FNL 300FEL 10-C-23\n",
     {},
     "36.730037 -87.584357\n",
     "",
     0,
     {}},
    // A line with a quote goes through libcsv, which must keep the spaces at the fields' edges.
    {"CsvEdgeSpacesKeptInAQuotedLine",
     {"to-latlong", "--from", "csv", "--to", "csv"},
     "id,carter,n\n a ,\"1200FNL 300FEL 10-C-23\", c \n",
     {},
     "id,carter,n,latitude,longitude,error\n a ,1200FNL 300FEL 10-C-23, c ,36.730037,-87.584357,\n",
     "",
     0,
     {}},

    // GeoJSON.
    {"GeoJsonRepeatedAndEmptyColumnNamesMadeUnique",
     {"to-latlong", "--from", "csv", "--to", "geojson", "--column", "6"},
     "a_2,a,a,,,carter\n1,2,3,4,5,x\n",
     {},
     "{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":{\"name\":"
     "\"urn:ogc:def:crs:EPSG::4267\"}},\"features\":[\n"
     "{\"type\":\"Feature\",\"geometry\":null,\"properties\":{\"a_2\":\"1\",\"a\":\"2\","
     "\"a_3\":\"3\",\"\":\"4\",\"_2\":\"5\",\"carter\":\"x\",\"latitude\":null,\"longitude\":null,"
     "\"error\":\"Bad or unexpected "
     "character in Carter coordinate, \\\"x\\\"\"}}\n"
     "]}\n",
     "(standard input):2: Bad or unexpected character in Carter coordinate, \"x\"\n",
     1,
     {}},
    {"GeoJsonColumnsNamedLikeTheNewOnesAndKept",
     {"to-carter", "--from", "csv", "--to", "geojson", "--lon", "carter", "--keep-columns"},
     "lat,carter,error\n37.51,-85.03,x\n",
     {},
     "{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":{\"name\":"
     "\"urn:ogc:def:crs:EPSG::4267\"}},\"features\":[\n"
     "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[-85.030000,37.510000]"
     "},\"properties\":{\"lat\":\"37.51\",\"carter\":\"-85.03\",\"error\":\"x\","
     "\"carter_2\":\"2427FNL0967FWL22 M54\",\"error_2\":null}}\n"
     "]}\n",
     "",
     0,
     {}},
    {"GeoJson",
     {"to-latlong", "--to", "geojson"},
     "1200FNL 300FEL 10-C-23\nx\n",
     {},
     "{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":{\"name\":"
     "\"urn:ogc:def:crs:EPSG::4267\"}},\"features\":[\n"
     "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[-87.584357,36.730037]"
     "},"
     "\"properties\":{\"carter\":\"1200FNL 300FEL 10-C-23\",\"latitude\":36.730037,"
     "\"longitude\":-87.584357,\"error\":null}},\n"
     "{\"type\":\"Feature\",\"geometry\":null,\"properties\":{\"carter\":\"x\",\"latitude\":null,"
     "\"longitude\":null,\"error\":\"Bad or unexpected character in Carter coordinate, "
     "\\\"x\\\"\"}}\n"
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
     "carter: warning: (standard input):2: the input is not UTF-8; give its encoding with "
     "--encoding (a Windows export: --encoding cp1252)\n",
     0,
     {}},

    // Exports as spreadsheets and people write them.
    {"DecimalCommaRefusedWithBothReadings",
     {"to-carter", "37,51", "-85,03"},
     "",
     {},
     "*\n",
     "arguments 1 and 2: Bad input for latitude, \"37,51\": a decimal comma, or 37\u00B051'? "
     "write 37.51 or 37 51\n",
     1,
     {}},
    {"DecimalCommaGiven",
     {"to-carter", "--decimal-comma", "--from", "tsv", "--to", "tsv"},
     "lat\tlon\n37,51\t-85,03\n",
     {},
     "lat\tlon\tcarter\terror\n37,51\t-85,03\t2427FNL0967FWL22 M54\t\n",
     "",
     0,
     {}},
    {"DegreesMinutesSecondsAsWritten",
     {"to-carter"},
     "37\u00B030'36\"N, 85\u00B01'48\"W\nN37\u00B030'36\"\t85\u00B01'48\"W\n37:30:36 -85:1:48\n"
     "37.51N 85.03W\n37\u00B0 30\u2032 36.0\u2033 N\t85\u00B0 1\u2032 48\u2033 W\n"
     "37.51 85.03E\n",
     {},
     "2427FNL0967FWL22 M54\n2427FNL0967FWL22 M54\n2427FNL0967FWL22 M54\n2427FNL0967FWL22 M54\n"
     "2427FNL0967FWL22 M54\n*\n",
     "(standard input):6: Longitude \"85.03E\" is east: outside of Kentucky, whose longitudes are "
     "west\n",
     1,
     {}},
    {"LinesCommentsAndTextAfterTheCoordinatesPassThrough",
     {"to-latlong"},
     "# wells of 1962\n1200FNL 300FEL 10-C-23\tW1 Smith #2\n1200FNL 300FNL 10-C-23\tW2\n"
     "1200FNL\t300FEL\t10-C-23\n",
     {},
     "# wells of 1962\n36.730037 -87.584357\tW1 Smith #2\n*\n36.730037 -87.584357\n",
     "(standard input):3: Error: east or west footages missing\n",
     1,
     {}},
    {"LinesOfBlanksAreEmptyAndIndentedCommentsPassThrough",
     {"to-latlong"},
     " \t # indented\n \t \n\n#\n1200FNL 300FEL 10-C-23\n x#\n",
     {},
     " \t # indented\n\n\n#\n36.730037 -87.584357\n*\n",
     "(standard input):6: Bad or unexpected character in Carter coordinate, \"x\"\n",
     1,
     {}},
    {"LenientLinesReadTabsInsideTheText",
     {"to-latlong", "--lenient"},
     "1200FNL 300FEL 10-C-23\tW1\n1200FNL\t300FEL\t10-C-23\n",
     {},
     "36.730037 -87.584357\n36.730037 -87.584357\n",
     "",
     0,
     {}},
    {"LatLongLinesTextAfterTwoNumbersPassesThrough",
     {"to-carter"},
     "37.51 -85.03 W1 spring\n37.51\t-85.03 0.000\n37.51 -85.03 0.000 x\n#\n",
     {},
     "2427FNL0967FWL22 M54 W1 spring\n2427FNL0967FWL22 M54\n"
     "2427FNL0967FWL22 M54 0.000 x\n#\n",
     "",
     0,
     {}},
    {"EmptyRowsStayEmptyAndMissingValuesHaveOneMessage",
     {"to-carter", "--from", "csv", "--to", "csv"},
     "id,lat,lon\nP1,37.51,-85.03\nP2,,-85.03\nP3,37.51,\n,,\n,,\n",
     {},
     "id,lat,lon,carter,error\nP1,37.51,-85.03,2427FNL0967FWL22 M54,\n"
     "P2,,-85.03,,Latitude is missing\nP3,37.51,,,Longitude is missing\n,,,,\n,,,,\n",
     "(standard input):3: Latitude is missing\n(standard input):4: Longitude is missing\n",
     1,
     {}},
    {"EmptyTrailingRowsDoNotFailTheRun",
     {"to-latlong", "--from", "csv", "--to", "geojson"},
     "id,carter\nW1,1200FNL 300FEL 10-C-23\n,\n",
     {},
     "{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":{\"name\":"
     "\"urn:ogc:def:crs:EPSG::4267\"}},\"features\":[\n"
     "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[-87.584357,36.730037]"
     "},\"properties\":{\"id\":\"W1\",\"carter\":\"1200FNL 300FEL 10-C-23\",\"latitude\":36.730037,"
     "\"longitude\":-87.584357,\"error\":null}},\n"
     "{\"type\":\"Feature\",\"geometry\":null,\"properties\":{\"id\":null,\"carter\":null,"
     "\"latitude\":null,\"longitude\":null,\"error\":null}}\n]}\n",
     "",
     0,
     {}},
    {"MissingCarterTextInARowWithData",
     {"to-latlong", "--from", "csv"},
     "id,carter\nW1,\nW2,  \n",
     {},
     "*\n*\n",
     "(standard input):2: Carter text is missing\n(standard input):3: Carter text is missing\n",
     1,
     {}},
    {"AddedColumnsReplaceTheInputsOfTheirName",
     {"to-latlong", "--from", "csv", "--to", "csv"},
     "Carter,Latitude,longitude,error\n1200FNL 300FEL 10-C-23,1,2,old\n"
     "1200FNL 300FNL 10-C-23,36.7,-87.5,\n",
     {},
     "Carter,latitude,longitude,error\n1200FNL 300FEL 10-C-23,36.730037,-87.584357,\n"
     "1200FNL 300FNL 10-C-23,,,Error: east or west footages missing\n",
     "carter: the input's columns Latitude, longitude, error hold the new values "
     "(--keep-columns keeps the old ones)\n(standard input):3: Error: east or west footages "
     "missing\n",
     1,
     {}},
    {"KeepColumnsNamesTheAddedOnesAnew",
     {"to-carter", "--from", "csv", "--to", "csv", "--keep-columns"},
     "lat,lon,CARTER,error,error_2\n37.51,-85.03,x,y,z\n",
     {},
     "lat,lon,CARTER,error,error_2,carter_2,error_3\n37.51,-85.03,x,y,z,2427FNL0967FWL22 M54,\n",
     "",
     0,
     {}},
    {"GeoJsonRunAgainReplacesTheOldProperties",
     {"to-latlong", "--from", "csv", "--to", "geojson"},
     "carter,latitude,longitude,error\n1200FNL 300FNL 10-C-23,36.7,-87.5,\n",
     {},
     "{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":{\"name\":"
     "\"urn:ogc:def:crs:EPSG::4267\"}},\"features\":[\n"
     "{\"type\":\"Feature\",\"geometry\":null,\"properties\":{\"carter\":\"1200FNL 300FNL "
     "10-C-23\",\"latitude\":null,\"longitude\":null,\"error\":\"Error: east or west footages "
     "missing\"}}\n]}\n",
     "carter: the input's columns latitude, longitude, error hold the new values (--keep-columns "
     "keeps the old ones)\n(standard input):2: Error: east or west footages missing\n",
     1,
     {}},
    {"ByteOrderMarkAndLineEndsAsAsked",
     {"to-latlong", "--from", "csv", "--to", "csv", "--no-bom", "--lf"},
     "\xEF\xBB\xBF"
     "carter\r\n1200FNL 300FEL 10-C-23\r\n",
     {},
     "carter,latitude,longitude,error\n1200FNL 300FEL 10-C-23,36.730037,-87.584357,\n",
     "",
     0,
     {}},
    {"ByteOrderMarkAndCrLfAsked",
     {"to-latlong", "--to", "tsv", "--bom", "--crlf", "1200FNL 300FEL 10-C-23"},
     "",
     {},
     "\xEF\xBB\xBF"
     "carter\tlatitude\tlongitude\terror\r\n1200FNL 300FEL 10-C-23\t36.730037\t"
     "-87.584357\t\r\n",
     "",
     0,
     {}},
    {"SemicolonsWithoutDelimiterGetTheHint",
     {"to-latlong", "--from", "csv"},
     "id;Carter Coordinate\nW1;1200FNL 300FEL 10-C-23\n",
     {},
     "",
     "carter: (standard input): no column named carter (any case); the header has \"id;Carter "
     "Coordinate\" (semicolons: give --delimiter ';'); name it with --column\n",
     2,
     {}},
    {"SemicolonDelimiter",
     {"to-carter", "--delimiter", ";", "--from", "csv", "--to", "csv", "--decimal-comma"},
     "Name;Lat;Lon\nM\xC3\xBCller;37,51;-85,03\n",
     {},
     "Name;Lat;Lon;carter;error\nM\xC3\xBCller;37,51;-85,03;2427FNL0967FWL22 M54;\n",
     "",
     0,
     {}},
    {"Windows1252ReadThroughEncoding",
     {"to-carter", "--encoding", "cp1252", "--from", "csv", "--to", "geojson"},
     "name,lat,lon\nM\xFCller \xD6l,37.51,-85.03\n",
     {},
     "{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":{\"name\":"
     "\"urn:ogc:def:crs:EPSG::4267\"}},\"features\":[\n"
     "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[-85.030000,37.510000]"
     "},\"properties\":{\"name\":\"M\xC3\xBCller \xC3\x96l\",\"lat\":\"37.51\",\"lon\":\"-85.03\","
     "\"carter\":\"2427FNL0967FWL22 M54\",\"error\":null}}\n]}\n",
     "",
     0,
     {}},
    {"InvalidUtf8GivesOneWarningNamingTheFirstLine",
     {"to-latlong", "--from", "csv", "--to", "csv"},
     "name,carter\nok,1200FNL 300FEL 10-C-23\nPe\xF1"
     "a,1200FNL 300FEL 10-C-23\n\xD6l,x\n",
     {},
     "name,carter,latitude,longitude,error\nok,1200FNL 300FEL 10-C-23,36.730037,-87.584357,\n"
     "Pe\xF1"
     "a,1200FNL 300FEL 10-C-23,36.730037,-87.584357,\n"
     "\xD6l,x,,,\"Bad or unexpected character in Carter coordinate, \"\"x\"\"\"\n",
     "(standard input):4: Bad or unexpected character in Carter coordinate, \"x\"\n"
     "carter: warning: (standard input):3: the input is not UTF-8; give its encoding with "
     "--encoding (a Windows export: --encoding cp1252)\n",
     1,
     {}},
    {"MessagesQuoteWholeCharactersAndShowStrayBytes",
     {"to-latlong", "--to", "csv"},
     "1200FNL 300FEL \xC3\xA9 10-C-23\n1200FNL 300FEL 10-C-2\xC2\n1200FNL\xC2\xA0"
     "300FEL 10-C-23\n",
     {},
     "carter,latitude,longitude,error\n1200FNL 300FEL \xC3\xA9 10-C-23,,,\"Bad or unexpected "
     "character in Carter coordinate, \"\"\xC3\xA9\"\"; Error: Can't find 1-minute section "
     "number\"\n1200FNL 300FEL 10-C-2\xC2,,,\"Unexpected text after Carter coordinate, "
     "\"\"\\xC2\"\"\"\n1200FNL\xC2\xA0"
     "300FEL 10-C-23,36.730037,-87.584357,\n",
     "(standard input):1: Bad or unexpected character in Carter coordinate, \"\xC3\xA9\"; Error: "
     "Can't find 1-minute section number\n"
     "(standard input):2: Unexpected text after Carter coordinate, \"\\xC2\"\n"
     "carter: warning: (standard input):2: the input is not UTF-8; give its encoding with "
     "--encoding (a Windows export: --encoding cp1252)\n",
     1,
     {}},
    {"UnknownEncoding",
     {"to-latlong", "--encoding", "klingon", "-i", "a.txt"},
     "",
     {{"a.txt", "x\n"}},
     "",
     "carter: --encoding klingon: no such encoding known (try utf-8, cp1252, latin1)\n",
     2,
     {}},
    {"ByteThatTheEncodingHasNot",
     {"to-latlong", "--encoding", "cp1252"},
     "1200FNL 300FEL 10-C-23\n\x81\n",
     {},
     "",
     "carter: (standard input):2: the byte 0x81 is no character of cp1252\n",
     2,
     {}},

    // Files and formats as other filters take them.
    {"DashIsStandardInput",
     {"to-latlong", "-"},
     "1200FNL 300FEL 10-C-23\n",
     {},
     "36.730037 -87.584357\n",
     "",
     0,
     {}},
    {"FileNameAsArgumentGetsTheHint",
     {"to-latlong", "wells.txt"},
     "",
     {{"wells.txt", "1200FNL 300FEL 10-C-23\n"}},
     "*\n",
     "argument 1: Bad or unexpected character in Carter coordinate, \"w\" (a file: to read it, "
     "give -i wells.txt)\n",
     1,
     {}},
    {"FileNameAsLatLongArgumentGetsTheHint",
     {"to-carter", "points.txt"},
     "",
     {{"points.txt", "37.51 -85.03\n"}},
     "",
     "carter: latitudes and longitudes come by pairs, but 1 argument was given; to read the file "
     "points.txt, give -i points.txt\nSee 'carter to-carter --help'.\n",
     2,
     {}},
    {"FormatsChosenByTheExtensions",
     {"to-latlong", "-i", "wells.CSV", "-o", "wells.tsv"},
     "",
     {{"wells.CSV", "carter\n1200FNL 300FEL 10-C-23\n"}},
     "",
     "",
     0,
     {{"wells.tsv",
       "carter\tlatitude\tlongitude\terror\n1200FNL 300FEL 10-C-23\t36.730037\t"
       "-87.584357\t\n"}}},
    {"OutputExtensionContradictingTo",
     {"to-latlong", "--to", "csv", "-o", "wells.geojson", "x"},
     "",
     {},
     "",
     "carter: the output wells.geojson is named for geojson, but --to is csv\n"
     "See 'carter to-latlong --help'.\n",
     2,
     {}},
    {"GeoJsonInputIsNotRead",
     {"to-latlong", "-i", "wells.geojson"},
     "",
     {{"wells.geojson", "{}\n"}},
     "",
     "carter: wells.geojson: geojson is not read; give --from to read it as lines, csv, tsv or "
     "fixed\nSee 'carter to-latlong --help'.\n",
     2,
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
     "carter: bad.csv: no column named carter (any case); the header has \"where\"; name it "
     "with --column\n",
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
    {"InputThatIsADirectory",
     {"to-latlong", "-i", "/"},
     "",
     {},
     "",
     "carter: cannot read /: it is a directory\n",
     2,
     {}},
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
     "carter: cannot write no/such/dir.txt: cannot make a file in the directory no/such: No "
     "such file or directory\n",
     2,
     {}},
    {"OutputNameEndingInASlash",
     {"to-latlong", "-o", "nosuchdir/", "1200FNL 300FEL 10-C-23"},
     "",
     {},
     "",
     "carter: cannot write nosuchdir/: a name ending in / names a directory, not a file\n",
     2,
     {}},
    // The temporary file's name is cut to fit beside a name of the longest length allowed.
    {"OutputNameOfTheLongestLength",
     {"to-latlong", "-o", std::string(255, 'n'), "1200FNL 300FEL 10-C-23"},
     "",
     {},
     "",
     "",
     0,
     {{std::string(255, 'n'), "36.730037 -87.584357\n"}}},
    {"OutputNameTooLong",
     {"to-latlong", "-o", std::string(256, 'n'), "1200FNL 300FEL 10-C-23"},
     "",
     {},
     "",
     "carter: cannot write " + std::string(256, 'n') + ": File name too long\n",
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
     "carter: latitudes and longitudes come by pairs, but 1 argument was given\n"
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
     "carter: no command extra; the commands are to-latlong and to-carter\nSee 'carter --help'.\n",
     2,
     {}},
    {"NoSuchCommand",
     {"to-utm"},
     "",
     {},
     "",
     "carter: no command to-utm; the commands are to-latlong and to-carter\nSee 'carter --help'.\n",
     2,
     {}},
    {"UsageErrorShowsControlBytesOfAnOptionValue",
     {"to-latlong", "--from", "fixed", "--column", "\x1b[31mX\nY"},
     "",
     {},
     "",
     "carter: --column ^[[31mX^JY: a fixed field is OFFSET,LENGTH, the offset 0 or more, the "
     "length 1 or more, the field within 2048 bytes\nSee 'carter to-latlong --help'.\n",
     2,
     {}},
    {"InputOptionTakesOneFile",
     {"to-latlong", "-i", "a.txt", "b.txt"},
     "",
     {{"a.txt", "1200FNL 300FEL 10-C-23\n"}, {"b.txt", "1200FNL 300FEL 10-C-23\n"}},
     "",
     "carter: coordinates as arguments and input files (-i) cannot be mixed (-i takes one file: "
     "-i a.csv -i b.csv)\nSee 'carter to-latlong --help'.\n",
     2,
     {}},
    {"SecondCommandWord",
     {"to-latlong", "to-carter", "37.51", "-85.03"},
     "",
     {},
     "",
     "carter: one command a run: to-carter cannot follow to-latlong\n"
     "See 'carter to-latlong --help'.\n",
     2,
     {}},
    {"MistypedCommandGetsASuggestion",
     {"tolatlong", "1200FNL 300FEL 10-C-23"},
     "",
     {},
     "",
     "carter: no command tolatlong; did you mean to-latlong?\nSee 'carter --help'.\n",
     2,
     {}},
    {"MistypedOptionGetsASuggestion",
     {"to-carter", "--expandd", "37.51", "-85.03"},
     "",
     {},
     "",
     "carter: The following argument was not expected: --expandd; did you mean --expanded?\n"
     "See 'carter to-carter --help'.\n",
     2,
     {}},
    {"VersionOfACommand", {"to-carter", "--version"}, "", {}, "carter 1.0.0\n", "", 0, {}},
    {"Version", {"--version"}, "", {}, "carter 1.0.0\n", "", 0, {}},

    // Decimals and the order of the numbers. The point of 1200FNL 300FEL 10-C-23 is
    // 36.73003730554123 -87.58435659200289.
    {"PrecisionTwoLongitudeFirst",
     {"to-latlong", "--precision", "2", "--order", "longlat", "1200FNL 300FEL 10-C-23"},
     "",
     {},
     "-87.58 36.73\n",
     "",
     0,
     {}},
    {"PrecisionNone",
     {"to-latlong", "--precision", "0", "1200FNL 300FEL 10-C-23"},
     "",
     {},
     "37 -88\n",
     "",
     0,
     {}},
    // The south-east corner of 21-A-18 lies at 36 30 north, 88 west: a half rounds away from
    // zero.
    {"PrecisionNoneRoundsAHalfAwayFromZero",
     {"to-latlong", "--precision", "0", "0000FSL0000FEL21 A18"},
     "",
     {},
     "37 -88\n",
     "",
     0,
     {}},
    {"PrecisionTwelve",
     {"to-latlong", "--precision", "12", "1200FNL 300FEL 10-C-23"},
     "",
     {},
     "36.730037305541 -87.584356592003\n",
     "",
     0,
     {}},
    {"CsvLongitudeColumnFirstWithPrecision",
     {"to-latlong", "--from", "csv", "--to", "csv", "--order", "longlat", "--precision", "3"},
     "id,carter\nW1,1200FNL 300FEL 10-C-23\nW2,x\n",
     {},
     "id,carter,longitude,latitude,error\nW1,1200FNL 300FEL 10-C-23,-87.584,36.730,\n"
     "W2,x,,,\"Bad or unexpected character in Carter coordinate, \"\"x\"\"\"\n",
     "(standard input):3: Bad or unexpected character in Carter coordinate, \"x\"\n",
     1,
     {}},
    {"TextWithIdentifierLongitudeFirst",
     {"to-latlong", "--from", "csv", "--id", "id", "--order", "longlat"},
     "id,carter\nW1,1200FNL 300FEL 10-C-23\n",
     {},
     "W1\t-87.584357 36.730037\n",
     "",
     0,
     {}},
    {"ToCarterReadsLongitudeFirst",
     {"to-carter", "--order", "longlat"},
     "-85.03 37.51\n-85 1 48 37 30 36\n",
     {},
     "2427FNL0967FWL22 M54\n2427FNL0967FWL22 M54\n",
     "",
     0,
     {}},
    {"ToCarterArgumentsLongitudeFirstAsGeoJson",
     {"to-carter", "--order", "longlat", "--to", "geojson", "--precision", "2", "-85.03", "37.51"},
     "",
     {},
     "{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":{\"name\":"
     "\"urn:ogc:def:crs:EPSG::4267\"}},\"features\":[\n"
     "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[-85.03,37.51]},"
     "\"properties\":{\"longitude\":\"-85.03\",\"latitude\":\"37.51\","
     "\"carter\":\"2427FNL0967FWL22 M54\",\"error\":null}}\n"
     "]}\n",
     "",
     0,
     {}},
    {"GeoJsonEmptyCellIsNull",
     {"to-latlong", "--from", "csv", "--to", "geojson", "--precision", "1"},
     "carter,note\n1200FNL 300FEL 10-C-23,\n",
     {},
     "{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":{\"name\":"
     "\"urn:ogc:def:crs:EPSG::4267\"}},\"features\":[\n"
     "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[-87.6,36.7]},"
     "\"properties\":{\"carter\":\"1200FNL 300FEL 10-C-23\",\"note\":null,\"latitude\":36.7,"
     "\"longitude\":-87.6,\"error\":null}}\n"
     "]}\n",
     "",
     0,
     {}},

    // Text after the coordinates of a line passes through after the result, as cs2cs passes it:
    // after a tab for a Carter text (which may hold tabs itself), after the two numbers of a
    // latitude and longitude. Text after a space stays an error for a Carter text, and a line of
    // degrees, minutes and seconds keeps its own message.
    {"LinesPassTheirRestThrough",
     {"to-latlong"},
     "1200FNL 300FEL 10-C-23\tW1 a note\n1200FNL\t300FEL\t10-C-23\tW2\n"
     "1200FNL\t300FEL\t10-C-23\t\n1200FNL 300FEL 10-C-23 W3\n",
     {},
     "36.730037 -87.584357\tW1 a note\n36.730037 -87.584357\tW2\n36.730037 -87.584357\n*\n",
     "(standard input):4: Unexpected text after Carter coordinate, \"W3\"\n",
     1,
     {}},
    {"ToCarterLinesPassTheirRestThrough",
     {"to-carter"},
     "37.51 -85.03 W1 a note\n37.51\t-85.03\tW2\n37 30 36 -85 1 48 W3\n37.51 85.03\n",
     {},
     "2427FNL0967FWL22 M54 W1 a note\n2427FNL0967FWL22 M54\tW2\n*\n2427FNL0967FWL22 M54\n",
     "(standard input):3: cannot tell the latitude from the longitude in \"37 30 36 -85 1 48 "
     "W3\": separate them with a comma or a tab\n",
     1,
     {}},
    {"ToCarterLinesLongitudeFirstPassTheirRestThrough",
     {"to-carter", "--order", "longlat"},
     "-85.03 37.51 W1\n",
     {},
     "2427FNL0967FWL22 M54 W1\n",
     "",
     0,
     {}},

    // Options refused.
    {"PrecisionOutOfRange",
     {"to-latlong", "--precision", "13", "1200FNL 300FEL 10-C-23"},
     "",
     {},
     "",
     "carter: --precision 13: decimals are 0 to 12\nSee 'carter to-latlong --help'.\n",
     2,
     {}},
    {"OrderUnknown",
     {"to-latlong", "--order", "yx", "1200FNL 300FEL 10-C-23"},
     "",
     {},
     "",
     "carter: --order: yx not in {latlong,longlat}\nSee 'carter to-latlong --help'.\n",
     2,
     {}},
    {"GeoPackageWantsAFile",
     {"to-latlong", "--to", "gpkg", "1200FNL 300FEL 10-C-23"},
     "",
     {},
     "",
     "carter: a GeoPackage (--to gpkg) is a file: name it with -o FILE.gpkg\n"
     "See 'carter to-latlong --help'.\n",
     2,
     {}},
    {"OutputNamedAsAnotherFormat",
     {"to-latlong", "--to", "csv", "-o", "wells.GPKG", "1200FNL 300FEL 10-C-23"},
     "",
     {},
     "",
     "carter: the output wells.GPKG is named for gpkg, but --to is csv\n"
     "See 'carter to-latlong --help'.\n",
     2,
     {}},
    {"DatumUnknown",
     {"to-carter", "--datum", "NAD 83", "37.51", "-85.03"},
     "",
     {},
     "",
     "carter: --datum NAD 83: a datum is NAD27, NAD83, WGS84 or EPSG:NNNN (a geographic CRS, "
     "such as EPSG:4269)\n",
     2,
     {}},
};

// Has no members, so the tests share nothing through it. It exists to tie the parameter type to
// the suite name that TEST_P and the instantiation below both use.
class CommandLine : public testing::TestWithParam<Case> {};

// Plays one row from start to end: write its files, run, compare. The comparisons are EXPECT and
// not ASSERT, so a failing row reports the output, the messages, the status and the files
// together, which usually shows the cause at once.
TEST_P(CommandLine, Runs) {
  const Case& c = GetParam();
  // Made anew for each row and kept until the end of the test, since the files in it are read back
  // after the program has ended.
  const WorkDirectory directory;
  // Must come before the run: several rows expect the program to find an existing output file,
  // either to replace it or to leave it as it was.
  for (const File& file : c.files) directory.Write(file.name, file.bytes);
  // No path for standard output is passed, so it comes back through a pipe in ran.out.
  const Ran ran = RunCarter(directory.Path(), c.arguments, c.input);
  EXPECT_EQ(ran.out, c.out);
  EXPECT_EQ(ran.err, c.err);
  EXPECT_EQ(ran.status, c.status);
  // The file's name is added to the message because a row may list several files and the bytes
  // alone would not tell which one differs.
  for (const File& file : c.after) EXPECT_EQ(directory.Read(file.name), file.bytes) << file.name;
}

// The lambda replaces GoogleTest's running numbers by the row's own name, giving
// Table/CommandLine.Runs/GeoJson for example. A single row can then be picked with a filter, and
// inserting a row does not rename the ones after it. A repeated name stops the test program at
// registration.
INSTANTIATE_TEST_SUITE_P(Table, CommandLine, testing::ValuesIn(Cases),
                         [](const auto& test) { return std::string(test.param.name); });

// Checks the help by fragments and not as a whole, so its wording can change freely while the
// manual page, the datum and a usable example have to stay in it.
TEST(CommandLineHelp, NamesTheManualPageAndShowsExamples) {
  const WorkDirectory directory;
  // The first list spells out its type because the element type of the braced list is deduced from
  // it; bare braces such as {"-h"} give the compiler nothing to deduce from. Long and short
  // spellings are tried both without a command and after one.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--help"},
                                                    {"-h"},
                                                    {"to-latlong", "--help"},
                                                    {"to-carter", "-h"}}) {
    // The program gets an empty standard input, so help that wrongly went on to convert something
    // would meet the end of input instead of waiting for a terminal.
    const Ran ran = RunCarter(directory.Path(), arguments, "");
    EXPECT_EQ(ran.status, 0) << arguments[0];
    // Help that was asked for is a result and belongs on standard output; standard error stays
    // empty and the status is 0. This sets it apart from usage errors, which in the table give
    // status 2 and write nothing to standard output.
    EXPECT_EQ(ran.err, "");
    // The usual notation for a page in section 1 of the manual. The whole help is printed on
    // failure, since a missing fragment says little without its surroundings.
    EXPECT_NE(ran.out.find("carter(1)"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("NAD27"), std::string::npos) << ran.out;
  }
  // Looked for in the help of to-latlong alone, which is why it stands outside the loop over all
  // the spellings.
  EXPECT_NE(RunCarter(directory.Path(), {"to-latlong", "-h"}, "").out.find("cs2cs"),
            std::string::npos);
  // -i takes one file an option, as its help says.
  const std::string help = RunCarter(directory.Path(), {"to-carter", "-h"}, "").out;
  // The space after FILE is part of the check: it shows that the placeholder ends there, so FILES
  // or FILE,... would not match.
  EXPECT_NE(help.find("-i,--input FILE "), std::string::npos) << help;
  // An ellipsis would promise that one -i takes several files. The table's InputOptionTakesOneFile
  // refuses exactly that, so help and behaviour are held together by these two tests.
  EXPECT_EQ(help.find("FILE ..."), std::string::npos) << help;
  // The example uses the table's own point, for which LatLongArgumentNegativeIsAValue expects a
  // result, so a reader who types it gets a conversion and not an error.
  EXPECT_NE(RunCarter(directory.Path(), {"to-carter", "-h"}, "")
                .out.find("carter to-carter 37.51 -85.03"),
            std::string::npos);
}

// A run that cannot be done says why, whatever failed.
TEST(CommandLineFailures, EachFatalMessageCarriesItsReason) {
  // A row like Case, but for runs whose standard streams themselves are broken. Case cannot
  // describe these, because RunCarter provides a readable input file and leaves standard output
  // open.
  struct Failure {
    std::vector<std::string> arguments;
    // A path and not the input text. A directory is a useful value: opening "/" for reading
    // succeeds on Linux, and the error comes with the first read.
    std::string stdinPath;  // empty: no standard input at all
    // Starts the program without a descriptor for standard output, so that its first write fails
    // with EBADF. This differs from /dev/full, where the descriptor is valid and the device
    // refuses the data.
    bool closeStdout;
    std::string err;
  };
  // The first two rows break reading and the last two break writing. The last two also differ from
  // each other: the version text names its target as standard output, while converted results name
  // it as (standard output), the same bracketed style as the input's name in messages about lines.
  const Failure failures[] = {
      {{"to-latlong"}, "/", false, "carter: cannot read (standard input): Is a directory\n"},
      {{"to-latlong"}, "", false, "carter: cannot read (standard input): Bad file descriptor\n"},
      {{"--version"},
       "/dev/null",
       true,
       "carter: cannot write to standard output: Bad file descriptor\n"},
      {{"to-latlong", "1200FNL 300FEL 10-C-23"},
       "/dev/null",
       true,
       "carter: cannot write (standard output): Bad file descriptor\n"},
  };
  const WorkDirectory directory;
  // The rows do not depend on one another, and EXPECT lets the later ones run after one has
  // failed.
  for (const Failure& failure : failures) {
    // Calls RunProgram directly to choose standard input freely and to close standard output. The
    // braces hold, in order, the path for standard output (none here), whether to close it, and
    // the working directory.
    const Ran ran =
        carter::test::RunProgram(CARTER_BINARY, failure.arguments, failure.stdinPath,
                                 {nullptr, failure.closeStdout, directory.Path().c_str()});
    // Status 2 and not 1: no record was at fault, the run itself could not be done. The expected
    // message is printed to identify the row, since two rows share the same arguments.
    EXPECT_EQ(ran.status, 2) << failure.err;
    // Compared whole, so a second message, for example a repeated error at exit, would fail the
    // test as well as a missing reason.
    EXPECT_EQ(ran.err, failure.err);
  }
}

// Writes to /dev/full fail with ENOSPC. Short texts such as the help normally sit in a buffer
// until it is flushed, so the error can show up as late as the end of the program. Status 2
// therefore requires that the result of the final flush is looked at before the exit status is
// settled.
TEST(CommandLineHelp, FailsWhenItCannotBeWritten) {
  const WorkDirectory directory;
  // Covers the general help, the version and the help of a command, three texts that are printed
  // without any conversion taking place.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"--version"}, {"to-carter", "--help"}}) {
    // The fourth argument sends standard output to the device instead of a pipe, so ran.out holds
    // nothing of interest and is not checked.
    const Ran ran = RunCarter(directory.Path(), arguments, "", "/dev/full");
    EXPECT_EQ(ran.status, 2) << arguments[0];
    EXPECT_EQ(ran.err, "carter: cannot write to standard output: No space left on device\n");
  }
}

// A symbolic link named by -o is written through: the file it leads to is replaced (or made,
// when it leads nowhere yet), the link stays a link.
TEST(CommandLineOutput, WritesThroughSymbolicLinks) {
  namespace fs = std::filesystem;
  // Holds links and targets together. The links below are relative, so the layout of this
  // directory decides where they lead.
  const WorkDirectory directory;
  // The target lives in a subdirectory so that the directory of the link and the directory of the
  // file differ. A program that looked for the target in the wrong one of the two would be caught.
  fs::create_directory((directory / "sub").string());
  // The old content lets the last checks tell a replaced file from one that was never touched.
  directory.Write("sub/real.txt", "old\n");
  // A relative target is stored as it is written and resolved from the directory that holds the
  // link, here the work directory.
  fs::create_symlink("sub/real.txt", (directory / "link.txt").string());
  // A link to a link: following one step would arrive at link.txt and replace that link by a file.
  // All the steps have to be followed to reach sub/real.txt.
  fs::create_symlink("link.txt", (directory / "chain.txt").string());
  // Its target is resolved from sub, where the link lies, so it means sub/new.txt. Resolving it
  // from the working directory would create new.txt one level too high, and the read of
  // sub/new.txt below would fail.
  fs::create_symlink("new.txt", (directory / "sub/dangling.txt").string());
  // The names are given to the program relative to its working directory, as a user would type
  // them.
  for (const char* name : {"link.txt", "chain.txt", "sub/dangling.txt"}) {
    const Ran ran =
        RunCarter(directory.Path(), {"to-latlong", "-o", name, "1200FNL 300FEL 10-C-23"}, "");
    // Standard error is added to the message because a refused output path explains itself there.
    EXPECT_EQ(ran.status, 0) << name << ran.err;
    // is_symlink looks at the name itself without following it. A program that renamed its
    // finished temporary file onto the given name would turn the link into a regular file and fail
    // here.
    EXPECT_TRUE(fs::is_symlink((directory / name).string())) << name;
  }
  EXPECT_EQ(directory.Read("sub/real.txt"), "36.730037 -87.584357\n");
  // The file did not exist before the run, so this shows both that it was created and that it was
  // created beside the dangling link.
  EXPECT_EQ(directory.Read("sub/new.txt"), "36.730037 -87.584357\n");
  // Reads the stored target text, which must still be the relative path. A link that was deleted
  // and made again with an absolute path would pass is_symlink but not this.
  EXPECT_EQ(fs::read_symlink((directory / "link.txt").string()), "sub/real.txt");
}

// Three runs share one directory, and the listing at the end must show just what they were meant
// to leave. The statuses are not checked here; the directory is the result that counts.
TEST(CommandLineOutput, LeavesNoTemporaryFileBehind) {
  const WorkDirectory directory;
  // The header has no column named carter, so a csv run over this file breaks off with status 2,
  // as CsvMissingColumn does in the table.
  directory.Write("bad.csv", "where\nx\n");
  // Breaks off after an output file has been named. Neither out.csv nor a partly written file
  // beside it may remain.
  RunCarter(directory.Path(), {"to-latlong", "--from", "csv", "-i", "bad.csv", "-o", "out.csv"},
            "");
  // The text x cannot be converted, but that is a failed record and not a failed run: the output
  // is still completed, with * on its line. This is why out.txt is expected in the listing while
  // out.csv is not.
  RunCarter(directory.Path(), {"to-latlong", "-o", "out.txt", "x"}, "");
  // A GeoPackage, written by SQLite, of a run that fails on its input.
  RunCarter(directory.Path(), {"to-latlong", "--from", "csv", "-i", "bad.csv", "-o", "out.gpkg"},
            "");
  std::vector<std::string> names;
  // Lists hidden names too and leaves out just . and .., so a temporary file whose name starts
  // with a dot would be seen.
  for (const auto& entry : std::filesystem::directory_iterator(directory.Path())) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator promises no order, so the names are sorted before they are compared with a
  // fixed list.
  std::sort(names.begin(), names.end());
  // The file .stdin is RunCarter's own, written before each run, and sorts first because a dot
  // comes before the letters. The absence of out.csv and out.gpkg is checked by the same
  // comparison, and on failure both lists are printed.
  EXPECT_EQ(names, (std::vector<std::string>{".stdin", "bad.csv", "out.txt"}));
}

// The shell's command -v prints where it found a program and prints nothing for an unknown one, so
// empty output means not installed. The name goes into the shell command unquoted, so pass plain
// program names.
bool Installed(const char* program) {
  return !carter::test::ShellOutput(std::string("command -v ") + program).empty();
}

// The numbers of a text, in order.
std::vector<double> Numbers(const std::string& text) {
  // Filled in the order of the text, which the callers rely on: they pick out coordinates by
  // index.
  std::vector<double> numbers;
  std::istringstream stream(text);
  // Line ends count as ordinary space, so the pairs of several lines run together into one
  // sequence. Reading stops for good at the first word that is not a number: "-87.5 36.7" followed
  // by a line with * gives two values, and numbers after the * would be lost.
  for (double value = 0; stream >> value;) numbers.push_back(value);
  return numbers;
}

// Wells not used elsewhere in the tests, across the state.
const std::string DatumWells =
    "0660FSL1980FEL07 B45\n2000FNL 500FWL 3-R-70\n0100FSL0100FEL25 F20\n1320FNL 1320FEL "
    "13-K-33\n";

// Uses cs2cs as the judge, because the exact shift depends on the PROJ version and the grids
// installed, so fixed numbers would fail on other machines. Points go from NAD27 to each datum and
// are compared as numbers, then come back and are compared as Carter texts.
TEST(CommandLineDatum, ShiftsAsCs2csDoesOnThisMachine) {
  const WorkDirectory directory;
  // A single conversion to find out what the build can do. Without PROJ it is refused with a
  // message that says so, and the test then checks the remaining behaviour and skips the rest.
  const Ran probe =
      RunCarter(directory.Path(), {"to-latlong", "--datum", "NAD83", "10-C-23 1200FNL 300FEL"}, "");
  if (probe.err.find("built without PROJ") != std::string::npos) {
    // A build without PROJ refuses every datum but NAD27, and still converts on NAD27.
    EXPECT_EQ(probe.status, 2);
    // The datum's name in small letters must be accepted as well, and this datum needs no shift
    // and so no PROJ.
    EXPECT_EQ(RunCarter(directory.Path(),
                        {"to-latlong", "--datum", "nad27", "10-C-23 1200FNL 300FEL"}, "")
                  .out,
              "36.730037 -87.584357\n");
    // GTEST_SKIP leaves the test function, so nothing below runs in such a build. Failures of the
    // two checks above are still reported.
    GTEST_SKIP() << "built without PROJ";
  }
  // Comes after the probe so that a build without PROJ has its refusal checked even on a machine
  // without cs2cs.
  if (!Installed("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) is not installed";
  // The same wells without a shift, as input for cs2cs. Twelve decimals keep the rounding of this
  // input at 0.5e-12 degree, far below the tolerance used for the comparison.
  const Ran nad27 = RunCarter(directory.Path(), {"to-latlong", "--precision", "12"}, DatumWells);
  // ASSERT, because the file written next feeds every comparison that follows; a failed conversion
  // here would produce a string of misleading differences.
  ASSERT_EQ(nad27.status, 0) << nad27.err;
  directory.Write("nad27.txt", nad27.out);
  // Pairs carter's name of a datum with the EPSG code that cs2cs wants. Each round writes
  // shifted.txt anew, so the way back uses the points of its own datum.
  for (const auto& [datum, epsg] :
       {std::pair{"NAD83", "EPSG:4269"}, std::pair{"WGS84", "EPSG:4326"}}) {
    // Nine decimals match the format given to cs2cs below, so both sides are rounded at the same
    // place.
    const Ran shifted = RunCarter(directory.Path(),
                                  {"to-latlong", "--datum", datum, "--precision", "9"}, DatumWells);
    ASSERT_EQ(shifted.status, 0) << shifted.err;
    // Latitude stays before longitude on both sides: with EPSG codes cs2cs follows the axis order
    // of the CRS, which is latitude first for these three, and that is also carter's default
    // order. No coordinate has to be swapped.
    const std::string expected =
        carter::test::ShellOutput("cs2cs -f %.9f EPSG:4267 " + std::string(epsg) + " < " +
                                  (directory / "nad27.txt").string());
    // Holds three numbers for each point, against two in got, which explains the index arithmetic
    // below.
    std::vector<double> wanted = Numbers(expected);
    const std::vector<double> got = Numbers(shifted.out);
    // cs2cs writes a height after each point.
    ASSERT_EQ(wanted.size(), got.size() / 2 * 3) << expected;
    for (std::size_t i = 0; i < got.size(); ++i) {
      // Maps a number of carter's list to its place among the triples: i / 2 is the point and i %
      // 2 picks latitude or longitude. For i = 5 this gives 5 / 2 * 3 + 1 = 7, the longitude of
      // the third point. Two values rounded to nine decimals can end up one unit, 1e-9, apart
      // though they were almost equal before; 1.5e-9 allows that step but not two.
      EXPECT_NEAR(got[i], wanted[i / 2 * 3 + i % 2], 1.5e-9) << datum << " number " << i;
    }
    // The operation named once on standard error, as a sentence of its own.
    const std::string named = std::string("carter: NAD27 to ") + datum + " by PROJ's operation ";
    // rfind with position 0 can match at the very start alone, so this is a test for a prefix. The
    // operation's name after it depends on PROJ and is left open.
    EXPECT_EQ(shifted.err.rfind(named, 0), 0u) << shifted.err;
    // Searching from position 1 skips the occurrence at the start, so a hit would mean that the
    // sentence was printed again, for instance once a record.
    EXPECT_EQ(shifted.err.find(named, 1), std::string::npos) << shifted.err;

    // And back: the points of that datum read by to-carter give the Carter texts that cs2cs's
    // NAD27 points give.
    directory.Write("shifted.txt", shifted.out);
    // The same points taken back to NAD27 by cs2cs. awk keeps the first two columns and drops the
    // height, which leaves plain lines of latitude and longitude for to-carter.
    const std::string back =
        carter::test::ShellOutput("cs2cs -f %.12f " + std::string(epsg) + " EPSG:4267 < " +
                                  (directory / "shifted.txt").string() + " | awk '{print $1, $2}'");
    // Read without --datum, as the points are on NAD27 already. This is the reference: the shift
    // by cs2cs, the Carter text by carter.
    const Ran viaCs2cs = RunCarter(directory.Path(), {"to-carter"}, back);
    // Here carter does both steps itself, starting from its own shifted output and not from that
    // of cs2cs.
    const Ran viaCarter = RunCarter(directory.Path(), {"to-carter", "--datum", datum}, shifted.out);
    EXPECT_EQ(viaCarter.status, 0) << viaCarter.err;
    // Carter texts hold whole feet, so the tiny differences in the last decimals do not normally
    // show and the texts can be compared exactly.
    EXPECT_EQ(viaCarter.out, viaCs2cs.out) << datum;
    // Four lines of 20 characters and a line end, 84 bytes. Without this the comparison above
    // could succeed with both runs giving * for the points, or nothing.
    EXPECT_EQ(viaCarter.out.size(), 4u * 21u) << viaCarter.out;
  }
}

// Both rows are well-formed command lines whose datum makes no sense for the job, so the refusal
// has to come from looking at what the datum is and not just at its spelling.
TEST(CommandLineDatum, RefusesWhatIsNoDatum) {
  const WorkDirectory directory;
  // EPSG:32616 is a real CRS, UTM zone 16N, but a projected one in metres, so it cannot stand for
  // latitudes and longitudes. The kml row names a known datum that contradicts the output format.
  for (const auto& [arguments, message] :
       std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"to-latlong", "--datum", "EPSG:32616", "10-C-23 1200FNL 300FEL"}, "no geographic CRS"},
           {{"to-latlong", "--to", "kml", "--datum", "NAD83", "10-C-23 1200FNL 300FEL"},
            "KML is WGS84 by its definition"},
       }) {
    const Ran ran = RunCarter(directory.Path(), arguments, "");
    EXPECT_EQ(ran.status, 2);
    // The coordinate itself is good, so empty output shows that nothing was converted on some
    // other datum as a fallback.
    EXPECT_EQ(ran.out, "");
    // A build without PROJ refuses these runs for that reason instead, so there just the status
    // and the empty output are checked.
    if (ran.err.find("built without PROJ") == std::string::npos) {
      EXPECT_NE(ran.err.find(message), std::string::npos) << ran.err;
    }
  }
}

// A copy of the program with no PROJ module, or a damaged one, beside it (and none at its
// installed place): every datum but NAD27, and KML, refused with the reason; NAD27 converted.
TEST(CommandLineDatum, WithoutItsProjModuleRefusesOtherDatums) {
  // Holds the copied program and, in the second round, the false module.
  const WorkDirectory directory;
  // The copy has to be used for the runs below: CARTER_BINARY may have a working module beside it,
  // and the test would then find nothing missing.
  const std::string program = (directory / "carter").string();
  // Copies the program alone and nothing that lies beside it. The copy keeps the permissions of
  // the original, so it can be executed.
  std::filesystem::copy_file(CARTER_BINARY, program);
  // The order of the rounds matters. The first runs with no module, and the file written in the
  // second stays in the directory. The reasons are fragments of the dynamic loader's own message:
  // the first for a missing file, the second for a file that is there but is no shared object.
  for (const auto& [module, reason] : std::vector<std::pair<std::string, std::string>>{
           {"", "cannot open shared object file"},
           {"not a shared object\n", "carter-proj.so: "},
       }) {
    // An empty string means that no file is written at all, which is a different case from writing
    // an empty module.
    if (!module.empty()) directory.Write("carter-proj.so", module);
    // The second member is the datum as the message must show it: spelled as the user typed it,
    // small letters included. For kml no datum was given, and the message must name WGS84, which
    // that format implies.
    for (const auto& [arguments, datum] :
         std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"to-latlong", "--datum", "NAD83", "10-C-23 1200FNL 300FEL"}, "NAD83"},
             {{"to-carter", "--datum", "epsg:4326", "37.51", "-85.03"}, "epsg:4326"},
             {{"to-latlong", "--to", "kml", "10-C-23 1200FNL 300FEL"}, "WGS84"},
         }) {
      // Runs the copy and not CARTER_BINARY, with nothing on standard input.
      const Ran ran = carter::test::RunProgram(program.c_str(), arguments, "/dev/null");
      // A build without PROJ has no module to miss and says so in other words. GTEST_SKIP leaves
      // the whole test, not just this round.
      if (ran.err.find("built without PROJ") != std::string::npos) GTEST_SKIP() << ran.err;
      EXPECT_EQ(ran.status, 2) << ran.err;
      EXPECT_EQ(ran.out, "");
      // The common start of the message; what follows the colon is the loader's reason, which
      // varies with the system and is checked by a fragment.
      const std::string expected =
          "carter: the datum " + datum + " needs carter's PROJ module, which cannot be loaded: ";
      EXPECT_EQ(ran.err.rfind(expected, 0), 0u) << ran.err;
      EXPECT_NE(ran.err.find(reason), std::string::npos) << ran.err;
      // One line end means one message: the loader's text must not bring in further lines, and the
      // failure must not be reported twice.
      EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
    }
    // Repeated in both rounds: a module that is absent or damaged must not get in the way of a
    // conversion that needs no shift.
    const Ran nad27 = carter::test::RunProgram(
        program.c_str(), {"to-latlong", "--datum", "nad27", "10-C-23 1200FNL 300FEL"}, "/dev/null");
    EXPECT_EQ(nad27.status, 0) << nad27.err;
    EXPECT_EQ(nad27.out, "36.730037 -87.584357\n");
  }
}

// Each row has a purpose. The first note holds &, < and >, which KML has to escape; the identifier
// 007 would lose its zeros if it were taken for a number; its empty note shows how a missing value
// is stored. The last row has two north lines and no east or west footage, so it fails, and as the
// fourth line of the file it is reported as wells.csv:4.
const std::string GisWells =
    "api,Carter,note\n"
    "16-001-00001,1200FNL 300FEL 10-C-23,\"Smith & Sons <east>\"\n"
    "007,0660FSL1980FEL07 B45,\n"
    "16-001-00003,1200FNL 300FNL 10-C-23,two north lines\n";

// Lets GDAL's ogrinfo read the file back, so the test does not depend on carter's own idea of the
// format. It covers to-latlong on NAD27 first and then to-carter on NAD83, where the layer must
// carry the other CRS.
TEST(CommandLineGeoPackage, ReadBackByOgrinfo) {
  if (!Installed("ogrinfo")) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  const WorkDirectory directory;
  directory.Write("wells.csv", GisWells);
  // The format told from the name.
  const Ran ran = RunCarter(
      directory.Path(),
      {"to-latlong", "--from", "csv", "-i", "wells.csv", "-o", "wells.gpkg", "--precision", "5"},
      "");
  // Such a build refuses the format, so there is no file to examine.
  if (ran.err.find("built without SQLite") != std::string::npos) GTEST_SKIP() << ran.err;
  // Status 1, because the third well fails while the file is still completed.
  EXPECT_EQ(ran.status, 1) << ran.err;
  EXPECT_EQ(ran.err, "wells.csv:4: Error: east or west footages missing\n");
  // -al lists all layers with their features and -ro opens the file for reading only. Standard
  // error is folded in so that a file that ogrinfo cannot open explains itself in the failure
  // message below.
  const std::string info =
      carter::test::ShellOutput("ogrinfo -ro -al " + (directory / "wells.gpkg").string() + " 2>&1");
  // The layer takes its name from the file's name without the extension. Three features are
  // expected although one well fails, since a failed record is kept with its error. With five
  // decimals 36.730037 becomes 36.73004 and -87.584357 becomes -87.58436, in the columns and in
  // the geometry alike, and the geometry puts the longitude first.
  for (const char* line : {
           "Layer name: wells",
           "Geometry: Point",
           "Feature Count: 3",
           "ID[\"EPSG\",4267]]",
           "api: String (0.0)",
           "Carter: String (0.0)",
           "note: String (0.0)",
           "latitude: Real (0.0)",
           "longitude: Real (0.0)",
           "error: String (0.0)",
           "  api (String) = 16-001-00001",
           "  note (String) = Smith & Sons <east>",
           "  latitude (Real) = 36.73004",
           "  longitude (Real) = -87.58436",
           "  POINT (-87.58436 36.73004)",
           "  api (String) = 007",
           "  note (String) = (null)",
           "  error (String) = Error: east or west footages missing",
       }) {
    // Looks for each fragment on its own, so other lines that a different GDAL version prints in
    // between do no harm.
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
  }
  // The search starts at the identifier of the failed well. It is the last feature, so a POINT
  // found from there on could be no other record's; the two good wells before it have theirs.
  EXPECT_EQ(info.find("POINT", info.find("api (String) = 16-001-00003")), std::string::npos)
      << "a failed record has no geometry";

  // to-carter reads NAD83, and its layer is on NAD83.
  directory.Write("points.csv", "lat,lon\n37.51,-85.03\n");
  // The format is given both by --to and by the extension, which agree here; the table shows that
  // a contradiction between them is refused.
  const Ran nad83 = RunCarter(directory.Path(),
                              {"to-carter", "--from", "csv", "-i", "points.csv", "--to", "gpkg",
                               "-o", "points.gpkg", "--datum", "NAD83"},
                              "");
  // A plain return and not a skip: the NAD27 half has been checked in full, so the test counts as
  // run.
  if (nad83.err.find("built without PROJ") != std::string::npos) return;
  EXPECT_EQ(nad83.status, 0) << nad83.err;
  const std::string points = carter::test::ShellOutput(
      "ogrinfo -ro -al " + (directory / "points.gpkg").string() + " 2>&1");
  // The layer must be marked 4269, the code of NAD83, and the point must keep the numbers it was
  // given, because they are on that datum already. Just the Carter text comes from the shift to
  // NAD27.
  for (const char* line : {"Layer name: points", "Feature Count: 1", "ID[\"EPSG\",4269]]",
                           "lat: String (0.0)", "carter: String (0.0)", "  POINT (-85.03 37.51)"}) {
    EXPECT_NE(points.find(line), std::string::npos) << line << "\n" << points;
  }
  // The expected text is taken from a second run that prints text, since its footages depend on
  // the shift of the local PROJ and cannot be written down here.
  const std::string carter =
      RunCarter(directory.Path(), {"to-carter", "--datum", "NAD83", "37.51", "-85.03"}, "").out;
  // Cuts off the line end of the text output, the last character, so that the value can match
  // inside ogrinfo's line.
  EXPECT_NE(points.find("  carter (String) = " + carter.substr(0, carter.size() - 1)),
            std::string::npos)
      << points;
}

// Checks two things about KML: its points are shifted to WGS84 without a --datum being given, and
// failed records go to a layer of their own instead of staying among the points.
TEST(CommandLineKml, ReadBackByOgrinfo) {
  if (!Installed("ogrinfo")) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  const WorkDirectory directory;
  directory.Write("wells.csv", GisWells);
  // The output format comes from the extension, and --id api makes that column the name of each
  // placemark.
  const Ran ran = RunCarter(
      directory.Path(),
      {"to-latlong", "--from", "csv", "-i", "wells.csv", "--id", "api", "-o", "wells.kml"}, "");
  if (ran.err.find("built without PROJ") != std::string::npos) {
    // KML cannot be written without the shift, so a build without PROJ has to refuse the run,
    // which is checked before the skip.
    EXPECT_EQ(ran.status, 2);
    GTEST_SKIP() << ran.err;
  }
  EXPECT_EQ(ran.status, 1) << ran.err;
  // Searched for anywhere and not just at the start, because standard error also holds the message
  // about the failed well.
  EXPECT_NE(ran.err.find("carter: NAD27 to WGS84 by PROJ's operation "), std::string::npos)
      << ran.err;
  // The same points as the text output in WGS84.
  const Ran wgs84 = RunCarter(
      directory.Path(),
      {"to-latlong", "--from", "csv", "-i", "wells.csv", "--datum", "WGS84", "--order", "longlat"},
      "");
  // The run gave two pairs, longitude first, and then * for the third well, which ends the reading
  // in Numbers. So indexes 0 and 1 are the first well and 2 and 3 the second.
  const std::vector<double> numbers = Numbers(wgs84.out);
  // ASSERT, since the four numbers are read by index just below.
  ASSERT_EQ(numbers.size(), 4u) << wgs84.out;
  const std::string info =
      carter::test::ShellOutput("ogrinfo -ro -al " + (directory / "wells.kml").string() + " 2>&1");
  // A line such as "  POINT (-87.584357 36.730037)" takes about 30 characters, so 80 leave ample
  // room, and snprintf would cut a longer one instead of writing past the end.
  char first[80];
  char second[80];
  // Six decimals are the default of the text output, so formatting with %.6f gives the very digits
  // it printed.
  std::snprintf(first, sizeof first, "  POINT (%.6f %.6f)", numbers[0], numbers[1]);
  std::snprintf(second, sizeof second, "  POINT (%.6f %.6f)", numbers[2], numbers[3]);
  // Every element is spelled as a std::string because the element type of the list is deduced, and
  // string literals beside std::string objects would give no common type.
  for (const std::string& line : {
           // The good and the failed wells are expected in two layers, with 2 and 1 features. The
           // fragments are searched in the whole output, so their order in this list does not tie
           // a count to its layer.
           std::string("Layer name: Converted"),
           std::string("Feature Count: 2"),
           std::string("  Name (String) = 16-001-00001"),
           std::string("  Name (String) = 007"),
           std::string("  note (String) = Smith & Sons <east>"),
           std::string(first),
           std::string(second),
           std::string("Layer name: Not converted"),
           std::string("Feature Count: 1"),
           std::string("  Name (String) = 16-001-00003"),
           std::string("  error (String) = Error: east or west footages missing"),
           std::string("ID[\"EPSG\",4326]]"),
       }) {
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
  }
}

// Standard input is read as the program finds it: a line its caller has read already is not
// read again, in every input format.
TEST(CommandLineInput, StandardInputIsReadOnFromWhereItStands) {
  // Gives the program a standard input whose offset is not at the beginning, something RunCarter
  // cannot do.
  const WorkDirectory directory;
  // A regular file and not a pipe, since just a seekable input could be opened again or rewound by
  // mistake. A pipe would pass this test without showing anything.
  const std::string input = (directory / "input").string();
  directory.Write("input", "header\n1200FNL 300FEL 10-C-23\n");
  // Two formats are tried, one without options for its fields and one that needs them, as fixed
  // input is refused without --column.
  for (const std::string from : {"lines", "fixed"}) {
    // The shell reads one line, and on a file it leaves the offset just behind it. exec then
    // replaces the shell by carter, which inherits the same descriptor and offset. "$0" is the
    // program's path, because sh -c takes the first argument after the command as its $0; quoting
    // it there keeps a path with spaces whole.
    const std::string command = "read header; exec \"$0\" to-latlong --from " + from +
                                (from == "fixed" ? " --column 0,22" : "");
    const Ran ran = carter::test::RunProgram("/bin/sh", {"-c", command, CARTER_BINARY}, input);
    // One line of output proves the offset was kept: read from the beginning, the word header
    // would have given a line with *, a message and status 1.
    EXPECT_EQ(ran.out, "36.730037 -87.584357\n") << from;
    EXPECT_EQ(ran.err, "") << from;
    EXPECT_EQ(ran.status, 0) << from;
  }
}

}  // namespace

// Records around the end of the first block the input is read in: the block ends inside a
// quoted field (before and after its line end's CR), and between a row's CR and its LF.
TEST(CommandLineInput, RecordsAcrossTheEndOfABlock) {
  // 1 << 20 is 1048576 bytes. It has to match the size of the block that the program reads. If
  // that size changes, change this too, since the expected output would stay the same and the test
  // would pass without meeting a boundary.
  constexpr std::size_t Block = 1 << 20;
  const std::string carter = "1200FNL 300FEL 10-C-23";
  const std::string point = ",36.730037,-87.584357,";
  // The filling row is 2 + 22 + 2 = 26 bytes long. Keeping it short lets the padding row below hit
  // the wanted offset exactly.
  const std::string plain = "n," + carter + "\r\n";
  // Moves the end of the block byte by byte through the critical places. With before = 1 it falls
  // between the CR and the LF of the row in front; with 2 just before the opening quote; with 3
  // after that quote; with 4 before the CR inside the quotes; with 5 between that CR and its LF;
  // with 6 after the LF.
  for (std::size_t before = 0; before <= 6; ++before) {
    // The quoted row starts from 2 bytes after the block's end to 4 before it.
    const std::size_t quotedRow = Block + 2 - before;
    // The input and the output expected for it grow side by side, row by row, so the two cannot
    // drift apart. CR LF is used throughout, and the expected output has it as well.
    std::string input = "note,carter\r\n";
    std::string out = "note,carter,latitude,longitude,error\r\n";
    // Stops while 26 to 51 bytes are left before the quoted row. That remainder is what the
    // padding row needs: at least one p, a comma, 22 bytes of Carter text and the line end, 26 in
    // all. Running on to less would make the unsigned subtraction below wrap to a huge length.
    while (quotedRow - input.size() >= 2 * plain.size()) {
      input += plain;
      out += "n," + carter + point + "\r\n";
    }
    // The 3 stands for the comma and the CR LF. For before = 0 the quoted row starts at 1048578;
    // after the 13 bytes of the header and the filling rows 37 bytes remain, and 37 - 25 gives 12
    // times p.
    const std::string pad((quotedRow - input.size()) - (carter.size() + 3), 'p');
    input += pad + "," + carter + "\r\n";
    out += pad + "," + carter + point + "\r\n";
    // Guards the arithmetic above. If the row were one byte off, the boundary would fall in a
    // different place than the value of before claims, and the test would quietly check something
    // else.
    ASSERT_EQ(input.size(), quotedRow);
    // The quoted field holds a line end and a doubled quote, so losing the parser's state at the
    // boundary would split the row or change the field. The row after it shows that reading goes
    // on normally once the quotes are closed.
    input += "\"a\r\nb\"\"c\"," + carter + "\r\nlast," + carter + "\r\n";
    // The field's value, a CR LF b"c, holds a line end and a quote and so has to be quoted again
    // on output, which gives the same bytes as the input.
    out += "\"a\r\nb\"\"c\"," + carter + point + "\r\nlast," + carter + point + "\r\n";
    const WorkDirectory directory;
    const Ran ran =
        RunCarter(directory.Path(), {"to-latlong", "--from", "csv", "--to", "csv"}, input);
    // The value of before is printed because it tells at which byte of the row the block ended.
    EXPECT_EQ(ran.out, out) << before;
    // An empty standard error rules out a row that was split and reported as having the wrong
    // number of fields.
    EXPECT_EQ(ran.err, "") << before;
    EXPECT_EQ(ran.status, 0) << before;
  }
}
