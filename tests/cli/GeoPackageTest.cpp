// The GeoPackage writer: a layer read back by GDAL's ogrinfo with its CRS, field types, features
// and values, names that SQLite would take for one made unique, and the point geometry's bytes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/GeoPackage.hpp"

namespace {

using carter::cli::GeoPackage;
using Type = GeoPackage::FieldType;

// Runs a shell command and gathers its standard output in blocks until fread returns nothing. The
// exit status is dropped and a pipe that can't be opened yields an empty string, so callers judge
// a command by its text alone; standard error comes along only where the command adds 2>&1.
std::string Command(const std::string& command) {
  std::string output;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  while (pipe != nullptr) {
    const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe);
    if (read == 0) break;
    output.append(buffer, read);
  }
  if (pipe != nullptr) ::pclose(pipe);
  return output;
}

class GeoPackageFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The running test's name goes into the path, so each test of the fixture has its own file.
    path_ = ::testing::TempDir() + "carter-geopackage-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".gpkg";
    // Clears what an interrupted run may have left; remove returns false without an error when the
    // file does not exist.
    std::filesystem::remove(path_);
  }
  void TearDown() override { std::filesystem::remove(path_); }

  // Two features, the second without a point.
  void Write(const carter::cli::Datum& datum) {
    GeoPackage file;
    std::string error;
    ASSERT_TRUE(file.Create(path_, "wells", datum,
                            {{"API", Type::Text},
                             {"carter", Type::Text},
                             {"Carter", Type::Text},
                             {"FID", Type::Text},
                             {"latitude", Type::Real},
                             {"longitude", Type::Real},
                             {"error", Type::Text}},
                            error))
        << error;
    // SQLite compares column names without regard to case, so "Carter" clashes with "carter" and
    // "FID" with the key column fid; each gets the suffix _2, while the first "carter" keeps its
    // name.
    EXPECT_EQ(file.FieldNames(), (std::vector<std::string>{"API", "carter", "Carter_2", "FID_2",
                                                           "latitude", "longitude", "error"}));
    using V = GeoPackage::Value;
    // The point is longitude first, as x and y, though the fields list latitude first. Values
    // follow the order of the fields given to Create, and V() stands for null.
    ASSERT_TRUE(file.Add(
        std::pair{-87.584357, 36.730037},
        {V(std::string_view("16-001-00001")), V(std::string_view("1200FNL 300FEL 10-C-23")),
         V(std::string_view("it's \"quoted\"")), V(std::string_view("007")), V(36.730037),
         V(-87.584357), V()},
        error))
        << error;
    ASSERT_TRUE(
        file.Add(std::nullopt,
                 {V(std::string_view("00123")), V(std::string_view("10-C-92")), V(), V(), V(), V(),
                  V(std::string_view("Error: 5-minute section number, 92, out of range"))},
                 error))
        << error;
    ASSERT_TRUE(file.Finish(error)) << error;
  }

  std::string path_;
};

TEST_F(GeoPackageFile, ReadBackByGdal) {
  if (Command("command -v ogrinfo").empty()) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  Write(carter::cli::Nad27());
  // 2>&1 puts GDAL's own errors and warnings into the text, which the checks for "ERROR" and
  // "Warning" below depend on.
  const std::string info = Command("ogrinfo -ro -al " + path_ + " 2>&1");
  for (const char* line : {
           "using driver `GPKG' successful.",
           "Layer name: wells",
           "Geometry: Point",
           "Feature Count: 2",
           "Extent: (-87.584357, 36.730037) - (-87.584357, 36.730037)",
           "ID[\"EPSG\",4267]]",
           "FID Column = fid",
           "API: String (0.0)",
           "Carter_2: String (0.0)",
           "latitude: Real (0.0)",
           "longitude: Real (0.0)",
           "error: String (0.0)",
           "  API (String) = 16-001-00001",
           "  Carter_2 (String) = it's \"quoted\"",
           "  FID_2 (String) = 007",
           "  latitude (Real) = 36.730037",
           "  error (String) = (null)",
           "  POINT (-87.584357 36.730037)",
           "  API (String) = 00123",
           "  latitude (Real) = (null)",
           "  error (String) = Error: 5-minute section number, 92, out of range",
       }) {
    // Each line is sought anywhere in the output, so neither their order nor the feature they
    // belong to is checked.
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
  }
  // One point, one geometry: the second feature has none.
  std::size_t points = 0;
  // The capitals and the bracket keep this from counting the "Geometry: Point" line of the layer's
  // summary.
  for (std::size_t at = info.find("POINT ("); at != std::string::npos;
       at = info.find("POINT (", at + 1)) {
    ++points;
  }
  EXPECT_EQ(points, 1u);
  // The search minds case, so the second feature's value "Error: 5-minute section number..." does
  // not trip it.
  EXPECT_EQ(info.find("ERROR"), std::string::npos) << info;
  EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
  const std::string index =
      Command("ogrinfo -ro " + path_ + " -sql \"SELECT HasSpatialIndex('wells','geom')\" 2>&1");
  EXPECT_NE(index.find("HasSpatialIndex (Integer) = 1"), std::string::npos) << index;
}

