#include "terminal/terminal_host.h"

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

#include "terminal/alsa_speaker.h"
#include "console/cp437.h"
#include "console/pc_keyboard.h"
#include "console/utf8.h"
#include "console/visible_text.h"
#include "terminal/escape_sequence.h"
#include "terminal/input_characters.h"
#include "terminal/terminal_keys.h"
#include "terminal/terminal_look.h"
#include "terminal/terminal_screen.h"
#include "terminal/terminal_signals.h"

#include <curses.h>  // last: its macros must not meet other headers

namespace ashcomb {

namespace {

constexpr int kMinRows = 24;  // rows 1-24 are the text area; row 25 is shown where there is room
constexpr int kEscapeDelayMs = 25;
constexpr auto kExitSoundCap = std::chrono::milliseconds(1500);
// How long a line after the run waits for a terminal that takes no output.
constexpr int kAfterRunWaitMs = 1000;
// How long the terminal has to answer what it is; a terminal far away that
// answers later has its answers ignored by the key reader.
constexpr int kAnswerWaitMs = 200;
// xterm's metaSendsEscape (Alt as an Esc prefix), saved, set and restored.
constexpr char kMetaSendsEscapeOn[] = "\x1b[?1036s\x1b[?1036h";
constexpr char kMetaSendsEscapeRestore[] = "\x1b[?1036r";
// A key code of curses among the characters read while the terminal
// answers: above every Unicode character.
constexpr char32_t kKeyCodeMark = 0x110000;
// Terminal descriptions to fall back on when TERM names one this system
// does not have.
constexpr const char* kFallbackTerminals[] = {"xterm-256color", "xterm", "vt100"};

// What the key reader takes from the terminal: a character (status OK), or
// a key code of curses (KEY_CODE_YES).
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
    std::optional<std::string> showReport(const std::vector<std::string>& lines,
                                          std::span<const ReportAnswer> answers) override;
    void rescueUnderway(const std::string& temporaryPath) override;
    void rescueWritten() override;

private:
    enum class Ending { none, signal, terminalGone };

    void start();
    SCREEN* openScreen();
    std::optional<std::string> askTerminal();
    TerminalFacts gatherFacts(const std::optional<std::string>& answer) const;
    void draw();
    void fitToWindow();
    void showTooSmall();
    void endIfTerminated();
    void serviceSignals();
    bool awaitInput(int timeoutMs = -1);
    void waitForInput();
    std::string readReportKey();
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
    TerminalLook look_;
    std::string defaultColoursClear_;  // sgr0 and clear: the whole screen in the terminal's default colours
    TerminalScreen drawing_;
    termios shellModes_{};
    bool haveShellModes_ = false;
    TerminalKeys keys_;
    std::string note_;  // told on stderr after the full-screen mode ends

    Grid latest_;
    CursorState cursor_;
    bool tooSmall_ = false;
    // Read from curses but not yet used: what came after the end of an
    // escape sequence, the characters of a burst of bytes.
    std::deque<KeyItem> lookahead_;
    InputCharacters characters_;
    int idleWakeups_ = 0;
    Ending ending_ = Ending::none;
};

// A termination signal ends a tone's wait at once, as it ends a key's.
bool terminationPending() {
    terminal_signals::drainWake();  // the flags keep what came; the key reader acts on them
    return terminal_signals::pendingTermination() != 0;
}

TerminalHost::TerminalHost() : speaker_(terminal_signals::wakeDescriptor(), terminationPending) {}

TerminalHost::~TerminalHost() {
    if (ending_ == Ending::none) {
        leaveFullScreen();
        speaker_.finish(kExitSoundCap);  // the exit sweep is heard to its end
    } else {
        speaker_.silence();
        leaveFullScreen();
    }
    terminal_signals::releaseOutput();
    if (!note_.empty()) tellAfterRun(2, "ashcomb: " + visibleText(note_) + "\n");
}

void TerminalHost::rescueUnderway(const std::string& temporaryPath) {
    terminal_signals::setAbandonNote("ashcomb: the run was cut off and ended before the character was kept; "
                                     "what was written of it is in " + visibleText(temporaryPath) + "\n");
}

void TerminalHost::rescueWritten() { terminal_signals::setAbandonNote(""); }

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
    terminal_signals::guardOutput();  // no write to the terminal outlasts a termination signal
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
    if (capability("cup").empty()) {
        endwin();
        screen_ = nullptr;
        std::fprintf(stderr,
                     "ashcomb: the terminal type '%s' cannot place the cursor; run ashcomb in a full-screen "
                     "terminal (TERM=xterm-256color, screen, tmux-256color, linux ...)\n",
                     termname());
        endRun(Ending::terminalGone, kNoTerminalStatus);
    }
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
    keys_.setUp();
    // The terminal is set up now: what is written past curses comes after it.
    wrefresh(stdscr);

