// Test program for the terminal host: draws every glyph 0-255 and every
// colour pair through the real console and host, and shows each KeyEvent
// it reads. Ctrl-X ends it with status 0.
//
//   glyph_demo [--no-tones | --crash-on-key | --bench]
//
// Screen:
//   row 1       title
//   rows 2-9    glyphs: row 2 + code / 32, column 1 + code % 32, in 7 on 0
//   rows 11-18  colours: row 11 + background, column 1 + foreground (0-31,
//               16-31 blinking), the character "0123456789ABCDEF"[fg % 16]
//   row 20      "Keys n Last code ext Sum s Hash h" after each key
//   row 21      the last keys as code/ext, newest first
//   row 24      a ■ (254) in 14 on 1 in column 80
//   row 25      "Row 25" and a █ (219) in 12 on 2 in column 80
// --no-tones drops the tones (a paste of thousands of keys then goes
// through without the clicks' time); --crash-on-key dies of SIGSEGV at the
// first key, to show that a crash gives the terminal back. --bench adds
// two keys for tools/bench.py: "r" rewrites all of row 23, "f" draws a new
// full screen of text in four colours (rows 1-24).
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "character/keys.h"
#include "console/console.h"
#include "terminal/terminal_host.h"

namespace {

using namespace ashcomb;

class NoTones final : public Host {
public:
    explicit NoTones(Host& inner) : inner_(inner) {}
    void present(const Grid& g, const CursorState& c) override { inner_.present(g, c); }
    std::string nextKey(bool wait) override { return inner_.nextKey(wait); }
    void playTone(double, double) override {}

private:
    Host& inner_;
};

void drawDemo(Console& con) {
    con.setColor(7, 0);
    con.clearScreen();
    con.setColor(14, 0);
    con.printText("Glyph and colour demo");
    con.setColor(7, 0);
    for (int code = 0; code < 256; ++code) {
        con.moveCursor(2 + code / 32, 1 + code % 32);
        con.printText(charText(code));
    }
    for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 32; ++fg) {
            con.setColor(fg, bg);
            con.moveCursor(11 + bg, 1 + fg);
            con.printText(std::string(1, "0123456789ABCDEF"[fg % 16]));
        }
    con.setColor(14, 1);
    con.moveCursor(24, 80);
    con.printText(charText(254));
    con.setColor(7, 0);
    con.moveCursor(25, 1);
    con.printText("Row 25");
    con.setColor(12, 2);
    con.moveCursor(25, 80);
    con.printText(charText(219));
}

void showKeys(Console& con, long count, const KeyEvent& last, std::uint32_t sum, std::uint32_t hash,
              const std::deque<KeyEvent>& recent) {
    char line[81];
    std::snprintf(line, sizeof line, "Keys %ld Last %d %d Sum %u Hash %u", count, last.keyCode, last.extended,
                  sum, hash);
    con.setColor(15, 0);
    con.moveCursor(20, 1);
    con.printText(std::string(line) + blanks(80 - static_cast<int>(std::strlen(line))));
    std::string log;
    for (const KeyEvent& k : recent) log += std::to_string(k.keyCode) + "/" + std::to_string(k.extended) + " ";
    con.moveCursor(21, 1);
    con.printText(log.substr(0, 79) + blanks(79 - static_cast<int>(std::min<size_t>(log.size(), 79))));
}

// Row 23 anew: all 80 cells change.
void benchRow(Console& con, int n) {
    std::string text;
    for (int c = 0; c < kCols; ++c) text += static_cast<char>('A' + (n + c) % 26);
    con.setColor(11, 0);
    con.moveCursor(23, 1);
    con.printText(text);
}

// A full screen of text, as a screen of the program would be: each row
// starts "row:n " and goes on in letters and blanks that no row of the
// screen before had.
void benchScreen(Console& con, int n) {
    static const int colours[] = {14, 11, 10, 12};
    con.setColor(7, 0);
    con.clearScreen();
    std::uint32_t x = 2463534242u + static_cast<std::uint32_t>(n);
    for (int r = 1; r <= kTextRows; ++r) {
        char label[16];
        std::snprintf(label, sizeof label, "%02d:%04d ", r, n);
        std::string text = label;
        while (text.size() < kCols) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            text += (x % 7 == 0) ? ' ' : static_cast<char>('a' + (x >> 8) % 26);
        }
        con.setColor(colours[(r + n) % 4], 0);
        con.moveCursor(r, 1);
        con.printText(text);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* option = argc > 1 ? argv[1] : "";
    bool tones = std::strcmp(option, "--no-tones") != 0;
    bool crash = std::strcmp(option, "--crash-on-key") == 0;
    bool bench = std::strcmp(option, "--bench") == 0;
    if (auto missing = terminalMissing()) {
        std::fprintf(stderr, "glyph_demo: %s\n", missing->c_str());
        return kNoTerminalStatus;
    }
    try {
        auto host = makeTerminalHost();
        NoTones quiet(*host);
        Console con(tones ? *host : static_cast<Host&>(quiet));
        drawDemo(con);
        long count = 0;
        std::uint32_t sum = 0, hash = 0;
        std::deque<KeyEvent> recent;
        for (;;) {
            KeyEvent k = readKey(con);
            if (crash) std::raise(SIGSEGV);
            if (bench && isOrdinary(k, 'r')) {
                benchRow(con, static_cast<int>(count++));
                continue;
            }
            if (bench && isOrdinary(k, 'f')) {
                benchScreen(con, static_cast<int>(count++));
                continue;
            }
            if (isOrdinary(k, 24)) return 0;
            ++count;
            std::uint32_t value = static_cast<std::uint32_t>(k.keyCode + 256 * k.extended);
            sum += value;
            hash = hash * 31u + value;
            recent.push_front(k);
            if (recent.size() > 12) recent.pop_back();
            showKeys(con, count, k, sum, hash, recent);
        }
    } catch (const TerminalEnded& ended) {
        return ended.status;
    }
}
