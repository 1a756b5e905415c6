// Tests of the input layer: angles, records and their fields, and records taken as requests,
// without any console.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "carter/MessageSink.hpp"
#include "input/Angle.hpp"
#include "input/RecordFile.hpp"
#include "platform/TextFile.hpp"

namespace carter {
namespace {

struct RecordingSink : MessageSink {
  void Line(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

TEST(ParseAngle, ReadsDegreesMinutesSeconds) {
  struct Case {
    const char* text;
    double angle;
  };
  const Case cases[] = {
      {"37 30 15.5", 37 + (30 + 15.5 / 60) / 60},
      {"37d30m15s", 37 + (30 + 15.0 / 60) / 60},
      {"37,30,15", 37 + (30 + 15.0 / 60) / 60},
      {"37D 30M 15S", 37 + (30 + 15.0 / 60) / 60},
      {"37s30d15m", 37 + (30 + 15.0 / 60) / 60},  // the letters only separate
      {"-85 30 0", -85.5},
      {"37 30.5", 37 + 30.5 / 60},
      {"37.5 30", 38.0},
      {"37 30 15 99", 37 + (30 + 15.0 / 60) / 60},  // a fourth word is ignored
      {"37 30 15 abc", 37 + (30 + 15.0 / 60) / 60},
      {"37 ", 37.0},  // trailing separators end the angle
      {"37 30 ", 37.5},
      {"-0 30", 0.5},  // zero degrees carry no sign
      {"37 59.99 59.99", 37 + (59.99 + 59.99 / 60) / 60},
      {"3.7e1 3e1", 37.5},  // numbers may carry an exponent
  };
  for (const auto& c : cases) {
    const input::AngleReading angle = input::ParseAngle(c.text);
    ASSERT_TRUE(angle.isRead) << c.text;
    EXPECT_EQ(angle.degrees, c.angle) << c.text;
    EXPECT_EQ(angle.problem, "") << c.text;
  }
}

TEST(ParseAngle, RefusesWithOrWithoutAMessage) {
  struct Case {
    const char* text;
    const char* message;  // empty: fails quietly
  };
  const Case cases[] = {
      {"37 60", "Bad number of minutes"},     // minutes must stay below 60
      {"37 -5", "Bad number of minutes"},     // a sign on minutes makes them negative
      {"37 30 60", "Bad number of seconds"},  // seconds must stay below 60
      {"37 30 -1", "Bad number of seconds"},
      {"", ""},           // no word at all
      {" ,dms", ""},      // separators only
      {"N37 30", ""},     // the first word is no number
      {"37 x", ""},       // nor is the second
      {"37 30 abc", ""},  // nor the third
      {"37:30:15", ""},   // a colon is no separator
  };
  for (const auto& c : cases) {
    const input::AngleReading angle = input::ParseAngle(c.text);
    EXPECT_FALSE(angle.isRead) << c.text;
    EXPECT_EQ(angle.degrees, 0.0) << c.text;
    EXPECT_EQ(angle.problem, c.message) << c.text;
  }
}

TEST(ExtractField, CutsFieldsAndReportsFieldsPastTheEnd) {
  struct Case {
    const char* record;
    const char* fieldName;
    int offset;
    int length;
    bool taken;
    const char* field;
    std::vector<std::string> lines;
  };
  using std::string;
  const Case cases[] = {
      {"  A17 37.5", "identifier", 0, 5, true, "  A17", {}},
      {"  A17 37.5", "latitude", 6, 4, true, "37.5", {}},
      {"  A17 37.5",
       "latitude",
       6,
       8,
       false,
       "37.5",  // the line ends inside the field
       {"Attempt to read past end of string while reading latitude", "Found \"37.5\" at id  A1"}},
      {"  A17",
       "longitude",
       9,
       3,
       false,
       "",  // the line ends before the field
       {"Attempt to read past end of string while reading longitude", "Found \"\" at id  A1"}},
      {"",
       "identifier",
       0,
       5,
       false,
       "",  // an empty record
       {"Attempt to read past end of string while reading identifier", "Found \"\""}},
      {"AB",
       "identifier",
       0,
       5,
       false,
       "AB",
       {"Attempt to read past end of string while reading identifier", "Found \"AB\""}},
      {"X7 37.5", "identifier", 0, 1, true, "X", {}},     // one character long
      {"X7 37.5", "latitude", 1, 1, true, "7", {}},       // at offset 1, one character long
      {"X7 37.5", "latitude", 1, 6, true, "7 37.5", {}},  // at offset 1, to the record's end
      {"AB",
       "longitude",
       1,
       2,
       false,
       "B",  // at offset 1, one past the end
       {"Attempt to read past end of string while reading longitude", "Found \"B\" at id  A1"}},
      {"A",
       "longitude",
       1,
       1,
       false,
       "",  // one character long, just past the end
       {"Attempt to read past end of string while reading longitude", "Found \"\" at id  A1"}},
  };
  for (const auto& c : cases) {
    RecordingSink sink;
    std::string field = "old";
    EXPECT_EQ(input::ExtractField(sink, " A1", c.fieldName, c.offset, c.length, c.record, field),
              c.taken)
        << c.record;
    EXPECT_EQ(field, c.field) << c.record;
    EXPECT_EQ(sink.lines, c.lines) << c.record;
  }
  // A NUL in the record ends it.
  RecordingSink sink;
  std::string field;
  const std::string record(
      "12\0"
      "45",
      5);
  EXPECT_FALSE(input::ExtractField(sink, "7", "Carter coordinate", 0, 5, record, field));
  EXPECT_EQ(sink.lines.at(1), "Found \"12\" at id 7");
}

TEST(ParseLatLongField, RealThenAngleThenReport) {
  RecordingSink sink;
  double value = 0;
  EXPECT_TRUE(input::ParseLatLongField(sink, "1", "latitude", "  37.5", value));
  EXPECT_EQ(value, 37.5);
  EXPECT_TRUE(input::ParseLatLongField(sink, "1", "latitude", "37.5  ", value));  // angle path
  EXPECT_EQ(value, 37.5);
  EXPECT_TRUE(input::ParseLatLongField(sink, "1", "latitude", "37 30 0", value));
  EXPECT_EQ(value, 37.5);
  EXPECT_TRUE(sink.lines.empty());
  EXPECT_FALSE(input::ParseLatLongField(sink, "  A17", "longitude", "85:30", value));
  EXPECT_EQ(sink.lines,
            (std::vector<std::string>{"Bad input for longitude", "Found \"85:30\" at id   A17"}));
  sink.lines.clear();
  EXPECT_FALSE(input::ParseLatLongField(sink, "9", "latitude", "37 75", value));
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"Bad number of minutes", "Bad input for latitude",
                                                  "Found \"37 75\" at id 9"}));
}

TEST(ParseLatLongText, RealTextFirstThenAngle) {
  EXPECT_EQ(input::ParseLatLongText(" -85.25").degrees, -85.25);
  // "37.5 " is no real text (nothing may follow it) but an angle of one word
  EXPECT_EQ(input::ParseLatLongText("37.5 ").degrees, 37.5);
  EXPECT_EQ(input::ParseLatLongText("37d30m").degrees, 37.5);
  const input::AngleReading bad = input::ParseLatLongText("37 61");
  EXPECT_FALSE(bad.isRead);
  EXPECT_EQ(bad.problem, "Bad number of minutes");
  EXPECT_EQ(input::ParseLatLongText("N37").problem, "");
}

TEST(CutField, GivesAViewOfTheRecord) {
  const std::string_view record = "  A17 37.5";
  const input::Field field = input::CutField(record, {6, 4});
  EXPECT_TRUE(field.isWhole);
  EXPECT_EQ(field.text, "37.5");
  EXPECT_EQ(field.text.data(), record.data() + 6);
  const input::Field past = input::CutField(record, {6, 8});
  EXPECT_FALSE(past.isWhole);
  EXPECT_EQ(past.text, "37.5");
  // an offset below 0 counts as 0; a length of 0 or less is an empty field
  EXPECT_EQ(input::CutField(record, {-3, 2}).text, "  ");
  EXPECT_TRUE(input::CutField(record, {20, 0}).isWhole);
  EXPECT_TRUE(input::CutField(record, {20, -1}).text.empty());
}

// The lines a problem gives, as the dialogue shows them.
std::vector<std::string> Lines(const input::RecordProblem& problem) {
  RecordingSink sink;
  input::ReportRecordProblem(sink, problem);
  return sink.lines;
}

using Kind = input::RecordProblem::Kind;

// A record taken or not, as one value.
struct Taken {
  bool isTaken = false;
  std::string_view identifier;
  std::string_view carterText;
  double latitude = 0;
  double longitude = 0;
  input::RecordProblem problem;
};

Taken TakeCarter(std::string_view record, const input::CarterFields& fields) {
  Taken t;
  t.isTaken = input::TakeCarterRequest(record, fields, t.identifier, t.carterText, t.problem);
  return t;
}

Taken TakeLatLong(std::string_view record, const input::LatLongFields& fields) {
  Taken t;
  t.isTaken =
      input::TakeLatLongRequest(record, fields, t.identifier, t.latitude, t.longitude, t.problem);
  return t;
}

struct CarterRecordCase {
  std::string_view record;
  bool isTaken;
  std::string_view identifier;
  std::string_view carterText;
  std::vector<std::string> lines;  // the report when not taken
};

TEST(TakeCarterRequest, TakesTheFieldsOrTellsWhichOneFails) {
  // identifier: 5 characters in front of nothing; Carter text: 22 characters after 6
  const input::CarterFields fields{{0, 5}, {6, 22}};
  // clang-format off
  const CarterRecordCase cases[] = {
      {"  A17 1200FNL 300FEL 10-C-23",   true,  "  A17", "1200FNL 300FEL 10-C-23", {}},
      {"  A17 1200FNL 300FEL 10-C-23 x", true,  "  A17", "1200FNL 300FEL 10-C-23", {}},
      // the record ends inside the Carter text
      {"  A17 1200FNL 300FEL",           false, "", "", {"Attempt to read past end of string while reading Carter coordinate",
                                                         "Found \"1200FNL 300FEL\" at id   A17"}},
      // the record ends inside the identifier: no identifier to name
      {"A1",                             false, "", "", {"Attempt to read past end of string while reading identifier",
                                                         "Found \"A1\""}},
  };
  // clang-format on
  for (const CarterRecordCase& c : cases) {
    const Taken taken = TakeCarter(c.record, fields);
    EXPECT_EQ(taken.isTaken, c.isTaken) << c.record;
    EXPECT_EQ(taken.identifier, c.identifier) << c.record;
    EXPECT_EQ(taken.carterText, c.carterText) << c.record;
    EXPECT_EQ(taken.problem.kind, c.isTaken ? Kind::None : Kind::FieldPastEnd) << c.record;
    EXPECT_EQ(Lines(taken.problem), c.lines) << c.record;
  }
  // A NUL ends the record.
  const std::string withNul("  A17 1200FNL\0 300FEL 10-C-23", 29);
  const Taken taken = TakeCarter(withNul, fields);
  ASSERT_FALSE(taken.isTaken);
  EXPECT_EQ(taken.problem.fieldText, "1200FNL");
}

struct LatLongRecordCase {
  std::string_view record;
  bool isTaken;
  double latitude;
  double longitude;
  Kind kind;
  std::vector<std::string> lines;  // the report when not taken
};

TEST(TakeLatLongRequest, TakesTheFieldsOrTellsWhichOneFails) {
  const input::LatLongFields fields{{0, 3}, {4, 7}, {12, 8}};
  // clang-format off
  const LatLongRecordCase cases[] = {
      {"A17 37.5000 -85.2500", true,  37.5, -85.25, Kind::None, {}},
      {"A17 37 30 0 85 15 0 ", true,  37.5,  85.25, Kind::None, {}},
      // the latitude is no number and no angle
      {"A17 37:30:0 -85.2500", false, 0, 0, Kind::BadLatLong,   {"Bad input for latitude", "Found \"37:30:0\" at id A17"}},
      // the longitude's minutes are outside 0..60
      {"A17 37.5000 85 75 0 ", false, 0, 0, Kind::BadLatLong,   {"Bad number of minutes", "Bad input for longitude",
                                                                 "Found \"85 75 0 \" at id A17"}},
      // the record ends inside the longitude
      {"A17 37.5000 -85.25",   false, 0, 0, Kind::FieldPastEnd, {"Attempt to read past end of string while reading longitude",
                                                                 "Found \"-85.25\" at id A17"}},
      // the latitude is tested before the longitude is cut
      {"A17 N37.500",          false, 0, 0, Kind::BadLatLong,   {"Bad input for latitude", "Found \"N37.500\" at id A17"}},
  };
  // clang-format on
  for (const LatLongRecordCase& c : cases) {
    const Taken taken = TakeLatLong(c.record, fields);
    EXPECT_EQ(taken.isTaken, c.isTaken) << c.record;
    if (c.isTaken) {
      EXPECT_EQ(taken.latitude, c.latitude) << c.record;
      EXPECT_EQ(taken.longitude, c.longitude) << c.record;
    }
    EXPECT_EQ(taken.identifier, c.isTaken ? "A17" : "") << c.record;
    EXPECT_EQ(taken.problem.kind, c.kind) << c.record;
    EXPECT_EQ(Lines(taken.problem), c.lines) << c.record;
  }
}

TEST(ReadRecord, ReadsEveryLineThenTellsTheEnd) {
  char path[] = "/tmp/carter-input-test-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string_view bytes = "first\r\nsecond\rthird\n\nlast";
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
  platform::InputTextFile file;
  ASSERT_TRUE(file.Open(path));
  std::vector<std::string> records;
  std::string storage;
  std::string_view record;
  while (input::ReadRecordView(file, storage, record) == input::RecordStatus::Read) {
    records.emplace_back(record);
  }
  EXPECT_EQ(records, (std::vector<std::string>{"first", "second", "third", "", "last"}));
  EXPECT_EQ(input::ReadRecordView(file, storage, record), input::RecordStatus::End);
  std::string copy;
  EXPECT_EQ(input::ReadRecord(file, copy), input::RecordStatus::End);
  file.Close();
  ::unlink(path);
}

// A signal that ends the run, come before the file is read.
struct ArrivedSignal : platform::SignalWatch {
  int Descriptor() const override { return -1; }
  int EndingSignal() const override { return SIGTERM; }
  int ReadSignals() override { return SIGTERM; }
};

TEST(ReadRecord, ASignalWhileTheFileIsReadIsNoEndOfTheFile) {
  char path[] = "/tmp/carter-input-test-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "first\r\n", 7), 7);
  ::close(fd);
  ArrivedSignal signal;
  platform::InputTextFile file;
  ASSERT_TRUE(file.Open(path, &signal));
  std::string storage;
  std::string_view record;
  EXPECT_EQ(input::ReadRecordView(file, storage, record), input::RecordStatus::Interrupted);
  EXPECT_EQ(input::ReadRecord(file, storage), input::RecordStatus::Interrupted);
  EXPECT_EQ(file.Interrupted(), SIGTERM);
  file.Close();
  ::unlink(path);
}

}  // namespace
}  // namespace carter
