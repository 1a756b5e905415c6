// A keyboard fed from a script of keystrokes and a screen that records what is written, for
// driving the dialogue in-process. The keyboard behaves as a stream of keystrokes does: every
// byte is a key, CR LF is one Enter, only a waiting ESC counts as a key waiting. A signal can be
// made to arrive once a given number of keys has been read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/KeyboardScreen.hpp"
#include "platform/VisibleText.hpp"

namespace carter::testing {

class ScriptKeyboard : public platform::Keyboard {
 public:
  explicit ScriptKeyboard(std::string keys, std::size_t signalAt = std::string::npos,
                          int signal = 0)
      : keys_(std::move(keys)), signalAt_(signalAt), signal_(signal) {}

  // The run is suspended and resumed once the keys before at have been read.
  void ResumeAt(std::size_t at) { resumeAt_ = at; }

  platform::Key ReadKey() override {
    if (at_ >= signalAt_) return {platform::KeyKind::Signal, 0, signal_};
    if (at_ == resumeAt_) {
      resumeAt_ = std::string::npos;
      return {platform::KeyKind::Resumed, 0, 0};
    }
    if (at_ >= keys_.size()) return {platform::KeyKind::EndOfInput, 0, 0};
    const auto code = static_cast<unsigned char>(keys_[at_++]);
    if (code == '\r' && at_ < keys_.size() && keys_[at_] == '\n') ++at_;
    return {platform::KeyKind::Char, code, 0};
  }

  bool TakeWaitingKey(platform::Key& key) override {
    if (at_ >= signalAt_) {
      key = {platform::KeyKind::Signal, 0, signal_};
      return true;
    }
    if (at_ < keys_.size() && keys_[at_] == '\x1b') {
      ++at_;
      key = {platform::KeyKind::Char, platform::EscCode, 0};
      return true;
    }
    return false;
  }

  // Keys not yet read.
  std::string_view Rest() const { return std::string_view(keys_).substr(at_); }

 private:
  std::string keys_;
  std::size_t at_ = 0;
  std::size_t signalAt_;
  int signal_;
  std::size_t resumeAt_ = std::string::npos;
};

class RecordingScreen : public platform::Screen {
 public:
  // showsControls: the screen records untrusted lines as a terminal shows them.
  explicit RecordingScreen(bool showsControls = false) : showsControls_(showsControls) {}

  bool Write(std::string_view text) override {
    text_ += text;
    return true;
  }
  bool WriteUntrustedLine(std::string_view text) override {
    if (!showsControls_) return WriteLine(text);
    platform::AppendVisible(text_, text);
    text_ += '\n';
    return true;
  }
  bool Flush() override { return true; }
  bool ClearScreen() override {
    ++clears_;
    return true;
  }
  const std::string& Text() const { return text_; }
  int Clears() const { return clears_; }
  void Clear() { text_.clear(); }

 private:
  bool showsControls_;
  std::string text_;
  int clears_ = 0;
};

}  // namespace carter::testing
