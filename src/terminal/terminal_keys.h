// Key presses from curses: its key codes and characters become the
// console's key presses (see console/pc_keyboard.h). Curses reads the
// sequences that the terminal description lists (keypad mode: the keys as
// this terminal sends them); every other sequence comes to the program as
// Esc and its characters, for decodeEscape (escape_sequence.h).
#pragma once

#include <string>
#include <unordered_map>

namespace ashcomb {

class TerminalKeys {
public:
    // After the curses screen exists: learns what the key codes of the
    // terminal description stand for.
    void setUp();

    // One key code of curses (status KEY_CODE_YES) or character: empty
    // for a key the console has no code for; a typed character the code
    // page lacks is marked (keptOrMarkedPress, console/pc_keyboard.h).
    std::string decode(int status, unsigned int ch) const;

    // The characters with which an escape sequence begins when this item
    // of the key reader starts one: Esc or a C1 introducer (escape_sequence.h), or
    // the beginning of a mouse report that curses took as its mouse key. Empty for any other key. The rest of
    // the sequence is read and decoded by decodeEscape (escape_sequence.h).
    std::u32string sequenceStart(int status, unsigned int ch) const;

    // The characters the terminal sends for a key code of curses (empty
    // when curses knows none).
    static std::u32string sequenceOf(int code);

private:
    std::unordered_map<int, std::string> codes_;
    std::u32string mouseStart_;  // what the terminal description calls the mouse key
};

// Function key n as terminfo numbers them: 1-12 alone, 13-24 with Shift,
// 25-36 with Ctrl, 49-60 with Alt. Empty for the others.
std::string pressForFunctionKey(int n);

}  // namespace ashcomb
