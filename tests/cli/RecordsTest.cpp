// The record readers and the writers' pieces of the command line, in-process: csv quoting, line
// numbers, byte-order marks and line ends; the latitude/longitude split; csv fields, JSON
// strings and numbers written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/LatLongText.hpp"
#include "cli/Records.hpp"
#include "cli/Writers.hpp"

namespace {

using carter::cli::LineInput;
using carter::cli::Record;
using carter::cli::RecordReader;

struct ReadRecord {
  std::size_t line;
  std::vector<std::string> fields;
  std::string problem;
  bool operator==(const ReadRecord&) const = default;
};

void PrintTo(const ReadRecord& r, std::ostream* os) {
  *os << r.line << ":";
  for (const auto& f : r.fields) *os << " [" << f << "]";
  if (!r.problem.empty()) *os << " (" << r.problem << ")";
}

// The header and records of a csv text, and the reader's error when it failed.
struct CsvRead {
  std::vector<std::string> header;
  std::vector<ReadRecord> records;
  std::string error;
};

CsvRead ReadCsv(const std::string& text, char delimiter = ',') {
  LineInput input;
  input.FromText(text, "t");
  const auto reader = carter::cli::MakeCsvReader(input, delimiter);
  CsvRead read;
  if (reader->Start(read.header) == RecordReader::Status::Failed) {
    read.error = reader->Error();
    return read;
  }
  Record record;
  for (;;) {
    const RecordReader::Status status = reader->Next(record);
    if (status == RecordReader::Status::Failed) read.error = reader->Error();
    if (status != RecordReader::Status::Record) break;
    read.records.push_back(
        {record.line, {record.fields.begin(), record.fields.end()}, record.problem});
  }
  return read;
}

struct CsvCase {
  const char* name;
  std::string text;
  std::vector<std::string> header;
  std::vector<ReadRecord> records;
  std::string error;
};

void PrintTo(const CsvCase& c, std::ostream* os) {
  *os << c.name;
}

const CsvCase CsvCases[] = {
    {"Plain", "a,b\n1,2\n3,4\n", {"a", "b"}, {{2, {"1", "2"}, ""}, {3, {"3", "4"}, ""}}, ""},
    {"CrLfAndNoLastLineEnd",
     "a,b\r\n1,2\r\n3,4",
     {"a", "b"},
     {{2, {"1", "2"}, ""}, {3, {"3", "4"}, ""}},
     ""},
    {"ByteOrderMark",
     "\xEF\xBB\xBF"
     "a,b\n1,2\n",
     {"a", "b"},
     {{2, {"1", "2"}, ""}},
     ""},
    {"SpacesKept", " a , b \n 1 ,2 \n", {" a ", " b "}, {{2, {" 1 ", "2 "}, ""}}, ""},
    {"QuotedDelimiterQuoteAndLineEnds",
     "a,b\n\"x,y\",\"say \"\"hi\"\"\"\n\"1\r\n2\n3\",z\nq,r\n",
     {"a", "b"},
     {{2, {"x,y", "say \"hi\""}, ""}, {3, {"1\r\n2\n3", "z"}, ""}, {6, {"q", "r"}, ""}},
     ""},
    {"BlankLinesAreNoRecords", "a\n\n1\n\r\n2\n", {"a"}, {{3, {"1"}, ""}, {5, {"2"}, ""}}, ""},
    {"LongFieldsWithControlBytes",
     "a,b\n123456789\x01"
     "abc,defghijklmnop\r\n,\x7f\t\n",
     {"a", "b"},
     {{2,
       {"123456789\x01"
        "abc",
        "defghijklmnop"},
       ""},
      {3, {"", "\x7f\t"}, ""}},
     ""},
    {"EmptyFields", "a,b,c\n,,\n", {"a", "b", "c"}, {{2, {"", "", ""}, ""}}, ""},
    {"RaggedRowsFilledOrCut",
     "a,b\n1\n1,2,3\n",
     {"a", "b"},
     {{2, {"1", ""}, "record has 1 field, the header 2"},
      {3, {"1", "2"}, "record has 3 fields, the header 2"}},
     ""},
    // Quotes as Python's csv module reads them: inside a field that is not quoted a quote is a
    // character; after a closing quote, text is added as it stands; a quote opens a field only at
    // its start, also in tsv.
    {"QuotesAsExportsHaveThem",
     "a,b\n5\" pipe,Smith \"Jr\" Oil\n\"q\"x,y\n\"a\" ,\"b\"\"\"\nok,\"o\"\"k\"\n",
     {"a", "b"},
     {{2, {"5\" pipe", "Smith \"Jr\" Oil"}, ""},
      {3, {"qx", "y"}, ""},
      {4, {"a ", "b\""}, ""},
      {5, {"ok", "o\"k"}, ""}},
     ""},
    // Fields as they stand beside fields rebuilt (a doubled quote, text after a closing quote)
    // and a record that goes on over a line end: each keeps its own text, in its place.
    {"PlainFieldsBesideRebuiltOnesOverLines",
     "a,b,c,d\nx,\"p\"\"q\"r,\"1\r\n2\",y\n\"s\"t,u,\"v\nw\"\"\",\n",
     {"a", "b", "c", "d"},
     {{2, {"x", "p\"qr", "1\r\n2", "y"}, ""}, {4, {"st", "u", "v\nw\"", ""}, ""}},
     ""},
    {"QuoteNotClosed",
     "a\n\"open\nmore\n",
     {"a"},
     {},
     "t:2: a quoted field is not closed before the end of the input"},
    // A lone CR ends a line as well: the record after it starts on line 2.
    {"QuotedFieldAfterALoneCr",
     "a\r\"x\ny,w\nz\"\nv\n",
     {"a"},
     {{2, {"x\ny,w\nz"}, ""}, {5, {"v"}, ""}},
     ""},
    {"Empty", "", {}, {}, ""},
    {"QuotesInTheHeader",
     "a,\"b\"c,d\"\n1,2,3\n",
     {"a", "bc", "d\""},
     {{2, {"1", "2", "3"}, ""}},
     ""},
};

class Csv : public testing::TestWithParam<CsvCase> {};

TEST_P(Csv, Reads) {
  const CsvCase& c = GetParam();
  const CsvRead read = ReadCsv(c.text);
  EXPECT_EQ(read.header, c.header);
  EXPECT_EQ(read.records, c.records);
  EXPECT_EQ(read.error, c.error);
}

INSTANTIATE_TEST_SUITE_P(Table, Csv, testing::ValuesIn(CsvCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Tsv, QuotesLikeCsv) {
  const CsvRead read = ReadCsv("a\tb\n\"x\ty\"\t2\n", '\t');
  EXPECT_EQ(read.header, (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(read.records.size(), 1u);
  EXPECT_EQ(read.records[0].fields, (std::vector<std::string>{"x\ty", "2"}));
}

TEST(Csv, RecordLongerThanTheLimitFailsTheInput) {
  const CsvRead read =
      ReadCsv("a\n\"" + std::string(carter::cli::MaxCsvRecordLength + 10, 'x') + "\n");
  EXPECT_EQ(read.error.rfind("t:2: record longer than", 0), 0u) << read.error;
}

TEST(Lines, EveryLineIsARecordWithoutItsLineEnd) {
  LineInput input;
  input.FromText(
      "\xEF\xBB\xBF"
      "one\r\n\ntwo",
      "t");
  const auto reader = carter::cli::MakeLinesReader(input, "carter");
  std::vector<std::string> columns;
  reader->Start(columns);
  EXPECT_EQ(columns, (std::vector<std::string>{"carter"}));
  Record record;
  std::vector<std::string> lines;
  while (reader->Next(record) == RecordReader::Status::Record) {
    lines.push_back(std::to_string(record.line) + ":" + std::string(record.fields[0]));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"1:one", "2:", "3:two"}));
}

// Each line end found wherever it stands in the eight-byte words the input is scanned by: lines
// of every length from 0 to 19, one after another, and a last line without its LF.
TEST(Lines, LineEndsFoundAtEveryPlaceOfAWord) {
  std::string text;
  std::vector<std::string> expected;
  for (std::size_t length = 0; length < 20; ++length) {
    const std::string line(length, static_cast<char>('a' + length));
    text += line + "\n";
    expected.push_back(std::to_string(length + 1) + ":" + line);
  }
  text += "last";
  expected.push_back("21:last");
  LineInput input;
  input.FromText(text, "t");
  const auto reader = carter::cli::MakeLinesReader(input, "carter");
  std::vector<std::string> columns;
  reader->Start(columns);
  Record record;
  std::vector<std::string> lines;
  while (reader->Next(record) == RecordReader::Status::Record) {
    lines.push_back(std::to_string(record.line) + ":" + std::string(record.fields[0]));
  }
  EXPECT_EQ(lines, expected);
}

struct SplitCase {
  const char* text;
  const char* latitude;  // nullptr: cannot be split
  const char* longitude;
};

TEST(SplitLatLong, AtATabACommaOrTheMiddleWord) {
  const SplitCase cases[] = {
      {"37.51 -85.03", "37.51", "-85.03"},
      {"  37.51    -85.03  ", "37.51", "-85.03"},
      {"37.51,-85.03", "37.51", "-85.03"},
      {"37.51 , -85.03", "37.51", "-85.03"},
      {"37 30 36\t-85 1 48", "37 30 36", "-85 1 48"},
      {"37,30,36\t-85,1,48", "37,30,36", "-85,1,48"},
      {"37 30 36 -85 1 48", "37 30 36", "-85 1 48"},
      {"37 30 -85 1", "37 30", "-85 1"},
      {"37d30m36s 85d1m48s", "37d30m36s", "85d1m48s"},
      {"37 30 36, -85 1 48", "37 30 36", "-85 1 48"},
      {"37.51 \t  -85.03", "37.51", "-85.03"},
      {",37.51 -85.03", ",37.51", "-85.03"},  // a comma in front splits nothing
      {"1 2 3 4 5 6 7 8  9 10 11 12 13 14 15 16", "1 2 3 4 5 6 7 8", "9 10 11 12 13 14 15 16"},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18", nullptr, nullptr},  // too many words
      {"37.51", nullptr, nullptr},                                         // one word
      {"37 30 -85", nullptr, nullptr},                                     // odd number of words
      {"37,30,-85,1", nullptr, nullptr},  // several commas and no space
      {"", nullptr, nullptr},             // nothing
  };
  for (const SplitCase& c : cases) {
    std::string_view latitude;
    std::string_view longitude;
    std::string problem;
    const bool split = carter::cli::SplitLatLong(c.text, latitude, longitude, problem);
    EXPECT_EQ(split, c.latitude != nullptr) << c.text;
    if (split && c.latitude != nullptr) {
      EXPECT_EQ(latitude, c.latitude) << c.text;
      EXPECT_EQ(longitude, c.longitude) << c.text;
    } else {
      EXPECT_FALSE(problem.empty()) << c.text;
    }
  }
}

// The pass over a line skips eight bytes at a time: a separator is found at every place of a
// word, and bytes of 0x80 and more (a degree sign) neither split nor hide one.
TEST(SplitLatLong, SeparatorAtEveryPlaceOfAWord) {
  for (const char separator : {' ', ',', '\t'}) {
    for (std::size_t before = 1; before <= 17; ++before) {
      const std::string text = std::string(before, '1') + separator + std::string(19 - before, '2');
      std::string_view latitude;
      std::string_view longitude;
      std::string problem;
      ASSERT_TRUE(carter::cli::SplitLatLong(text, latitude, longitude, problem)) << text;
      EXPECT_EQ(latitude, std::string(before, '1')) << text;
      EXPECT_EQ(longitude, std::string(19 - before, '2')) << text;
    }
  }
  std::string_view latitude;
  std::string_view longitude;
  std::string problem;
  const std::string degree = "\xC2\xB0";
  const std::string text = "3" + degree + "3 -85" + degree + "1.8";
  ASSERT_TRUE(carter::cli::SplitLatLong(text, latitude, longitude, problem));
  EXPECT_EQ(latitude, "3" + degree + "3");
  EXPECT_EQ(longitude, "-85" + degree + "1.8");
}

// A field as the csv writer writes it.
std::string CsvField(std::string_view field, char delimiter) {
  std::string out(carter::cli::CsvFieldRoom(field), '\0');
  const char* const end =
      carter::cli::WriteCsvField(out.data(), field, carter::cli::CsvQuotedBytesOf(delimiter));
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

TEST(Writers, CsvFieldsQuotedOnlyWhereNeeded) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      // Nothing but quotes: the most room a field takes.
      {"\"\"\"", "\"\"\"\"\"\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {" spaced ", " spaced "},
      {"", ""},
  };
  for (const auto& [field, written] : cases) EXPECT_EQ(CsvField(field, ','), written);
  EXPECT_EQ(CsvField("a\tb,c", '\t'), "\"a\tb,c\"");
  // A delimiter above 0x7F (a byte of a Windows export), with the quote or the delimiter
  // inside the field's second eight bytes.
  for (const char delimiter : {'\xE9', '\xFF', '\x80'}) {
    EXPECT_EQ(CsvField("aaaaaaaaaa\"aaaaaaaaaa", delimiter), "\"aaaaaaaaaa\"\"aaaaaaaaaa\"");
    const std::string withDelimiter = "aaaaaaaaaa" + std::string(1, delimiter) + "aaaaaaaaaa";
    EXPECT_EQ(CsvField(withDelimiter, delimiter), '"' + withDelimiter + '"');
  }
}

TEST(Writers, JsonStringsAreValidUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {"\n\r\t\x01\x1f", "\"\\n\\r\\t\\u0001\\u001f\""},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      {"\xE9", "\"\xEF\xBF\xBD\""},                                  // Latin-1 byte
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // overlong slash
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // surrogate
      {"\xF4\x90\x80\x80",
       "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // above U+10FFFF
      {"\xE2\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},              // cut short
      {std::string("a\0b", 3), "\"a\\u0000b\""},
  };
  for (const auto& [text, written] : cases) {
    std::string out;
    carter::cli::AppendJsonString(out, text);
    EXPECT_EQ(out, written);
  }
}

TEST(Writers, NumbersWithSixDecimalsAndNoPadding) {
  const std::pair<double, std::string> cases[] = {
      {36.7300374, "36.730037"},
      {-87.58435751, "-87.584358"},
      {0.0, "0.000000"},
      {-85.0, "-85.000000"},
      {1234567.5, "1234567.500000"},
      // Signs kept or dropped, carries into a new digit, both sides of 2^32.
      {-0.0, "0.000000"},
      {-0.0000001, "-0.000000"},
      {9.9999996, "10.000000"},
      {-99.9999995, "-100.000000"},
      {4294967295.0, "4294967295.000000"},
      {4294967296.0, "4294967296.000000"},
      {-1e20, "-100000000000000000000.000000"},
  };
  for (const auto& [value, written] : cases) {
    std::string out;
    carter::cli::AppendDegrees(out, value, 6);
    EXPECT_EQ(out, written);
  }
}

}  // namespace
