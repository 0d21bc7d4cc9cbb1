// The host behind the console: what shows the grid, where key presses come
// from, what sounds the tones and who is told of a saved sheet. The console's print rules never depend on
// which host is in use. There are three, each chosen only by its own main:
//   - the terminal (src/terminal/: ncursesw and ALSA; terminal/main.cpp),
//   - the browser (src/web/: the page, WebAudio; web/web_main.cpp),
//   - the in-memory host of the tests (tests/support/memory_host.h:
//     scripted keys, recorded tones, the last grid shown, the saves).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/grid.h"

namespace ashcomb {

// The terminal went away (its input ended) or, in another host, the window
// the program runs in closed.
constexpr int kInputEndedStatus = 3;

// ---- the ways out of a run --------------------------------------------------
// A run ends when the screens reach the end (runProgram returns its status)
// or when the host ends it from inside a wait: nextKey and playTone may
// throw one of the two below, and nothing else of the host's throws through
// the program. The one place in the core that catches them is the screen
// flow (app/program.cpp, runScreenFlow); everything else lets them pass, and
// each host's main catches its own.

// The run must end at once: a termination signal came or the terminal went
// away (the terminal host). status is the exit status (kInputEndedStatus, or
// 128 + n for signal n). The screen flow first keeps a character cut off by
// a hang-up, a terminate signal or the terminal going away in a rescue file
// (and may still write other files), then throws it on; main returns the
// status once the host has given the terminal back.
struct TerminalEnded {
    int status;
};

// The run is abandoned for a new one on other data files (the page, when the
// player loads them or goes back to the example files). The screen flow
// lets it pass untouched: no rescue, and a kept character stays kept for the
// next start-up's offer; the host's main starts the next run.
struct RunRestarted {};

// A tone's length is given in the PC's clock ticks, 18.2 to the second.
constexpr double kTicksPerSecond = 18.2;

// One answer to a report's question, for a host that can offer it as a
// button beside the lines: what it says and the key press it stands for.
struct ReportAnswer {
    std::string label;  // "Continue Ada on the skill screen"
    std::string press;  // in the form nextKey gives
};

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

    // A report or a question before anything has been shown (a data file
    // that cannot be used, a kept character to continue): writes the lines
    // in the host's own way, waits for one key press and returns it, in the
    // form nextKey gives. A host that shows such lines on its grid, as the
    // console writes any text, returns nothing and the caller writes them
    // there (the default). `answers` are the keys that answer a question,
    // for a host that offers them as buttons as well.
    virtual std::optional<std::string> showReport(const std::vector<std::string>& lines,
                                                  std::span<const ReportAnswer> answers) {
        (void)lines;
        (void)answers;
        return std::nullopt;
    }

    // The save has written the character sheet at path (absolute). A host
    // that keeps no files of its own hands it to the user (the browser
    // downloads it); the terminal's sheet is already where the user named
    // it (the default: nothing).
    virtual void fileSaved(const std::string& path) { (void)path; }

    // The run was cut off and the character is being kept in the temporary
    // file at path (absolute; sheet/rescue.h) until rescueWritten(). A host
    // that may yet be ended meanwhile names that file as it ends (the
    // terminal, when a further signal comes and the rescue does not finish
    // in time); the default: nothing.
    virtual void rescueUnderway(const std::string& temporaryPath) { (void)temporaryPath; }
    virtual void rescueWritten() {}
};

}  // namespace ashcomb
