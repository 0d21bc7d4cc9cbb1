// What a terminal key becomes on the console: one CP437 character for an
// ordinary key, or code 0 and the scan code for an extended key. The
// terminal host asks these tables; they know nothing of curses.
#pragma once

#include <string>
#include <vector>

namespace ashcomb {

std::string ordinaryPress(int code);   // one character
std::string extendedPress(int scan);   // code 0, then the scan code

// A character the terminal delivered (a Unicode code point). Enter is 13,
// the Delete byte (what Backspace sends) 8, NUL (Ctrl-Space) the extended
// key 3; other characters below 128 are their own codes, the rest go
// through the code page (é is 130). Empty when the code page lacks it.
std::string pressForCharacter(char32_t ch);

// Keys a terminal reports by name.
enum class NamedKey {
    up, down, left, right, home, end, pageUp, pageDown, insert, del,
    backspace, enter, backTab, keypadCentre,
    ctrlLeft, ctrlRight, ctrlUp, ctrlDown, ctrlHome, ctrlEnd, ctrlPageUp, ctrlPageDown,
    ctrlInsert, ctrlDel,
};
std::string pressForNamedKey(NamedKey key);

// Function key n as terminfo numbers them: 1-12 plain, 13-24 with Shift,
// 25-36 with Ctrl, 49-60 with Alt. Empty for the others.
std::string pressForFunctionKey(int n);

// Escape sequences that terminals other than the one TERM names send, to
// be taught to the key reader where its terminal description lacks them.
struct KeyAlias {
    std::string sequence;
    std::string press;
};
const std::vector<KeyAlias>& keyAliases();

// Terminfo's extended key names for the Ctrl combinations (kLFT5 ...).
struct CapabilityKey {
    const char* name;
    NamedKey key;
};
const std::vector<CapabilityKey>& capabilityKeys();

}  // namespace ashcomb
