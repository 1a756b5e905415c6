// GeoPackage tables, point geometries and the spatial index, in SQL through SQLite.
#include "cli/GeoPackage.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "cli/UniqueNames.hpp"

namespace carter::cli {

namespace {

// "GPKG", the application id of every GeoPackage; version 1.2 of the standard.
constexpr int ApplicationId = 0x47504B47;
// Major times 10000 plus minor times 100: 1.2 gives 10200.
constexpr int GeoPackageVersion = 10200;

// WGS 84, the CRS every GeoPackage describes.
constexpr std::string_view Wgs84Wkt =
    R"(GEOGCS["WGS 84",DATUM["WGS_1984",SPHEROID["WGS 84",6378137,298.257223563,)"
    R"(AUTHORITY["EPSG","7030"]],AUTHORITY["EPSG","6326"]],)"
    R"(PRIMEM["Greenwich",0,AUTHORITY["EPSG","8901"]],)"
    R"(UNIT["degree",0.0174532925199433,AUTHORITY["EPSG","9122"]],AUTHORITY["EPSG","4326"]])";

// An SQL name in double quotes.
std::string Quoted(std::string_view name) {
  // A quote inside the name is doubled, so a"b becomes "a""b". Layer and field names come from
  // outside and must pass through here wherever they stand as names.
  std::string quoted = "\"";
  for (const char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// An SQL text literal in single quotes.
std::string Literal(std::string_view text) {
  // As with names, the quote is doubled: O'Brien becomes 'O''Brien'.
  std::string literal = "'";
  for (const char c : text) {
    if (c == '\'') literal += '\'';
    literal += c;
  }
  return literal + "'";
}

// Copies the value's bytes as they lie in memory, so T must be trivially copyable and the caller
// must declare the machine's byte order in the output.
template <typename T>
void Append(std::vector<unsigned char>& out, T value) {
  unsigned char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out.insert(out.end(), bytes, bytes + sizeof value);
}

// A point as a GeoPackage geometry: the header (magic, version, flags, CRS), no envelope, then
// the point as well-known binary, both in the machine's byte order, which the flags name.
void PointGeometry(std::vector<unsigned char>& out, int srsId, double x, double y) {
  // The result is 29 bytes: 8 of header (2 magic, version, flags, 4 of CRS) and 21 of well-known
  // binary (byte order, 4 of type, two doubles).
  constexpr bool Little = std::endian::native == std::endian::little;
  out.clear();
  out.push_back('G');
  out.push_back('P');
  out.push_back(0);               // version 1
  out.push_back(Little ? 1 : 0);  // byte order; no envelope; not empty
  Append(out, static_cast<std::int32_t>(srsId));
  out.push_back(Little ? 1 : 0);               // WKB byte order
  Append(out, static_cast<std::uint32_t>(1));  // Point
  Append(out, x);
  Append(out, y);
}

}  // namespace

// Also cleans up after a failed Create or Add. The statements go first, because sqlite3_close
// refuses a database with statements still open; finalizing null does nothing. Without Finish the
// transaction is never committed.
GeoPackage::~GeoPackage() {
  sqlite3_finalize(insertFeature_);
  sqlite3_finalize(insertIndex_);
  if (database_ != nullptr) sqlite3_close(database_);
}

// Adds SQLite's message for the latest failed call, so it has to be called before any other call
// on the database.
std::string GeoPackage::Failure(std::string_view what) const {
  return "cannot write the GeoPackage " + path_ + ": " + std::string(what) +
         (database_ != nullptr ? std::string(": ") + sqlite3_errmsg(database_) : std::string());
}

// Runs all statements in sql in order and stops at the first that fails. The message is allocated
// by SQLite and must be freed with sqlite3_free.
bool GeoPackage::Run(const std::string& sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(database_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = "cannot write the GeoPackage " + path_ + ": " + (message != nullptr ? message : "?");
  sqlite3_free(message);
  return false;
}

// Comes first, then Add for each feature, then Finish. The transaction begun here stays open until
// Finish commits it, so all features go into one.
bool GeoPackage::Create(const std::string& path, const std::string& layer, const Datum& datum,
                        const std::vector<Field>& fields, std::string& error) {
  path_ = path;
  layer_ = layer;
  srsId_ = datum.epsg;
  // SQLite usually hands out a handle even when opening fails; Failure reads the reason from it
  // and the destructor closes it.
  if (sqlite3_open_v2(path.c_str(), &database_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK) {
    error = Failure("cannot open it");
    return false;
  }
  // One transaction, no journal: the file is a temporary one until it is complete.
  std::string sql =
      "PRAGMA application_id = " + std::to_string(ApplicationId) +
      "; PRAGMA user_version = " + std::to_string(GeoPackageVersion) +
      "; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -65536; BEGIN;";
  sql +=
      "CREATE TABLE gpkg_spatial_ref_sys (srs_name TEXT NOT NULL, srs_id INTEGER PRIMARY KEY, "
      "organization TEXT NOT NULL, organization_coordsys_id INTEGER NOT NULL, definition TEXT "
      "NOT NULL, description TEXT);"
      "INSERT INTO gpkg_spatial_ref_sys VALUES ('Undefined cartesian SRS', -1, 'NONE', -1, "
      "'undefined', 'undefined cartesian coordinate reference system');"
      "INSERT INTO gpkg_spatial_ref_sys VALUES ('Undefined geographic SRS', 0, 'NONE', 0, "
      "'undefined', 'undefined geographic coordinate reference system');"
      "INSERT INTO gpkg_spatial_ref_sys VALUES ('WGS 84 geodetic', 4326, 'EPSG', 4326, " +
      Literal(Wgs84Wkt) +
      ", 'longitude/latitude coordinates in decimal degrees on the WGS 84 spheroid');";
  // WGS 84 already has its row above, and a second one with the same srs_id would break the
  // primary key.
  if (datum.epsg != Wgs84Code) {
    sql += "INSERT INTO gpkg_spatial_ref_sys VALUES (" + Literal(datum.crsName) + ", " +
           std::to_string(datum.epsg) + ", 'EPSG', " + std::to_string(datum.epsg) + ", " +
           Literal(datum.wkt) + ", NULL);";
  }
  sql +=
      "CREATE TABLE gpkg_contents (table_name TEXT NOT NULL PRIMARY KEY, data_type TEXT NOT "
      "NULL, identifier TEXT UNIQUE, description TEXT DEFAULT '', last_change DATETIME NOT NULL "
      "DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')), min_x DOUBLE, min_y DOUBLE, max_x "
      "DOUBLE, max_y DOUBLE, srs_id INTEGER, CONSTRAINT fk_gc_r_srs_id FOREIGN KEY (srs_id) "
      "REFERENCES gpkg_spatial_ref_sys(srs_id));"
      "CREATE TABLE gpkg_geometry_columns (table_name TEXT NOT NULL, column_name TEXT NOT NULL, "
      "geometry_type_name TEXT NOT NULL, srs_id INTEGER NOT NULL, z TINYINT NOT NULL, m TINYINT "
      "NOT NULL, CONSTRAINT pk_geom_cols PRIMARY KEY (table_name, column_name), CONSTRAINT "
      "uk_gc_table_name UNIQUE (table_name), CONSTRAINT fk_gc_tn FOREIGN KEY (table_name) "
      "REFERENCES gpkg_contents(table_name), CONSTRAINT fk_gc_srs FOREIGN KEY (srs_id) "
      "REFERENCES gpkg_spatial_ref_sys (srs_id));"
      "CREATE TABLE gpkg_extensions (table_name TEXT, column_name TEXT, extension_name TEXT NOT "
      "NULL, definition TEXT NOT NULL, scope TEXT NOT NULL, CONSTRAINT ge_tce UNIQUE "
      "(table_name, column_name, extension_name));";
  const std::string table = Quoted(layer);
  sql += "INSERT INTO gpkg_contents (table_name, data_type, identifier, srs_id) VALUES (" +
         Literal(layer) + ", 'features', " + Literal(layer) + ", " + std::to_string(srsId_) + ");";
  sql += "INSERT INTO gpkg_geometry_columns VALUES (" + Literal(layer) + ", 'geom', 'POINT', " +
         std::to_string(srsId_) + ", 0, 0);";
  // Names not yet taken, as SQLite compares names.
  UniqueNames taken(NameCase::IgnoreAsciiCase);
  // Taken before the fields are named, so that a field called "FID" or "geom" gets another name
  // instead of clashing with these columns.
  taken.Of("fid");
  taken.Of("geom");
  names_.clear();
  sql += "CREATE TABLE " + table + " (fid INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, geom POINT";
  // Built alongside the table so that both have the same order. Fields a and b give (geom, "a",
  // "b") VALUES (?, ?, ?): the geometry is parameter 1 and the first field parameter 2, as Add
  // binds them.
  std::string insert = "INSERT INTO " + table + " (geom";
  std::string places = "?";
  for (const Field& field : fields) {
    // A field without a name becomes "field", and repeats are told apart by UniqueNames. names_
    // keeps the final column names in the order of the fields.
    names_.push_back(taken.Of(field.name.empty() ? "field" : field.name));
    sql += ", " + Quoted(names_.back()) + (field.type == FieldType::Real ? " REAL" : " TEXT");
    insert += ", " + Quoted(names_.back());
    places += ", ?";
  }
  sql += ");";
  const std::string index = Quoted("rtree_" + layer + "_geom");
  // Add binds its five index values in this column order: both x bounds, then both y bounds.
  sql += "CREATE VIRTUAL TABLE " + index + " USING rtree(id, minx, maxx, miny, maxy);";
  sql += "INSERT INTO gpkg_extensions VALUES (" + Literal(layer) +
         ", 'geom', 'gpkg_rtree_index', 'http://www.geopackage.org/spec120/#extension_rtree', "
         "'write-only');";
  // The tables must exist before the two inserts below can be prepared against them.
  if (!Run(sql, error)) return false;
  insert += ") VALUES (" + places + ")";
  const std::string indexInsert = "INSERT INTO " + index + " VALUES (?, ?, ?, ?, ?)";
  if (sqlite3_prepare_v2(database_, insert.c_str(), -1, &insertFeature_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(database_, indexInsert.c_str(), -1, &insertIndex_, nullptr) != SQLITE_OK) {
    error = Failure("cannot make the layer");
    return false;
  }
  return true;
}

// Values must come in the order of the fields given to Create. A feature without a point still
// gets its row, with a null geometry, but no index entry and no part in the bounds.
bool GeoPackage::Add(std::optional<std::pair<double, double>> longitudeLatitude,
                     const std::vector<Value>& values, std::string& error) {
  // A statement that has been stepped must be reset before it takes new bindings. Clearing sets
  // all parameters to NULL, so nothing from the previous feature remains where this one binds
  // nothing.
  sqlite3_reset(insertFeature_);
  sqlite3_clear_bindings(insertFeature_);
  if (longitudeLatitude) {
    const auto [x, y] = *longitudeLatitude;
    PointGeometry(geometry_, srsId_, x, y);
    // SQLITE_STATIC means that SQLite does not copy the bytes: geometry_ is a member and is left
    // alone until the step below is done. The same holds for the text bound below, whose views
    // must stay valid until then.
    sqlite3_bind_blob(insertFeature_, 1, geometry_.data(), static_cast<int>(geometry_.size()),
                      SQLITE_STATIC);
  }
  int at = 2;
  for (const Value& value : values) {
    if (const auto* text = std::get_if<std::string_view>(&value)) {
      sqlite3_bind_text64(insertFeature_, at, text->data(), text->size(), SQLITE_STATIC,
                          SQLITE_UTF8);
    } else if (const auto* real = std::get_if<double>(&value)) {
      sqlite3_bind_double(insertFeature_, at, *real);
    }
    // Counts also a value that is neither text nor a double; its column stays NULL and the next
    // values keep their places.
    ++at;
  }
  if (sqlite3_step(insertFeature_) != SQLITE_DONE) {
    error = Failure("cannot add a feature");
    return false;
  }
  if (!longitudeLatitude) return true;
  const auto [x, y] = *longitudeLatitude;
  sqlite3_reset(insertIndex_);
  // fid is the table's integer primary key and so its rowid. It is read before the index insert is
  // stepped, and ties the index entry to the feature.
  sqlite3_bind_int64(insertIndex_, 1, sqlite3_last_insert_rowid(database_));
  // A point's box has no extent, so each coordinate is bound as both minimum and maximum.
  sqlite3_bind_double(insertIndex_, 2, x);
  sqlite3_bind_double(insertIndex_, 3, x);
  sqlite3_bind_double(insertIndex_, 4, y);
  sqlite3_bind_double(insertIndex_, 5, y);
  if (sqlite3_step(insertIndex_) != SQLITE_DONE) {
    error = Failure("cannot index a feature");
    return false;
  }
  // The first point sets all four bounds, whatever they held before. After (-85, 38) and (-86, 37)
  // they are x -86 to -85 and y 37 to 38. points_ is raised last because these lines test it.
  minX_ = points_ == 0 ? x : std::min(minX_, x);
  maxX_ = points_ == 0 ? x : std::max(maxX_, x);
  minY_ = points_ == 0 ? y : std::min(minY_, y);
  maxY_ = points_ == 0 ? y : std::max(maxY_, y);
  ++points_;
  return true;
}

bool GeoPackage::Finish(std::string& error) {
  sqlite3_finalize(insertFeature_);
  sqlite3_finalize(insertIndex_);
  // Set to null so that the destructor does not finalize them again. They had to be finalized
  // before the close below, which fails while statements are open.
  insertFeature_ = insertIndex_ = nullptr;
  std::string sql;
  // With no points the bounds stay NULL rather than claiming a place.
  if (points_ > 0) {
    const auto real = [](double value) {
      char text[40];
      // 17 significant digits bring back the same double when read; the longest such text has 24
      // characters and fits.
      std::snprintf(text, sizeof text, "%.17g", value);
      return std::string(text);
    };
    sql += "UPDATE gpkg_contents SET min_x = " + real(minX_) + ", min_y = " + real(minY_) +
           ", max_x = " + real(maxX_) + ", max_y = " + real(maxY_) +
           " WHERE table_name = " + Literal(layer_) + ";";
  }
  // The triggers that keep the index with the features when a GIS edits them later.
  const std::string t = Quoted(layer_);
  // Must be the name Create gave the index table.
  const std::string r = Quoted("rtree_" + layer_ + "_geom");
  const auto trigger = [&](std::string_view suffix) {
    return "CREATE TRIGGER " + Quoted("rtree_" + layer_ + "_geom_" + std::string(suffix)) + " ";
  };
  // The ST_ functions are not part of SQLite but come from the GIS that opens the file. The
  // triggers are therefore made after the last feature: had they existed during Add, its inserts
  // would have needed these functions.
  const std::string bounds =
      "VALUES (NEW.fid, ST_MinX(NEW.geom), ST_MaxX(NEW.geom), ST_MinY(NEW.geom), "
      "ST_MaxY(NEW.geom)); END;";
  sql += trigger("insert") + "AFTER INSERT ON " + t +
         " WHEN (new.geom NOT NULL AND NOT ST_IsEmpty(NEW.geom)) BEGIN INSERT OR REPLACE INTO " +
         r + " " + bounds;
  // The four update triggers split the cases by two questions: whether fid stayed the same, and
  // whether the new geometry holds a point. Here both are so, and the entry is replaced.
  sql += trigger("update1") + "AFTER UPDATE OF geom ON " + t +
         " WHEN OLD.fid = NEW.fid AND (NEW.geom NOTNULL AND NOT ST_IsEmpty(NEW.geom)) BEGIN "
         "INSERT OR REPLACE INTO " +
         r + " " + bounds;
  // Same fid, but the geometry is now null or empty: its entry goes.
  sql += trigger("update2") + "AFTER UPDATE OF geom ON " + t +
         " WHEN OLD.fid = NEW.fid AND (NEW.geom ISNULL OR ST_IsEmpty(NEW.geom)) BEGIN DELETE "
         "FROM " +
         r + " WHERE id = OLD.fid; END;";
  // The fid changed, so the entry under the old one is deleted before the new one is written.
  sql += trigger("update3") + "AFTER UPDATE ON " + t +
         " WHEN OLD.fid != NEW.fid AND (NEW.geom NOTNULL AND NOT ST_IsEmpty(NEW.geom)) BEGIN "
         "DELETE FROM " +
         r + " WHERE id = OLD.fid; INSERT OR REPLACE INTO " + r + " " + bounds;
  // The fid changed and no geometry is left, so entries under either number are removed.
  sql += trigger("update4") + "AFTER UPDATE ON " + t +
         " WHEN OLD.fid != NEW.fid AND (NEW.geom ISNULL OR ST_IsEmpty(NEW.geom)) BEGIN DELETE "
         "FROM " +
         r + " WHERE id IN (OLD.fid, NEW.fid); END;";
  sql += trigger("delete") + "AFTER DELETE ON " + t + " WHEN old.geom NOT NULL BEGIN DELETE FROM " +
         r + " WHERE id = OLD.fid; END;";
  // Last in the same batch: sqlite3_exec stops at the first error, so a failed update or trigger
  // leaves the transaction uncommitted.
  sql += "COMMIT;";
  if (!Run(sql, error)) return false;
  const int closed = sqlite3_close(database_);
  // Cleared before the result is looked at, so the destructor does not close the handle a second
  // time. The message below therefore takes its text from the result code, not from the handle.
  database_ = nullptr;
  if (closed != SQLITE_OK) {
    error = "cannot write the GeoPackage " + path_ + ": " + sqlite3_errstr(closed);
    return false;
  }
  return true;
}

}  // namespace carter::cli