    look_ = decideLook(gatherFacts(askTerminal()));
    const std::string alternateOff = capability("rmcup");
    if (!look_.alternateScreen && !alternateOff.empty()) {
        // Not the alternate screen here: left at once.
        std::fwrite(alternateOff.data(), 1, alternateOff.size(), stdout);
    }
    std::string restore = capability("sgr0") + capability("cnorm") + capability("rmkx") + alternateOff;
    if (look_.metaSendsEscape) {
        std::fputs(kMetaSendsEscapeOn, stdout);
        restore = kMetaSendsEscapeRestore + restore;
    }
    std::fflush(stdout);
    defaultColoursClear_ = capability("sgr0") + capability("clear");
    restore += look_.alternateScreen ? std::string("\r\n") : defaultColoursClear_;
    if (haveShellModes_) terminal_signals::setCrashRestore(restore, shellModes_);
    drawing_.setUp(look_, unicode_);
    fitToWindow();
}

// Asks the terminal what it is and waits a little for its answers; the
// parameters of its secondary device attributes, when it gave them. Keys
// typed meanwhile are kept for the key reader, in order. The deadline holds
// whatever comes: it is looked at before each character is taken, however
// fast they come, and each character is scanned once, as it arrives.
std::optional<std::string> TerminalHost::askTerminal() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
    auto left = [&] {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<long long>(ms.count(), 0));
    };
    pollfd out = {1, POLLOUT, 0};
    if (poll(&out, 1, left()) != 1 || !(out.revents & POLLOUT)) return std::nullopt;  // a terminal that takes nothing
    if (write(1, kAttributesRequest.data(), kAttributesRequest.size()) !=
        static_cast<ssize_t>(kAttributesRequest.size()))
        return std::nullopt;
    AnswerScanner scanner;
    while (!scanner.answers().complete && std::chrono::steady_clock::now() < deadline) {
        KeyItem item;
        if (!readItem(item)) {
            // Nothing read yet: the wait for more ends at the deadline.
            pollfd in = {0, POLLIN, 0};
            const int n = poll(&in, 1, left() + 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || (in.revents & (POLLHUP | POLLERR | POLLNVAL))) break;
            continue;
        }
        const char32_t c = static_cast<char32_t>(item.ch);
        scanner.add(item.status == KEY_CODE_YES ? kKeyCodeMark + c : c);
    }
    scanner.finish();
    AttributeAnswers& answers = scanner.answers();
    // Before anything the reader took and has not handed over yet.
    std::vector<KeyItem> keys;
    keys.reserve(answers.rest.size());
    for (char32_t c : answers.rest)
        keys.push_back(c >= kKeyCodeMark ? KeyItem{KEY_CODE_YES, static_cast<wint_t>(c - kKeyCodeMark)}
                                         : KeyItem{OK, static_cast<wint_t>(c)});
    lookahead_.insert(lookahead_.begin(), keys.begin(), keys.end());
    return std::move(answers.secondary);
}

