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
//     protocol the PC lacks) is consumed whole and gives no press, however
//     long it is: a CSI sequence runs to its final character.
//   - A control string (OSC "Esc ]", DCS "Esc P", APC "Esc _", PM "Esc ^",
//     SOS "Esc X": a window title, a colour reply, a graphics answer) runs
//     to its string terminator (Esc \ or U+009C), BEL, or a CAN (0x18) or
//     SUB (0x1A), which abandon it as a terminal does, and gives no press.
//   - The C1 characters that stand for these introducers (U+009B for CSI,
//     U+009D OSC, U+0090 DCS, U+009F APC, U+009E PM, U+0098 SOS) begin them
//     as "Esc [", "Esc ]" ... do.
//
// The answer never depends on how many of the characters after a
// sequence's end have arrived: once a press is decided, more characters
// never change it.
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
    // The key press (as pc_keyboard.h forms it); empty for a sequence that
    // names no key of the PC keyboard.
    std::string press;
};

// Whether a character read from the terminal begins an escape sequence:
// Esc or one of the C1 introducers above.
bool beginsEscape(char32_t ch);

// `input` begins with Esc (27) or a C1 introducer and holds the characters
// (Unicode code points) that came with it. `ended` says that nothing more
// came within the escape delay: then the press is decided from what is
// there, and length is never 0. Characters after `length` belong to the
// next key press.
EscapeDecoding decodeEscape(std::u32string_view input, bool ended);

// How long an undecided input may grow before compactEscape shortens it.
constexpr std::size_t kLongestHeldEscape = 128;

// Shortens an undecided input longer than kLongestHeldEscape (a sequence
// with thousands of parameters, a long control string) by leaving out
// characters in its middle that cannot change the decision, so that the
// reader holds a bounded number of characters however long a sequence is.
// Decisions on the shortened input are those on the whole one, with
// `length` counted in the shortened input. Returns how many characters it
// left out.
std::size_t compactEscape(std::u32string& input);

}  // namespace ashcomb
