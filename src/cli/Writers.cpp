// Text, csv/tsv and GeoJSON results; KML and GeoPackage in files of their own.
#include "cli/Writers.hpp"

#include <algorithm>
#include <carter/carter.hpp>
#include <cctype>
#include <utility>

#include "cli/Kml.hpp"
#include "cli/UniqueNames.hpp"
#include "cli/Utf8.hpp"
#include "platform/ByteScan.hpp"

namespace carter::cli {

bool SameColumnName(std::string_view a, std::string_view b) {
  const auto trim = [](std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::string_view();
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
  };
  a = trim(a);
  b = trim(b);
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

ColumnPlaces PlaceColumns(const std::vector<std::string>& columns,
                          const std::vector<AddedColumn>& added, bool keepColumns) {
  constexpr std::size_t none = std::string::npos;
  ColumnPlaces places;
  places.replacedBy.assign(columns.size(), none);
  std::vector<std::string> taken(columns.begin(), columns.end());
  const auto isTaken = [&taken](std::string_view name) {
    return std::any_of(taken.begin(), taken.end(),
                       [name](const std::string& other) { return SameColumnName(other, name); });
  };
  for (std::size_t k = 0; k < added.size(); ++k) {
    std::size_t replaces = none;
    if (!keepColumns) {
      for (std::size_t i = 0; i < columns.size() && replaces == none; ++i) {
        if (places.replacedBy[i] == none && SameColumnName(columns[i], added[k].name)) {
          replaces = i;
        }
      }
    }
    std::string name(added[k].name);
    if (replaces != none) {
      places.replacedBy[replaces] = k;
      places.replacedNames.push_back(columns[replaces]);
    } else if (added[k].appended) {
      for (int n = 2; isTaken(name); ++n)
        name = std::string(added[k].name) + "_" + std::to_string(n);
      taken.push_back(name);
    }
    places.names.push_back(std::move(name));
    places.replaces.push_back(replaces);
  }
  return places;
}

template <typename Text>
void AppendDegrees(Text& out, double value, int decimals) {
  char text[MaxDegreesTextLength];
  const char* const end = WriteDegrees(text, value, decimals);
  out += std::string_view(text, static_cast<std::size_t>(end - text));
}
template void AppendDegrees(std::string&, double, int);
template void AppendDegrees(OutputText&, double, int);

CsvQuotedBytes CsvQuotedBytesOf(char delimiter) {
  return CsvQuotedBytes(delimiter, '"', '\r', '\n');
}

template <typename Text>
void AppendJsonString(Text& out, std::string_view text) {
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
template void AppendJsonString(std::string&, std::string_view);
template void AppendJsonString(OutputText&, std::string_view);

namespace {

// An identifier in front of a text result, kept on its line and apart from the result: a line
// end or a tab inside it written as \n, \r or \t, a backslash as \\.
void AppendEscapedIdentifier(OutputText& out, std::string_view id) {
  for (const char c : id) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
}

class TextWriter final : public ResultWriter {
 public:
  TextWriter(const WriterSettings& settings, OutputText& out) : settings_(settings), out_(out) {}

  std::vector<std::string> Begin(const std::vector<std::string>&) override { return {}; }

  void Write(const Record&, const Outcome& outcome) override {
    if (outcome.blank) {
      // A comment line as it stands; an empty record as an empty line.
      out_ += outcome.rest;
      out_ += settings_.lineEnd;
      return;
    }
    if (outcome.id) {
      AppendEscapedIdentifier(out_, *outcome.id);
      out_ += '\t';
    }
    if (!outcome.converted) {
      out_ += '*';
    } else if (settings_.direction == Direction::ToLatLong) {
      // The two numbers and the space between them, written straight into the output.
      const bool latitudeFirst = settings_.order == Order::LatLong;
      char* end = out_.Room(2 * MaxDegreesTextLength + 1);
      end = WriteDegrees(end, latitudeFirst ? outcome.latitude : outcome.longitude,
                         settings_.precision);
      *end++ = ' ';
      end = WriteDegrees(end, latitudeFirst ? outcome.longitude : outcome.latitude,
                         settings_.precision);
      out_.Wrote(end);
    } else {
      out_ += outcome.carter;
    }
    if (!outcome.rest.empty()) out_ += outcome.rest;
    out_ += settings_.lineEnd;
  }

  void End() override {}

 private:
  WriterSettings settings_;
  OutputText& out_;
};

class CsvWriter final : public ResultWriter {
 public:
  CsvWriter(const WriterSettings& settings, OutputText& out)
      : settings_(settings),
        out_(out),
        delimiter_(settings.format == OutputFormat::Tsv ? '\t' : settings.delimiter),
        quoted_(CsvQuotedBytesOf(delimiter_)) {}

  std::vector<std::string> Begin(const std::vector<std::string>& columns) override {
    if (settings_.byteOrderMark) out_ += "\xEF\xBB\xBF";
    const bool latitudeFirst = settings_.order == Order::LatLong;
    const std::vector<AddedColumn> added =
        settings_.direction == Direction::ToLatLong
            ? std::vector<AddedColumn>{{latitudeFirst ? "latitude" : "longitude", true},
                                       {latitudeFirst ? "longitude" : "latitude", true},
                                       {"error", true}}
            : std::vector<AddedColumn>{{"carter", true}, {"error", true}};
    places_ = PlaceColumns(columns, added, settings_.keepColumns);
    for (std::size_t k = 0; k < added.size(); ++k) {
      if (places_.replaces[k] == std::string::npos) appended_.push_back(k);
    }
    const std::vector<std::string_view> names(columns.begin(), columns.end());
    const std::vector<std::string_view> addedNames(places_.names.begin(), places_.names.end());
    WriteRow(names, addedNames.data());
    return places_.replacedNames;
  }

  void Write(const Record& record, const Outcome& outcome) override {
    // The values of the added columns: the first and second number of the point, or the Carter
    // text; the last, the error. Empty for a record that was not converted.
    std::string_view values[MaxAdded];
    char numbers[2][MaxDegreesTextLength];
    const std::size_t error = places_.names.size() - 1;
    if (outcome.converted && settings_.direction == Direction::ToCarter) {
      values[0] = outcome.carter;
    } else if (outcome.converted) {
      const bool latitudeFirst = settings_.order == Order::LatLong;
      for (std::size_t k = 0; k < 2; ++k) {
        const double value = (k == 0) == latitudeFirst ? outcome.latitude : outcome.longitude;
        const char* const end = WriteDegrees(numbers[k], value, settings_.precision);
        values[k] = std::string_view(numbers[k], static_cast<std::size_t>(end - numbers[k]));
      }
    }
    if (!outcome.error.empty()) {
      // A message shows a byte of the input that is no UTF-8 as \xC2, as everywhere.
      message_.clear();
      AppendValidUtf8(message_, outcome.error);
      values[error] = message_;
    }
    WriteRow(record.fields, values);
  }

  void End() override {}

 private:
  // Columns added at most: latitude, longitude and error.
  static constexpr std::size_t MaxAdded = 3;

  // A row: the input's fields, each replaced column's by the value of the added column, then the
  // values of the added columns that come after them; written in room made for it at once.
  void WriteRow(const std::vector<std::string_view>& fields, const std::string_view* values) {
    std::size_t room = settings_.lineEnd.size();
    for (const std::string_view field : fields) room += CsvFieldRoom(field) + 1;
    for (std::size_t k = 0; k < places_.names.size(); ++k) room += CsvFieldRoom(values[k]) + 1;
    char* const first = out_.Room(room);
    char* at = first;
    // Each field with the delimiter after it; the last one's gives way to the line end.
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const std::size_t k =
          i < places_.replacedBy.size() ? places_.replacedBy[i] : std::string::npos;
      at = WriteCsvField(at, k == std::string::npos ? fields[i] : values[k], quoted_);
      *at++ = delimiter_;
    }
    for (const std::size_t k : appended_) {
      at = WriteCsvField(at, values[k], quoted_);
      *at++ = delimiter_;
    }
    if (at != first) --at;
    for (const char c : settings_.lineEnd) *at++ = c;
    out_.Wrote(at);
  }

  WriterSettings settings_;
  OutputText& out_;
  char delimiter_;
  CsvQuotedBytes quoted_;
  ColumnPlaces places_;
  // The added columns that come after the input's columns, in their order.
  std::vector<std::size_t> appended_;
  std::string message_;
};

class GeoJsonWriter final : public ResultWriter {
 public:
  GeoJsonWriter(const WriterSettings& settings, OutputText& out) : settings_(settings), out_(out) {}

  std::vector<std::string> Begin(const std::vector<std::string>& columns) override {
    // to-latlong has its Carter text among the input's columns already, and adds the point's
    // latitude and longitude as numbers.
    const std::vector<AddedColumn> added =
        settings_.direction == Direction::ToLatLong
            ? std::vector<AddedColumn>{{"latitude", true}, {"longitude", true}, {"error", true}}
            : std::vector<AddedColumn>{{"carter", true}, {"error", true}};
    places_ = PlaceColumns(columns, added, settings_.keepColumns);
    // Two input columns of one name would make one JSON member twice.
    UniqueNames names;
    for (const std::string& column : columns) keys_.push_back(Key(names.Of(column)));
    for (std::size_t k = 0; k < added.size(); ++k) {
      if (places_.replaces[k] == std::string::npos) {
        appendedKeys_.push_back({k, Key(names.Of(places_.names[k]))});
      }
    }
    out_ += R"({"type":"FeatureCollection",)";
    // WGS84 is RFC 7946's own CRS, named by nothing; another is named the way GDAL reads it
    // (RFC 7946 readers ignore the member).
    if (settings_.epsg != 4326) {
      out_ += R"("crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::)";
      out_ += std::to_string(settings_.epsg);
      out_ += R"("}},)";
    }
    out_ += R"("features":[)";
    out_ += settings_.lineEnd;
    return places_.replacedNames;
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
      AppendDegrees(out_, outcome.longitude > 0 ? -outcome.longitude : outcome.longitude,
                    settings_.precision);
      out_ += ',';
      AppendDegrees(out_, outcome.latitude, settings_.precision);
      out_ += "]}";
    } else {
      out_ += "null";
    }
    out_ += R"(,"properties":{)";
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      out_ += keys_[i];
      const std::size_t k = places_.replacedBy[i];
      if (k != std::string::npos) {
        Value(k, outcome);
      } else if (i < record.fields.size() && !record.fields[i].empty()) {
        AppendJsonString(out_, record.fields[i]);
      } else {
        // An empty cell holds no value.
        out_ += "null";
      }
      out_ += ',';
    }
    for (const auto& [k, key] : appendedKeys_) {
      out_ += key;
      Value(k, outcome);
      out_ += ',';
    }
    out_.DropLast();
    out_ += "}}";
  }

  void End() override {
    if (written_ > 0) out_ += settings_.lineEnd;
    out_ += "]}";
    out_ += settings_.lineEnd;
  }

 private:
  // A property name as JSON, with its colon.
  static std::string Key(const std::string& name) {
    std::string key;
    AppendJsonString(key, name);
    key += ':';
    return key;
  }

  // The value of added column k: latitude, longitude (numbers) or carter, and error.
  void Value(std::size_t k, const Outcome& outcome) {
    const bool isError = k + 1 == places_.names.size();
    if (isError) {
      if (outcome.converted || outcome.blank) {
        out_ += "null";
      } else {
        // A message shows a byte of the input that is no UTF-8 as \xC2, as everywhere.
        std::string message;
        AppendValidUtf8(message, outcome.error);
        AppendJsonString(out_, message);
      }
    } else if (!outcome.converted || !outcome.hasPoint) {
      out_ += "null";
    } else if (settings_.direction == Direction::ToCarter) {
      AppendJsonString(out_, outcome.carter);
    } else {
      AppendDegrees(out_, k == 0 ? outcome.latitude : outcome.longitude, settings_.precision);
    }
  }

  WriterSettings settings_;
  OutputText& out_;
  std::vector<std::string> keys_;
  ColumnPlaces places_;
  std::vector<std::pair<std::size_t, std::string>> appendedKeys_;
  std::size_t written_ = 0;
};

}  // namespace

std::unique_ptr<ResultWriter> MakeWriter(const WriterSettings& settings, OutputText& out) {
  switch (settings.format) {
    case OutputFormat::Text:
      return std::make_unique<TextWriter>(settings, out);
    case OutputFormat::Csv:
    case OutputFormat::Tsv:
      return std::make_unique<CsvWriter>(settings, out);
    case OutputFormat::GeoJson:
      return std::make_unique<GeoJsonWriter>(settings, out);
    case OutputFormat::Kml:
      return MakeKmlWriter(settings, out);
    case OutputFormat::GeoPackage:
      // Writes a file of its own: made by MakeGeoPackageWriter.
      return nullptr;
  }
  return nullptr;
}

}  // namespace carter::cli
