#include "console/terminal_host.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "console/alsa_speaker.h"
#include "console/cp437.h"
#include "console/escape_sequence.h"
#include "console/terminal_keys.h"
#include "console/terminal_signals.h"

#include <curses.h>  // last: its macros must not meet other headers

namespace ashcomb {

namespace {

constexpr int kMinRows = 24;  // rows 1-24 are the text area; row 25 is shown where there is room
constexpr int kEscapeDelayMs = 25;
constexpr auto kExitSoundCap = std::chrono::milliseconds(1500);
// PC colour n is curses colour kPcToCurses[n] (blue and red, cyan and
// brown trade places).
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// Terminal descriptions to fall back on when TERM names one this system
// does not have.
constexpr const char* kFallbackTerminals[] = {"xterm-256color", "xterm", "vt100"};

bool validString(const char* s) { return s != nullptr && s != reinterpret_cast<const char*>(-1) && *s != '\0'; }

std::string capability(const char* name) {
    const char* s = tigetstr(name);
    return validString(s) ? std::string(s) : std::string();
}

enum class ColourMode { sixteen, eight, none };

// One result of wget_wch: a character, or a key code of curses.
struct KeyItem {
    int status = ERR;
    wint_t ch = 0;
};

class TerminalHost final : public Host {
public:
    TerminalHost();
    ~TerminalHost() override;

    void present(const Grid& grid, const CursorState& cursor) override;
    std::string nextKey(bool wait) override;
    void playTone(double hertz, double ticks) override;
    bool showReport(const std::vector<std::string>& lines) override;

private:
    enum class Ending { none, signal, terminalGone };

    void start();
    SCREEN* openScreen();
    void setUpColours();
    void drawCell(int row, int col, const Cell& cell);
    void draw();
    void fitToWindow();
    void showTooSmall();
    void serviceSignals();
    bool awaitInput();
    void waitForInput();
    void readReportKey();
    bool readItem(KeyItem& item);
    bool readItemWithin(KeyItem& item, int ms);
    std::string readSequence(std::u32string sequence, bool delayServed);
    [[noreturn]] void endRun(Ending how, int status);
    void leaveFullScreen();
    std::string screenText() const;

    AlsaSpeaker speaker_;  // opened first, before the terminal
    SCREEN* screen_ = nullptr;
    bool started_ = false;
    bool unicode_ = true;
    bool alternateScreen_ = false;
    ColourMode colours_ = ColourMode::none;
    termios shellModes_{};
    bool haveShellModes_ = false;
    TerminalKeys keys_;
    std::string note_;  // told on stderr after the full-screen mode ends

