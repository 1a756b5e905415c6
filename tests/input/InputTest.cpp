// Tests of the input layer: records and their fields, and records taken as requests, without any
// console.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "input/RecordFile.hpp"
#include "platform/TextFile.hpp"

namespace carter {
namespace {

// How a field is cut from a record: whole, or what the record has of it up to its end or a NUL.
TEST(CutField, CutsAtTheRecordsEndOrANul) {
  struct Case {
    std::string_view record;
    int offset;
    int length;
    bool isWhole;
    std::string_view text;
  };
  // clang-format off
  const Case cases[] = {
      {"  A17 37.5", 0, 5, true,  "  A17"},
      {"  A17 37.5", 6, 4, true,  "37.5"},
      {"  A17 37.5", 6, 8, false, "37.5"},    // the line ends inside the field
      {"  A17",      9, 3, false, ""},        // the line ends before the field
      {"",           0, 5, false, ""},        // an empty record
      {"AB",         0, 5, false, "AB"},
      {"X7 37.5",    0, 1, true,  "X"},       // one character long
      {"X7 37.5",    1, 1, true,  "7"},       // at offset 1, one character long
      {"X7 37.5",    1, 6, true,  "7 37.5"},  // at offset 1, to the record's end
      {"AB",         1, 2, false, "B"},       // at offset 1, one past the end
      {"A",          1, 1, false, ""},        // one character long, just past the end
      {std::string_view("12\0" "45", 5), 0, 5, false, "12"},  // a NUL ends the record
  };
  // clang-format on
  for (const Case& c : cases) {
    const input::Field field = input::CutField(c.record, {c.offset, c.length});
    EXPECT_EQ(field.isWhole, c.isWhole) << c.record << " at " << c.offset;
    EXPECT_EQ(field.text, c.text) << c.record << " at " << c.offset;
  }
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

// The lines a problem gives, as the faces show them.
std::vector<std::string> Lines(const input::RecordProblem& problem) {
  return input::ProblemLines(problem);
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
      // a real with spaces after it is an angle of one word
      {"A17 37.5    -85.25  ", true,  37.5, -85.25, Kind::None, {}},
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

TEST(ReadRecordView, ReadsEveryLineThenTellsTheEnd) {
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
  file.Close();
  ::unlink(path);
}

// A signal that ends the run, come before the file is read.
struct ArrivedSignal : platform::SignalWatch {
  int Descriptor() const override { return -1; }
  int EndingSignal() const override { return SIGTERM; }
  int ReadSignals() override { return SIGTERM; }
};

TEST(ReadRecordView, ASignalWhileTheFileIsReadIsNoEndOfTheFile) {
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
  EXPECT_EQ(input::ReadRecordView(file, storage, record), input::RecordStatus::Interrupted);
  EXPECT_EQ(file.Interrupted(), SIGTERM);
  file.Close();
  ::unlink(path);
}

}  // namespace
}  // namespace carter
