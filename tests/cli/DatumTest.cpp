// Datums through PROJ: names read, CRSs that are no datum refused, and points shifted exactly as
// PROJ's cs2cs shifts them on this machine, both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Datum.hpp"

namespace {

using carter::cli::Datum;
using carter::cli::DatumNamed;
using carter::cli::DatumShift;

struct NameCase {
  const char* text;
  int epsg;  // 0: refused
  const char* problemHolds;
};
const NameCase NameCases[] = {
    {"NAD27", 4267, ""},
    {"nad83", 4269, ""},
    {"WGS84", 4326, ""},
    {"epsg:4267", 4267, ""},
    {"EPSG:4258", 4258, ""},                  // ETRS89: geographic, far from home but a datum
    {"EPSG:4979", 0, "ellipsoidal heights"},  // WGS 84 with heights
    {"EPSG:32616", 0, "no geographic CRS"},   // UTM zone 16N, projected
    {"EPSG:4978", 0, "no geographic CRS"},    // geocentric
    {"EPSG:999999", 0, "PROJ knows no CRS"},
    {"EPSG:", 0, "NAD27, NAD83, WGS84 or EPSG:NNNN"},
    {"EPSG:42x", 0, "NAD27, NAD83, WGS84 or EPSG:NNNN"},
    {"NAD 83", 0, "NAD27, NAD83, WGS84 or EPSG:NNNN"},
    {"", 0, "NAD27, NAD83, WGS84 or EPSG:NNNN"},
};

TEST(Datum, NamesAndRefusals) {
  for (const NameCase& c : NameCases) {
    std::string problem;
    const std::optional<Datum> datum = DatumNamed(c.text, problem);
    if (c.epsg == 0) {
      EXPECT_FALSE(datum) << c.text;
      EXPECT_NE(problem.find(c.problemHolds), std::string::npos) << c.text << ": " << problem;
    } else {
      ASSERT_TRUE(datum) << c.text << ": " << problem;
      EXPECT_EQ(datum->epsg, c.epsg) << c.text;
      EXPECT_NE(datum->wkt.find("GEOGCS["), std::string::npos) << c.text;
    }
  }
}

// Points across the state and at its corners, NAD27.
const double Points[][2] = {
    {36.730037, -87.584357}, {37.51, -85.03}, {36.5, -89.58333333}, {39.16666667, -81.93333333},
    {38.2, -84.9},           {37.0, -83.0},   {36.6, -88.3},        {38.9, -84.5},
};

// cs2cs's latitudes and longitudes for the points, from one CRS to another.
std::vector<std::pair<double, double>> Cs2cs(const std::string& from, const std::string& to,
                                             const std::vector<std::pair<double, double>>& points) {
  const std::string input = ::testing::TempDir() + "cs2cs-input.txt";
  {
    std::FILE* file = std::fopen(input.c_str(), "w");
    for (const auto& [latitude, longitude] : points) {
      std::fprintf(file, "%.17g %.17g\n", latitude, longitude);
    }
    std::fclose(file);
  }
  const std::string command = "cs2cs -f %.17g " + from + " " + to + " < " + input;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::vector<std::pair<double, double>> shifted;
  double latitude = 0, longitude = 0, height = 0;
  while (pipe != nullptr && std::fscanf(pipe, "%lf %lf %lf", &latitude, &longitude, &height) == 3) {
    shifted.emplace_back(latitude, longitude);
  }
  if (pipe != nullptr) ::pclose(pipe);
  return shifted;
}

TEST(Datum, ShiftsAsCs2csDoesBothWays) {
  if (std::system("cs2cs EPSG:4267 EPSG:4269 < /dev/null > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "cs2cs (Debian package proj-bin) is not installed";
  }
  std::vector<std::pair<double, double>> nad27;
  for (const auto& point : Points) nad27.emplace_back(point[0], point[1]);
  for (const char* name : {"NAD83", "WGS84", "EPSG:4258"}) {
    std::string problem;
    const Datum from = carter::cli::Nad27();
    const std::optional<Datum> to = DatumNamed(name, problem);
    ASSERT_TRUE(to) << problem;
    const std::string target = "EPSG:" + std::to_string(to->epsg);
    for (const bool forward : {true, false}) {
      const std::unique_ptr<DatumShift> shift = forward ? DatumShift::Between(from, *to, problem)
                                                        : DatumShift::Between(*to, from, problem);
      ASSERT_TRUE(shift) << problem;
      std::vector<double> latitudes, longitudes;
      for (const auto& [latitude, longitude] : nad27) {
        latitudes.push_back(latitude);
        longitudes.push_back(longitude);
      }
      shift->Shift(latitudes.data(), longitudes.data(), latitudes.size());
      const auto expected =
          forward ? Cs2cs("EPSG:4267", target, nad27) : Cs2cs(target, "EPSG:4267", nad27);
      ASSERT_EQ(expected.size(), nad27.size()) << name;
      for (std::size_t i = 0; i < nad27.size(); ++i) {
        // cs2cs prints 17 digits: the same double, or its neighbour at most.
        EXPECT_NEAR(latitudes[i], expected[i].first, 1e-13) << name << " point " << i << forward;
        EXPECT_NEAR(longitudes[i], expected[i].second, 1e-13) << name << " point " << i << forward;
      }
      // Off the NAD27 point by some metres at most, never by whole degrees.
      EXPECT_LT(std::fabs(latitudes[0] - nad27[0].first), 1e-3) << name;
    }
  }
}

TEST(Datum, ReportsTheOperationOnceAndAMissingGrid) {
  std::string problem;
  const std::optional<Datum> nad83 = DatumNamed("NAD83", problem);
  ASSERT_TRUE(nad83) << problem;
  const std::unique_ptr<DatumShift> shift =
      DatumShift::Between(carter::cli::Nad27(), *nad83, problem);
  ASSERT_TRUE(shift) << problem;
  EXPECT_TRUE(shift->Report().empty()) << "nothing shifted yet";
  double latitude = 37.51, longitude = -85.03;
  shift->Shift(&latitude, &longitude, 1);
  const std::vector<std::string> report = shift->Report();
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report[0].rfind("carter: NAD27 to NAD83 by PROJ's operation ", 0), 0u) << report[0];
  // A report says its accuracy; one of some metres means the NADCON grid is missing, and then
  // the warning names the grid and how to install it.
  const std::size_t at = report[0].find("accuracy ");
  ASSERT_NE(at, std::string::npos) << report[0];
  const double metres = std::stod(report[0].substr(at + 9));
  if (metres > 1) {
    ASSERT_EQ(report.size(), 3u) << report[0];
    EXPECT_NE(report[1].find("us_noaa_conus.tif"), std::string::npos) << report[1];
    EXPECT_NE(report[2].find("projsync --file us_noaa_conus.tif"), std::string::npos) << report[2];
    EXPECT_NE(report[2].find("PROJ_NETWORK=ON"), std::string::npos) << report[2];
  } else {
    EXPECT_EQ(report.size(), 1u);
  }
  shift->Shift(&latitude, &longitude, 1);
  EXPECT_TRUE(shift->Report().empty()) << "said once";
}

}  // namespace
