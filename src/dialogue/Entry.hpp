// The whole run, from the title screen to its one exit path.
#pragma once

#include <string>

#include "platform/KeyboardScreen.hpp"

namespace carter::dialogue {

// Runs the dialogue on this keyboard and screen and gives the process's exit code. Text that
// could not be written on the screen (a runtime error of the screen itself) is left in
// errorText for standard error.
int RunCarter(platform::Keyboard& keyboard, platform::Screen& screen, std::string& errorText);

}  // namespace carter::dialogue
