// The entry points of carter's PROJ module (carter-proj.so), which holds everything of carter
// that calls PROJ. The program opens it at the first datum other than NAD27, so that a run on
// NAD27 loads neither PROJ nor the libraries PROJ brings (curl, TLS, TIFF and more). Program and
// module come from the same build; the module is looked for beside the program, then at its
// installed place.
#pragma once

#include <string>
#include <string_view>

#include "cli/Datum.hpp"

namespace carter::cli {

// The module's file name.
inline constexpr std::string_view DatumModuleName = "carter-proj.so";

// Their names are those that the program looks up in the module.
extern "C" {

// The version of carter the module was built with, which must be the program's.
const char* carter_proj_version();

// The datum of an EPSG code other than NAD27's, as text named it: true with datum filled in, or
// false with the reason in problem.
bool carter_proj_datum(int code, std::string_view text, Datum& datum, std::string& problem);

// The shift between two datums, owned by the caller; nullptr with the reason in problem.
DatumShift* carter_proj_shift(const Datum& from, const Datum& to, std::string& problem);
}

}  // namespace carter::cli
