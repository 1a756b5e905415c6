// Fuzz target: the record readers of the command line on arbitrary bytes. Checks: wherever
// libcsv's strict reading of the whole input in one go succeeds, the csv/tsv reader reads it too
// and gives exactly libcsv's records, each padded or cut to the header's width (elsewhere it reads
// quotes as Python's csv module does, which libcsv's strict reading refuses); records written back
// with the csv writer read back the same; line numbers never fall and stay within the input; every
// field written as a JSON string is valid JSON and valid UTF-8; the lines reader gives the lines
// without their line ends.
//
// Input: one byte choosing the delimiter (even: comma, odd: tab), then the bytes of the input.
#include <csv.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.hpp"
#include "cli/LineInput.hpp"
#include "cli/Records.hpp"
#include "cli/Writers.hpp"

namespace {

using carter::fuzz::ByteReader;
using carter::fuzz::Require;
using Fields = std::vector<std::string>;

struct Read {
  Fields header;
  std::vector<Fields> records;
  std::vector<std::size_t> lines;
  bool spoilt = false;  // a failed input
};

Read ReadWithReader(std::string_view bytes, char delimiter) {
  carter::cli::LineInput input;
  input.FromText(bytes, "fuzz");
  const auto reader = carter::cli::MakeCsvReader(input, delimiter);
  Read read;
  if (reader->Start(read.header) != carter::cli::RecordReader::Status::Record) {
    read.spoilt = !reader->Error().empty();
    return read;
  }
  carter::cli::Record record;
  for (;;) {
    const auto status = reader->Next(record);
    if (status == carter::cli::RecordReader::Status::Failed) read.spoilt = true;
    if (status != carter::cli::RecordReader::Status::Record) break;
    read.records.emplace_back(record.fields.begin(), record.fields.end());
    read.lines.push_back(record.line);
  }
  return read;
}

// libcsv by itself, the whole input at once.
struct Reference {
  std::vector<Fields> records;
  Fields current;
  bool failed = false;
};

int NoSpace(unsigned char) {
  return 0;
}

void OnField(void* text, std::size_t size, void* data) {
  auto& reference = *static_cast<Reference*>(data);
  reference.current.emplace_back(text == nullptr ? ""
                                                 : std::string(static_cast<char*>(text), size));
}

void OnRecordEnd(int, void* data) {
  auto& reference = *static_cast<Reference*>(data);
  reference.records.push_back(std::move(reference.current));
  reference.current.clear();
}

Reference ReadWithLibcsv(std::string_view bytes, char delimiter) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  Reference reference;
  csv_parser parser{};
  csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI);
  csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
  csv_set_space_func(&parser, NoSpace);
  reference.failed = csv_parse(&parser, bytes.data(), bytes.size(), OnField, OnRecordEnd,
                               &reference) != bytes.size() ||
                     csv_fini(&parser, OnField, OnRecordEnd, &reference) != 0;
  csv_free(&parser);
  return reference;
}

