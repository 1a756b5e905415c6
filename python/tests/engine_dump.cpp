// The C++ engine's own results, for the package's tests to compare with bit for bit. Reads one
// request a line from stdin, writes one result a line; floats as C hex floats (%a), exact.
//   engine_dump texts    "<layout 0|1|2> <lenient 0|1> <text>" -> "<latitude> <longitude>"
//   engine_dump points   "<latitude> <longitude>" (any strtod form) -> "<normal>|<expanded>"
// A failure is written "!<code> <message>".
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "carter/carter.hpp"

namespace {

void WriteError(const carter::Error& error) {
  std::printf("!%d %s\n", static_cast<int>(error.code), error.message.c_str());
}

void Text(const std::string& line) {
  const carter::Layout layouts[] = {carter::Layout::Auto, carter::Layout::FeetFirst,
                                    carter::Layout::SectionFirst};
  const carter::ReadOptions options{layouts[line.at(0) - '0'], line.at(2) == '1'};
  const carter::Result<carter::LatLong> point =
      carter::ToLatLong(std::string_view(line).substr(4), options);
  if (point) {
    std::printf("%a %a\n", point.value().latitude, point.value().longitude);
  } else {
    WriteError(point.error());
  }
}

void Point(const std::string& line) {
  char* end = nullptr;
  const double latitude = std::strtod(line.c_str(), &end);
  const double longitude = std::strtod(end, nullptr);
  const carter::Result<std::string> normal = carter::ToCarter({latitude, longitude});
  const carter::Result<std::string> expanded =
      carter::ToCarter({latitude, longitude}, carter::TextForm::Expanded);
  if (normal && expanded) {
    std::printf("%s|%s\n", normal.value().c_str(), expanded.value().c_str());
  } else {
    WriteError(normal ? expanded.error() : normal.error());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode != "texts" && mode != "points") {
    std::fprintf(stderr, "usage: engine_dump texts|points < requests\n");
    return 2;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    if (mode == "texts") {
      Text(line);
    } else {
      Point(line);
    }
  }
  return 0;
}
