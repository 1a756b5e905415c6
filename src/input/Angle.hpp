// Angles written as degrees, minutes and seconds, as the dialogue and its record files read them:
// the engine's rule, under the names the input layer's callers use.
#pragma once

#include "carter/AngleText.hpp"

namespace carter::input {

using detail::AngleReading;
using detail::AngleSeparators;
using detail::NextWord;
using detail::NextWordResult;
using detail::ParseAngle;
using detail::ParseLatLongText;

}  // namespace carter::input
