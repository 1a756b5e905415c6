// Text, csv/tsv and GeoJSON results.
#include "cli/Writers.hpp"

#include <algorithm>
#include <carter/carter.hpp>
#include <cmath>

#include "platform/ByteScan.hpp"

namespace carter::cli {

namespace {

// Room for a number that AppendPair writes in place.
constexpr std::size_t ShortNumberRoom = 1 + 19 + 1 + MaxDegreesDecimals;

bool IsShortNumber(double value) {
  return std::fabs(value) < 0x1p63;
}

// The most characters WriteCsvField writes for a field of that size: quotes around it, and
// every character a doubled quote.
constexpr std::size_t CsvFieldRoom(std::size_t size) {
  return 2 * size + 2;
}

// A csv field at out, quoted when it holds the delimiter, a quote, CR or LF; returns the end.
char* WriteCsvField(char* out, std::string_view field, char delimiter) {
  const platform::ByteSet specials(delimiter, '"', '\r', '\n');
  if (platform::FindFirstOf(field, 0, specials) == field.size()) {
    for (const char c : field) *out++ = c;
    return out;
  }
  *out++ = '"';
  for (const char c : field) {
    if (c == '"') *out++ = '"';
    *out++ = c;
  }
  *out++ = '"';
  return out;
}

}  // namespace

void AppendNumber(std::string& out, double value) {
  char text[MaxDegreesTextLength];
  out.append(text, static_cast<std::size_t>(WriteDegrees(text, value) - text));
}

void AppendPair(std::string& out, double first, char separator, double second) {
  // Room for both numbers made once and each written in place, when they are short, as every
  // latitude and longitude is: below 2^63 a sign, 19 digits, the point and the decimals at most.
  if (!(IsShortNumber(first) && IsShortNumber(second))) {
    AppendNumber(out, first);
    out += separator;
    AppendNumber(out, second);
    return;
  }
  const std::size_t start = out.size();
  out.resize(start + 2 * ShortNumberRoom + 1);
  char* at = WriteDegrees(out.data() + start, first);
  *at++ = separator;
  at = WriteDegrees(at, second);
  out.resize(static_cast<std::size_t>(at - out.data()));
}

void AppendCsvField(std::string& out, std::string_view field, char delimiter) {
  const std::size_t start = out.size();
  out.resize(start + CsvFieldRoom(field.size()));
  const char* end = WriteCsvField(out.data() + start, field, delimiter);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

namespace {

// The length of the valid UTF-8 sequence at the front of text, or 0 when its first byte starts
// none (a stray continuation byte, an overlong form, a surrogate, a value above U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(0);
  if (first < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0) low = 0xA0;   // no overlong form
    if (first == 0xED) high = 0x9F;  // no surrogate
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;   // no overlong form
    if (first == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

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
    if (outcome.id) {
      out_ += *outcome.id;
      out_ += '\t';
    }
    if (!outcome.converted) {
      out_ += '*';
    } else if (settings_.direction == Direction::ToLatLong) {
      AppendPair(out_, outcome.latitude, ' ', outcome.longitude);
    } else {
      out_ += outcome.carter;
    }
    out_ += settings_.lineEnd;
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

  // The row written in room made for its longest text once: the input's fields, the new columns
  // and the error, each after a delimiter but the first, then the line end.
  void Write(const Record& record, const Outcome& outcome) override {
    const bool toLatLong = settings_.direction == Direction::ToLatLong;
    const bool numbers = toLatLong && outcome.converted;
    const bool shortNumbers = IsShortNumber(outcome.latitude) && IsShortNumber(outcome.longitude);
    std::size_t room = record.fields.size() + 3 + CsvFieldRoom(outcome.error.size()) +
                       settings_.lineEnd.size() + outcome.carter.size();
    if (numbers) room += 2 * (shortNumbers ? ShortNumberRoom : MaxDegreesTextLength);
    for (const std::string_view field : record.fields) room += CsvFieldRoom(field.size());
    const std::size_t start = out_.size();
    out_.resize(start + room);
    char* at = out_.data() + start;
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
      if (i > 0) *at++ = delimiter_;
      at = WriteCsvField(at, record.fields[i], delimiter_);
    }
    if (!record.fields.empty()) *at++ = delimiter_;
    if (toLatLong) {
      if (numbers) at = WriteDegrees(at, outcome.latitude);
      *at++ = delimiter_;
      if (numbers) at = WriteDegrees(at, outcome.longitude);
    } else if (outcome.converted) {
      // A Carter text holds no delimiter, quote or line end.
      at = std::copy(outcome.carter.begin(), outcome.carter.end(), at);
    }
    *at++ = delimiter_;
    at = WriteCsvField(at, outcome.error, delimiter_);
    at = std::copy(settings_.lineEnd.begin(), settings_.lineEnd.end(), at);
    out_.resize(static_cast<std::size_t>(at - out_.data()));
  }

  void End() override {}

 private:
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
      AppendPair(out_, outcome.longitude > 0 ? -outcome.longitude : outcome.longitude, ',',
                 outcome.latitude);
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
