// What the characters that follow an Esc make as one key press. A terminal
// sends most keys other than the typed characters as an escape sequence:
// Esc, then a CSI ("Esc [", parameters, a final character) or SS3 ("Esc O",
// a final character) sequence, or Esc and one character for a key held
// with Alt. The characters that come together with an Esc are one key
// press; only an Esc with nothing after it is the Esc key.
//
//   - A sequence that names a key of the PC keyboard becomes that key's
//     press, with the PC's codes for the Shift, Ctrl and Alt combinations
//     (xterm's modifier parameter: 2 Shift, 3 Alt, 5 Ctrl, sums of these
//     plus one; Alt wins over Ctrl, Ctrl over Shift, as on the PC).
//   - A complete sequence that names nothing known (a focus report, a
//     bracketed paste mark, a mouse report, a key of the kitty keyboard
//     protocol the PC lacks) is consumed whole and gives no press.
//
// No curses here: the terminal host reads the characters, this decides.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ashcomb {

struct EscapeDecoding {
    // How many characters of the input make the press; 0 when the input is
    // the beginning of a longer sequence and more characters may follow.
    std::size_t length = 0;
    // The key press (as key_codes.h forms it); empty for a sequence that
    // names no key of the PC keyboard.
    std::string press;
};

// `input` begins with Esc (27) and holds the characters (Unicode code
// points) that came with it. `ended` says that nothing more came within the
// escape delay: then the press is decided from what is there, and length
// is never 0. Characters after `length` belong to the next key press.
EscapeDecoding decodeEscape(std::u32string_view input, bool ended);

// The press of a key held down with Alt, from its press without Alt (Up
// gives Alt-Up, scan code 152; Enter gives Alt-Enter, 28). Empty when the
// PC has no code for the combination.
std::string pressWithAlt(const std::string& press);

}  // namespace ashcomb