TEST_F(GeoPackageFile, OtherDatumNamedByItsCode) {
  if (Command("command -v ogrinfo").empty()) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  // Filled by hand, with the WKT taken from projinfo, so this test doesn't go through DatumNamed.
  carter::cli::Datum nad83;
  nad83.name = "NAD83";
  nad83.epsg = 4269;
  nad83.crsName = "NAD83";
  nad83.wkt = Command("projinfo -q -o WKT1_GDAL --single-line EPSG:4269");
  if (nad83.wkt.empty()) GTEST_SKIP() << "projinfo (proj-bin) is not installed";
  Write(nad83);
  const std::string info = Command("ogrinfo -ro -so -al " + path_ + " 2>&1");
  // The datum went in as WKT1, but ogrinfo prints WKT2, hence GEOGCRS and not GEOGCS.
  EXPECT_NE(info.find("GEOGCRS[\"NAD83\""), std::string::npos) << info;
  EXPECT_NE(info.find("ID[\"EPSG\",4269]]"), std::string::npos) << info;
}

TEST_F(GeoPackageFile, PointBytesAndTheFileItself) {
  Write(carter::cli::Nad27());
  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &database, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  const auto one = [&](const char* sql) {
    sqlite3_stmt* statement = nullptr;
    std::vector<unsigned char> bytes;
    if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(statement, 0));
      // Copied here because sqlite3_finalize ends the life of the memory data points to.
      bytes.assign(data, data + sqlite3_column_bytes(statement, 0));
    }
    sqlite3_finalize(statement);
    return bytes;
  };
  const auto text = [](const std::vector<unsigned char>& bytes) {
    return std::string(bytes.begin(), bytes.end());
  };
  // 1196444487 is 0x47504B47, the four letters' ASCII codes from the highest byte down.
  EXPECT_EQ(text(one("PRAGMA application_id")), "1196444487");  // "GPKG"
  EXPECT_EQ(text(one("PRAGMA user_version")), "10200");
  EXPECT_EQ(text(one("PRAGMA integrity_check")), "ok");
  // The table has two rows but the index one entry: a feature without a point is not indexed.
  EXPECT_EQ(text(one("SELECT count(*) FROM rtree_wells_geom")), "1");
  const std::vector<unsigned char> point = one("SELECT geom FROM wells WHERE fid = 1");
  // Magic, version 0, flags: little end first, no envelope; the CRS 4267; WKB point.
  ASSERT_EQ(point.size(), 8u + 21u);
  EXPECT_EQ(point[0], 'G');
  EXPECT_EQ(point[1], 'P');
  EXPECT_EQ(point[2], 0);
  EXPECT_EQ(point[3], 1);
  // The CRS number is stored low byte first: 4267 is 0x10AB, so point[4] is 171 and point[5] is
  // 16, and 171 + 16 * 256 = 4267.
  EXPECT_EQ(point[4] | point[5] << 8, 4267);
  // The WKB starts after the 8 header bytes: one byte for little-endian order, then a four-byte
  // type whose low byte, 1, means a point.
  EXPECT_EQ(point[8], 1);
  EXPECT_EQ(point[9], 1);
  double x = 0, y = 0;
  // The coordinates start at 8 + 1 + 4 = 13 and 13 + 8 = 21, and end at 29, the size asserted
  // above. They are copied with memcpy since these offsets are not aligned for a double.
  std::memcpy(&x, point.data() + 13, 8);
  std::memcpy(&y, point.data() + 21, 8);
  // Compared exactly: the doubles are stored as their eight bytes, with no rounding through text.
  EXPECT_EQ(x, -87.584357);
  EXPECT_EQ(y, 36.730037);
  EXPECT_TRUE(one("SELECT geom FROM wells WHERE fid = 2").empty());
  sqlite3_close(database);
}

TEST_F(GeoPackageFile, UnwritablePlaceIsAnError) {
  GeoPackage file;
  std::string error;
  // The parent directory does not exist, so the database can't be created; the message must name
  // the path that failed.
  EXPECT_FALSE(file.Create("/nonexistent-directory/x.gpkg", "x", carter::cli::Nad27(), {}, error));
  EXPECT_NE(error.find("/nonexistent-directory/x.gpkg"), std::string::npos) << error;
}

}  // namespace
