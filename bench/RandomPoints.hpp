// Reproducible random points inside the state for the benchmarks: a fixed-seed generator whose
// numbers are the same on every machine and every standard library (no std:: distributions).
#pragma once

#include <cstdint>
#include <string>

#include "carter/CarterText.hpp"
#include "carter/MessageSink.hpp"

namespace carter::bench {

// Drops every message: the benchmarks only want the results.
class NullSink final : public MessageSink {
 public:
  void Line(std::string_view) override {}
};

// SplitMix64: one 64-bit state, the same sequence everywhere.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // A whole number in low..high, both included.
  std::int64_t Between(std::int64_t low, std::int64_t high) {
    const auto span = static_cast<std::uint64_t>(high - low) + 1u;
    return low + static_cast<std::int64_t>(Next() % span);
  }

 private:
  std::uint64_t state_;
};

// A point in whole millionths of a degree: latitude north, longitude west (positive).
struct MicroPoint {
  std::int64_t latitude = 0;
  std::int64_t longitude = 0;
};

// Millionths of a degree as a decimal text with 6 decimals ("37123456" -> "37.123456").
inline std::string MicroDegreesText(std::int64_t micro) {
  std::string text;
  if (micro < 0) {
    text += '-';
    micro = -micro;
  }
  text += std::to_string(micro / 1000000);
  text += '.';
  const std::string fraction = std::to_string(1000000 + micro % 1000000);
  text += fraction.substr(1);
  return text;
}

// The next point whose Carter location lies in the state: drawn in the bounding box of the grid
// (36 deg 30 min to 39 deg 10 min north, 81 deg 56 min to 89 deg 35 min west) until one is in.
inline MicroPoint NextPointInState(SplitMix64& random) {
  for (;;) {
    MicroPoint point{random.Between(36500000, 39166666), random.Between(81933334, 89583333)};
    if (ToCarterLocation({static_cast<double>(point.latitude) / 1e6,
                          static_cast<double>(point.longitude) / 1e6})) {
      return point;
    }
  }
}

}  // namespace carter::bench
