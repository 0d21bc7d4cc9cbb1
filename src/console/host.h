// The host behind the console: what shows the grid, where key presses come
// from and what sounds the tones. The console's print rules never depend on
// which host is in use; the choice is made only in app/main.cpp (terminal)
// and in the tests (memory_host.h).
#pragma once

#include <string>

#include "console/grid.h"

namespace ashcomb {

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
};

}  // namespace ashcomb
