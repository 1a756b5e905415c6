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

// The Carter text of the point, for the dialogue, at out, which has room for
// MaxCarterTextLength characters: the end of the text; nullptr, with the failure's line written
// (longitude, latitude or not-in-state), when the point has no Carter location.
char* LatLongToCarter(MessageSink& messages, std::string_view identifier, double latitude,
                      double longitude, TextForm form, char* out);

namespace detail {

// The Carter location holding the point, footages from the nearer lines of its 1-minute
// section; the longitude's sign is ignored. Latitudes south of row A (36.48333333 up to 36.5)
// are refused like those outside the bounds. On failure location is left as it was.
bool LatLongToLocation(double latitude, double longitude, CarterLocation& location,
                       Failure& failure);

// Whether every field of the location is within its range (footages 0..32767, lines N or S and
// E or W, section 1..25, letterIndex 0..32, number 0..91); else an InvalidLocation failure
// naming the first field outside.
bool CheckLocation(const CarterLocation& location, Failure& failure);
// What is out of range in a location, in the words of CheckLocation's failure; nullptr when
// nothing is.
const char* LocationFault(const CarterLocation& location);

}  // namespace detail

}  // namespace carter
