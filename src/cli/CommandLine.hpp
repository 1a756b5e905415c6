// The command line of carter: `carter to-latlong` and `carter to-carter`, filters that convert
// coordinates given as arguments or records read from files or standard input, and the
// program's own --help and --version.
#pragma once

namespace carter::cli {

// Runs carter with these arguments (at least one) and gives the process's exit status.
int RunCommandLine(int argc, char** argv);

}  // namespace carter::cli
