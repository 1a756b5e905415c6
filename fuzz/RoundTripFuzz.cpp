// Fuzz target: latitude and longitude to Carter text and back. Checks, for any pair of reals
// (inside the grid or not, also infinities and values that are no numbers): the conversion
// either fails with exactly one line and an empty text, or writes a normal text of 20 and an
// expanded text of 28 characters of the same location; both texts read back, as the first text
// of a run and in a feet-first run, to that location without a line; and the location converts
// back to a point within about a foot of the one given. The public calls agree: the same texts,
// or the same words without the identifier.
//
// Input: one byte choosing how the next 16 bytes make the two reals: scaled into the grid's
// box, or taken as raw doubles.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "FuzzCheck.hpp"
#include "carter/CarterText.hpp"
#include "carter/Grid.hpp"
#include "carter/Parser.hpp"
#include "carter/carter.hpp"

namespace {

using carter::CarterLocation;
using carter::CarterTextLayout;
using carter::Layout;
using carter::fuzz::ByteReader;
using carter::fuzz::LineSink;
using carter::fuzz::Require;

constexpr std::string_view Identifier = "RT";

// A box a little larger than the grid, in degrees, so that the bounds are crossed too.
constexpr double SouthEdge = 36.4;
constexpr double NorthEdge = 39.3;
constexpr double EastEdge = 81.8;
constexpr double WestEdge = 89.7;

double Scaled(std::uint64_t bits, double low, double high) {
  // The top 53 bits as a fraction in [0, 1]: every double of the box can come out.
  const double fraction = static_cast<double>(bits >> 11) / static_cast<double>(1ull << 53);
  return low + (high - low) * fraction;
}

std::uint64_t Bits(ByteReader& reader) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = bits << 8 | reader.Byte();
  return bits;
}

double Raw(std::uint64_t bits) {
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string Describe(double latitude, double longitude) {
  char text[80];
  std::snprintf(text, sizeof text, "%.17g %.17g", latitude, longitude);
  return text;
}

void ReadsBack(std::string_view text, Layout start, const CarterLocation& expected) {
  CarterTextLayout layout;
  layout.format = start;
  LineSink sink;
  CarterLocation location;
  const carter::fuzz::ExactText exact(text);
  const bool isRead = carter::ParseCarterText(layout, sink, "1", exact.View(), location);
  Require(isRead && sink.lines.empty(), "a written text does not read back", text);
  Require(layout.format == Layout::FeetFirst, "a written text is not feet first", text);
  Require(location == expected, "a written text reads back to another location", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader reader(data, size);
  const bool isRaw = reader.Byte() % 4 == 3;
  const std::uint64_t latitudeBits = Bits(reader);
  const std::uint64_t longitudeBits = Bits(reader);
  const double latitude = isRaw ? Raw(latitudeBits) : Scaled(latitudeBits, SouthEdge, NorthEdge);
  double longitude = isRaw ? Raw(longitudeBits) : Scaled(longitudeBits, EastEdge, WestEdge);
  // West longitudes come negative, but either sign is taken as west.
  if (!isRaw && longitudeBits % 2 == 0) longitude = -longitude;
  const std::string point = Describe(latitude, longitude);

  LineSink sink;
  CarterLocation location;
  carter::detail::Failure failure;
  const bool isFound = carter::detail::LatLongToLocation(latitude, longitude, location, failure);
  if (!isFound) carter::detail::Report(sink, Identifier, failure);
  // The dialogue's Carter text, emptied when the point has none.
  const auto dialogueText = [&](LineSink& lines, carter::TextForm form, std::string& text) {
    char buffer[carter::MaxCarterTextLength];
    const char* end = carter::LatLongToCarter(lines, Identifier, latitude, longitude, form, buffer);
    text.assign(buffer, static_cast<std::size_t>(end == nullptr ? 0 : end - buffer));
    return end != nullptr;
  };
  std::string normal = "not empty";
  std::string expanded = "not empty";
  LineSink normalSink;
  LineSink expandedSink;
  const bool isNormal = dialogueText(normalSink, carter::TextForm::Normal, normal);
  const bool isExpanded = dialogueText(expandedSink, carter::TextForm::Expanded, expanded);
  Require(isNormal == isFound && isExpanded == isFound, "the text and the location disagree",
          point);
  const carter::Result<std::string> publicNormal = carter::ToCarter({latitude, longitude});
  const carter::Result<std::string> publicExpanded =
      carter::ToCarter({latitude, longitude}, carter::TextForm::Expanded);
  Require(publicNormal.ok() == isFound && publicExpanded.ok() == isFound,
          "the public call and the dialogue's disagree", point);
  if (!isFound) {
    Require(sink.lines.size() == 1 && normalSink.lines == sink.lines &&
                expandedSink.lines == sink.lines,
            "a failed conversion wrote other than its one line", point);
    Require(normal.empty() && expanded.empty(), "a failed conversion left a text", point);
    const std::string& line = sink.lines.front();
    const std::string& words = publicNormal.error().message;
    Require(line == words + " for identifier = " + std::string(Identifier) ||
                line == words + " at id " + std::string(Identifier),
            "the public call gives other words", point);
    return 0;
  }
  Require(publicNormal.value() == normal && publicExpanded.value() == expanded,
          "the public call gives another text", point);
  Require(sink.lines.empty() && normalSink.lines.empty() && expandedSink.lines.empty(),
          "a successful conversion wrote lines", point);
  Require(normal.size() == 20 && expanded.size() == 28, "a text of the wrong length",
          normal + " | " + expanded);
  // The same pieces in both forms, only the separators differ.
  const std::string fromExpanded = expanded.substr(0, 4) + expanded.substr(5, 3) +
                                   expanded.substr(11, 4) + expanded.substr(16, 3) +
                                   expanded.substr(20, 2) + expanded.substr(23, 2) +
                                   expanded.substr(26, 2);
  Require(fromExpanded == normal && expanded.substr(8, 3) == " x " && expanded[4] == ' ' &&
              expanded[15] == ' ' && expanded[19] == ' ' && expanded[22] == '-' &&
              expanded[25] == '-',
          "the two forms differ", normal + " | " + expanded);

  for (const Layout start : {Layout::Auto, Layout::FeetFirst}) {
    ReadsBack(normal, start, location);
    ReadsBack(expanded, start, location);
  }

  // Back to latitude and longitude: within about a foot of the point given.
  double backLatitude = 0;
  double backLongitude = 0;
  LineSink backSink;
  const bool isBack =
      carter::CarterLocationToLatLong(backSink, Identifier, location, backLatitude, backLongitude);
  Require(isBack && backSink.lines.empty(), "a found location does not convert back",
          point + " " + normal);
  // Feet per degree, a little more than the grid's largest (6071.26 and 4930.31 feet a minute).
  constexpr double FeetPerDegreeNorth = 6072.0 * 60;
  constexpr double FeetPerDegreeEast = 4931.0 * 60;
  const double westLongitude = -std::fabs(longitude);
  Require(std::fabs(backLatitude - latitude) * FeetPerDegreeNorth <= 1.0 &&
              std::fabs(backLongitude - westLongitude) * FeetPerDegreeEast <= 1.0,
          "the text lands more than a foot away",
          point + " -> " + Describe(backLatitude, backLongitude) + " " + normal);
  return 0;
}
