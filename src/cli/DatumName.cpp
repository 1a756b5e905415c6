// The datums known by name, and NAD27 as GeoPackage files describe it.
#include <algorithm>
#include <array>
#include <charconv>

#include "cli/Datum.hpp"

namespace carter::cli {

namespace {

struct NamedDatum {
  std::string_view name;
  int epsg;
};
// A name that --datum takes, and the EPSG code of its geographic CRS.
constexpr std::array<NamedDatum, 3> NamedDatums = {{
    {"NAD27", Nad27Code},
    {"NAD83", Nad83Code},
    {"WGS84", Wgs84Code},
}};

// Only the letters of a are folded to capitals, so b must already be in capitals, as "EPSG:" and
// the table's names are. The sizes are compared first because this form of std::equal reads as
// many characters from b as a has.
bool SameLetters(std::string_view a, std::string_view b) {
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return upper(x) == y; });
}

}  // namespace

std::optional<int> DatumCode(std::string_view text, std::string& problem) {
  for (const NamedDatum& datum : NamedDatums) {
    if (SameLetters(text, datum.name)) return datum.epsg;
  }
  constexpr std::string_view Epsg = "EPSG:";
  // The length must exceed the prefix, so a bare "EPSG:" falls through to the message below.
  if (text.size() > Epsg.size() && SameLetters(text.substr(0, Epsg.size()), Epsg)) {
    const std::string_view digits = text.substr(Epsg.size());
    int code = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    // The number must fill the rest of the text: "EPSG:4269x" stops at the x and is refused, as
    // are "EPSG:0", "EPSG:-5" and a number too large for int.
    if (error == std::errc() && end == digits.data() + digits.size() && code > 0) return code;
  }
  problem = "--datum " + std::string(text) +
            ": a datum is NAD27, NAD83, WGS84 or EPSG:NNNN (a geographic CRS, such as EPSG:4269)";
  return std::nullopt;
}

Datum Nad27() {
  Datum datum;
  datum.name = "NAD27";
  datum.epsg = Nad27Code;
  datum.crsName = "NAD27";
  // The code in the last AUTHORITY must stay equal to Nad27Code, since GeoPackage::Create writes
  // epsg and wkt into the same row.
  datum.wkt =
      R"(GEOGCS["NAD27",DATUM["North_American_Datum_1927",SPHEROID["Clarke 1866",6378206.4,)"
      R"(294.978698213898,AUTHORITY["EPSG","7008"]],AUTHORITY["EPSG","6267"]],)"
      R"(PRIMEM["Greenwich",0,AUTHORITY["EPSG","8901"]],)"
      R"(UNIT["degree",0.0174532925199433,AUTHORITY["EPSG","9122"]],AUTHORITY["EPSG","4267"]])";
  return datum;
}

}  // namespace carter::cli