    Grid latest_;
    CursorState cursor_;
    Grid shown_;
    bool shownValid_ = false;
    CursorState shownCursor_;
    int cursorShape_ = -1;  // what curs_set was last given
    bool tooSmall_ = false;
    // Read from curses but not yet used: what came after the end of an
    // escape sequence.
    std::deque<KeyItem> lookahead_;
    int idleWakeups_ = 0;
    Ending ending_ = Ending::none;
};

// A termination signal ends a tone's wait at once, as it ends a key's.
bool terminationPending() {
    terminal_signals::drainWake();  // the flags keep what came; the key reader acts on them
    return terminal_signals::pendingTermination() != 0;
}

TerminalHost::TerminalHost() { speaker_.setInterrupt(terminal_signals::wakeDescriptor(), terminationPending); }

TerminalHost::~TerminalHost() {
    if (ending_ == Ending::none) {
        leaveFullScreen();
        speaker_.finish(kExitSoundCap);  // the exit sweep is heard to its end
    } else {
        speaker_.silence();
        leaveFullScreen();
    }
    if (!note_.empty()) std::fprintf(stderr, "ashcomb: %s\n", note_.c_str());
}

SCREEN* TerminalHost::openScreen() {
    const char* term = std::getenv("TERM");
    if (term != nullptr && *term != '\0') {
        if (SCREEN* s = newterm(nullptr, stdout, stdin)) return s;
    }
    for (const char* fallback : kFallbackTerminals) {
        if (SCREEN* s = newterm(fallback, stdout, stdin)) {
            bool named = term != nullptr && *term != '\0';
            note_ = (named ? std::string("the terminal type '") + term + "' is not known on this system"
                           : std::string("TERM is not set")) +
                    "; the screen was drawn as for '" + fallback + "'" +
                    (named ? " (the package ncurses-term may have the right description)" : "");
            return s;
        }
    }
    return nullptr;
}

void TerminalHost::start() {
    started_ = true;
    std::setlocale(LC_CTYPE, "");
    unicode_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    haveShellModes_ = tcgetattr(0, &shellModes_) == 0;

    // The size is the window's, whatever LINES and COLUMNS say.
    use_env(FALSE);
    use_tioctl(TRUE);
    screen_ = openScreen();
    if (screen_ == nullptr) {
        const char* term = std::getenv("TERM");
        std::fprintf(stderr,
                     "ashcomb: cannot use the terminal type '%s': no description of it or of a common "
                     "terminal is installed (install ncurses-base or ncurses-term)\n",
                     term ? term : "");
        endRun(Ending::terminalGone, kNoTerminalStatus);
    }
    set_term(screen_);
    if (!validString(tigetstr("cup"))) {
        endwin();
        screen_ = nullptr;
        std::fprintf(stderr,
                     "ashcomb: the terminal type '%s' cannot place the cursor; run ashcomb in a full-screen "
                     "terminal (TERM=xterm-256color, screen, tmux-256color, linux ...)\n",
                     termname());
        endRun(Ending::terminalGone, kNoTerminalStatus);
    }
    alternateScreen_ = validString(tigetstr("smcup"));

    cbreak();
    noecho();
    nonl();  // Enter arrives as a carriage return
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);  // the waiting is done in poll()
    leaveok(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    set_escdelay(kEscapeDelayMs);
    // Ctrl-S and Ctrl-Q are keys, not flow control.
    termios modes;
    if (tcgetattr(0, &modes) == 0) {
        modes.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF));
        tcsetattr(0, TCSANOW, &modes);
        def_prog_mode();
    }
    setUpColours();
    keys_.setUp(unicode_);

    std::string restore = capability("sgr0") + capability("cnorm") + capability("rmkx") +
                          capability("rmcup") + "\r\n";
    if (haveShellModes_) terminal_signals::setCrashRestore(restore, shellModes_);
    fitToWindow();
}

void TerminalHost::setUpColours() {
    colours_ = ColourMode::none;
    if (!has_colors() || start_color() == ERR) return;
    if (COLORS >= 16 && COLOR_PAIRS >= 129) {
        colours_ = ColourMode::sixteen;
        for (int fg = 0; fg < 16; ++fg)
            for (int bg = 0; bg < 8; ++bg)
                init_pair(static_cast<short>(1 + fg * 8 + bg),
                          static_cast<short>(kPcToCurses[fg & 7] + (fg & 8)), kPcToCurses[bg]);
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
        // Eight colours: 64 pairs, of which pair 0 (light grey on black) is
        // fixed; bright foregrounds are drawn bold.
        colours_ = ColourMode::eight;
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        for (short f = 0; f < 8; ++f)
            for (short b = 0; b < 8; ++b) {
                short pair = static_cast<short>((f ^ COLOR_WHITE) * 8 + b);
                if (pair != 0) init_pair(pair, f, b);
            }
    }
}

