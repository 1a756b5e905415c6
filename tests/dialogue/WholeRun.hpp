// Whole runs of the dialogue in-process: scripted keys in; the transcript, the exit code and the
// files of the run out.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "dialogue/Entry.hpp"
#include "dialogue/ScriptConsole.hpp"

namespace carter::testing {

inline constexpr std::string_view TitleEnd = "Press any key to continue or press ESC to quit\n\n";

struct RunResult {
  std::string title;   // up to and including the title screen's pause
  std::string screen;  // everything after it
  int exitCode = -1;
  std::string errorText;
  std::string rest;  // keys the run did not read
};

// screenShowsControls: the screen shows untrusted lines as a terminal does.
inline RunResult RunScript(const std::string& keys, std::size_t signalAt = std::string::npos,
                           int signal = 0, bool screenShowsControls = false) {
  ScriptKeyboard keyboard(keys, signalAt, signal);
  RecordingScreen screen(screenShowsControls);
  RunResult result;
  result.exitCode = dialogue::RunCarter(keyboard, screen, result.errorText);
  result.rest = keyboard.Rest();
  const std::string& text = screen.Text();
  const std::size_t end = text.find(TitleEnd);
  if (end == std::string::npos) {
    result.screen = text;
  } else {
    result.title = text.substr(0, end + TitleEnd.size());
    result.screen = text.substr(end + TitleEnd.size());
  }
  return result;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// A fresh folder for one test's files.
class DialogueFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("carter-dialogue-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string Path(const char* name) const { return (folder_ / name).string(); }

  std::filesystem::path folder_;
};

}  // namespace carter::testing
