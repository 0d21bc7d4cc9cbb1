// Signals of the terminal program. The handlers only note what came, wake
// the key reader through a pipe and, from the full-screen mode on, cut the
// program's writes to the terminal off (guardOutput()); the main thread acts
// on what came. A terminal that takes no output (a suspended ssh client)
// therefore never holds the main thread in a write past a termination
// signal: the run ends through its normal path, the rescue of the character
// included, and the terminal is given back by restoreTerminal(), which drops
// whatever of the drawing the terminal has not taken.
#pragma once

#include <cstddef>
#include <string>
#include <termios.h>

namespace ashcomb::terminal_signals {

// How long the program may take to end once a further termination signal
// has come: the rescue is finished first, but not past this.
constexpr unsigned kEndingWaitSeconds = 3;

// Installs the handlers: SIGINT, SIGTERM, SIGHUP, SIGQUIT (unless ignored
// when the program started) end the run; SIGWINCH asks for a resize; crash
// signals restore the terminal and then take their default action. SIGPIPE
// and SIGXFSZ are ignored, so that a write to a pipe without a reader or
// past the file-size limit fails with EPIPE or EFBIG and is reported like
// any failed write.
//
// A termination signal that comes while another is being acted on (the
// character being kept, the terminal given back) does not end the program
// at once: it lets the ending go on for kEndingWaitSeconds, and only should
// it not be over by then gives the terminal back as a crash does and ends
// the program with status 128 + its number, writing setAbandonNote()'s line
// on stderr. Both ways write what setCrashRestore() holds without ever
// blocking: where the terminal has no room, the output it has not taken yet
// is dropped for it, and where even that does not help it gets a quarter of
// a second. A SIGHUP is never such a further signal (see onTermination()).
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

// From now on a termination signal cuts the writes to standard output off:
// they fail at once (a write waiting on the terminal returns), and the
// terminal is kept aside for restoreTerminal().
void guardOutput();
// Cuts the writes off now (the main thread, ending the run).
void cutOutput();
// Whether the writes have been cut off.
bool outputCut();
// Gives the terminal back as a crash does (what setCrashRestore() holds,
// within a quarter of a second), from the main thread.
void restoreTerminal();
// Standard output is the terminal again, and signals leave it alone.
void releaseOutput();

// The line written on stderr should the program be ended before the
// ending is over (naming the file a rescue is being written to); "" for
// none.
void setAbandonNote(const std::string& line);

// Writes bytes to fd, waiting at most `waitMs` for a terminal that takes no
// output (without dropping what it has not taken yet); false when not all
// of them went.
bool writeWithin(int fd, const std::string& bytes, int waitMs);

}  // namespace ashcomb::terminal_signals
