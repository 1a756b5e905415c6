// Runs the built carter with arguments and standard input, in a private working directory, and
// gives back what it wrote and its exit status.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RunProgram.hpp"

namespace carter::cli::test {

using carter::test::Ran;

// A private directory for one test, removed at its end.
class WorkDirectory {
 public:
  WorkDirectory() {
    std::string name = (std::filesystem::temp_directory_path() / "carter-cli-XXXXXX").string();
    if (::mkdtemp(name.data()) != nullptr) path_ = name;
  }
  ~WorkDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream file(Path(name), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Runs carter in directory with the arguments, input on standard input; stdoutPath, when given,
// receives standard output instead of a pipe.
inline Ran RunCarter(const std::string& directory, const std::vector<std::string>& arguments,
                     const std::string& input, const char* stdoutPath = nullptr) {
  const std::string inputFile = directory + "/.stdin";
  std::ofstream(inputFile, std::ios::binary) << input;
  return carter::test::RunProgram(CARTER_BINARY, arguments, inputFile,
                                  {stdoutPath, false, directory.c_str()});
}

}  // namespace carter::cli::test
