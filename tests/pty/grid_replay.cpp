// Replays a run of the program on the in-memory console and prints the grid
// it holds when the keys run out, so that a terminal test can compare what
// the terminal shows with what the program meant to show, cell by cell.
//
//   grid_replay STR,REF,INT,WIL,CON KEY...
//   grid_replay seconds=N KEY...
//
// The first argument is the rolls the real program showed: the replay starts
// from a time of day whose seed rolls the same five values; or the time of
// day itself, in seconds since midnight (as the web page's tests fix it). Each KEY is one of
// up, down, left, right, enter, esc, or text:CHARACTERS (ordinary keys). It
// runs in the current directory, on the data files found there.
//
// Output: 25 lines, one per row, of 80 cells each written as five hex digits:
// the code page 437 code (two), the foreground, the background, and 1 or 0
// for blinking. Exit status 0; 1 when no seed rolls the given values.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "character/random.h"
#include "console/console.h"
#include "support/memory_host.h"

namespace {

constexpr long kSecondsPerDay = 24 * 3600;

std::vector<int> parseRolls(const std::string& text) {
    std::vector<int> rolls;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) rolls.push_back(std::stoi(item));
    return rolls;
}

// A time of day whose seed gives these five rolls, or -1.
long secondsForRolls(const std::vector<int>& rolls) {
    for (long seconds = 0; seconds < kSecondsPerDay; seconds += 2) {
        ashcomb::Random random(static_cast<std::uint64_t>(ashcomb::seedFromTimeOfDay(seconds)));
        bool same = true;
        for (int roll : rolls) same = same && static_cast<int>(random.next() * 60) + 20 == roll;
        if (same) return seconds;
    }
    return -1;
}

bool queueKey(ashcomb::MemoryHost& host, const std::string& key) {
    using namespace ashcomb;
    if (key == "up") host.extendedKey(scan::up);
    else if (key == "down") host.extendedKey(scan::down);
    else if (key == "left") host.extendedKey(scan::left);
    else if (key == "right") host.extendedKey(scan::right);
    else if (key == "enter") host.key(13);
    else if (key == "esc") host.key(27);
    else if (key.rfind("text:", 0) == 0) host.type(key.substr(5));
    else return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: grid_replay STR,REF,INT,WIL,CON|seconds=N KEY...\n");
        return 2;
    }
    const std::string first = argv[1];
    long seconds = -1;
    if (first.rfind("seconds=", 0) == 0) {
        seconds = std::stol(first.substr(8));
    } else {
        std::vector<int> rolls = parseRolls(first);
        seconds = rolls.size() == 5 ? secondsForRolls(rolls) : -1;
    }
    if (seconds < 0) {
        std::fprintf(stderr, "grid_replay: no time of day rolls %s\n", argv[1]);
        return 1;
    }
    ashcomb::MemoryHost host;
    for (int i = 2; i < argc; ++i) {
        if (!queueKey(host, argv[i])) {
            std::fprintf(stderr, "grid_replay: unknown key %s\n", argv[i]);
            return 2;
        }
    }
    ashcomb::Console console(host);
    try {
        ashcomb::runProgram(console, seconds);
    } catch (const ashcomb::ScriptEnded&) {
        // the screen the user sees while the program waits for the next key
    }
    const ashcomb::Grid& grid = console.grid();
    for (int r = 1; r <= ashcomb::kRows; ++r) {
        for (int c = 1; c <= ashcomb::kCols; ++c) {
            const ashcomb::Cell& cell = grid.at(r, c);
            std::printf("%02x%x%x%d", cell.code, cell.fg, cell.bg, cell.blink ? 1 : 0);
        }
        std::printf("\n");
    }
    return 0;
}
