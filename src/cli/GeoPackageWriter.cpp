// GeoPackage results through the GeoPackage file writer.
#include "cli/GeoPackageWriter.hpp"

#include <cstdlib>

#include "cli/GeoPackage.hpp"

namespace carter::cli {

namespace {

// Begin creates the file and fixes the field order, Write adds one feature a record in that order,
// End finishes the file. The first failure sets failed_ and leaves its reason in problem_; after
// it Write and End do nothing, so the reason is not overwritten.
class GeoPackageWriter final : public ResultWriter {
 public:
  GeoPackageWriter(const WriterSettings& settings, std::string path, std::string layer, Datum datum)
      : settings_(settings),
        path_(std::move(path)),
        layer_(std::move(layer)),
        datum_(std::move(datum)) {}

  std::vector<std::string> Begin(const std::vector<std::string>& columns) override {
    const bool toLatLong = settings_.direction == Direction::ToLatLong;
    const std::vector<AddedColumn> added =
        toLatLong
            ? std::vector<AddedColumn>{{"latitude", true}, {"longitude", true}, {"error", true}}
            : std::vector<AddedColumn>{{"carter", true}, {"error", true}};
    places_ = PlaceColumns(columns, added, settings_.keepColumns);
    // The added columns' types: to-latlong's numbers, then texts.
    const auto typeOf = [toLatLong](std::size_t k) {
      return toLatLong && k < 2 ? GeoPackage::FieldType::Real : GeoPackage::FieldType::Text;
    };
    // Input columns keep their places, an added column standing in for one it replaces; the added
    // columns left over follow. If latitude replaces input column 1 of {id, latitude}, the fields
    // are id, latitude, longitude, error, both numbers REAL.
    std::vector<GeoPackage::Field> fields;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const std::size_t k = places_.replacedBy[i];
      fields.push_back(k == std::string::npos
                           ? GeoPackage::Field{columns[i], GeoPackage::FieldType::Text}
                           : GeoPackage::Field{places_.names[k], typeOf(k)});
    }
    for (std::size_t k = 0; k < added.size(); ++k) {
      if (places_.replaces[k] == std::string::npos) fields.push_back({places_.names[k], typeOf(k)});
    }
    columns_ = columns.size();
    values_.resize(fields.size());
    // Sized here and not while records are written: values_ may hold views into these strings, and
    // a resize could move them.
    texts_.resize(fields.size());
    if (!file_.Create(path_, layer_, datum_, fields, problem_)) failed_ = true;
    return places_.replacedNames;
  }

  void Write(const Record& record, const Outcome& outcome) override {
    if (failed_) return;
    const bool point = outcome.converted && outcome.hasPoint;
    // The numbers as the other formats write them, with the decimals asked for.
    const double latitude = point ? Rounded(outcome.latitude) : 0.0;
    // A positive longitude is turned west: 85.03 and -85.03 both give -85.03.
    const double longitude =
        point ? Rounded(outcome.longitude > 0 ? -outcome.longitude : outcome.longitude) : 0.0;
    // Added column k into field at.
    const auto added = [&](std::size_t k, std::size_t at) {
      const bool isError = k + 1 == places_.names.size();
      if (isError) {
        Text(at, outcome.converted ? std::string_view() : outcome.error);
      } else if (settings_.direction == Direction::ToLatLong) {
        values_[at] =
            point ? GeoPackage::Value(k == 0 ? latitude : longitude) : GeoPackage::Value();
      } else {
        Text(at, outcome.converted ? outcome.carter : std::string_view());
      }
    };
    // Fills the slots in the order in which Begin declared the fields; change one without the
    // other and values land in the wrong field. Each slot is set anew, so nothing stays from the
    // record before.
    std::size_t at = 0;
    for (; at < columns_; ++at) {
      const std::size_t k = places_.replacedBy[at];
      if (k != std::string::npos) {
        added(k, at);
      } else {
        // A record shorter than the header gets NULL in its missing fields; cells beyond the
        // header are dropped.
        Text(at, at < record.fields.size() ? record.fields[at] : std::string_view());
      }
    }
    for (std::size_t k = 0; k < places_.names.size(); ++k) {
      if (places_.replaces[k] == std::string::npos) added(k, at++);
    }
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
    // Valid text goes on as a view without a copy, so the record and outcome must stay alive until
    // Add has run.
    if (valid == text.size()) {
      values_[at] = text;
      return;
    }
    // One string a field: with a shared one, a second repaired text in the same record would
    // overwrite the first before Add reads it.
    std::string& copy = texts_[at];
    copy.clear();
    while (!text.empty()) {
      const std::size_t length = Utf8SequenceLength(text);
      if (length == 0) {
        copy += "\xEF\xBF\xBD";
        // Only one byte is skipped, so reading resumes at the next: a, 0xFF, b becomes a, U+FFFD,
        // b.
        text.remove_prefix(1);
      } else {
        copy += text.substr(0, length);
        text.remove_prefix(length);
      }
    }
    values_[at] = std::string_view(copy);
  }

  double Rounded(double value) const {
    // Through text and back, so that the stored number equals the printed one: at two decimals
    // 37.5149 becomes the double nearest to 37.51.
    std::string text;
    AppendDegrees(text, value, settings_.precision);
    return std::strtod(text.c_str(), nullptr);
  }

  WriterSettings settings_;
  ColumnPlaces places_;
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

// Does not touch the file or the last argument: the file is created in Begin, and a failure there
// shows in the writer's Problem().
std::unique_ptr<ResultWriter> MakeGeoPackageWriter(const WriterSettings& settings,
                                                   const std::string& path,
                                                   const std::string& layer, const Datum& datum,
                                                   std::string&) {
  return std::make_unique<GeoPackageWriter>(settings, path, layer, datum);
}

}  // namespace carter::cli
