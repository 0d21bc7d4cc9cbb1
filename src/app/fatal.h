// The one fatal path: the report, "Hit any key to return to system", one key.
#pragma once

#include <string>

#include "console/console.h"

namespace ashcomb {

constexpr int kFatalExitStatus = 1;

// Writes the report below what is on the screen, waits for one key and
// returns the exit status the program ends with.
int reportFatal(Console& console, const std::string& cause, const std::string& where);

}  // namespace ashcomb
