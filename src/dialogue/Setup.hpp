// The title screen and the setup dialogue that fixes the run's options, asks the record layout,
// opens the input file and creates the output file.
#pragma once

#include "dialogue/Console.hpp"
#include "dialogue/RunState.hpp"

namespace carter::dialogue {

void ShowTitleScreen(Console& console);
void RunSetupDialogue(Console& console, Run& run);

}  // namespace carter::dialogue
