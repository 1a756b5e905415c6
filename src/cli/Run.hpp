// One run of a command: the inputs read record by record, each record converted and its result
// written, the messages on standard error.
#pragma once

#include <string>
#include <string_view>

#include "cli/Options.hpp"

namespace carter::cli {

// Whether name ends with extension (".gpkg"), in any case.
bool HasExtension(std::string_view name, std::string_view extension);

// Whether the options make a command that can run; else the reason in problem.
bool CheckOptions(const CommandOptions& options, std::string& problem);

// Runs the command and gives its exit status.
int Convert(const CommandOptions& options);

}  // namespace carter::cli
