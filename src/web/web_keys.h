// What a browser key event becomes on the console: the same key presses the
// terminal host makes, from the same table (console/pc_keyboard.h). The
// browser host hands the whole table to the page once; the page looks each
// keydown up in it (page/keyboard.js, pressFor) and keeps for itself only the keys
// found there, so that the browser's own shortcuts (Ctrl-C to copy, Alt-Left
// to go back ...) still work.
#pragma once

#include <string>
#include <vector>

namespace ashcomb {

// Modifier bits of a browser key event.
namespace browser_mod {
constexpr int shift = 1, ctrl = 2, alt = 4;
}

// One entry: KeyboardEvent.key (a name such as "ArrowUp" or "F1", or one
// typed character in UTF-8), the modifiers held, and the console's press.
// For a typed character the Shift bit is never set, nor Ctrl and Alt
// together: the page looks a typed character up without Shift, which is
// already in the character itself, and takes Ctrl with Alt on it for AltGr,
// the character alone.
struct BrowserKey {
    std::string key;
    int modifiers;
    std::string press;
};

// Every browser key the program takes.
const std::vector<BrowserKey>& browserKeyTable();

}  // namespace ashcomb
