// Runs the built carter with arguments and standard input, in a private working directory, and
// gives back what it wrote and its exit status.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RunProgram.hpp"
#include "WorkDirectory.hpp"

namespace carter::cli::test {

using carter::test::Ran;
using carter::test::WorkDirectory;

// Runs carter in directory with the arguments, input on standard input; stdoutPath, when given,
// receives standard output instead of a pipe.
inline Ran RunCarter(const std::filesystem::path& directory,
                     const std::vector<std::string>& arguments, const std::string& input,
                     const char* stdoutPath = nullptr) {
  const std::string inputFile = (directory / ".stdin").string();
  std::ofstream(inputFile, std::ios::binary) << input;
  return carter::test::RunProgram(CARTER_BINARY, arguments, inputFile,
                                  {stdoutPath, false, directory.c_str()});
}

}  // namespace carter::cli::test
