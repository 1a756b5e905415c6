// Integers and angles asked at the keyboard, asked again until the answer is valid.
#pragma once

#include <cstdint>
#include <string_view>

#include "dialogue/Console.hpp"

namespace carter::dialogue {

// Asks until the typed line is an integer text within low..high; after every answer a waiting
// ESC leads to the quit confirmation. A bad answer writes "Illegal integer input" and
// rangeMessage. Requires low <= high.
std::int16_t ReadInteger(Console& console, std::string_view prompt, std::int16_t low,
                         std::int16_t high, std::string_view rangeMessage);

// Asks until the typed line is a real text or a degrees-minutes-seconds text, and gives its
// decimal degrees; no bounds. A bad answer writes "Illegal real number input".
double ReadAngle(Console& console, std::string_view prompt);

}  // namespace carter::dialogue
