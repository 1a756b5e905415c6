// The native engine's exact results, for the test that the WebAssembly engine gives the same:
// "latlong" reads one Carter text a line and writes the bits of both doubles in hexadecimal, or
// "! " and the message; "carter" reads the bits of a latitude and a longitude a line and writes
// the Carter text, or "! " and the message; "angle" reads a line of "a" (a latitude) or "o" (a
// longitude), "0" or "1" (commas between digits decimal), a space and an angle text, read as
// people write angles, and writes the bits of its value, or "! " and the message; "degrees" reads
// the bits of a number and a count of decimals a line and writes the number's text.
#include <carter/carter.hpp>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

std::uint64_t BitsOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double ValueOf(std::uint64_t bits) {
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  std::string line;
  while (std::getline(std::cin, line)) {
    if (mode == "angle") {
      // The kind (a latitude or o longitude) and whether commas are decimal (0 or 1), a space.
      const carter::AngleOptions options{
          true, line[0] == 'o' ? carter::AngleKind::Longitude : carter::AngleKind::Latitude,
          line[1] == '1'};
      const carter::Result<double> angle = carter::ParseAngle(line.substr(3), options);
      if (angle) {
        std::printf("%016" PRIx64 "\n", BitsOf(angle.value()));
      } else {
        std::printf("! %s\n", angle.error().message.c_str());
      }
    } else if (mode == "degrees") {
      std::uint64_t bits = 0;
      int decimals = 0;
      std::sscanf(line.c_str(), "%" SCNx64 " %d", &bits, &decimals);
      std::printf("%s\n", carter::FormatDegrees(ValueOf(bits), decimals).c_str());
    } else if (mode == "latlong") {
      const carter::Result<carter::LatLong> point = carter::ToLatLong(line);
      if (point) {
        std::printf("%016" PRIx64 " %016" PRIx64 "\n", BitsOf(point.value().latitude),
                    BitsOf(point.value().longitude));
      } else {
        std::printf("! %s\n", point.error().message.c_str());
      }
    } else {
      std::uint64_t latitude = 0;
      std::uint64_t longitude = 0;
      std::sscanf(line.c_str(), "%" SCNx64 " %" SCNx64, &latitude, &longitude);
      const carter::Result<std::string> text =
          carter::ToCarter({ValueOf(latitude), ValueOf(longitude)});
      std::printf("%s%s\n", text ? "" : "! ",
                  text ? text.value().c_str() : text.error().message.c_str());
    }
  }
  return 0;
}
