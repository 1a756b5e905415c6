// Integer and angle questions at the keyboard.
#include "dialogue/NumericInput.hpp"

#include <string>

#include "carter/NumberText.hpp"
#include "input/RecordFile.hpp"

namespace carter::dialogue {

// Loops until an answer passes. Each refusal writes both messages and then the prompt again, so
// the caller only ever gets a value within low..high.
std::int16_t ReadInteger(Console& console, std::string_view prompt, std::int16_t low,
                         std::int16_t high, std::string_view rangeMessage) {
  for (;;) {
    console.Write(prompt);
    const std::string line = console.ReadLine();
    const auto value = ParseIntegerText(line);
    // Text that is no integer leaves value empty, so it is tested before it is dereferenced. Both
    // bounds count as valid.
    const bool accepted = value && *value >= low && *value <= high;
    if (!accepted) {
      console.WriteLine("Illegal integer input");
      console.WriteLine(rangeMessage);
    }
    // Comes before the return, so a waiting ESC is dealt with after an accepted answer too.
    console.CheckForEscape();
    if (accepted) return *value;
  }
}

double ReadAngle(Console& console, std::string_view prompt) {
  for (;;) {
    console.Write(prompt);
    const std::string line = console.ReadLine();
    const Result<double> angle = ParseAngle(line);
    if (!angle) {
      // The message is empty unless the minutes or seconds were out of range, so other bad input
      // gets only the general line below.
      const std::string_view problem = input::AngleRangeMessage(angle.error());
      if (!problem.empty()) console.Line(problem);
    }
    // Checked on success as well, before the angle is handed back.
    console.CheckScreen();
    if (angle) return angle.value();
    console.WriteLine("Illegal real number input");
  }
}

}  // namespace carter::dialogue