void TerminalHost::drawCell(int row, int col, const Cell& cell) {
    attr_t attrs = cell.blink ? A_BLINK : A_NORMAL;
    short pair = 0;
    switch (colours_) {
        case ColourMode::sixteen:
            pair = static_cast<short>(1 + (cell.fg & 15) * 8 + (cell.bg & 7));
            break;
        case ColourMode::eight:
            pair = static_cast<short>((kPcToCurses[cell.fg & 7] ^ COLOR_WHITE) * 8 + kPcToCurses[cell.bg & 7]);
            if (cell.fg & 8) attrs |= A_BOLD;
            break;
        case ColourMode::none:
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

void TerminalHost::draw() {
    const int rows = std::min(kRows, LINES);
    bool changed = !shownValid_;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= kCols; ++c) {
            const Cell& cell = latest_.at(r, c);
            if (shownValid_ && shown_.at(r, c) == cell) continue;
            drawCell(r, c, cell);
            changed = true;
        }
    shown_ = latest_;
    shownValid_ = true;

    const CursorState& k = cursor_;
    if (k.visible != shownCursor_.visible || (k.visible && (k.row != shownCursor_.row || k.col != shownCursor_.col)))
        changed = true;
    if (!changed) return;
    shownCursor_ = k;
    int shape = k.visible ? 1 : 0;
    if (shape != cursorShape_) {
        curs_set(shape);
        cursorShape_ = shape;
    }
    leaveok(stdscr, k.visible ? FALSE : TRUE);
    if (k.visible) wmove(stdscr, std::min(k.row, rows) - 1, k.col - 1);
    wrefresh(stdscr);
}

void TerminalHost::fitToWindow() {
    winsize ws{};
    if (ioctl(1, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) ioctl(0, TIOCGWINSZ, &ws);
    if (ws.ws_row > 0 && ws.ws_col > 0 && (ws.ws_row != LINES || ws.ws_col != COLS))
        resize_term(ws.ws_row, ws.ws_col);
    tooSmall_ = LINES < kMinRows || COLS < kCols;
    // Everything is drawn anew from the grid.
    werase(stdscr);
    clearok(curscr, TRUE);
    shownValid_ = false;
    if (tooSmall_) {
        showTooSmall();
    } else {
        cursorShape_ = -1;
        shownCursor_ = CursorState{};
        shownCursor_.visible = !cursor_.visible;  // forces the cursor out
        draw();
    }
}

// A text broken at blanks into lines of at most `width` columns.
std::vector<std::string> wrapped(const std::string& text, int width) {
    std::vector<std::string> lines;
    const size_t w = static_cast<size_t>(std::max(width, 1));
    size_t pos = 0;
    while (pos < text.size()) {
        size_t len = std::min(text.size() - pos, w);
        if (pos + len < text.size()) {
            size_t space = text.rfind(' ', pos + len);
            if (space != std::string::npos && space > pos) len = space - pos;
        }
        lines.push_back(text.substr(pos, len));
        pos += len;
        while (pos < text.size() && text[pos] == ' ') ++pos;
    }
    return lines;
}

void TerminalHost::showTooSmall() {
    const std::string size = std::to_string(COLS) + " x " + std::to_string(LINES);
    const std::string needed = std::to_string(kCols) + " x " + std::to_string(kMinRows);
    std::vector<std::string> lines = wrapped(
        "This window is " + size + ". The Ashcomb Character Generator needs at least " + needed +
            " (columns x rows): please make the window larger. Keys are ignored until the window is at "
            "least " + needed + ".",
        COLS);
    // A very small window gets the short form.
    if (static_cast<int>(lines.size()) > LINES)
        lines = wrapped("Window " + size + ", needs " + needed + ". Keys are ignored.", COLS);
    for (int row = 0; row < LINES && row < static_cast<int>(lines.size()); ++row) {
        const std::string& line = lines[static_cast<size_t>(row)];
        mvwaddnstr(stdscr, row, 0, line.c_str(), static_cast<int>(line.size()));
    }
    curs_set(0);
    cursorShape_ = 0;
    leaveok(stdscr, TRUE);
    wrefresh(stdscr);
}

void TerminalHost::present(const Grid& grid, const CursorState& cursor) {
    latest_ = grid;
    cursor_ = cursor;
    if (!started_) start();
    if (terminal_signals::takeResize()) {
        fitToWindow();
        return;
    }
    if (!tooSmall_) draw();
}

void TerminalHost::serviceSignals() {
    if (int sig = terminal_signals::pendingTermination()) endRun(Ending::signal, 128 + sig);
    if (started_ && terminal_signals::takeResize()) fitToWindow();
}

// Blocks until the terminal has input or a signal wakes the wait; true when
// there is input. Ends the run when the terminal has gone.
bool TerminalHost::awaitInput() {
    pollfd fds[2] = {{0, POLLIN, 0}, {terminal_signals::wakeDescriptor(), POLLIN, 0}};
    int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, -1);
    if (n < 0) {
        if (errno == EINTR) return false;
        endRun(Ending::terminalGone, kInputEndedStatus);
    }
    if (fds[1].revents != 0) terminal_signals::drainWake();
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) endRun(Ending::terminalGone, kInputEndedStatus);
    return (fds[0].revents & POLLIN) != 0;
}

