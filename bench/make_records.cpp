// Writes a reproducible record file for the whole-run benchmark: count records of random
// locations in the state, one a line (LF), from a fixed seed.
//
//   carter_make_records latlong COUNT SEED FILE   "IIIIIIII LATITUDE  LONGITUDE" (31 characters)
//   carter_make_records carter COUNT SEED FILE    "IIIIIIII CARTERTEXT" (29 characters)
//
// Fields: identifier 8 characters at offset 0; latitude 10 at offset 9, longitude 11 at offset
// 20; or the normal-form Carter text, 20 characters at offset 9. The Carter texts are those of
// the same points that the latitude/longitude file of the same seed holds.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "RandomPoints.hpp"
#include "carter/NumberText.hpp"

namespace {

int Usage() {
  std::fputs("usage: carter_make_records latlong|carter COUNT SEED FILE\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return Usage();
  const std::string_view kind = argv[1];
  if (kind != "latlong" && kind != "carter") return Usage();
  const long long count = std::atoll(argv[2]);
  const auto seed = static_cast<std::uint64_t>(std::strtoull(argv[3], nullptr, 10));
  std::FILE* file = std::fopen(argv[4], "wb");
  if (file == nullptr || count < 0) return Usage();

  carter::bench::SplitMix64 random(seed);
  std::string record;
  for (long long i = 1; i <= count; ++i) {
    const carter::bench::MicroPoint point = carter::bench::NextPointInState(random);
    const std::string latitude = carter::bench::MicroDegreesText(point.latitude);
    const std::string longitude = carter::bench::MicroDegreesText(-point.longitude);
    record.clear();
    carter::AppendPadLeft(record, carter::IntegerText(i), 8, '0');
    record += ' ';
    if (kind == "latlong") {
      carter::AppendPadLeft(record, latitude, 10);
      record += ' ';
      carter::AppendPadLeft(record, longitude, 11);
    } else {
      // The point as the program reads it from the latitude/longitude file.
      const double lat = *carter::ParseRealText(latitude);
      const double lon = *carter::ParseRealText(longitude);
      const carter::Result<std::string> carterText = carter::ToCarter({lat, lon});
      if (!carterText) return 1;
      record += carterText.value();
    }
    record += '\n';
    if (std::fwrite(record.data(), 1, record.size(), file) != record.size()) return 1;
  }
  return std::fclose(file) == 0 ? 0 : 1;
}
