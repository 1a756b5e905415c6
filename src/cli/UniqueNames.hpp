// Column names made unique for an output that needs them so (GeoJSON properties, GeoPackage
// columns): a name already taken gets "_2", "_3", ... behind it. Each name's next number is kept,
// so that a header of many equal names costs time in proportion to its size.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace carter::cli {

// How names are compared: byte for byte, or with names that differ in the case of ASCII letters
// only the same name, as SQLite compares them.
enum class NameCase { Exact, IgnoreAsciiCase };

class UniqueNames {
 public:
  explicit UniqueNames(NameCase nameCase = NameCase::Exact)
      : ignoreCase_(nameCase == NameCase::IgnoreAsciiCase) {}

  // Takes the name, or the first free one made from it.
  std::string Of(const std::string& name);

 private:
  std::string Key(const std::string& name) const;
  bool ignoreCase_;
  std::unordered_set<std::string> taken_;
  std::unordered_map<std::string, std::size_t> next_;
};

}  // namespace carter::cli
