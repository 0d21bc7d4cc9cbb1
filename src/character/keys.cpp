/*
 * Plays the key sounds and sweeps on the console, and turns a key press into a KeyEvent after its
 * click.
 */
#include "character/keys.h"

namespace ashcomb {

void playKeyClick(Console& console) { console.playTone(kClickHertz, kShortTicks); }

void playEnterRun(Console& console) {
    for (int k = 1; k <= 10; ++k) console.playTone(200.0 * k, kShortTicks);
}

void playSweep(Console& console) {
    // The pairs run from 50 and 3050 Hz to 3000 and 100 Hz.
    for (int k = 1; k <= 60; ++k) {
        console.playTone(50.0 * k, kShortTicks);
        console.playTone(3100.0 - 50.0 * k, kShortTicks);
    }
}

void playWarningBuzz(Console& console) { console.playTone(100, 2); }

KeyEvent readKey(Console& console) {
    KeyEvent event;
    std::string press = console.waitKey();  // blocks in the host, never spins
    playKeyClick(console);
    event.keyCode = static_cast<unsigned char>(press.front());
    if (event.keyCode == key::enter) playEnterRun(console);
    // Code 0 announces an extended key, whose scan code is the last byte.
    if (event.keyCode == 0) {
        event.keyCode = static_cast<unsigned char>(press.back());
        event.extended = 1;
    }
    return event;
}

}  // namespace ashcomb
