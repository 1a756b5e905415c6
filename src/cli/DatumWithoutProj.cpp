// Datums in a build without PROJ: NAD27 alone, the datum of the Carter grid.
#include "cli/Datum.hpp"

namespace carter::cli {

bool DatumsAvailable() {
  return false;
}

// The text is parsed first, so a misspelt name gets DatumCode's message and only a well-formed
// code other than 4267 gets the one about PROJ. "EPSG:4267" works as well as "NAD27".
std::optional<Datum> DatumNamed(std::string_view text, std::string& problem) {
  const std::optional<int> code = DatumCode(text, problem);
  if (!code) return std::nullopt;
  if (*code == Nad27Code) return Nad27();
  problem = "--datum " + std::string(text) +
            ": this carter was built without PROJ and knows NAD27 alone; convert with PROJ's "
            "cs2cs, or use a carter built with PROJ (Debian package libproj-dev)";
  return std::nullopt;
}

// Refuses every pair, even NAD27 to NAD27, so callers must not ask for a shift they do not need.
std::unique_ptr<DatumShift> DatumShift::Between(const Datum& from, const Datum& to,
                                                std::string& problem) {
  problem = "this carter was built without PROJ and cannot shift " + from.name + " to " + to.name;
  return nullptr;
}

}  // namespace carter::cli
