// The host behind the console: what shows the grid, where key presses come
// from and what sounds the tones. The console's print rules never depend on
// which host is in use; the choice is made only in app/main.cpp (terminal)
// and in the tests (memory_host.h).
#pragma once

#include <string>
#include <vector>

#include "console/grid.h"

namespace ashcomb {

// The terminal went away (its input ended) or, in another host, the window
// the program runs in closed.
constexpr int kInputEndedStatus = 3;

// Thrown by a host's key reading and tones when the run must end at once: a
// termination signal came or the terminal went away. status is the exit
// status (kInputEndedStatus, or 128 + n for signal n). The driver may still
// write files on its way out; main returns the status once the host has
// given the terminal back.
struct TerminalEnded {
    int status;
};

// A tone's length is given in the PC's clock ticks, 18.2 to the second.
constexpr double kTicksPerSecond = 18.2;

struct CursorState {
    int row = 1;
    int col = 1;
    bool visible = false;  // shown only while a line is being typed
};

class Host {
public:
    virtual ~Host() = default;

    // Shows the grid; a terminal sends only the cells that changed.
    virtual void present(const Grid& grid, const CursorState& cursor) = 0;

    // The next key press as its characters: one character for an ordinary
    // key, or code 0 followed by the scan code for an extended key. With
    // wait false an empty string means no key is queued; with wait true the
    // call blocks in the kernel until a key arrives.
    virtual std::string nextKey(bool wait) = 0;

    // Queues one tone; tones sound strictly one after another. Returns once
    // the tone has started (earlier tones may still be sounding before it).
    virtual void playTone(double hertz, double ticks) = 0;

    // A report that ends the run before anything has been shown: writes the
    // lines in the host's own way, waits for one key press and returns true.
    // A host that shows such a report on its grid, as the console writes any
    // text, returns false and the caller writes it there (the default).
    virtual bool showReport(const std::vector<std::string>& lines) {
        (void)lines;
        return false;
    }
};

}  // namespace ashcomb
