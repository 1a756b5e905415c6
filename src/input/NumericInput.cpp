// Integer and angle questions at the keyboard.
#include "input/NumericInput.hpp"

#include <string>

#include "carter/NumberText.hpp"
#include "input/Angle.hpp"

namespace carter::input {

// Leaves the loop only with a value within low..high; the range message follows the general one on
// each refusal.
std::int16_t ReadInteger(dialogue::Console& console, std::string_view prompt, std::int16_t low,
                         std::int16_t high, std::string_view rangeMessage) {
  for (;;) {
    console.Write(prompt);
    const std::string line = console.ReadLine();
    const auto value = ParseIntegerText(line);
    // The empty result of a text that is no integer is ruled out first, which makes the two
    // dereferences valid.
    const bool accepted = value && *value >= low && *value <= high;
    if (!accepted) {
      console.WriteLine("Illegal integer input");
      console.WriteLine(rangeMessage);
    }
    // Stands after the messages and before the return, so good and bad answers both pass through
    // it.
    console.CheckForEscape();
    if (accepted) return *value;
  }
}

double ReadAngle(dialogue::Console& console, std::string_view prompt) {
  for (;;) {
    console.Write(prompt);
    const std::string line = console.ReadLine();
    // A plain real number is the answer at once; only other text goes on to the degrees form and
    // the screen check.
    if (const auto value = ParseRealText(line)) return *value;
    double angle = 0;
    const bool parsed = ParseAngle(console, line, angle);
    console.CheckScreen();
    if (parsed) return angle;
    console.WriteLine("Illegal real number input");
  }
}

}  // namespace carter::input
