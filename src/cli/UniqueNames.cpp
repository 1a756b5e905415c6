// Unique names: each taken name's key in a hash set, each name's next number in a hash map.
#include "cli/UniqueNames.hpp"

namespace carter::cli {

std::string UniqueNames::Key(const std::string& name) const {
  if (!ignoreCase_) return name;
  std::string key = name;
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return key;
}

std::string UniqueNames::Of(const std::string& name) {
  if (taken_.insert(Key(name)).second) return name;
  std::size_t& next = next_.try_emplace(Key(name), 2).first->second;
  for (;; ++next) {
    std::string unique = name + "_" + std::to_string(next);
    if (taken_.insert(Key(unique)).second) {
      ++next;
      return unique;
    }
  }
}

}  // namespace carter::cli
