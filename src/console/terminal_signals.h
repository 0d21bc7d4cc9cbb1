// Signals of the terminal program. The handlers only note what came and
// wake the key reader through a pipe; the main thread acts on it.
#pragma once

#include <string>
#include <termios.h>

namespace ashcomb::terminal_signals {

// Installs the handlers: SIGINT, SIGTERM, SIGHUP, SIGQUIT (unless ignored
// when the program started) end the run; SIGWINCH asks for a resize; crash
// signals restore the terminal and then take their default action.
void install();

// Readable when a signal has come since the last drainWake().
int wakeDescriptor();
void drainWake();

// The termination signal that came, or 0.
int pendingTermination();

// True once after each change of the window size.
bool takeResize();

// What a crash writes to the terminal, and the terminal modes it restores.
void setCrashRestore(const std::string& bytes, const termios& shellModes);
void clearCrashRestore();

}  // namespace ashcomb::terminal_signals