TerminalFacts TerminalHost::gatherFacts(const std::optional<std::string>& answer) const {
    auto variable = [](const char* name) -> const char* { return std::getenv(name); };
    auto text = [&](const char* name) {
        const char* v = variable(name);
        return std::string(v ? v : "");
    };
    TerminalFacts f;
    f.term = text("TERM");
    f.colourTerm = text("COLORTERM");
    f.colours = has_colors();
    f.blinkCapability = !capability("blink").empty();
    f.rgbCapability = tigetflag("RGB") > 0 || tigetflag("Tc") > 0 || tigetnum("RGB") > 0 ||
                      !capability("RGB").empty();
    f.alternateScreenCapability = !capability("smcup").empty();
    f.eraseCapability = tigetflag("bce") > 0;
    f.answered = answer ? kindFromAnswer(*answer) : TerminalKind::unknown;
    f.insideTmux = !text("TMUX").empty();
    f.insideScreen = !text("STY").empty();
    f.outer = outerTerminal(variable);
    f.blinkChoice = text("ASHCOMB_BLINK");
    f.colourChoice = text("ASHCOMB_COLOURS");
    return f;
}

void TerminalHost::draw() { drawing_.draw(latest_, cursor_, std::min(kRows, LINES)); }

void TerminalHost::fitToWindow() {
    winsize ws{};
    if (ioctl(1, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) ioctl(0, TIOCGWINSZ, &ws);
    if (ws.ws_row > 0 && ws.ws_col > 0 && (ws.ws_row != LINES || ws.ws_col != COLS))
        resize_term(ws.ws_row, ws.ws_col);
    tooSmall_ = LINES < kMinRows || COLS < kCols;
    // Everything is drawn anew from the grid.
    drawing_.clear();
    if (tooSmall_)
        showTooSmall();
    else
        draw();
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

// Ends the run when a termination signal has come.
void TerminalHost::endIfTerminated() {
    if (int sig = terminal_signals::pendingTermination()) endRun(Ending::signal, 128 + sig);
}

void TerminalHost::serviceSignals() {
    endIfTerminated();
    if (started_ && terminal_signals::takeResize()) fitToWindow();
}

// Blocks until the terminal has input, a signal wakes the wait or
// `timeoutMs` (-1: no limit) has passed; true when there is input. Ends the
// run when the terminal has gone.
bool TerminalHost::awaitInput(int timeoutMs) {
    pollfd fds[2] = {{0, POLLIN, 0}, {terminal_signals::wakeDescriptor(), POLLIN, 0}};
    int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeoutMs);
    if (n < 0) {
        if (errno == EINTR) return false;
        endRun(Ending::terminalGone, kInputEndedStatus);
    }
    if (fds[1].revents != 0) terminal_signals::drainWake();
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) endRun(Ending::terminalGone, kInputEndedStatus);
    return (fds[0].revents & POLLIN) != 0;
}

