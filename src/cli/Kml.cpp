// KML results.
#include "cli/Kml.hpp"

#include <vector>

namespace carter::cli {

void AppendXmlText(std::string& out, std::string_view text) {
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.front());
    std::size_t length = 1;
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          out += "\xEF\xBF\xBD";
        } else if (c >= 0x80) {
          length = Utf8SequenceLength(text);
          if (length == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD, the replacement character
            length = 1;
          } else {
            out += text.substr(0, length);
          }
        } else {
          out += static_cast<char>(c);
        }
    }
    text.remove_prefix(length);
  }
}

namespace {

class KmlWriter final : public ResultWriter {
 public:
  KmlWriter(const WriterSettings& settings, std::string& out) : settings_(settings), out_(out) {}

  void Begin(const std::vector<std::string>& columns) override {
    columns_ = columns;
    Line(R"(<?xml version="1.0" encoding="UTF-8"?>)");
    Line(R"(<kml xmlns="http://www.opengis.net/kml/2.2">)");
    Line("<Document>");
    Line("<Folder><name>Converted</name>");
  }

  void Write(const Record& record, const Outcome& outcome) override {
    std::string& out = outcome.converted ? out_ : failed_;
    out += "<Placemark><name>";
    if (outcome.id) {
      AppendXmlText(out, *outcome.id);
    } else if (!outcome.carter.empty()) {
      AppendXmlText(out, outcome.carter);
    } else {
      for (std::size_t i = 0; i < record.fields.size(); ++i) {
        if (i > 0) out += ' ';
        AppendXmlText(out, record.fields[i]);
      }
    }
    out += "</name>";
    if (!outcome.converted) {
      out += "<description>";
      AppendXmlText(out, outcome.error);
      out += "</description>";
    }
    out += "<ExtendedData>";
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      Data(out, columns_[i], i < record.fields.size() ? record.fields[i] : std::string_view());
    }
    if (settings_.direction == Direction::ToCarter && outcome.converted) {
      Data(out, "carter", outcome.carter);
    }
    if (!outcome.converted) Data(out, "error", outcome.error);
    out += "</ExtendedData>";
    if (outcome.converted) {
      out += "<Point><coordinates>";
      AppendDegrees(out, outcome.longitude > 0 ? -outcome.longitude : outcome.longitude,
                    settings_.precision);
      out += ',';
      AppendDegrees(out, outcome.latitude, settings_.precision);
      out += "</coordinates></Point>";
    }
    out += "</Placemark>";
    out += settings_.lineEnd;
  }

  void End() override {
    Line("</Folder>");
    if (!failed_.empty()) {
      Line("<Folder><name>Not converted</name>");
      out_ += failed_;
      Line("</Folder>");
    }
    Line("</Document>");
    Line("</kml>");
  }

 private:
  void Line(std::string_view text) {
    out_ += text;
    out_ += settings_.lineEnd;
  }
  static void Data(std::string& out, std::string_view name, std::string_view value) {
    out += "<Data name=\"";
    AppendXmlText(out, name);
    out += "\"><value>";
    AppendXmlText(out, value);
    out += "</value></Data>";
  }

  WriterSettings settings_;
  std::string& out_;
  std::vector<std::string> columns_;
  // The records that failed, written in their own folder at the end.
  std::string failed_;
};

}  // namespace

std::unique_ptr<ResultWriter> MakeKmlWriter(const WriterSettings& settings, std::string& out) {
  return std::make_unique<KmlWriter>(settings, out);
}

}  // namespace carter::cli
