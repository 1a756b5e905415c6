// Fuzz target: the whole dialogue in-process, from the title screen to its end, driven by an
// arbitrary stream of keys (also keys without a character code and the three signals), with an
// input file of arbitrary bytes and, at times, a screen that stops taking text. Checks: every
// run ends, through one of the regular ends, with an exit code that end allows and the screen
// text that belongs to it; every output file the run made holds whole result lines only.
//
// Input: a byte of flags and a byte giving when the screen fails; two bytes giving the length of
// the input file's bytes, which follow; then the keys, at most MaxKeys of them. The file is
// named "in" in a private directory, the run's working directory. Keys never hold '/', so no
// file name typed can leave that directory. Since the target changes the working directory,
// give libFuzzer absolute paths for the corpus and for -artifact_prefix.
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "FuzzCheck.hpp"
#include "dialogue/Entry.hpp"
#include "platform/KeyboardScreen.hpp"

namespace {

namespace fs = std::filesystem;
using carter::fuzz::ByteReader;
using carter::fuzz::Require;
using carter::platform::Key;
using carter::platform::KeyKind;

// Keys one run reads at most: every question consumes keys, so every run ends.
constexpr std::size_t MaxKeys = 4096;
// Followed by one more byte, a key that is no character: a key without a code or a signal.
constexpr unsigned char ExtendedKey = 0xF0;
constexpr std::string_view InputFileName = "in";

// The keys of a stream, as the real console gives them: every byte a key, CR LF one Enter, only
// a waiting ESC (or a signal that has arrived) taken by the waiting-key test.
class FuzzKeyboard final : public carter::platform::Keyboard {
 public:
  explicit FuzzKeyboard(std::string_view keys) : keys_(keys) {}

  Key ReadKey() override {
    if (at_ >= keys_.size()) return {KeyKind::EndOfInput, 0, 0};
    const auto code = static_cast<unsigned char>(keys_[at_++]);
    if (code == ExtendedKey) return Extended();
    if (code == '\r' && at_ < keys_.size() && keys_[at_] == '\n') ++at_;
    return {KeyKind::Char, code, 0};
  }

  bool TakeWaitingKey(Key& key) override {
    if (at_ >= keys_.size()) return false;
    const auto code = static_cast<unsigned char>(keys_[at_]);
    if (code == carter::platform::EscCode) {
      ++at_;
      key = {KeyKind::Char, code, 0};
      return true;
    }
    if (code == ExtendedKey && at_ + 1 < keys_.size() && IsSignal(keys_[at_ + 1])) {
      ++at_;
      key = Extended();
      return true;
    }
    return false;
  }

 private:
  static bool IsSignal(char choice) {
    const int c = static_cast<unsigned char>(choice) % 5;
    return c >= 1 && c <= 3;
  }

  Key Extended() {
    const int choice = at_ < keys_.size() ? static_cast<unsigned char>(keys_[at_++]) % 5 : 0;
    switch (choice) {
      case 1:
        return {KeyKind::Signal, 0, SIGINT};
      case 2:
        return {KeyKind::Signal, 0, SIGTERM};
      case 3:
        return {KeyKind::Signal, 0, SIGHUP};
      case 4:
        return {KeyKind::Char, ExtendedKey, 0};
      default:
        return {KeyKind::Special, 0, 0};
    }
  }

  std::string_view keys_;
  std::size_t at_ = 0;
};

// A screen that keeps what is written and, when asked, fails from a given write on.
class FuzzScreen final : public carter::platform::Screen {
 public:
  explicit FuzzScreen(std::optional<std::size_t> failAt) : failAt_(failAt) {}
  bool Write(std::string_view text) override {
    if (Fails()) return false;
    text_ += text;
    return true;
  }
  bool Flush() override { return !Fails(); }
  bool ClearScreen() override { return !Fails(); }
  const std::string& Text() const { return text_; }
  bool HasFailed() const { return hasFailed_; }

 private:
  bool Fails() {
    if (failAt_ && calls_++ >= *failAt_) hasFailed_ = true;
    return hasFailed_;
  }
  std::optional<std::size_t> failAt_;
  std::size_t calls_ = 0;
  bool hasFailed_ = false;
  std::string text_;
};

// The private working directory of every run, made once and removed at the end of the process.
class PrivateDirectory {
 public:
  PrivateDirectory() {
    std::string name = (fs::temp_directory_path() / "carter-dialogue-fuzz-XXXXXX").string();
    Require(::mkdtemp(name.data()) != nullptr, "cannot make a private directory");
    path_ = name;
    fs::current_path(path_);
  }
  ~PrivateDirectory() {
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(path_, ignored);
  }
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;

