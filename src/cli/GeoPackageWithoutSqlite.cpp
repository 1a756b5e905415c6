// GeoPackage results in a build without SQLite: none.
#include "cli/GeoPackageWriter.hpp"

namespace carter::cli {

bool GeoPackagesAvailable() {
  return false;
}

// Sets problem and returns a null pointer whatever the arguments, so a caller must check the
// result before using it. The signature matches the one in the SQLite build, so callers compile
// unchanged with either file.
std::unique_ptr<ResultWriter> MakeGeoPackageWriter(const WriterSettings&, const std::string&,
                                                   const std::string&, const Datum&,
                                                   std::string& problem) {
  problem =
      "this carter was built without SQLite and cannot write GeoPackages; write GeoJSON "
      "(--to geojson), or use a carter built with SQLite (Debian package libsqlite3-dev)";
  return nullptr;
}

}  // namespace carter::cli
