// Datums other than NAD27, the datum of the Carter grid: a geographic CRS named by the user
// (NAD27, NAD83, WGS84 or EPSG:NNNN), and the shift of points between two such CRSs, done by
// PROJ with the operation it chooses for Kentucky's area. A build without PROJ knows NAD27 alone.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace carter::cli {

// A geographic CRS as --datum names it.
struct Datum {
  // "NAD27", "NAD83", "WGS84", or "EPSG:4258" as the user wrote it, in capitals.
  std::string name;
  // The EPSG code: 4267 for NAD27.
  int epsg = 4267;
  // The CRS's own name, "NAD27", "WGS 84", "ETRS89".
  std::string crsName;
  // Its definition as WKT 1, as GeoPackage files hold it.
  std::string wkt;

  bool IsNad27() const { return epsg == 4267; }
};

// The EPSG codes of the datums known by name.
inline constexpr int Nad27Code = 4267;
inline constexpr int Nad83Code = 4269;
inline constexpr int Wgs84Code = 4326;

// Whether this build shifts points between datums (it was built with PROJ).
bool DatumsAvailable();

// The EPSG code that text names: NAD27, NAD83, WGS84 (any case) or EPSG:NNNN; nullopt with the
// reason in problem. Whether PROJ knows the code is not looked at here.
std::optional<int> DatumCode(std::string_view text, std::string& problem);

// The datum named by text: NAD27, NAD83, WGS84 (any case) or EPSG:NNNN of a geographic CRS
// that PROJ knows; nullopt with the reason in problem.
std::optional<Datum> DatumNamed(std::string_view text, std::string& problem);

// NAD27 itself, known without PROJ.
Datum Nad27();

// Points shifted from one datum to another, in place, many at a time.
class DatumShift {
 public:
  // nullptr with the reason in problem when PROJ has no operation between the two.
  static std::unique_ptr<DatumShift> Between(const Datum& from, const Datum& to,
                                             std::string& problem);
  virtual ~DatumShift() = default;

  // Shifts count points, latitudes and longitudes in decimal degrees, in one call of PROJ. A
  // point that cannot be shifted becomes NaN in both.
  virtual void Shift(double* latitudes, double* longitudes, std::size_t count) = 0;

  // What standard error should say about the operation used so far, once: its name and
  // accuracy, and a warning when a more accurate one is left out for a grid that is not
  // installed. Each a line for standard error; none when nothing new is to be said (the same
  // operation as last time, or no point shifted yet).
  virtual std::vector<std::string> Report() = 0;
};

}  // namespace carter::cli