void TerminalHost::waitForInput() {
    if (awaitInput()) {
        // Readable, yet curses found no key the last time: after a few of
        // these with nothing waiting the input has ended.
        int waiting = 0;
        if (ioctl(0, FIONREAD, &waiting) == 0 && waiting == 0) {
            if (++idleWakeups_ > 2) endRun(Ending::terminalGone, kInputEndedStatus);
        } else if (++idleWakeups_ > 1000) {
            endRun(Ending::terminalGone, kInputEndedStatus);
        }
    }
}

bool TerminalHost::readItem(KeyItem& item) {
    if (!lookahead_.empty()) {
        item = lookahead_.front();
        lookahead_.pop_front();
        return true;
    }
    item.status = wget_wch(stdscr, &item.ch);
    return item.status != ERR;
}

// The next result of wget_wch if it comes within `ms` milliseconds; the
// wait is spent in poll().
bool TerminalHost::readItemWithin(KeyItem& item, int ms) {
    if (readItem(item)) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd = {0, POLLIN, 0};
        int n = poll(&fd, 1, static_cast<int>(left.count()) + 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || (fd.revents & (POLLHUP | POLLERR | POLLNVAL))) return false;
        if (readItem(item)) return true;
    }
}

// The rest of an escape sequence, read as long as its characters come
// within the escape delay of each other, and the one key press it makes
// (empty for none). What comes after its end is kept for the next press.
// delayServed: curses has already waited the escape delay after the Esc
// it handed over, so nothing more means that the Esc came alone.
std::string TerminalHost::readSequence(std::u32string sequence, bool delayServed) {
    auto finish = [&](const EscapeDecoding& d) {
        for (std::size_t i = sequence.size(); i > d.length; --i)
            lookahead_.push_front(KeyItem{OK, static_cast<wint_t>(sequence[i - 1])});
        return d.press;
    };
    for (;;) {
        EscapeDecoding d = decodeEscape(sequence, false);
        if (d.length > 0) return finish(d);
        KeyItem item;
        bool first = sequence.size() == 1;
        if (!(first && delayServed ? readItem(item) : readItemWithin(item, kEscapeDelayMs))) break;
        if (item.status == KEY_CODE_YES) {
            std::u32string start = keys_.sequenceStart(item.status, static_cast<unsigned int>(item.ch));
            if (!start.empty()) {
                sequence += start;  // a mouse report that curses began to read
                continue;
            }
            // A key curses knows: right after Esc it is that key with Alt
            // (as rxvt sends Alt with the arrows); further on, the characters
            // curses took for it (a Delete byte in a mouse report) belong to
            // the sequence.
            const unsigned int code = static_cast<unsigned int>(item.ch);
            if (first) return pressWithAlt(keys_.decode(item.status, code));
            std::u32string chars = TerminalKeys::sequenceOf(static_cast<int>(code));
            if (!chars.empty()) {
                sequence += chars;
                continue;
            }
            lookahead_.push_front(item);
            break;
        }
        sequence += static_cast<char32_t>(item.ch);
    }
    return finish(decodeEscape(sequence, true));
}

std::string TerminalHost::nextKey(bool wait) {
    if (!started_) start();
    for (;;) {
        serviceSignals();
        KeyItem item;
        const bool fromCurses = lookahead_.empty();
        if (readItem(item)) {
            idleWakeups_ = 0;
            const unsigned int ch = static_cast<unsigned int>(item.ch);
            std::u32string start = keys_.sequenceStart(item.status, ch);
            std::string press =
                start.empty() ? keys_.decode(item.status, ch) : readSequence(std::move(start), fromCurses);
            // No key of the PC; or typed while the window is too small to
            // show what it would do: ignored.
            if (press.empty() || tooSmall_) continue;
            return press;
        }
        if (!wait) return "";
        waitForInput();
    }
}

