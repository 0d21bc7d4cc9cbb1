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

private:
    std::unordered_map<int, std::string> codes_;
    bool unicode_ = true;
};

}  // namespace ashcomb
