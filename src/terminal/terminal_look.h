// How the screen is made to look as the PC showed it on the terminal at
// hand: who blinks the blinking cells, which colours are drawn, whether the
// full screen runs on the alternate screen, how Alt is asked for, and
// whether a run of blanks may be erased in the current background. The
// decisions come from what the terminal says of itself (TERM, COLORTERM,
// its description, its answer to the secondary device attributes request
// and the variables a terminal program sets), and the user can force the
// first two (ASHCOMB_BLINK, ASHCOMB_COLOURS; see doc/ashcomb.6).
//
// No curses here: the terminal host gathers the facts, this decides.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ashcomb {

// The terminal programs whose ways matter here.
enum class TerminalKind {
    unknown,
    xterm,      // xterm and those that answer as it does (mlterm)
    kitty,      // never blinks
    alacritty,  // shows blinking text steady
    rxvt,       // rxvt-unicode: shows blinking text steady, on a lighter background
    tmux,
    screen,     // GNU screen: no 24-bit colour, the alternate screen off by default
};

struct TerminalFacts {
    std::string term;                // TERM
    std::string colourTerm;          // COLORTERM
    bool colours = false;            // the description has colours
    bool blinkCapability = false;    // the description can blink (terminfo blink)
    bool rgbCapability = false;      // the description says 24-bit colour (RGB or Tc)
    bool alternateScreenCapability = false;  // the description has smcup
    bool eraseCapability = false;    // the description says an erase fills with the background (bce)
    TerminalKind answered = TerminalKind::unknown;  // from the terminal's own answer
    bool insideTmux = false;         // TMUX is set
    bool insideScreen = false;       // STY is set
    // The terminal program that started the session, from the variables it
    // sets (KITTY_WINDOW_ID, ALACRITTY_WINDOW_ID or ALACRITTY_LOG, a
    // COLORTERM of rxvt-unicode's); multiplexers inside it pass blinking
    // text on to it.
    TerminalKind outer = TerminalKind::unknown;
    std::string blinkChoice;         // ASHCOMB_BLINK: "program" or "terminal"
    std::string colourChoice;        // ASHCOMB_COLOURS: "pc" or "terminal"
};

struct TerminalLook {
    bool programBlinks = false;    // the program blinks the blinking cells itself
    bool pcColours = false;        // the PC's exact colours, in 24-bit colour
    bool alternateScreen = false;  // the full screen runs on the alternate screen
    bool metaSendsEscape = false;  // ask for Alt as an Esc prefix (xterm's mode 1036)
    // An erase fills the cells with the current background colour (bce),
    // so the 24-bit drawing may erase a run of blanks.
    bool eraseFillsBackground = false;
};

// Which terminal it is, from its answer and then from TERM and the
// multiplexers' variables.
TerminalKind terminalKind(const TerminalFacts& facts);

TerminalLook decideLook(const TerminalFacts& facts);

// The terminal program that started the session, from its variables:
// `variable` looks one up (nullptr when unset).
TerminalKind outerTerminal(const char* (*variable)(const char*));

// The request for the secondary device attributes, followed by the primary
// one, which every terminal answers: once its answer has come, the other's
// has come too or never will.
inline constexpr std::string_view kAttributesRequest = "\x1b[>c\x1b[c";

// What a terminal's answer to the secondary request ("1;4000;26", the
// parameters of CSI > 1;4000;26 c) says it is.
TerminalKind kindFromAnswer(std::string_view parameters);

// The answers found in what the terminal sent after the request, and
// everything else it sent (keys typed meanwhile), in order.
struct AttributeAnswers {
    bool complete = false;                  // the primary answer has come
    std::optional<std::string> secondary;   // the parameters of the secondary answer
    std::u32string rest;
};

// Longer than any terminal's answer ("Esc [ > 1;4000;26 c" and the like):
// a longer run of parameters is no answer, and its characters are keys.
inline constexpr std::size_t kLongestAnswer = 64;

// Picks the answers out of what the terminal sends, one character at a
// time as it arrives: each character costs the same however much came
// before it, and at most kLongestAnswer characters are held back while
// they may still be an answer.
class AnswerScanner {
public:
    void add(char32_t c);
    // Nothing more will be read: a beginning held back is keys after all.
    void finish();
    const AttributeAnswers& answers() const { return found_; }
    AttributeAnswers& answers() { return found_; }

private:
    void release();

    AttributeAnswers found_;
    std::u32string held_;  // Esc, [, > or ?, then parameters: perhaps an answer
};

AttributeAnswers findAnswers(std::u32string_view received);

}  // namespace ashcomb