  // Empties the directory and puts the input file into it.
  void Prepare(std::string_view inputBytes) const {
    for (const auto& entry : fs::directory_iterator(path_)) fs::remove_all(entry.path());
    std::ofstream(path_ / InputFileName, std::ios::binary)
        .write(inputBytes.data(), static_cast<std::streamsize>(inputBytes.size()));
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string ThreeDigits(int number) {
  std::string text(3, '0');
  text[0] = static_cast<char>('0' + number / 100 % 10);
  text[1] = static_cast<char>('0' + number / 10 % 10);
  text[2] = static_cast<char>('0' + number % 10);
  return text;
}

// Takes a real as written in result lines ("-85.250000" after its padding) off the end of line.
bool TakeReal(std::string_view& line) {
  std::size_t end = line.size();
  for (int i = 0; i < 6; ++i) {
    if (end == 0 || line[end - 1] < '0' || line[end - 1] > '9') return false;
    --end;
  }
  if (end == 0 || line[--end] != '.') return false;
  const std::size_t digitsEnd = end;
  while (end > 0 && line[end - 1] >= '0' && line[end - 1] <= '9') --end;
  if (end == digitsEnd) return false;
  if (end > 0 && line[end - 1] == '-') --end;
  if (end == 0 || line[end - 1] != ' ') return false;
  while (end > 0 && line[end - 1] == ' ') --end;
  line = line.substr(0, end);
  return true;
}

// A full result line: identifier, the quoted Carter text, latitude and longitude.
bool IsFullResultLine(std::string_view line) {
  if (!TakeReal(line) || !TakeReal(line)) return false;
  return EndsWith(line, "\"") && line.find(" \"") != std::string_view::npos;
}

// An output file holds whole result lines, each ended by CR LF, and no other line ends.
void CheckOutputFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    Require(end != std::string::npos, "an output file ends in a half line", text.substr(at));
    const std::string_view line = std::string_view(text).substr(at, end - at);
    Require(line.find_first_of("\r\n") == std::string_view::npos, "an output line holds a line end",
            line);
    Require(IsFullResultLine(line), "an output line is no full result line", line);
    at = end + 2;
  }
}

std::size_t CountLines(std::string_view screen, std::string_view line) {
  std::size_t count = 0;
  // Built by appending, which keeps g++ 12's -Wrestrict quiet in optimised builds.
  const std::string whole = std::string("\n").append(line).append("\n");
  for (std::size_t at = screen.find(whole); at != std::string_view::npos;
       at = screen.find(whole, at + 1)) {
    ++count;
  }
  return count;
}

void CheckEnd(int exitCode, const FuzzScreen& screen, const std::string& errorText) {
  static const std::set<int> ExitCodes = {0, 255, 128 + SIGHUP, 128 + SIGTERM, 2, 3, 4,
                                          5, 100, 101};
  const std::string& text = screen.Text();
  Require(ExitCodes.count(exitCode) == 1, "an exit code no end gives", std::to_string(exitCode));
  if (screen.HasFailed()) {
    Require(EndsWith(errorText, ".\n") &&
                errorText.rfind("Runtime error " + ThreeDigits(exitCode) + " at ", 0) == 0,
            "a failed screen without its runtime error", errorText);
    return;
  }
  Require(errorText.empty(), "error text while the screen worked", errorText);
  switch (exitCode) {
    case 0: {
      const bool terminated = EndsWith(text, "\n  Program terminated.\n");
      Require(terminated || EndsWith(text, "\nBye\n"), "a regular end without Bye");
      Require(CountLines(text, "Bye") == (terminated ? 0u : 1u), "Bye not written once");
      break;
    }
    case 255:
      Require(EndsWith(text, "^C\n"), "Ctrl-C without ^C");
      Require(CountLines(text, "Bye") == 0, "Bye after Ctrl-C");
      break;
    case 128 + SIGHUP:
    case 128 + SIGTERM:
      Require(!EndsWith(text, "^C\n") && CountLines(text, "Bye") == 0,
              "a signal end with closing text");
      break;
    default: {
      const std::size_t lineStart = text.rfind('\n', text.size() >= 2 ? text.size() - 2 : 0);
      const std::string_view last =
          std::string_view(text).substr(lineStart == std::string::npos ? 0 : lineStart + 1);
      Require(last.rfind("Runtime error " + ThreeDigits(exitCode) + " at ", 0) == 0 &&
                  EndsWith(last, ".\n"),
              "a runtime error's exit code without its line", last);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const PrivateDirectory directory;
  ByteReader reader(data, size);
  const std::uint8_t flags = reader.Byte();
  const std::uint8_t failAt = reader.Byte();
  const std::string_view fileBytes = reader.Text(reader.Word());
  std::string keys(reader.Text(MaxKeys));
  // No path separator: every name typed stays inside the private directory.
  for (char& key : keys) {
    if (key == '/') key = '_';
  }
  directory.Prepare(fileBytes);

  FuzzKeyboard keyboard(keys);
  FuzzScreen screen((flags & 3) == 3 ? std::optional<std::size_t>(failAt * 4u) : std::nullopt);
  std::string errorText;
  const int exitCode = carter::dialogue::RunCarter(keyboard, screen, errorText);
  // For a person reading a case: CARTER_FUZZ_SHOW=1 prints the transcript.
  if (std::getenv("CARTER_FUZZ_SHOW") != nullptr) {
    std::fprintf(stderr, "%s[exit %d]%s\n", screen.Text().c_str(), exitCode, errorText.c_str());
  }
  CheckEnd(exitCode, screen, errorText);
  for (const auto& entry : fs::directory_iterator(directory.Path())) {
    if (entry.path().filename() != InputFileName && entry.is_regular_file()) {
      CheckOutputFile(entry.path());
    }
  }
  return 0;
}
