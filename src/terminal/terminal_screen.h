// The grid on the terminal: its colours and the drawing of what changed,
// through curses in the terminal's own sixteen (or eight) colours, or in the
// PC's exact colours (rgb_renderer.h); and the blinking cells, blinked by
// the program itself where the terminal does not blink them (terminal_look.h).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "console/grid.h"
#include "console/host.h"
#include "terminal/rgb_renderer.h"
#include "terminal/terminal_look.h"

namespace ashcomb {

// A string capability of the terminal's description; empty when it has none.
std::string capability(const char* name);

// The PC's blink (console/grid.h, as the page blinks), its phase the
// clock's time modulo the period, so that everything blinks together.
constexpr std::chrono::microseconds kBlinkPeriod = std::chrono::milliseconds(kBlinkPeriodMs);
bool blinkShownAt(std::chrono::steady_clock::time_point now);
// How long until the blink changes, rounded up to whole milliseconds.
int millisecondsUntilBlinkChange(std::chrono::steady_clock::time_point now);

// A cell as the program shows it at a moment: where the program blinks,
// the blinking cell's character is a blank while the blink is off, and the
// terminal is never asked to blink it.
Cell cellShown(const Cell& cell, bool programBlinks, bool blinkOn);

class TerminalScreen {
public:
    // After the curses screen exists: the colours.
    void setUp(const TerminalLook& look, bool unicode);

    // Shows rows 1 to `rows` of the grid and the cursor; only what changed
    // since the last draw is sent (a blinking cell changes with the blink).
    void draw(const Grid& grid, const CursorState& cursor, int rows);

    // Clears the terminal's screen; the next draw sends every cell.
    void clear();

    // How long a key wait may last before the blink changes what is shown,
    // in milliseconds; -1 when nothing that the program blinks is shown.
    int blinkTimeout() const;

    // Before curses leaves: the cursor where curses expects it.
    void finish();

private:
    void setUpCursesColours();
    void drawCell(int row, int col, const Cell& cell);
    void drawWithCurses(const Grid& shown, int rows);
    void drawInRgb(const Grid& shown, const CursorState& cursor, int rows);

    enum class Colours { sixteen, eight, none };
    Colours colours_ = Colours::none;
    bool unicode_ = true;
    bool programBlinks_ = false;
    std::unique_ptr<RgbRenderer> rgb_;  // the PC's colours, where they are drawn

    Grid shown_;  // as last drawn, the blink applied
    bool shownValid_ = false;
    bool blinkShown_ = false;  // something the program blinks is on screen
    CursorState shownCursor_;
    int cursorShape_ = -1;  // what curs_set was last given
};

}  // namespace ashcomb
