// The carter engine for programs of your own: Kentucky's Carter coordinates to latitude and
// longitude and back, the Carter text, and the number texts. Include this one header and link
// carter::engine (CMake: find_package(carter), target_link_libraries(app carter::engine)).
//
// Pure computation: no console, no files, no global state, no exceptions of its own. Two things
// the caller owns and passes in:
//
// - carter::MessageSink& messages. Every operation that can fail writes its reasons to the sink,
//   one whole line per MessageSink::Line call, without a line end, and returns false. Derive
//   from MessageSink and decide where the lines go (a log, a list, nowhere).
// - carter::CarterTextLayout& layout. Carter text is read feet first ("1200FNL 300FEL 10-C-23")
//   or section first ("10-C-23 1200FNL 300FEL"). The first text read with a layout decides
//   which, and every later text read with the same layout is read that way. Keep one layout
//   per run of texts that belong together; ResetCarterFormat starts it afresh. When the first
//   text shows neither, the operation writes three closing lines, sets
//   layout.programTerminated and returns false: a program that follows the carter dialogue ends
//   there, any other may reset the layout and go on.
//
// Units: latitude in decimal degrees north; longitude in decimal degrees, west negative (input
// longitudes may come with either sign); footages in whole feet. Texts are std::string_view in
// and std::string out. An identifier names the request in the message lines and nothing else.
//
// Operations (all in namespace carter):
//
// Carter text -> latitude/longitude (Parser.hpp)
//   void ResetCarterFormat(CarterTextLayout& layout);
//     The layout is undecided again: the next text read decides it.
//   bool CarterToLatLong(CarterTextLayout& layout, MessageSink& messages,
//                        std::string_view identifier, std::string_view carterText,
//                        double& latitude, double& longitude);
//     Reads carterText and converts it. "1200FNL 300FEL 10-C-23" gives 36.730037, -87.584357.
//     Both outputs are 0 on failure, except after a bad east/west footage, which leaves the
//     latitude computed.
//   bool ParseCarterText(CarterTextLayout& layout, MessageSink& messages,
//                        std::string_view identifier, std::string_view carterText,
//                        CarterLocation& location);
//     Only the reading part: the text as a CarterLocation, not tested against the grid.
//
//   Text accepted: two footage pairs, a number of feet followed by a word holding N, S, E or W
//   (FNL, FSL, FEL, FWL, NORTH, ...; where several stand, W wins over E, E over S, S over N),
//   one north/south and one east/west pair in either order; and the section part, the 1-minute
//   section 1..25, the row letter A..Z or AA..GG and the number 0..91. Letters in either case.
//   Tabs, spaces and commas may stand before every element, spaces and x between the pairs,
//   spaces and hyphens before the row letter and the number; digits meeting letters need
//   nothing between them. Whatever follows the last element is ignored.
//
// Latitude/longitude -> Carter (CarterText.hpp)
//   bool LatLongToCarter(MessageSink& messages, std::string_view identifier, double latitude,
//                        double longitude, bool expanded, std::string& carterText);
//     The Carter text of the point, measured from the nearer lines of its 1-minute section.
//     Normal form, 20 characters: 37.51, -85.03 gives "2427FNL0967FWL22 M54"; expanded form
//     (expanded = true), 28 characters: "2427 FNL x 0967 FWL 22- M-54". Both read back through
//     CarterToLatLong. carterText is empty on failure.
//   bool LatLongToCarterLocation(MessageSink& messages, std::string_view identifier,
//                                double latitude, double longitude, CarterLocation& location);
//     The same point as a CarterLocation. Refused with one line: a longitude outside
//     81.93333333..89.58333333 west, a latitude outside 36.5..39.16666667, or a point whose
//     5-minute section is not in the state.
//   MinutesAndFraction SplitMinutes(double degrees);
//     Degrees as whole minutes (truncated toward zero) and the fraction of a minute left.
//
// The grid (Grid.hpp)
//   bool CarterLocationToLatLong(MessageSink& messages, std::string_view identifier,
//                                const CarterLocation& location, double& latitude,
//                                double& longitude);
//     A CarterLocation to latitude and longitude, with the in-state and footage tests.
//   bool SectionInState(MessageSink& messages, std::string_view identifier, int letterIndex,
//                       int number);
//     Whether the 5-minute section (row index 0..32, number 0..91) lies in Kentucky; writes
//     the not-in-Kentucky line when it does not.
//   SectionLetters[letterIndex]: the row letters, "A".."Z" = 0..25, "AA".."GG" = 26..32.
//   Rows run from south to north, row A starting at 36 degrees 30 minutes north; numbers run
//   from west to east, number 0 lying between 89 degrees 35 and 89 degrees 30 minutes west.
//   The tables (1-minute sections, feet per minute, numbers in the state) are constexpr.
//
// CarterLocation (CarterLocation.hpp): one Carter coordinate as numbers: nsFootage with nsLine
// ('N' or 'S'), ewFootage with ewLine ('E' or 'W'), section (1..25), letterIndex (0..32) and
// number (0..91).
//
// Number texts (NumberText.hpp), the same in every locale:
//   std::optional<std::int16_t> ParseIntegerText(std::string_view text);
//     " 42" -> 42, "-0012" -> -12, "$1F" -> 31; "42 ", "4.0", "40000" -> no value.
//   std::optional<double> ParseRealText(std::string_view text);
//   bool IsRealText(std::string_view text);
//     "37.5", "+.5", " 2e-3" are reals; "37.5 ", "37,5", "1e" are not.
//   std::string IntegerText(long long value);
//     Decimal, "-" when negative, nothing else.
//   std::string RealText(double value);
//   void AppendRealText(std::string& out, double value);
//   char* WriteRealText(char* out, double value);  // room for MaxRealTextLength characters
//     Fixed notation, 6 decimals, right-aligned in 10 columns: 37.5 -> " 37.500000".
//   std::string PadLeft(std::string_view text, std::size_t width, char fill = ' ');
//   void AppendPadLeft(std::string& out, std::string_view text, std::size_t width,
//                      char fill = ' ');
//     Right-aligned in width; a longer text is kept whole.
//
// Names in namespace carter::detail are the engine's inner workings and may change.
#pragma once

#include "carter/CarterLocation.hpp"
#include "carter/CarterText.hpp"
#include "carter/Grid.hpp"
#include "carter/MessageSink.hpp"
#include "carter/NumberText.hpp"
#include "carter/Parser.hpp"
