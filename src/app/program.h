// Start-up, the screen flow and the exit screen.
#pragma once

#include "console/console.h"
#include "screens/game.h"

namespace ashcomb {

// Seed of the rolls: whole two-second periods since midnight.
long seedFromTimeOfDay(long secondsSinceMidnight);

// The whole run on the given console; returns the exit status.
int runProgram(Console& console, long secondsSinceMidnight);

// Drives the states from the roll to the end; returns the exit status.
int runScreenFlow(Game& g, State start);

State runExitScreen(Game& g);

}  // namespace ashcomb
