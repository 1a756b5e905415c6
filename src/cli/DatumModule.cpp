// Datums in a build with PROJ: NAD27 known at once, every other datum through carter's PROJ
// module, opened at the first run that needs it. The module stays loaded to the end of the
// process, as the shifts it makes live in its code.
#include "cli/DatumModule.hpp"

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace carter::cli {

namespace {

// The module's entry points, as the program calls them.
struct Module {
  decltype(&carter_proj_datum) datum = nullptr;
  decltype(&carter_proj_shift) shift = nullptr;
};

// The module beside the program (the build tree), else at its installed place relative to the
// program's directory; empty with the reason in problem when the program's path is unknown.
std::string ModulePath(std::string& problem) {
  std::error_code failed;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed || !program.is_absolute()) {
    problem = "the program's own path is unknown (/proc/self/exe: " + failed.message() + ")";
    return {};
  }
  const std::filesystem::path directory = program.parent_path();
  const std::filesystem::path beside = directory / DatumModuleName;
  struct stat status {};
  if (::stat(beside.c_str(), &status) == 0) return beside.string();
  return (directory / CARTER_PROJ_MODULE_DIR / DatumModuleName).lexically_normal().string();
}

// The module opened (again: the loader counts the openings and keeps one copy); nullopt with
// the reason in problem.
std::optional<Module> OpenModule(std::string_view needer, std::string& problem) {
  const auto cannot = [&](const std::string& reason) {
    problem =
        std::string(needer) + " needs carter's PROJ module, which cannot be loaded: " + reason;
    return std::nullopt;
  };
  std::string unknown;
  const std::string path = ModulePath(unknown);
  if (path.empty()) return cannot(unknown);
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return cannot(::dlerror());
  const auto version =
      reinterpret_cast<decltype(&carter_proj_version)>(::dlsym(handle, "carter_proj_version"));
  Module module;
  module.datum = reinterpret_cast<decltype(module.datum)>(::dlsym(handle, "carter_proj_datum"));
  module.shift = reinterpret_cast<decltype(module.shift)>(::dlsym(handle, "carter_proj_shift"));
  if (version == nullptr || module.datum == nullptr || module.shift == nullptr) {
    return cannot(path + " is no carter PROJ module");
  }
  if (std::string_view(version()) != CARTER_VERSION) {
    return cannot(path + " is of carter " + version() + ", not of this carter " CARTER_VERSION);
  }
  return module;
}

}  // namespace

bool DatumsAvailable() {
  return true;
}

std::optional<Datum> DatumNamed(std::string_view text, std::string& problem) {
  const std::optional<int> code = DatumCode(text, problem);
  if (!code) return std::nullopt;
  if (*code == Nad27Code) return Nad27();
  const std::optional<Module> module = OpenModule("the datum " + std::string(text), problem);
  if (!module) return std::nullopt;
  Datum datum;
  if (!module->datum(*code, text, datum, problem)) return std::nullopt;
  return datum;
}

std::unique_ptr<DatumShift> DatumShift::Between(const Datum& from, const Datum& to,
                                                std::string& problem) {
  const std::optional<Module> module =
      OpenModule("shifting " + from.name + " to " + to.name, problem);
  if (!module) return nullptr;
  return std::unique_ptr<DatumShift>(module->shift(from, to, problem));
}

}  // namespace carter::cli
