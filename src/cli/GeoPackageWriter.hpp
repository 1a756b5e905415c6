// GeoPackage results: one point layer, a feature for every record (a NULL geometry for one that
// was not converted), every input column as a TEXT field (an empty cell NULL), then latitude and
// longitude as REAL fields (to-latlong) or the Carter text (to-carter), and the error.
#pragma once

#include <memory>
#include <string>

#include "cli/Datum.hpp"
#include "cli/Writers.hpp"

namespace carter::cli {

// Whether this build writes GeoPackages (it was built with SQLite).
bool GeoPackagesAvailable();

// A writer of the GeoPackage at path (an empty file, or none yet), its layer named layer, its
// points in datum's CRS; nullptr with the reason in problem.
std::unique_ptr<ResultWriter> MakeGeoPackageWriter(const WriterSettings& settings,
                                                   const std::string& path,
                                                   const std::string& layer, const Datum& datum,
                                                   std::string& problem);

}  // namespace carter::cli
