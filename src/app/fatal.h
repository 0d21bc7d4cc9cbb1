// The one fatal path: the report, "Hit any key to return to system", one key.
#pragma once

#include <string>

#include "console/console.h"

namespace ashcomb {

constexpr int kFatalExitStatus = 1;

// Writes the report below what is on the screen, waits for one key and
// returns the exit status the program ends with. The report is the cause,
// where it happened in parentheses (when given), the hint (when given) and
// "Hit any key to return to system". Before anything has been shown the
// host may write it on the terminal as it stands (Host::showReport).
int reportFatal(Console& console, const std::string& cause, const std::string& where,
                const std::string& hint = "");

// The hint of a start-up report: where to run the data checker, the
// folder's name with its control characters made visible (the terminal
// writes the report as it stands).
std::string dataCheckHint(const std::string& folder);

}  // namespace ashcomb
