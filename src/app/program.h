// Start-up, the screen flow and the exit screen.
#pragma once

#include "console/console.h"
#include "screens/game.h"

namespace ashcomb {

// Seed of the rolls: whole two-second periods since midnight.
long seedFromTimeOfDay(long secondsSinceMidnight);

class Keeper;
class KeptStore;

// Keeping the character in progress (keeping/keeper.h): the store, none for a
// run that keeps nothing; and whether start-up goes straight on with the
// newest character kept in this folder, without a question; and the
// command that lists every kept character ("": the host has none).
struct KeepingOptions {
    KeptStore* store = nullptr;
    bool straightOn = false;
    const char* listCommand = "ashcomb --list-kept";
};

// The exit status when going straight on finds no character to go on with
// (RunOutcome::note says why).
constexpr int kNothingToContinueStatus = 1;
// The exit status when nothing can be kept and the player chose to stop at
// the start (RunOutcome::note says why).
constexpr int kCannotKeepStatus = 1;

// The whole run on the given console; returns the exit status. The files
// the run wrote go to *outcome (also when the host ends the run with
// TerminalEnded), for the caller to name once the terminal is given back.
int runProgram(Console& console, long secondsSinceMidnight, RunOutcome* outcome = nullptr,
               const KeepingOptions& keeping = {});

// Drives the states from `start` to the end; returns the exit status. When
// a hang-up, a terminate signal or the terminal going away (TerminalEnded)
// cuts the run off once the attributes are accepted, the character is first
// kept in a rescue file (sheet/rescue.h), named in g.outcome. The keeper,
// when given, takes a checkpoint at each state.
int runScreenFlow(Game& g, State start, Keeper* keeper = nullptr);

State runExitScreen(Game& g);

}  // namespace ashcomb
