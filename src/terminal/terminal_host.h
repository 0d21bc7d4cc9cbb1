// The terminal host: ncursesw for the screen and keyboard, ALSA for tones.
//
// The full-screen mode starts with the first present(), so whatever the
// program does before it first shows something (loading its data files)
// happens while the terminal still shows what it showed; a report that ends
// the run before that (a data file that cannot be used) is written there as
// lines, where the cursor stands, and never starts the full-screen mode. The
// host ends the full-screen mode when it is destroyed and leaves the last
// screen (the exit screen, a fatal report) on the terminal's normal screen.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/host.h"

namespace ashcomb {

// Exit statuses of the ways out that the host decides.
constexpr int kNoTerminalStatus = 2;   // not started from a usable terminal
// kInputEndedStatus (console/host.h): the terminal went away (its input ended).
// A termination signal n (SIGINT, SIGTERM, SIGHUP, SIGQUIT) ends with 128 + n.
// Both throw TerminalEnded (console/host.h); the host restores the terminal
// when it is destroyed.

// Why the program cannot run here (standard input or output is not a
// terminal), or nothing.
std::optional<std::string> terminalMissing();

// 128 + n when termination signal n has come, else 0: a signal that came
// after the last key wait or tone (as the exit sweep ran out, or while the
// terminal was given back) still names the exit status.
int pendingTerminationStatus();

// Writes text (a line told after the run) to fd, standard output or error,
// waiting at most a second for a terminal that takes no output.
void tellAfterRun(int fd, const std::string& text);

// Installs the signal handlers and opens the speaker (before the terminal,
// so alsa-lib's set-up never draws on the screen).
std::unique_ptr<Host> makeTerminalHost();

}  // namespace ashcomb
