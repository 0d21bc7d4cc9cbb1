// The PC keyboard, which every host offers: what each key gives the program
// alone and with Shift, Ctrl or Alt. A key press is one CP437 character for
// an ordinary key, or code 0 and the scan code for an extended key. The
// terminal's key reader and escape decoder, the browser's key table, the
// line editor, the screens and the tests all take their codes from here.
#pragma once

#include <string>

namespace ashcomb {

// Codes of the ordinary keys that type no character.
namespace ascii {
constexpr int backspace = 8, tab = 9, ctrlEnter = 10, enter = 13, esc = 27, ctrlBackspace = 127;
}

// Scan codes of the extended keys.
namespace scan {
constexpr int altEsc = 1, ctrlAt = 3 /* NUL: Ctrl-@, Ctrl-Space */, altBackspace = 14, backTab = 15,
              altEnter = 28;
// Alt with a typing key: the scan code of its place on the keyboard (Q 16
// ... M 50), but the digit row, 1 to =, has codes of its own (120-131).
constexpr int altQ = 16, altA = 30, altBackslash = 43, altZ = 44, alt1 = 120;
constexpr int home = 71, up = 72, pageUp = 73, left = 75, centre = 76 /* the keypad's 5 */, right = 77,
              end = 79, down = 80, pageDown = 81, insert = 82, del = 83;
constexpr int ctrlLeft = 115, ctrlRight = 116, ctrlEnd = 117, ctrlPageDown = 118, ctrlHome = 119,
              ctrlPageUp = 132, ctrlUp = 141, ctrlCentre = 143, ctrlDown = 145, ctrlInsert = 146,
              ctrlDel = 147, ctrlTab = 148;
constexpr int altHome = 151, altUp = 152, altPageUp = 153, altLeft = 155, altRight = 157, altEnd = 159,
              altDown = 160, altPageDown = 161, altInsert = 162, altDel = 163, altTab = 165;
// F1-F10 come in runs of ten, one for each shift state; F11 and F12 came
// later and sit apart, in pairs.
constexpr int f1 = 59, shiftF1 = 84, ctrlF1 = 94, altF1 = 104;
constexpr int f11 = 133, shiftF11 = 135, ctrlF11 = 137, altF11 = 139;
constexpr int f10 = f1 + 9, f12 = f11 + 1;
// No key of the PC gives scan code 0: its press stands for a typed
// character that code page 437 lacks (see keptOrMarkedPress).
constexpr int notInCodePage = 0;
}  // namespace scan

std::string ordinaryPress(int code);  // one character
std::string extendedPress(int scan);  // code 0, then the scan code

// The keys that are more than a typed character.
enum class PcKey {
    up, down, right, left, home, end, pageUp, pageDown, insert, del, centre,
    enter, tab, backspace, esc,
    f1, f12 = f1 + 11,
};
constexpr PcKey functionKey(int n) { return static_cast<PcKey>(static_cast<int>(PcKey::f1) + n - 1); }
constexpr int kPcKeys = static_cast<int>(PcKey::f12) + 1;

// A key's presses; empty where the PC has no code for the combination.
struct PcPresses {
    std::string plain, shift, ctrl, alt;
};
PcPresses pcPresses(PcKey key);

// A typed character (a Unicode code point, as a terminal or a browser
// delivers it). Enter is 13, the Delete byte (what Backspace sends) 8, NUL
// (Ctrl-Space) the extended key 3; other characters below 128 are their own
// codes, the rest go through the code page (é is 130). Empty when the code
// page lacks it.
std::string pressForCharacter(char32_t ch);

// A typed character as the program receives it: its press, or, for a
// character the code page lacks (a letter of another script; U+FFFD, which
// stands for a byte that was no character), the press of scan code
// scan::notInCodePage, so that what was typed is not lost without a trace:
// the screens pass it by like any key they do not list, and the line editor
// keeps it as code 0, which no file name may hold ("Bad file name"). Empty
// for the C1 controls (U+0080 to U+009F), which are no typing.
std::string keptOrMarkedPress(char32_t ch);

// Alt with a typing key, named by the character it types with or without
// Shift (US layout): its Alt scan code (Alt-Q 16, Alt-? 53, Alt-1 120).
// Alt-Space is a plain space. Empty for any other character.
std::string altPressOf(char32_t typed);

// The press of a key held down with Alt, from its press without Alt (Up
// gives Alt-Up, 152; Enter gives Alt-Enter, 28; "q" Alt-Q). Empty when the
// PC has no code for the combination.
std::string pressWithAlt(const std::string& press);

}  // namespace ashcomb
