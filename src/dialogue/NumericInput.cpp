// Integer and angle questions at the keyboard.
#include "dialogue/NumericInput.hpp"

#include <string>

#include "carter/NumberText.hpp"
#include "input/Angle.hpp"

namespace carter::dialogue {

std::int16_t ReadInteger(Console& console, std::string_view prompt, std::int16_t low,
                         std::int16_t high, std::string_view rangeMessage) {
  for (;;) {
    console.Write(prompt);
    const std::string line = console.ReadLine();
    const auto value = ParseIntegerText(line);
    const bool accepted = value && *value >= low && *value <= high;
    if (!accepted) {
      console.WriteLine("Illegal integer input");
      console.WriteLine(rangeMessage);
    }
    console.CheckForEscape();
    if (accepted) return *value;
  }
}

double ReadAngle(Console& console, std::string_view prompt) {
  for (;;) {
    console.Write(prompt);
    const std::string line = console.ReadLine();
    if (const auto value = ParseRealText(line)) return *value;
    const input::AngleReading angle = input::ParseAngle(line);
    if (!angle.problem.empty()) console.Line(angle.problem);
    console.CheckScreen();
    if (angle.isRead) return angle.degrees;
    console.WriteLine("Illegal real number input");
  }
}

}  // namespace carter::dialogue
