#include "terminal/terminal_screen.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "console/cp437.h"
#include "console/utf8.h"

#include <curses.h>  // last: its macros must not meet other headers
#include <term.h>

namespace ashcomb {

namespace {

// PC colour n is curses colour kPcToCurses[n] (blue and red, cyan and
// brown trade places).
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void writeAll(const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = write(1, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the terminal has gone: the key reader finds out
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

std::chrono::microseconds phaseAt(std::chrono::steady_clock::time_point now) {
    auto since = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch());
    return since % kBlinkPeriod;
}

}  // namespace

std::string capability(const char* name) {
    const char* s = tigetstr(name);
    const bool valid = s != nullptr && s != reinterpret_cast<const char*>(-1) && *s != '\0';
    return valid ? std::string(s) : std::string();
}

bool blinkShownAt(std::chrono::steady_clock::time_point now) { return phaseAt(now) < kBlinkPeriod / 2; }

int millisecondsUntilBlinkChange(std::chrono::steady_clock::time_point now) {
    const auto phase = phaseAt(now);
    const auto half = kBlinkPeriod / 2;
    const auto left = phase < half ? half - phase : kBlinkPeriod - phase;
    return static_cast<int>((left.count() + 999) / 1000);
}

Cell cellShown(const Cell& cell, bool programBlinks, bool blinkOn) {
    if (!programBlinks || !cell.blink) return cell;
    Cell shown = cell;
    shown.blink = false;
    if (!blinkOn) shown.code = ' ';
    return shown;
}

void TerminalScreen::setUp(const TerminalLook& look, bool unicode) {
    unicode_ = unicode;
    programBlinks_ = look.programBlinks;
    if (look.pcColours) {
        RgbTerminal t;
        t.unicode = unicode;
        t.lastCellSafe = tigetflag("xenl") > 0 || tigetflag("am") <= 0;
        t.eraseFillsBackground = look.eraseFillsBackground;
        t.wrapOff = capability("rmam");
        t.wrapOn = capability("smam");
        t.lineDrawingOn = capability("smacs");
        t.lineDrawingOff = capability("rmacs");
        t.lineDrawing = capability("acsc");
        rgb_ = std::make_unique<RgbRenderer>(std::move(t));
        colours_ = Colours::none;  // curses itself draws only the message of a window too small
        return;
    }
    setUpCursesColours();
}

void TerminalScreen::setUpCursesColours() {
    colours_ = Colours::none;
    if (!has_colors() || start_color() == ERR) return;
    if (COLORS >= 16 && COLOR_PAIRS >= 129) {
        colours_ = Colours::sixteen;
        for (int fg = 0; fg < 16; ++fg)
            for (int bg = 0; bg < 8; ++bg)
                init_pair(static_cast<short>(1 + fg * 8 + bg),
                          static_cast<short>(kPcToCurses[fg & 7] + (fg & 8)), kPcToCurses[bg]);
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
        // Eight colours: 64 pairs, of which pair 0 (light grey on black) is
        // fixed; bright foregrounds are drawn bold.
        colours_ = Colours::eight;
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        for (short f = 0; f < 8; ++f)
            for (short b = 0; b < 8; ++b) {
                short pair = static_cast<short>((f ^ COLOR_WHITE) * 8 + b);
                if (pair != 0) init_pair(pair, f, b);
            }
    }
}

void TerminalScreen::drawCell(int row, int col, const Cell& cell) {
    attr_t attrs = cell.blink ? A_BLINK : A_NORMAL;
    short pair = 0;
    switch (colours_) {
        case Colours::sixteen:
            pair = static_cast<short>(1 + (cell.fg & 15) * 8 + (cell.bg & 7));
            break;
        case Colours::eight:
            pair = static_cast<short>((kPcToCurses[cell.fg & 7] ^ COLOR_WHITE) * 8 + kPcToCurses[cell.bg & 7]);
            if (cell.fg & 8) attrs |= A_BOLD;
            break;
        case Colours::none:
            if (cell.fg & 8) attrs |= A_BOLD;
            if (cell.bg != 0) attrs |= A_REVERSE;
            break;
    }
    // Curses refuses the bottom-right cell of the window (the terminal
    // would scroll) but keeps it and draws it where the terminal allows.
    if (unicode_) {
        wchar_t text[2] = {static_cast<wchar_t>(cp437Glyph(cell.code)), L'\0'};
        cchar_t cc;
        setcchar(&cc, text, attrs, pair, nullptr);
        mvwadd_wch(stdscr, row - 1, col - 1, &cc);
    } else {
        char letter = cp437LineDrawing(cell.code);
        chtype ch = letter ? NCURSES_ACS(letter) : static_cast<chtype>(cp437AsciiStandIn(cell.code));
        mvwaddch(stdscr, row - 1, col - 1, ch | attrs | static_cast<attr_t>(COLOR_PAIR(pair)));
    }
}

void TerminalScreen::draw(const Grid& grid, const CursorState& cursor, int rows) {
    Grid shown = grid;
    if (programBlinks_) {
        const bool on = blinkShownAt(std::chrono::steady_clock::now());
        blinkShown_ = false;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= kCols; ++c) {
                Cell& cell = shown.at(r, c);
                blinkShown_ = blinkShown_ || cell.blink;
                cell = cellShown(cell, true, on);
            }
    }
    const bool cursorMoved = cursor.visible != shownCursor_.visible ||
                             (cursor.visible && (cursor.row != shownCursor_.row || cursor.col != shownCursor_.col));
    if (shownValid_ && !cursorMoved && shown == shown_) return;
    if (rgb_)
        drawInRgb(shown, cursor, rows);
    else
        drawWithCurses(shown, rows);
    shown_ = shown;
    shownValid_ = true;
    shownCursor_ = cursor;

