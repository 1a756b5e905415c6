// The record readers and the writers' pieces of the command line, in-process: csv quoting, line
// numbers, byte-order marks and line ends; the latitude/longitude split; csv fields, JSON
// strings and numbers written.
#include <csv.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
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

const std::string Spoilt =
    "bad quoting: a quote inside a field that is not quoted, or text after a closing quote";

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
    {"BadQuotingSpoilsOneRecord",
     "a,b\n5\" pipe,x\n\"q\"x,y\nok,\"o\"\"k\"\n",
     {"a", "b"},
     {{2, {"", ""}, Spoilt}, {3, {"", ""}, Spoilt}, {4, {"ok", "o\"k"}, ""}},
     ""},
    {"QuoteNotClosed",
     "a\n\"open\nmore\n",
     {"a"},
     {},
     "t:2: a quoted field is not closed before the end of the input"},
    {"QuotedFieldAfterALoneCr",
     "a\r\"x\ny,w\nz\"\nv\n",
     {"a"},
     {{1, {"x\ny,w\nz"}, ""}, {4, {"v"}, ""}},
     ""},
    {"Empty", "", {}, {}, ""},
    {"BadQuotingInTheHeader",
     "a,\"b\"c\n1,2\n",
     {},
     {},
     "t:1: bad quoting in the header: a quote inside a field that is not quoted, or text after a "
     "closing quote"},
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

// libcsv reading a whole text in its strict mode without trimming: the records, or nothing when
// it finds bad quoting.
struct LibcsvRead {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> current;
  bool failed = false;
};

LibcsvRead ReadWithLibcsv(std::string_view text, char delimiter) {
  LibcsvRead read;
  csv_parser parser{};
  csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI);
  csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
  csv_set_space_func(&parser, [](unsigned char) { return 0; });
  const auto onField = [](void* field, std::size_t size, void* data) {
    static_cast<LibcsvRead*>(data)->current.emplace_back(static_cast<char*>(field), size);
  };
  const auto onRecordEnd = [](int, void* data) {
    auto& self = *static_cast<LibcsvRead*>(data);
    self.records.push_back(std::move(self.current));
    self.current.clear();
  };
  read.failed =
      csv_parse(&parser, text.data(), text.size(), onField, onRecordEnd, &read) != text.size() ||
      csv_fini(&parser, onField, onRecordEnd, &read) != 0;
  csv_free(&parser);
  return read;
}

// The reader takes the text as libcsv does: the same header and records (padded or cut to the
// header), bad quoting found in the same texts. Reproducible texts of the pieces that matter:
// delimiters, quotes, doubled quotes, CR, LF, spaces.
TEST(Csv, ReadsWhatLibcsvReads) {
  const std::string_view pieces[] = {"a",  "b1", ",",    "\t",   "\"",   "\"",    "\r",
                                     "\n", " ",  "\r\n", "\"\"", "x\"y", "ab,c\n"};
  std::mt19937 random(20261222);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (std::size_t n = random() % 40; n > 0; --n) text += pieces[random() % std::size(pieces)];
    for (const char delimiter : {',', '\t'}) {
      const LibcsvRead expected = ReadWithLibcsv(text, delimiter);
      const CsvRead read = ReadCsv(text, delimiter);
      const bool spoilt =
          !read.error.empty() ||
          std::any_of(read.records.begin(), read.records.end(), [](const ReadRecord& record) {
            return record.problem.rfind("bad quoting", 0) == 0;
          });
      ASSERT_EQ(spoilt, expected.failed) << testing::PrintToString(text);
      if (expected.failed) continue;
      if (expected.records.empty()) {
        EXPECT_TRUE(read.header.empty() && read.records.empty()) << testing::PrintToString(text);
        continue;
      }
      ASSERT_EQ(read.header, expected.records[0]) << testing::PrintToString(text);
      ASSERT_EQ(read.records.size() + 1, expected.records.size()) << testing::PrintToString(text);
      for (std::size_t r = 0; r < read.records.size(); ++r) {
        std::vector<std::string> fields = expected.records[r + 1];
        fields.resize(read.header.size());
        ASSERT_EQ(read.records[r].fields, fields) << testing::PrintToString(text);
      }
    }
  }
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

TEST(Writers, CsvFieldsQuotedOnlyWhereNeeded) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {" spaced ", " spaced "},
      {"", ""},
  };
  for (const auto& [field, written] : cases) {
    std::string out;
    carter::cli::AppendCsvField(out, field, ',');
    EXPECT_EQ(out, written);
  }
  std::string out;
  carter::cli::AppendCsvField(out, "a\tb,c", '\t');
  EXPECT_EQ(out, "\"a\tb,c\"");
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
    carter::cli::AppendNumber(out, value);
    EXPECT_EQ(out, written);
  }
}

}  // namespace
