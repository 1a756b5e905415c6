// GeoPackage results through the GeoPackage file writer.
#include "cli/GeoPackageWriter.hpp"

#include <cstdlib>

#include "cli/GeoPackage.hpp"

namespace carter::cli {

namespace {

class GeoPackageWriter final : public ResultWriter {
 public:
  GeoPackageWriter(const WriterSettings& settings, std::string path, std::string layer, Datum datum)
      : settings_(settings),
        path_(std::move(path)),
        layer_(std::move(layer)),
        datum_(std::move(datum)) {}

  void Begin(const std::vector<std::string>& columns) override {
    std::vector<GeoPackage::Field> fields;
    for (const std::string& column : columns)
      fields.push_back({column, GeoPackage::FieldType::Text});
    if (settings_.direction == Direction::ToLatLong) {
      fields.push_back({"latitude", GeoPackage::FieldType::Real});
      fields.push_back({"longitude", GeoPackage::FieldType::Real});
    } else {
      fields.push_back({"carter", GeoPackage::FieldType::Text});
    }
    fields.push_back({"error", GeoPackage::FieldType::Text});
    columns_ = columns.size();
    values_.resize(fields.size());
    texts_.resize(fields.size());
    if (!file_.Create(path_, layer_, datum_, fields, problem_)) failed_ = true;
  }

  void Write(const Record& record, const Outcome& outcome) override {
    if (failed_) return;
    std::size_t at = 0;
    for (; at < columns_; ++at) {
      Text(at, at < record.fields.size() ? record.fields[at] : std::string_view());
    }
    const bool point = outcome.converted && outcome.hasPoint;
    // The numbers as the other formats write them, with the decimals asked for.
    const double latitude = point ? Rounded(outcome.latitude) : 0.0;
    const double longitude =
        point ? Rounded(outcome.longitude > 0 ? -outcome.longitude : outcome.longitude) : 0.0;
    if (settings_.direction == Direction::ToLatLong) {
      values_[at++] = point ? GeoPackage::Value(latitude) : GeoPackage::Value();
      values_[at++] = point ? GeoPackage::Value(longitude) : GeoPackage::Value();
    } else {
      Text(at++, outcome.converted ? outcome.carter : std::string_view());
    }
    Text(at, outcome.converted ? std::string_view() : outcome.error);
    std::optional<std::pair<double, double>> geometry;
    if (point) geometry = std::pair{longitude, latitude};
    if (!file_.Add(geometry, values_, problem_)) failed_ = true;
  }

  void End() override {
    if (!failed_ && !file_.Finish(problem_)) failed_ = true;
  }

  std::string_view Problem() const override { return failed_ ? problem_ : std::string_view(); }

 private:
  // A text field, NULL when empty, always valid UTF-8 (a byte that is no part of a valid
  // sequence becomes U+FFFD, as in the other formats).
  void Text(std::size_t at, std::string_view text) {
    if (text.empty()) {
      values_[at] = GeoPackage::Value();
      return;
    }
    std::size_t valid = 0;
    while (valid < text.size()) {
      const std::size_t length = Utf8SequenceLength(text.substr(valid));
      if (length == 0) break;
      valid += length;
    }
    if (valid == text.size()) {
      values_[at] = text;
      return;
    }
    std::string& copy = texts_[at];
    copy.clear();
    while (!text.empty()) {
      const std::size_t length = Utf8SequenceLength(text);
      if (length == 0) {
        copy += "\xEF\xBF\xBD";
        text.remove_prefix(1);
      } else {
        copy += text.substr(0, length);
        text.remove_prefix(length);
      }
    }
    values_[at] = std::string_view(copy);
  }

  double Rounded(double value) const {
    std::string text;
    AppendDegrees(text, value, settings_.precision);
    return std::strtod(text.c_str(), nullptr);
  }

  WriterSettings settings_;
  std::string path_;
  std::string layer_;
  Datum datum_;
  GeoPackage file_;
  std::size_t columns_ = 0;
  std::vector<GeoPackage::Value> values_;
  // Texts made valid UTF-8, one a field.
  std::vector<std::string> texts_;
  std::string problem_;
  bool failed_ = false;
};

}  // namespace

bool GeoPackagesAvailable() {
  return true;
}

std::unique_ptr<ResultWriter> MakeGeoPackageWriter(const WriterSettings& settings,
                                                   const std::string& path,
                                                   const std::string& layer, const Datum& datum,
                                                   std::string&) {
  return std::make_unique<GeoPackageWriter>(settings, path, layer, datum);
}

}  // namespace carter::cli