// Waits for input; while the program blinks something itself, the wait ends
// when the blink changes, and the screen is drawn with it.
void TerminalHost::waitForInput() {
    const int blink = tooSmall_ ? -1 : drawing_.blinkTimeout();
    if (!awaitInput(blink)) {
        if (blink >= 0) draw();
    } else {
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

// The next key code of curses or character: the bytes curses hands over
// are read as characters here (not by wget_wch, which drops every byte
// that came with a bad one).
bool TerminalHost::readItem(KeyItem& item) {
    while (lookahead_.empty()) {
        std::u32string chars;
        const int got = wgetch(stdscr);
        if (got == ERR) {
            if (!characters_.holding()) return false;
            // The rest of a character comes with its first byte.
            pollfd fd = {0, POLLIN, 0};
            if (poll(&fd, 1, kEscapeDelayMs) > 0 && (fd.revents & POLLIN)) continue;
            characters_.finish(chars);
        } else if (got >= KEY_MIN) {
            characters_.finish(chars);
        } else {
            characters_.add(static_cast<unsigned char>(got), chars);
        }
        for (char32_t ch : chars) lookahead_.push_back(KeyItem{OK, static_cast<wint_t>(ch)});
        if (got >= KEY_MIN) lookahead_.push_back(KeyItem{KEY_CODE_YES, static_cast<wint_t>(got)});
    }
    item = lookahead_.front();
    lookahead_.pop_front();
    return true;
}

// The next item if it comes within `ms` milliseconds; the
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
        compactEscape(sequence);  // a sequence of any length is held in a few characters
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
            // Curses has waited the escape delay after an Esc it hands over
            // alone, not after a C1 character.
            const bool delayServed = fromCurses && start == U"\x1b";
            std::string press =
                start.empty() ? keys_.decode(item.status, ch) : readSequence(std::move(start), delayServed);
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
    endIfTerminated();
    speaker_.play(hertz, ticks);
    endIfTerminated();
}

// Before the full-screen mode: the lines go where the cursor stands on the
// terminal's normal screen, below what the shell showed, and stay in its
// history; one key press is read without echo. Written as they stand, the
// lines hold no control character; the lines name the keys that answer.
std::optional<std::string> TerminalHost::showReport(const std::vector<std::string>& lines,
                                                    std::span<const ReportAnswer>) {
    if (started_) return std::nullopt;  // on the full screen the report is drawn on the grid
    std::string text;
    for (const std::string& line : lines) text += visibleText(line) + "\n";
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
    return readReportKey();
}

// One key press straight from the terminal: its first byte and whatever
// follows it within the escape delay (the rest of an arrow key's sequence).
// An ordinary key is returned as its character (Enter as a carriage
// return); anything that came as a sequence as an extended key of no scan
// code the screens know.
std::string TerminalHost::readReportKey() {
    for (;;) {
        endIfTerminated();
        if (awaitInput()) break;
    }
    char bytes[64];
    ssize_t got = read(0, bytes, sizeof bytes);
    if (got <= 0) endRun(Ending::terminalGone, kInputEndedStatus);
    while (bytes[0] == 0x1b) {
        pollfd more = {0, POLLIN, 0};
        if (poll(&more, 1, kEscapeDelayMs) <= 0 || !(more.revents & POLLIN)) break;
        ssize_t rest = read(0, bytes + got, sizeof bytes - static_cast<size_t>(got));
        if (rest <= 0) break;
        got += rest;
        if (static_cast<size_t>(got) >= sizeof bytes) break;
    }
    if (got > 1 || static_cast<unsigned char>(bytes[0]) >= 0x80) return std::string(2, '\0');
    return std::string(1, bytes[0] == '\n' ? '\r' : bytes[0]);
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
    // A run cut off ends without waiting on the terminal (a suspended ssh
    // client takes nothing): what curses would still send is dropped, and
    // the terminal is given back as a crash gives it back, with whatever of
    // the drawing it has not taken yet dropped to make room.
    if (ending_ != Ending::none) terminal_signals::cutOutput();
    drawing_.finish();
    endwin();
    screen_ = nullptr;
    if (terminal_signals::outputCut()) {
        terminal_signals::restoreTerminal();
        terminal_signals::clearCrashRestore();
        return;
    }
    terminal_signals::clearCrashRestore();
    std::string after;
    if (look_.metaSendsEscape) after += kMetaSendsEscapeRestore;
    // Without the alternate screen the program's colours would stay on every
    // row: the screen is cleared in the terminal's own.
    if (!look_.alternateScreen) after += defaultColoursClear_;
    // The exit screen or the fatal report stays readable, on the normal
    // screen (which endwin() has just brought back where there is an
    // alternate one), in the terminal's default colours.
    if (ending_ == Ending::none) after += screenText();
    std::fwrite(after.data(), 1, after.size(), stdout);
    std::fflush(stdout);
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

void tellAfterRun(int fd, const std::string& text) {
    terminal_signals::writeWithin(fd, text, kAfterRunWaitMs);
}

std::unique_ptr<Host> makeTerminalHost() {
    terminal_signals::install();
    return std::make_unique<TerminalHost>();
}

}  // namespace ashcomb
