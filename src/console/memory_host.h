// An in-memory host for tests: it keeps the last grid shown, takes key
// presses from a scripted queue and records every tone instead of sounding it.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/host.h"

namespace ashcomb {

struct Tone {
    double hertz;
    double ticks;
    bool operator==(const Tone&) const = default;
};

// Thrown when the program waits for a key and the script has none left, so a
// test can stop a run at the moment the user would see the screen.
struct ScriptEnded : std::runtime_error {
    ScriptEnded() : std::runtime_error("no scripted key left") {}
};

class MemoryHost : public Host {
public:
    void present(const Grid& grid, const CursorState& cursor) override;
    std::string nextKey(bool wait) override;
    void playTone(double hertz, double ticks) override { tones.push_back({hertz, ticks}); }

    // Queues key presses: every character of `text` as an ordinary key.
    void type(const std::string& text);
    void key(int code) { keys.push_back(std::string(1, static_cast<char>(code))); }
    void extendedKey(int scan) { keys.push_back(std::string(1, '\0') + static_cast<char>(scan)); }

    std::deque<std::string> keys;
    std::vector<Tone> tones;
    Grid shown;
    CursorState cursor;
    long presents = 0;
};

// Scan codes of the extended keys.
namespace scan {
constexpr int up = 72, down = 80, left = 75, right = 77, home = 71, end = 79, pgUp = 73,
              pgDn = 81, ins = 82, del = 83, f1 = 59, f10 = 68, f11 = 133, f12 = 134;
}

}  // namespace ashcomb
