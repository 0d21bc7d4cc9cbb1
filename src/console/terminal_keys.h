// Key presses from curses: its key codes and characters become the
// console's key presses (see key_codes.h).
#pragma once

#include <string>
#include <unordered_map>

namespace ashcomb {

class TerminalKeys {
public:
    // After the curses screen exists: teaches curses the sequences of other
    // terminals that its description of this one lacks, and learns the key
    // codes of the extended capabilities (Ctrl-arrows and the like).
    void setUp(bool unicode);

    // One result of wget_wch: empty for a key the console has no code for.
    std::string decode(int status, unsigned int ch) const;

    // The characters with which an escape sequence begins when this result
    // of wget_wch starts one: Esc, or the beginning of a mouse report that
    // curses took as its mouse key. Empty for any other key. The rest of
    // the sequence is read and decoded by decodeEscape (escape_sequence.h).
    std::u32string sequenceStart(int status, unsigned int ch) const;

    // The characters the terminal sends for a key code of curses (empty
    // when curses knows none).
    static std::u32string sequenceOf(int code);

private:
    std::unordered_map<int, std::string> codes_;
    std::u32string mouseStart_;  // what the terminal description calls the mouse key
    bool unicode_ = true;
};

}  // namespace ashcomb
