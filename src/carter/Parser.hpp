// Reading Carter coordinate text, such as "1200FNL 300FEL 10-C-23" (feet first) or
// "10-C-23 1200FNL 300FEL" (section first), and converting it to latitude and longitude.
//
// Grammar. A text holds two footage pairs (digits, then a direction token of letters holding N,
// S, E or W; W wins over E, E over S, S over N, so "FNWL" is W) and a section part (1-minute
// section 1..25, row letter "A".."GG", 5-minute number 0..91). Tabs, spaces and commas may stand
// before every element; spaces and x between the two pairs; spaces and hyphens before the row
// letter and the number. A digit run meeting a letter run needs no separator:
// "1200fnl300FEL10c23" reads as 1200 FNL, 300 FEL, 10-C-23. What follows the last element is
// ignored by the dialogue's procedures and, unless lenient, refused by the public calls (spaces
// and tabs apart). In the dialogue the first text of a run decides whether the run is feet first
// or section first; a public call tells each text by itself or takes a fixed layout.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "carter/Failure.hpp"
#include "carter/MessageSink.hpp"
#include "carter/carter.hpp"

namespace carter {

// The run-wide Carter text layout, owned by the caller for the whole run: decided by the first
// Carter text of the run and kept from then on.
struct CarterTextLayout {
  // Layout::Auto until the run's first text has told it.
  Layout format = Layout::Auto;
  // Set when the layout of the run's first text could not be told: the three closing lines
  // have been written and the caller must end the run (exit code 0).
  bool programTerminated = false;
};

// Start of a run: the layout is not decided yet.
void ResetCarterFormat(CarterTextLayout& layout);

// Parses carterText and converts it. latitude and longitude are 0 unless the text was read, and
// then hold what CarterLocationToLatLong left in them. On failure the messages are written and
// false is returned; when layout.programTerminated is set afterwards the run must end.
bool CarterToLatLong(CarterTextLayout& layout, MessageSink& messages, std::string_view identifier,
                     std::string_view carterText, double& latitude, double& longitude);

// The reading part of CarterToLatLong: decides the layout on the run's first text, then fills
// location from the text without converting it. Writes the same messages and returns false on
// the same texts, apart from the grid's own tests, which this does not make.
bool ParseCarterText(CarterTextLayout& layout, MessageSink& messages, std::string_view identifier,
                     std::string_view carterText, CarterLocation& location);

namespace detail {

// The layout of a text, read only as far as the element that decides (FeetFirst or
// SectionFirst); nothing when it cannot be told, with failure.code LayoutUnknown and
// failure.text the scanner's line, if it wrote one.
std::optional<Layout> ProbeFormat(std::string_view carterText, Failure& failure);

// Reads carterText into location, which is left as it was on failure: in the layout given, or in
// the layout the text shows (Layout::Auto). Unless isLenient, text after the last element other
// than spaces and tabs is refused (TrailingText). A text in a form that carter writes is read at
// its places (ReadWrittenForm), every other text by the token scanner (ReadCarterTextByTokens).
bool ReadCarterText(std::string_view carterText, Layout layout, bool isLenient,
                    CarterLocation& location, Failure& failure);

// The two feet-first forms that carter writes, the usual content of a record file:
// "2427FNL0967FWL22 M54" and "2427 FNL x 0967 FWL 22- M-54", exactly so (upper case, nothing
// before or after), each piece read at its fixed place. False, with location untouched, for
// every other text and for a text whose pieces are out of range: the scanner then reads it, and
// reports what is wrong. Where it gives true, the scanner gives the same location.
bool ReadWrittenForm(std::string_view carterText, CarterLocation& location);

// The token scanner, for a layout of FeetFirst or SectionFirst: every text.
bool ReadCarterTextByTokens(std::string_view carterText, Layout layout, bool isLenient,
                            CarterLocation& location, Failure& failure);

}  // namespace detail

}  // namespace carter