void TerminalHost::playTone(double hertz, double ticks) {
    if (int sig = terminal_signals::pendingTermination()) endRun(Ending::signal, 128 + sig);
    speaker_.play(hertz, ticks);
    if (int sig = terminal_signals::pendingTermination()) endRun(Ending::signal, 128 + sig);
}

// Before the full-screen mode: the lines go where the cursor stands on the
// terminal's normal screen, below what the shell showed, and stay in its
// history; one key press is read without echo.
bool TerminalHost::showReport(const std::vector<std::string>& lines) {
    if (started_) return false;  // on the full screen the report is drawn on the grid
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);

    termios shell{};
    const bool haveModes = tcgetattr(0, &shell) == 0;
    if (haveModes) {
        termios modes = shell;
        modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));  // signal keys (Ctrl-C) stay signals
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
        tcsetattr(0, TCSANOW, &modes);
    }
    struct RestoreModes {
        bool active;
        const termios& modes;
        ~RestoreModes() {
            if (active) tcsetattr(0, TCSANOW, &modes);
        }
    } restore{haveModes, shell};
    readReportKey();
    return true;
}

// One key press straight from the terminal: its first byte and whatever
// follows it within the escape delay (the rest of an arrow key's sequence).
void TerminalHost::readReportKey() {
    for (;;) {
        if (int sig = terminal_signals::pendingTermination()) endRun(Ending::signal, 128 + sig);
        if (awaitInput()) break;
    }
    char bytes[64];
    ssize_t got = read(0, bytes, sizeof bytes);
    if (got <= 0) endRun(Ending::terminalGone, kInputEndedStatus);
    while (bytes[0] == 0x1b) {
        pollfd more = {0, POLLIN, 0};
        if (poll(&more, 1, kEscapeDelayMs) <= 0 || !(more.revents & POLLIN)) break;
        if (read(0, bytes + 1, sizeof bytes - 1) <= 0) break;
    }
}

void TerminalHost::endRun(Ending how, int status) {
    // A closed terminal window also sends SIGHUP: the signal names the end.
    if (how == Ending::terminalGone && status == kInputEndedStatus)
        if (int sig = terminal_signals::pendingTermination()) {
            how = Ending::signal;
            status = 128 + sig;
        }
    ending_ = how;
    throw TerminalEnded{status};
}

std::string TerminalHost::screenText() const {
    std::vector<std::string> rows;
    for (int r = 1; r <= kRows; ++r) {
        std::string line;
        int lastUsed = 0;
        for (int c = 1; c <= kCols; ++c)
            if (latest_.at(r, c).code != ' ' && latest_.at(r, c).code != 0 && latest_.at(r, c).code != 255)
                lastUsed = c;
        for (int c = 1; c <= lastUsed; ++c) {
            std::uint8_t code = latest_.at(r, c).code;
            if (unicode_)
                appendUtf8(line, cp437Glyph(code));
            else
                line += cp437AsciiStandIn(code);
        }
        rows.push_back(line);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

void TerminalHost::leaveFullScreen() {
    if (screen_ == nullptr) return;
    endwin();
    terminal_signals::clearCrashRestore();
    // The full-screen mode ran on the terminal's alternate screen, which
    // endwin() has just taken away: the exit screen or the fatal report
    // stays readable on the normal screen.
    if (ending_ == Ending::none && alternateScreen_) {
        std::string text = screenText();
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    std::fflush(stdout);
    screen_ = nullptr;
}

}  // namespace

std::optional<std::string> terminalMissing() {
    if (isatty(0) && isatty(1)) return std::nullopt;
    return std::string(isatty(0) ? "standard output" : "standard input") +
           " is not a terminal; run ashcomb in a terminal window, without pipes or redirection";
}

int pendingTerminationStatus() {
    int sig = terminal_signals::pendingTermination();
    return sig != 0 ? 128 + sig : 0;
}

std::unique_ptr<Host> makeTerminalHost() {
    terminal_signals::install();
    return std::make_unique<TerminalHost>();
}

}  // namespace ashcomb