// Decodes a JSON string written by AppendJsonString, checking its grammar and its UTF-8.
void CheckJsonString(std::string_view json) {
  Require(json.size() >= 2 && json.front() == '"' && json.back() == '"', "a JSON string unquoted");
  json = json.substr(1, json.size() - 2);
  for (std::size_t at = 0; at < json.size();) {
    const auto c = static_cast<unsigned char>(json[at]);
    Require(c >= 0x20 && c != '"', "a JSON string holds a raw control code or quote");
    if (c == '\\') {
      Require(at + 1 < json.size(), "a JSON escape cut short");
      const char e = json[at + 1];
      if (e == 'u') {
        Require(at + 5 < json.size(), "a \\u escape cut short");
        at += 6;
      } else {
        Require(std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos, "a bad escape");
        at += 2;
      }
      continue;
    }
    // UTF-8: the lead byte gives the length; the code point must need that length, be no
    // surrogate and stay within U+10FFFF.
    std::size_t length = c < 0x80         ? 1
                         : (c >> 5) == 6  ? 2
                         : (c >> 4) == 14 ? 3
                         : (c >> 3) == 30 ? 4
                                          : 0;
    Require(length > 0 && at + length <= json.size(), "invalid UTF-8 in JSON");
    std::uint32_t point = length == 1 ? c : c & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(json[at + i]);
      Require((next & 0xC0) == 0x80, "invalid UTF-8 in JSON");
      point = point << 6 | (next & 0x3F);
    }
    static constexpr std::uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    Require(point >= Least[length] && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF),
            "invalid UTF-8 in JSON");
    at += length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader bytesReader(data, size);
  const char delimiter = bytesReader.Byte() % 2 == 0 ? ',' : '\t';
  const std::string bytes(bytesReader.Rest());

  const Read read = ReadWithReader(bytes, delimiter);
  // UTF-16 text is refused whole.
  if (bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0) {
    Require(read.spoilt && read.records.empty(), "UTF-16 text read");
    return 0;
  }
  // Lines end at LF, CR LF or a CR alone.
  std::size_t lineCount = 1;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\n' || (bytes[at] == '\r' && bytes.substr(at + 1, 1) != "\n")) ++lineCount;
  }
  for (std::size_t i = 0; i < read.lines.size(); ++i) {
    Require(read.lines[i] >= 1 && read.lines[i] <= lineCount, "a line number outside the input");
    Require(i == 0 || read.lines[i] >= read.lines[i - 1], "line numbers fall");
    Require(read.records[i].size() == read.header.size(), "a record not of the header's width");
  }

  const Reference reference = ReadWithLibcsv(bytes, delimiter);
  if (!reference.failed) {
    Require(!read.spoilt, "an input that libcsv reads is refused");
    Require(!reference.records.empty() || read.header.empty(), "a header libcsv does not see");
    if (!reference.records.empty()) {
      Require(reference.records[0] == read.header, "the header differs from libcsv's");
      Require(reference.records.size() == read.records.size() + 1,
              "record count differs from libcsv's");
      for (std::size_t i = 0; i < read.records.size(); ++i) {
        Fields expected = reference.records[i + 1];
        expected.resize(read.header.size());
        Require(expected == read.records[i], "a record differs from libcsv's");
      }
    }
  }

  // Written back and read again: the same header and records.
  if (!read.spoilt && !read.header.empty()) {
    std::string written;
    const auto writeRow = [&](const Fields& fields) {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) written += delimiter;
        const std::size_t start = written.size();
        written.resize(start + carter::cli::CsvFieldRoom(fields[i]));
        const char* const end = carter::cli::WriteCsvField(
            written.data() + start, fields[i], carter::cli::CsvQuotedBytesOf(delimiter));
        written.resize(static_cast<std::size_t>(end - written.data()));
      }
      written += '\n';
    };
    writeRow(read.header);
    for (const Fields& record : read.records) writeRow(record);
    // Text that begins like a byte-order mark would lose it, or be refused as UTF-16: a UTF-8
    // mark in front keeps it.
    if (written.rfind("\xEF\xBB\xBF", 0) == 0 || written.rfind("\xFF\xFE", 0) == 0 ||
        written.rfind("\xFE\xFF", 0) == 0) {
      written.insert(0, "\xEF\xBB\xBF");
    }
    const Read again = ReadWithReader(written, delimiter);
    // A header of one empty field writes an empty line, which is no record.
    if (!(read.header.size() == 1 && read.header[0].empty())) {
      Require(!again.spoilt && again.header == read.header, "the header does not read back");
      std::vector<Fields> kept;
      for (const Fields& record : read.records) {
        if (!(record.size() == 1 && record[0].empty())) kept.push_back(record);
      }
      Require(again.records == kept, "the records do not read back");
    }
  }

  for (const Fields& record : read.records) {
    for (const std::string& field : record) {
      std::string json;
      carter::cli::AppendJsonString(json, field);
      CheckJsonString(json);
    }
  }

  // The lines reader: the lines ended by LF, CR LF or a CR alone, their line ends taken off;
  // UTF-16 text is refused at once.
  carter::cli::LineInput input;
  input.FromText(bytes, "fuzz");
  const auto lines = carter::cli::MakeLinesReader(input, "carter");
  Fields header;
  lines->Start(header);
  carter::cli::Record record;
  std::string_view rest = bytes;
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  const bool utf16 = bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
  while (lines->Next(record) == carter::cli::RecordReader::Status::Record) {
    Require(!rest.empty(), "a line after the end");
    const std::size_t stop = std::min(rest.find_first_of("\r\n"), rest.size());
    const std::string_view line = rest.substr(0, stop);
    Require(record.fields.size() == 1 && record.fields[0] == line, "a line read otherwise");
    const bool crLf = rest.substr(stop, 2) == "\r\n";
    rest.remove_prefix(std::min(stop + (crLf ? 2 : 1), rest.size()));
  }
  Require(rest.empty() || utf16, "lines left unread");
  return 0;
}
