// Signals of the terminal program. The handlers only note what came and
// wake the key reader through a pipe; the main thread acts on it. Only a
// second termination signal, which comes when the first could not be acted
// on (a terminal that takes no output holds the main thread in a write),
// ends the program from the handler.
#pragma once

#include <string>
#include <termios.h>

namespace ashcomb::terminal_signals {

// Installs the handlers: SIGINT, SIGTERM, SIGHUP, SIGQUIT (unless ignored
// when the program started) end the run; SIGWINCH asks for a resize; crash
// signals restore the terminal and then take their default action. SIGPIPE
// and SIGXFSZ are ignored, so that a write to a pipe without a reader or
// past the file-size limit fails with EPIPE or EFBIG and is reported like
// any failed write.
//
// A termination signal that comes while another is still pending gives the
// terminal back as a crash does and ends the program at once with status
// 128 + its number. Both write what setCrashRestore() holds without ever
// blocking: where the terminal has no room, the output it has not taken yet
// is dropped for it, and where even that does not help it gets a quarter of
// a second. A SIGHUP is never such a second signal (see
// onTermination()).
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
