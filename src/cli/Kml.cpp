// KML results.
#include "cli/Kml.hpp"

#include <vector>

namespace carter::cli {

template <typename Text>
void AppendXmlText(Text& out, std::string_view text) {
  while (!text.empty()) {
    // Unsigned, as plain char may be signed, and bytes from 0x80 up would then compare as less
    // than 0x20.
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
            // A length of 0 marks a bad byte; without this nothing would be removed below and the
            // loop would not end.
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
// The template's body is in this file, so other files can link only with the types instantiated
// here; another Text type needs its own line.
template void AppendXmlText(std::string&, std::string_view);
template void AppendXmlText(OutputText&, std::string_view);

namespace {

// Converted records go to out_ as they come; failed ones collect in failed_ until End, so memory
// grows with the failures. Begin must come first and End last, as Begin opens the Document and the
// first Folder and End closes them.
class KmlWriter final : public ResultWriter {
 public:
  KmlWriter(const WriterSettings& settings, OutputText& out) : settings_(settings), out_(out) {}

  std::vector<std::string> Begin(const std::vector<std::string>& columns) override {
    columns_ = columns;
    // The point is the placemark's own; input data named latitude or longitude is replaced.
    const std::vector<AddedColumn> added =
        settings_.direction == Direction::ToLatLong
            ? std::vector<AddedColumn>{{"latitude", false}, {"longitude", false}, {"error", true}}
            : std::vector<AddedColumn>{{"carter", true}, {"error", true}};
    places_ = PlaceColumns(columns, added, settings_.keepColumns);
    Line(R"(<?xml version="1.0" encoding="UTF-8"?>)");
    Line(R"(<kml xmlns="http://www.opengis.net/kml/2.2">)");
    Line("<Document>");
    Line("<Folder><name>Converted</name>");
    return places_.replacedNames;
  }

  void Write(const Record& record, const Outcome& outcome) override {
    OutputText& out = outcome.converted ? out_ : failed_;
    out += "<Placemark><name>";
    // The name is the identifier, else the Carter text, else the cells joined by spaces: 37.51 and
    // -85.03 give "37.51 -85.03". An identifier that is present but empty still wins.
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
    // Added column k's value: the error of a record that failed, to-carter's text, the point.
    std::string number;
    // For a coordinate the view points into number, which the next call rewrites, so each result
    // must be written out before the next is asked for.
    const auto value = [&](std::size_t k) -> std::string_view {
      if (k + 1 == places_.names.size())
        return outcome.converted ? std::string_view() : outcome.error;
      if (!outcome.converted) return {};
      if (settings_.direction == Direction::ToCarter) return outcome.carter;
      number.clear();
      AppendDegrees(number, k == 0 ? outcome.latitude : outcome.longitude, settings_.precision);
      return number;
    };
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const std::size_t k = places_.replacedBy[i];
      if (k != std::string::npos) {
        Data(out, places_.names[k], value(k));
      } else {
        // A short record still gets an element for each input column, empty where it has no cell.
        Data(out, columns_[i], i < record.fields.size() ? record.fields[i] : std::string_view());
      }
    }
    const std::size_t error = places_.names.size() - 1;
    for (std::size_t k = 0; k < places_.names.size(); ++k) {
      // Replaced columns were written in place by the loop above. Of the rest, to-latlong keeps
      // only the error, as the point holds the numbers; to-carter writes its text or the error,
      // depending on the outcome.
      if (places_.replaces[k] != std::string::npos || !added_(k)) continue;
      // A converted record has no error to say.
      if (k == error && outcome.converted) continue;
      if (k != error && !outcome.converted) continue;
      Data(out, places_.names[k], value(k));
    }
    out += "</ExtendedData>";
    if (outcome.converted) {
      out += "<Point><coordinates>";
      // KML puts longitude first, and a positive one is turned west: latitude 37.51 with longitude
      // 85.03 gives -85.03,37.51 at two decimals.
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
    // The first Folder is written even when empty, this one only if a record failed. Each
    // placemark in failed_ already ends with lineEnd, so the text is appended as it is.
    if (!failed_.Empty()) {
      Line("<Folder><name>Not converted</name>");
      out_ += failed_.View();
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
  static void Data(OutputText& out, std::string_view name, std::string_view value) {
    out += "<Data name=\"";
    // The name stands inside a quoted attribute, which works because AppendXmlText escapes quotes
    // too: a"b becomes a&quot;b.
    AppendXmlText(out, name);
    out += "\"><value>";
    AppendXmlText(out, value);
    out += "</value></Data>";
  }

  // Whether added column k is written when no input column holds its name.
  bool added_(std::size_t k) const {
    return settings_.direction == Direction::ToCarter || k + 1 == places_.names.size();
  }

  WriterSettings settings_;
  ColumnPlaces places_;
  OutputText& out_;
  std::vector<std::string> columns_;
  // The records that failed, written in their own folder at the end.
  OutputText failed_;
};

}  // namespace

// The writer copies settings but keeps a reference to out, so out must outlive it.
std::unique_ptr<ResultWriter> MakeKmlWriter(const WriterSettings& settings, OutputText& out) {
  return std::make_unique<KmlWriter>(settings, out);
}

}  // namespace carter::cli
