// The main loop: one request after another, converted, with its result line on the screen and,
// when the run saves its results, in the output file.
#pragma once

#include <string>

#include "dialogue/Console.hpp"
#include "dialogue/RunState.hpp"

namespace carter::dialogue {

// The next request of each direction; false when there are no more (QUIT or a latitude of zero
// or less at the keyboard, the end of the input file).
bool NextCarterRequest(Console& console, Run& run);
bool NextLatLongRequest(Console& console, Run& run);

// Converts the current request and writes its result lines.
void ConvertCarterRequest(Console& console, Run& run);
void ConvertLatLongRequest(Console& console, Run& run);

// Runs the loop until the requests end; a quit declined at the end of the keyboard requests
// goes on with the next request.
void RunMainLoop(Console& console, Run& run);

}  // namespace carter::dialogue
