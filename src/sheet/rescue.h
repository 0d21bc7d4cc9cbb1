// The character kept when a run is cut off: a hang-up, a terminate signal or
// the terminal going away ends the program without the user's choice, and
// the character built so far is written as a character sheet to a new file
// in the current directory. Esc is the user's choice and keeps nothing.
// Only the terminal's runs are cut off so, and the host is not told of the
// file (Host::fileSaved): the program names it once the terminal is back.
#pragma once

#include <ctime>
#include <string>

#include "screens/game.h"

namespace ashcomb {

// "ashcomb-rescue-YYYYMMDD-HHMMSS.txt" for copy 1, with "-2", "-3" ...
// before ".txt" for later copies.
std::string rescueFileName(const std::tm& when, int copy);

// Writes the sheet with an empty character name to a temporary file, then
// gives it the first free rescue name of that moment without ever replacing
// a file. Returns the file's absolute path; throws FileFailure.
std::string writeRescueSheet(const Game& g, std::time_t now);

}  // namespace ashcomb
