// One Carter coordinate as numbers: footages from the lines of a 1-minute section, the
// 1-minute section and the 5-minute section (row and number) that hold it.
#pragma once

#include <cstdint>

namespace carter {

struct CarterLocation {
  std::int16_t nsFootage = 0;  // whole feet from the north or south line of the 1-minute section
  char nsLine = ' ';           // 'N' or 'S'; a space while not yet known
  std::int16_t ewFootage = 0;  // whole feet from the east or west line of the 1-minute section
  char ewLine = ' ';           // 'E' or 'W'; a space while not yet known
  std::int8_t section = 0;     // 1-minute section within the 5-minute section, 1..25
  std::int8_t letterIndex = 0;  // row of the 5-minute section: index into SectionLetters, 0..32
  std::int8_t number = 0;       // 5-minute section number, 0..91

  friend bool operator==(const CarterLocation&, const CarterLocation&) = default;
};

}  // namespace carter