    if (!rgb_) {
        int shape = cursor.visible ? 1 : 0;
        if (shape != cursorShape_) {
            curs_set(shape);
            cursorShape_ = shape;
        }
        leaveok(stdscr, cursor.visible ? FALSE : TRUE);
        if (cursor.visible) wmove(stdscr, std::min(cursor.row, rows) - 1, cursor.col - 1);
        wrefresh(stdscr);
    }
}

void TerminalScreen::drawWithCurses(const Grid& shown, int rows) {
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= kCols; ++c)
            if (!shownValid_ || !(shown_.at(r, c) == shown.at(r, c))) drawCell(r, c, shown.at(r, c));
}

void TerminalScreen::drawInRgb(const Grid& shown, const CursorState& cursor, int rows) {
    const int shape = cursor.visible ? 1 : 0;
    // The cursor is hidden before the cells are drawn and shown once it is
    // in its place.
    if (shape == 0 && cursorShape_ != 0) curs_set(0);
    writeAll(rgb_->update(shown, rows, LINES, COLS, cursor));
    if (shape == 1 && cursorShape_ != 1) curs_set(1);
    cursorShape_ = shape;
}

void TerminalScreen::clear() {
    werase(stdscr);
    clearok(curscr, TRUE);
    shownValid_ = false;
    cursorShape_ = -1;
    if (rgb_) {
        // Curses clears the screen now, so that it never does so later over
        // what the renderer draws.
        wrefresh(stdscr);
        rgb_->forget();
    }
}

int TerminalScreen::blinkTimeout() const {
    if (!programBlinks_ || !blinkShown_) return -1;
    return millisecondsUntilBlinkChange(std::chrono::steady_clock::now());
}

void TerminalScreen::finish() {
    // The renderer set colours behind curses' back: they are reset. The
    // cursor is left alone: curses moves it to the bottom row's start from
    // wherever it is (an absolute move) before it leaves the alternate
    // screen, and nothing moves it after, so that the exit text continues
    // where the shell's command line left the normal screen.
    if (!rgb_) return;
    writeAll(capability("sgr0"));
}

}  // namespace ashcomb
