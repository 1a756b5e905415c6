// Text, csv/tsv and GeoJSON results.
#include "cli/Writers.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "carter/NumberText.hpp"
#include "cli/Utf8.hpp"

namespace carter::cli {

namespace {

// A real with 6 decimals, without padding, at out, which has room for MaxRealTextLength
// characters; returns the end.
char* WriteNumber(char* out, double value) {
  return WriteBareRealText(out, value);
}

// The longest text WriteNumber gives below 2^32: a sign, 10 digits, the point, 6 decimals.
constexpr std::size_t UsualNumberLength = 18;
bool IsUsualNumber(double value) {
  return std::fabs(value) < 0x1p32;
}

char* WriteText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

void AppendNumber(std::string& out, double value) {
  // Left uninitialised: the writer fills what it returns.
  char text[MaxRealTextLength];
  out.append(text, WriteNumber(text, value));
}

void AppendCsvField(std::string& out, std::string_view field, char delimiter) {
  bool quoted = false;
  std::size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time past the text that asks for no quotes.
    for (; field.size() - at >= 8; at += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, field.data() + at, sizeof word);
      if (SpecialBytes(word, delimiter) != 0) break;
    }
  }
  for (; at < field.size() && !quoted; ++at) {
    const char c = field[at];
    quoted = c == delimiter || c == '"' || c == '\r' || c == '\n';
  }
  if (!quoted) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr std::string_view Hex = "0123456789abcdef";
  out += '"';
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.front());
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20) {
      out += "\\u00";
      out += Hex[c >> 4];
      out += Hex[c & 0xF];
    } else if (c >= 0x80) {
      const std::size_t length = Utf8SequenceLength(text);
      if (length == 0) {
        out += "\xEF\xBF\xBD";  // U+FFFD, the replacement character
        text.remove_prefix(1);
        continue;
      }
      out += text.substr(0, length);
      text.remove_prefix(length);
      continue;
    } else {
      out += static_cast<char>(c);
    }
    text.remove_prefix(1);
  }
  out += '"';
}

namespace {

class TextWriter final : public ResultWriter {
 public:
  TextWriter(const WriterSettings& settings, std::string& out) : settings_(settings), out_(out) {}

  void Begin(const std::vector<std::string>&) override {}

  void Write(const Record&, const Outcome& outcome) override {
    if (outcome.converted && settings_.direction == Direction::ToLatLong && !outcome.id &&
        IsUsualNumber(outcome.latitude) && IsUsualNumber(outcome.longitude)) {
      // The usual line, written straight at the end of the output: a copy from a buffer would
      // read back at once the small pieces just stored there, and wait for them.
      const std::size_t start = out_.size();
      out_.resize(start + 2 * UsualNumberLength + 1 + settings_.lineEnd.size());
      char* at = WriteNumber(out_.data() + start, outcome.latitude);
      *at++ = ' ';
      at = WriteNumber(at, outcome.longitude);
      at = WriteText(at, settings_.lineEnd);
      out_.resize(static_cast<std::size_t>(at - out_.data()));
      return;
    }
    if (outcome.id) {
      out_ += *outcome.id;
      out_ += '\t';
    }
    if (!outcome.converted) {
      out_ += '*';
    } else if (settings_.direction == Direction::ToLatLong) {
      AppendNumber(out_, outcome.latitude);
      out_ += ' ';
      AppendNumber(out_, outcome.longitude);
    } else {
      out_ += outcome.carter;
    }
    // One byte added in place; a piece of text costs a call of memcpy.
    if (settings_.lineEnd.size() == 1) {
      out_ += settings_.lineEnd.front();
    } else {
      out_ += settings_.lineEnd;
    }
  }

  void End() override {}

 private:
  WriterSettings settings_;
  std::string& out_;
};

class CsvWriter final : public ResultWriter {
 public:
  CsvWriter(const WriterSettings& settings, std::string& out)
      : settings_(settings),
        out_(out),
        delimiter_(settings.format == OutputFormat::Tsv ? '\t' : ',') {}

  void Begin(const std::vector<std::string>& columns) override {
    for (const std::string& column : columns) Field(column);
    if (settings_.direction == Direction::ToLatLong) {
      Field("latitude");
      Field("longitude");
    } else {
      Field("carter");
    }
    Field("error");
    EndRow();
  }

  void Write(const Record& record, const Outcome& outcome) override {
    if (record.plainFor == delimiter_ && outcome.converted && outcome.error.empty() &&
        WritePlainRow(record, outcome)) {
      return;
    }
    if (record.plainFor == delimiter_) {
      // The reader saw that these fields hold nothing that asks for quotes.
      for (const std::string_view field : record.fields) {
        Separate();
        out_ += field;
      }
    } else {
      for (const std::string_view field : record.fields) Field(field);
    }
    if (settings_.direction == Direction::ToLatLong) {
      Separate();
      if (outcome.converted) AppendNumber(out_, outcome.latitude);
      Separate();
      if (outcome.converted) AppendNumber(out_, outcome.longitude);
    } else {
      // A Carter text holds no delimiter, quote or line end.
      Separate();
      if (outcome.converted) out_ += outcome.carter;
    }
    Field(outcome.error);
    EndRow();
  }

  void End() override {}

