// Start-up, the screen flow and the exit screen.
#pragma once

#include "console/console.h"
#include "screens/game.h"

namespace ashcomb {

// Seed of the rolls: whole two-second periods since midnight.
long seedFromTimeOfDay(long secondsSinceMidnight);

// The whole run on the given console; returns the exit status. The files
// the run wrote go to *outcome (also when the host ends the run with
// TerminalEnded), for the caller to name once the terminal is given back.
int runProgram(Console& console, long secondsSinceMidnight, RunOutcome* outcome = nullptr);

// Drives the states from the roll to the end; returns the exit status. When
// a hang-up, a terminate signal or the terminal going away (TerminalEnded)
// cuts the run off once the attributes are accepted, the character is first
// kept in a rescue file (sheet/rescue.h), named in g.outcome.
int runScreenFlow(Game& g, State start);

State runExitScreen(Game& g);

}  // namespace ashcomb
