// An OGC GeoPackage of one point layer, written through SQLite: the tables every GeoPackage
// holds (gpkg_spatial_ref_sys, gpkg_contents, gpkg_geometry_columns), the features with their
// fields, and an R-tree spatial index as GDAL makes it, filled as the features are added. The
// whole file is written in one transaction; a run that fails leaves its file to be removed.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/Datum.hpp"

namespace carter::cli {

class GeoPackage {
 public:
  enum class FieldType { Text, Real };
  struct Field {
    std::string name;
    FieldType type = FieldType::Text;
  };
  // A field's value: NULL, a text or a real.
  using Value = std::variant<std::monostate, std::string_view, double>;

  GeoPackage() = default;
  ~GeoPackage();
  GeoPackage(const GeoPackage&) = delete;
  GeoPackage& operator=(const GeoPackage&) = delete;

  // Makes the GeoPackage in the file at path, which is empty or does not exist yet: a layer
  // named layer with its points in the CRS of datum and the fields given. A name that SQLite
  // takes for one already used (it ignores case), or fid or geom, gets "_2", "_3", ... behind
  // it. false with the reason in error.
  bool Create(const std::string& path, const std::string& layer, const Datum& datum,
              const std::vector<Field>& fields, std::string& error);

  // The field names as the layer has them.
  const std::vector<std::string>& FieldNames() const { return names_; }

  // One feature: its point, or none (a NULL geometry), and a value for each field in order.
  bool Add(std::optional<std::pair<double, double>> longitudeLatitude,
           const std::vector<Value>& values, std::string& error);

  // The layer's extent, the index's triggers, the transaction committed and the file closed.
  bool Finish(std::string& error);

 private:
  bool Run(const std::string& sql, std::string& error);
  std::string Failure(std::string_view what) const;

  sqlite3* database_ = nullptr;
  sqlite3_stmt* insertFeature_ = nullptr;
  sqlite3_stmt* insertIndex_ = nullptr;
  std::string path_;
  std::string layer_;
  int srsId_ = 0;
  std::vector<std::string> names_;
  std::vector<unsigned char> geometry_;
  // The extent of the points added.
  double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
  std::size_t points_ = 0;
};

}  // namespace carter::cli
