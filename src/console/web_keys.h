// What a browser key event becomes on the console: the same key presses the
// terminal host makes, from the same tables (key_codes.h). The browser host
// hands the whole table to the page once; the page looks each keydown up in
// it and keeps for itself only the keys found there, so that the browser's
// own shortcuts (Ctrl-C to copy, Alt-Left to go back ...) still work.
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
// For a typed character the Shift bit is never set: Shift is already in
// the character itself.
struct BrowserKey {
    std::string key;
    int modifiers;
    std::string press;
};

// Every browser key the program takes.
const std::vector<BrowserKey>& browserKeyTable();

// The press for one event, or empty when the browser keeps the key.
// AltGr (Ctrl and Alt together) on a typed character is that character.
std::string pressForBrowserKey(const std::string& key, int modifiers);

}  // namespace ashcomb
