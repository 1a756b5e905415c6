// Latitude and longitude to a Carter location and to Carter coordinate text, in the normal form
// (20 characters, "2427FNL0967FWL22 M54") or the expanded form (28 characters,
// "2427 FNL x 0967 FWL 22- M-54").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "carter/Failure.hpp"
#include "carter/MessageSink.hpp"
#include "carter/carter.hpp"

namespace carter {

// A value in degrees as whole minutes (truncated toward zero) and the fraction of a minute left.
struct MinutesAndFraction {
  int wholeMinutes = 0;
  double fraction = 0.0;
};

MinutesAndFraction SplitMinutes(double degrees);

// The Carter location holding the point; the longitude's sign is ignored. On failure writes one
// line (longitude, latitude or not-in-state) and returns false. Latitudes south of row A
// (36.48333333 up to 36.5) are refused with the latitude line, like those outside the bounds.
bool LatLongToCarterLocation(MessageSink& messages, std::string_view identifier, double latitude,
                             double longitude, CarterLocation& location);

// The Carter text of the point; carterText is emptied first and stays empty on failure.
bool LatLongToCarter(MessageSink& messages, std::string_view identifier, double latitude,
                     double longitude, bool expanded, std::string& carterText);
// The same written at out, which has room for MaxCarterTextLength characters: the end of the
// text, or nullptr on failure.
char* LatLongToCarter(MessageSink& messages, std::string_view identifier, double latitude,
                      double longitude, bool expanded, char* out);

namespace detail {

// LatLongToCarterLocation with its failure as a value: the same tests; location is left as it
// was on failure.
bool LatLongToLocation(double latitude, double longitude, CarterLocation& location,
                       Failure& failure);

// Whether every field of the location is within its range (footages 0..32767, lines N or S and
// E or W, section 1..25, letterIndex 0..32, number 0..91); else an InvalidLocation failure
// naming the first field outside.
bool CheckLocation(const CarterLocation& location, Failure& failure);
// The length of the text WriteCarter writes for a location whose fields are in range: the form's
// pattern, and a character more for each footage of five digits.
std::size_t CarterTextLength(const CarterLocation& location, TextForm form);

// What is out of range in a location, in the words of CheckLocation's failure; nullptr when
// nothing is.
const char* LocationFault(const CarterLocation& location);

}  // namespace detail

}  // namespace carter
