// Reading a key with its sounds, and the start-up and exit sweep.
#pragma once

#include "console/console.h"
#include "console/pc_keyboard.h"

namespace ashcomb {

struct KeyEvent {
    int keyCode = 0;   // CP437 code of an ordinary key, or the scan code
    int extended = 0;  // 1 when the key came as code 0 and a scan code
    bool operator==(const KeyEvent&) const = default;
};

// The keys the screens act on.
namespace key {
constexpr int enter = ascii::enter, esc = ascii::esc, backspace = ascii::backspace;
constexpr int up = scan::up, down = scan::down, left = scan::left, right = scan::right;
}

constexpr double kClickHertz = 10000;
constexpr double kShortTicks = 0.1;

KeyEvent readKey(Console& console);
void playKeyClick(Console& console);
void playEnterRun(Console& console);
void playSweep(Console& console);
// The low buzz that announces a warning: 100 Hz for 2 clock ticks.
void playWarningBuzz(Console& console);

inline bool isOrdinary(const KeyEvent& k, int code) { return k.extended == 0 && k.keyCode == code; }
inline bool isExtended(const KeyEvent& k, int scan) { return k.extended == 1 && k.keyCode == scan; }

}  // namespace ashcomb