 private:
  // A converted record whose fields need no quotes, written straight at the end of the output
  // (most rows of most runs): no row put together elsewhere and copied. false, and nothing
  // written, for a number of 2^32 or more, which the general path writes.
  bool WritePlainRow(const Record& record, const Outcome& outcome) {
    const bool toLatLong = settings_.direction == Direction::ToLatLong;
    if (toLatLong && !(IsUsualNumber(outcome.latitude) && IsUsualNumber(outcome.longitude))) {
      return false;
    }
    // The fields as read with their delimiters, the new columns, the empty error column, the
    // line end: for to-carter its exact length, for to-latlong room for the longest numbers.
    const std::size_t room = record.plainText.size() +
                             (toLatLong ? 2 * UsualNumberLength + 3 : outcome.carter.size() + 2) +
                             settings_.lineEnd.size();
    const std::size_t start = out_.size();
    out_.resize(start + room);
    char* at = WriteText(out_.data() + start, record.plainText);
    *at++ = delimiter_;
    if (toLatLong) {
      at = WriteNumber(at, outcome.latitude);
      *at++ = delimiter_;
      at = WriteNumber(at, outcome.longitude);
    } else {
      at = WriteText(at, outcome.carter);
    }
    *at++ = delimiter_;
    at = WriteText(at, settings_.lineEnd);
    if (toLatLong) out_.resize(static_cast<std::size_t>(at - out_.data()));
    return true;
  }

  void Separate() {
    if (!atRowStart_) out_ += delimiter_;
    atRowStart_ = false;
  }
  void Field(std::string_view text) {
    Separate();
    AppendCsvField(out_, text, delimiter_);
  }
  void EndRow() {
    out_ += settings_.lineEnd;
    atRowStart_ = true;
  }

  WriterSettings settings_;
  std::string& out_;
  char delimiter_;
  bool atRowStart_ = true;
};

// Names made unique: a name already taken gets "_2", "_3", ... behind it.
std::string UniqueName(std::vector<std::string>& taken, const std::string& name) {
  std::string unique = name;
  for (int n = 2; std::find(taken.begin(), taken.end(), unique) != taken.end(); ++n) {
    unique = name + "_" + std::to_string(n);
  }
  taken.push_back(unique);
  return unique;
}

class GeoJsonWriter final : public ResultWriter {
 public:
  GeoJsonWriter(const WriterSettings& settings, std::string& out)
      : settings_(settings), out_(out) {}

  void Begin(const std::vector<std::string>& columns) override {
    std::vector<std::string> taken;
    for (const std::string& column : columns) keys_.push_back(Key(taken, column));
    // to-latlong has its Carter text among the input's columns already.
    if (settings_.direction == Direction::ToCarter) carterKey_ = Key(taken, "carter");
    errorKey_ = Key(taken, "error");
    // NAD27 named the way GDAL reads it; RFC 7946 readers ignore the member.
    out_ += R"({"type":"FeatureCollection",)";
    out_ += R"("crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::4267"}},)";
    out_ += R"("features":[)";
    out_ += settings_.lineEnd;
  }

  void Write(const Record& record, const Outcome& outcome) override {
    if (written_ > 0) {
      out_ += ',';
      out_ += settings_.lineEnd;
    }
    ++written_;
    out_ += R"({"type":"Feature","geometry":)";
    if (outcome.converted && outcome.hasPoint) {
      out_ += R"({"type":"Point","coordinates":[)";
      // West is negative whatever sign the input gave; the state lies wholly west.
      AppendNumber(out_, outcome.longitude > 0 ? -outcome.longitude : outcome.longitude);
      out_ += ',';
      AppendNumber(out_, outcome.latitude);
      out_ += "]}";
    } else {
      out_ += "null";
    }
    out_ += R"(,"properties":{)";
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      out_ += keys_[i];
      AppendJsonString(out_, i < record.fields.size() ? record.fields[i] : std::string_view());
      out_ += ',';
    }
    if (!carterKey_.empty()) {
      out_ += carterKey_;
      if (outcome.converted) {
        AppendJsonString(out_, outcome.carter);
      } else {
        out_ += "null";
      }
      out_ += ',';
    }
    out_ += errorKey_;
    if (outcome.converted) {
      out_ += "null";
    } else {
      AppendJsonString(out_, outcome.error);
    }
    out_ += "}}";
  }

  void End() override {
    if (written_ > 0) out_ += settings_.lineEnd;
    out_ += "]}";
    out_ += settings_.lineEnd;
  }

 private:
  // A property name as JSON, with its colon.
  static std::string Key(std::vector<std::string>& taken, const std::string& name) {
    std::string key;
    AppendJsonString(key, UniqueName(taken, name));
    key += ':';
    return key;
  }

  WriterSettings settings_;
  std::string& out_;
  std::vector<std::string> keys_;
  std::string carterKey_;
  std::string errorKey_;
  std::size_t written_ = 0;
};

}  // namespace

std::unique_ptr<ResultWriter> MakeWriter(const WriterSettings& settings, std::string& out) {
  switch (settings.format) {
    case OutputFormat::Text:
      return std::make_unique<TextWriter>(settings, out);
    case OutputFormat::Csv:
    case OutputFormat::Tsv:
      return std::make_unique<CsvWriter>(settings, out);
    case OutputFormat::GeoJson:
      return std::make_unique<GeoJsonWriter>(settings, out);
  }
  return nullptr;
}

}  // namespace carter::cli
