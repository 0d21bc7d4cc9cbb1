// The terminal's look, decided without a terminal: a table of terminals
// (TERM, COLORTERM, what their descriptions hold, what they answer) to the
// decisions; the answers read from what a terminal sends; the PC's blink
// schedule; and the 24-bit drawing's bytes.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "terminal/rgb_renderer.h"
#include "terminal/terminal_look.h"
#include "terminal/terminal_screen.h"

namespace ashcomb {
namespace {

using K = TerminalKind;

// What a description in /usr/share/terminfo (ncurses-base, ncurses-term)
// holds: colours, blink, RGB or Tc, smcup.
struct Description {
    // The constants below fill these by position, so their order matters: kKitty's {true, false,
    // false, true} reads as colours, no blink, no RGB, alternate screen.
    bool colours, blink, rgb, alternate;
};
constexpr Description kXterm256{true, true, false, true};
constexpr Description kKitty{true, false, false, true};  // xterm-kitty: no blink
constexpr Description kDirect{true, true, true, true};   // xterm-direct and the like: RGB
constexpr Description kLinux{true, true, false, false};  // no smcup
constexpr Description kVt100{false, false, false, false};

// One terminal per row, first what is known about it and then the four decisions expected. Rows
// are filled by position, and neighbouring bools convert silently, so a field added or moved here
// must be added or moved at the same place in each row.
struct Case {
    const char* what;
    const char* term;
    const char* colourTerm;
    Description description;
    const char* answer;  // the secondary device attributes, or nullptr
    // The kind found from the environment, set directly here; reading it from the variables has
    // its own test, OuterTerminalFromItsVariables.
    K outer;
    // The user's forced choices. A word that is not a known choice changes nothing, as the last
    // row shows with "yes" and "16".
    const char* blinkChoice;
    const char* colourChoice;
    bool tmux, sty;
    // the decisions
    bool programBlinks, pcColours, alternateScreen, metaSendsEscape;
};

// Turns a row into the input of decideLook. The answer is passed through the real kindFromAnswer,
// so the table checks the reading of answers and the decision together, and a failing row may come
// from either.
TerminalFacts factsOf(const Case& c) {
    TerminalFacts f;
    f.term = c.term;
    f.colourTerm = c.colourTerm;
    f.colours = c.description.colours;
    f.blinkCapability = c.description.blink;
    f.rgbCapability = c.description.rgb;
    f.alternateScreenCapability = c.description.alternate;
    // A null answer means that the terminal sent none; it must stay unknown and not reach the
    // parser, which expects text.
    f.answered = c.answer ? kindFromAnswer(c.answer) : K::unknown;
    f.outer = c.outer;
    f.blinkChoice = c.blinkChoice;
    f.colourChoice = c.colourChoice;
    f.insideTmux = c.tmux;
    f.insideScreen = c.sty;
    return f;
}

// Several rows set sources against each other to fix which one wins. In "kitty over ssh as xterm"
// the answer 1;4000;26 outweighs TERM, so the program blinks, yet without COLORTERM or RGB the
// PC's colours stay off. In "tmux in kitty" the outer terminal decides the blinking although the
// answer names tmux. GNU screen gets no alternate screen even where its description has one, and
// "no colours" shows that truecolor in COLORTERM does not help a terminal whose description lacks
// colours.
const Case kCases[] = {
    // what                              TERM                    COLORTERM    descr.     answer          outer        BLINK       COLOURS    TMUX   STY    blinks pc     alt    1036
    {"xterm 379",                        "xterm-256color",       "",          kXterm256, "41;379;0",     K::unknown,  "",         "",        false, false, false, false, true,  true},
    {"xterm, TERM=xterm",                "xterm",                "",          kXterm256, nullptr,        K::unknown,  "",         "",        false, false, false, false, true,  true},
    {"mlterm 3.9",                       "mlterm",               "",          kXterm256, "24;279;0",     K::unknown,  "",         "",        false, false, false, false, true,  true},
    {"xterm-direct",                     "xterm-direct",         "",          kDirect,   "41;379;0",     K::unknown,  "",         "",        false, false, false, true,  true,  true},
    {"kitty 0.26",                       "xterm-kitty",          "truecolor", kKitty,    "1;4000;26",    K::kitty,    "",         "",        false, false, true,  true,  true,  false},
    {"kitty, no answer, no terminfo",    "xterm-kitty",          "truecolor", kXterm256, nullptr,        K::unknown,  "",         "",        false, false, true,  true,  true,  false},
    {"kitty over ssh as xterm",          "xterm-256color",       "",          kXterm256, "1;4000;26",    K::unknown,  "",         "",        false, false, true,  false, true,  false},
    {"alacritty 0.11",                   "alacritty",            "truecolor", kXterm256, "0;1700;1",     K::alacritty,"",         "",        false, false, true,  true,  true,  false},
    {"alacritty without its terminfo",   "xterm-256color",       "truecolor", kXterm256, "0;1700;1",     K::alacritty,"",         "",        false, false, true,  true,  true,  false},
    {"rxvt-unicode 9.30",                "rxvt-unicode-256color","",          kXterm256, "85;95;0",      K::rxvt,     "",         "",        false, false, true,  false, true,  false},
    {"st 0.9 (answers no secondary)",    "st-256color",          "",          kXterm256, nullptr,        K::unknown,  "",         "",        false, false, false, false, true,  false},
    {"tmux 3.3 in xterm",                "tmux-256color",        "",          kXterm256, "84;0;0",       K::unknown,  "",         "",        true,  false, false, false, true,  false},
    {"tmux in kitty: kitty shows it",    "tmux-256color",        "truecolor", kXterm256, "84;0;0",       K::kitty,    "",         "",        true,  false, true,  true,  true,  false},
    {"tmux as TERM=screen",              "screen",               "",          kXterm256, nullptr,        K::unknown,  "",         "",        true,  false, false, false, true,  false},
    {"GNU screen 4.09 in xterm",         "screen",               "",          kXterm256, "83;40900;0",   K::unknown,  "",         "",        false, true,  false, false, false, false},
    {"GNU screen in kitty",              "screen-256color",      "truecolor", kXterm256, nullptr,        K::kitty,    "",         "",        false, true,  true,  false, false, false},
    {"Linux console",                    "linux",                "",          kLinux,    nullptr,        K::unknown,  "",         "",        false, false, false, false, false, false},
    // An answer that names none of these leaves TERM to decide.
    {"VTE (GNOME Terminal)",             "xterm-256color",       "truecolor", kXterm256, "65;6800;1",    K::unknown,  "",         "",        false, false, false, true,  true,  true},
    {"no colours",                       "vt100",                "truecolor", kVt100,    nullptr,        K::unknown,  "",         "",        false, false, true,  false, false, false},
    {"24bit",                            "xterm-256color",       "24bit",     kXterm256, nullptr,        K::unknown,  "",         "",        false, false, false, true,  true,  true},
    {"forced: the program blinks",       "xterm-256color",       "",          kXterm256, nullptr,        K::unknown,  "program",  "",        false, false, true,  false, true,  true},
    {"forced: the terminal blinks",      "xterm-kitty",          "truecolor", kKitty,    nullptr,        K::kitty,    "terminal", "",        false, false, false, true,  true,  false},
    {"forced: the terminal's palette",   "xterm-kitty",          "truecolor", kKitty,    nullptr,        K::kitty,    "",         "terminal",false, false, true,  false, true,  false},
    {"forced: the PC's colours",         "xterm-256color",       "",          kXterm256, nullptr,        K::unknown,  "",         "pc",      false, false, false, true,  true,  true},
    {"an unknown choice is no choice",   "xterm-kitty",          "",          kKitty,    nullptr,        K::unknown,  "yes",      "16",      false, false, true,  false, true,  false},
};

TEST(TerminalLook, TerminalsToDecisions) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        TerminalLook look = decideLook(factsOf(c));
        // The checks are EXPECT and not ASSERT, so a bad row reports each wrong decision and the
        // later rows still run.
        EXPECT_EQ(look.programBlinks, c.programBlinks);
        EXPECT_EQ(look.pcColours, c.pcColours);
        EXPECT_EQ(look.alternateScreen, c.alternateScreen);
        EXPECT_EQ(look.metaSendsEscape, c.metaSendsEscape);
    }
}

TEST(TerminalLook, EraseInTheBackgroundWhereTheTerminalDoes) {
    // (answer, the description's bce) -> a run of blanks may be erased
    const struct {
        const char* answer;
        bool bce, erases;
    } cases[] = {
        {nullptr, true, true},         {nullptr, false, false},       // no answer: the description says
        {"65;6800;1", false, false},   {"65;6800;1", true, true},     // VTE: not known by its answer
        {"41;379;0", false, true},     {"1;4000;26", false, true},    // xterm, kitty
        {"0;1700;1", false, true},     {"85;95;0", false, true},      // alacritty, rxvt-unicode
        {"84;0;0", true, false},       {"83;40900;0", true, false},   // tmux, GNU screen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "no answer");
        TerminalFacts f;
        f.term = "xterm-256color";
        f.colours = true;
        f.colourTerm = "truecolor";
        f.eraseCapability = c.bce;
        f.answered = c.answer ? kindFromAnswer(c.answer) : K::unknown;
        EXPECT_EQ(decideLook(f).eraseFillsBackground, c.erases);
    }
}

// The first number alone does not settle the kind: 0;379;0 is xterm, 0;1700;1 is alacritty and
// 0;10;1 is unknown, so the second number has to count too. A field that is not a number, or a
// number too large for a 32-bit int, makes the whole answer unknown.
TEST(TerminalLook, AnswersName) {
    const std::pair<const char*, K> answers[] = {
        {"41;379;0", K::xterm},   {"0;379;0", K::xterm},      {"24;279;0", K::xterm},
        {"1;4000;26", K::kitty},  {"1;4001;2", K::kitty},     {"0;1700;1", K::alacritty},
        {"85;95;0", K::rxvt},     {"83;40900;0", K::screen},  {"84;0;0", K::tmux},
        {"65;6800;1", K::unknown}, {"0;10;1", K::unknown},    {"1;115;0", K::xterm},
        {"", K::xterm},           {"1;4000;26;x", K::unknown}, {"99999999999;1;0", K::unknown},
    };
    for (auto [answer, kind] : answers) {
        SCOPED_TRACE(answer);
        EXPECT_EQ(kindFromAnswer(answer), kind);
    }
}

TEST(TerminalLook, OuterTerminalFromItsVariables) {
    // Each function stands in for getenv, giving a value for one name and null for the others, so
    // the result does not depend on the terminal the tests run in. They are static members of a
    // local struct because C++ allows no function definition inside another function.
    struct Env {
        static const char* kitty(const char* n) { return std::string(n) == "KITTY_WINDOW_ID" ? "1" : nullptr; }
        static const char* alacritty(const char* n) { return std::string(n) == "ALACRITTY_LOG" ? "/tmp/x" : nullptr; }
        // Here the value of COLORTERM has to be looked at, not just its presence, since other
        // terminals set that variable too.
        static const char* urxvt(const char* n) { return std::string(n) == "COLORTERM" ? "rxvt-xpm" : nullptr; }
        static const char* empty(const char* n) { return std::string(n) == "KITTY_WINDOW_ID" ? "" : nullptr; }
        static const char* none(const char*) { return nullptr; }
    };
    EXPECT_EQ(outerTerminal(Env::kitty), K::kitty);
    EXPECT_EQ(outerTerminal(Env::alacritty), K::alacritty);
    EXPECT_EQ(outerTerminal(Env::urxvt), K::rxvt);
    EXPECT_EQ(outerTerminal(Env::empty), K::unknown);
    EXPECT_EQ(outerTerminal(Env::none), K::unknown);
}

TEST(TerminalLook, AnswersAmongKeys) {
    // Both answers, keys before, between and after them.
    AttributeAnswers a = findAnswers(U"a\x1b[>1;4000;26cb\x1b[?62;22c\x1bOA");
    // The input splits as key a, secondary answer, key b, primary answer, cursor-up key. Both
    // answers are cut out and the keys close up in their old order, so nothing typed while waiting
    // is lost.
    EXPECT_TRUE(a.complete);
    EXPECT_EQ(a.secondary, std::optional<std::string>("1;4000;26"));
    EXPECT_EQ(a.rest, U"ab\x1bOA");
    // The primary answer alone (st answers no secondary request); the
    // secondary alone is not the end.
    a = findAnswers(U"\x1b[?6c");
    EXPECT_TRUE(a.complete);
    EXPECT_FALSE(a.secondary);
    a = findAnswers(U"\x1b[>0;1700;1c");
    EXPECT_FALSE(a.complete);
    EXPECT_TRUE(a.secondary);
    // Cut short: more may come; what is there stays with the keys.
    a = findAnswers(U"x\x1b[>1;40");
    EXPECT_FALSE(a.complete);
    EXPECT_EQ(a.rest, U"x\x1b[>1;40");
    // Keys that look alike are keys.
    a = findAnswers(U"\x1b[1;5c\x1b[?\x1b");
    // The first sequence has neither the > nor the ? that marks an answer, and the second is
    // broken off by a new escape before its final c, so both stay in the rest unchanged.
    EXPECT_FALSE(a.complete);
    EXPECT_EQ(a.rest, U"\x1b[1;5c\x1b[?\x1b");
}

TEST(TerminalLook, AnswersScannedAsTheyArrive) {
    // A flood of keys before the answers: every key kept, in order, and the
    // answers found after it.
    std::u32string keys;
    for (int k = 0; k < 200000; ++k) keys += static_cast<char32_t>(U'a' + k % 26);
    keys += U"\x1b[1;5A\x1b[\x1b";
    AttributeAnswers a = findAnswers(keys + U"\x1b[>41;379;0c!\x1b[?64c");
    EXPECT_TRUE(a.complete);
    EXPECT_EQ(a.secondary, std::optional<std::string>("41;379;0"));
    EXPECT_EQ(a.rest, keys + U"!");

    // An answer longer than any terminal's is no answer: its characters are
    // keys, and an answer after it is found.
    std::u32string endless = U"\x1b[>";
    for (int k = 0; k < 100000; ++k) endless += U"1;";
    a = findAnswers(endless + U"c\x1b[?6c");
    EXPECT_TRUE(a.complete);
    EXPECT_FALSE(a.secondary);
    EXPECT_EQ(a.rest, endless + U"c");
    // The longest that is still an answer, and one character more.
    const std::u32string longest = U"\x1b[>" + std::u32string(kLongestAnswer - 3, U'9');
    EXPECT_EQ(findAnswers(longest + U"c").secondary, std::string(kLongestAnswer - 3, '9'));
    EXPECT_FALSE(findAnswers(longest + U"9c").secondary);
    EXPECT_EQ(findAnswers(longest + U"9c").rest, longest + U"9c");

    // Fed one character at a time, the scanner is done when the primary
    // answer has come, and holds back no more than an answer's length.
    AnswerScanner scanner;
    const std::u32string sent = U"x\x1b[>1;4000;26cy\x1b[?62;22cz";
    std::size_t used = 0;
    while (!scanner.answers().complete) scanner.add(sent[used++]);
    scanner.finish();
    EXPECT_EQ(sent.substr(used), U"z");
    EXPECT_EQ(scanner.answers().rest, U"xy");
    EXPECT_EQ(scanner.answers().secondary, std::optional<std::string>("1;4000;26"));
    AnswerScanner endlessScanner;
    for (char32_t c : endless) endlessScanner.add(c);
    EXPECT_GE(endlessScanner.answers().rest.size(), endless.size() - kLongestAnswer);
}

TEST(Blink, ThePcsRateAndPhaseFromTheClock) {
    using namespace std::chrono;
    // Builds a clock reading from a count of microseconds, so that the phase can be tested at
    // exact instants without waiting. The cast fits the count to whatever tick steady_clock uses.
    auto at = [](long long us) { return steady_clock::time_point(duration_cast<steady_clock::duration>(microseconds(us))); };
    const long long period = 457000;
    // The product is 457001371000, too large for 32 bits; it is worked out in long long because
    // period has that type. A large multiple also shows that the phase depends only on the
    // remainder within a period.
    const long long n = 1000003 * period;  // any whole number of periods
    // The character is shown for the first 228500 microseconds of each 457000 and hidden for the
    // rest; the checks stand on both sides of each edge.
    EXPECT_TRUE(blinkShownAt(at(n)));
    EXPECT_TRUE(blinkShownAt(at(n + 228499)));
    EXPECT_FALSE(blinkShownAt(at(n + 228500)));
    EXPECT_FALSE(blinkShownAt(at(n + 456999)));
    EXPECT_TRUE(blinkShownAt(at(n + period)));
    EXPECT_EQ(millisecondsUntilBlinkChange(at(n)), 229);        // 228.5 ms, rounded up
    // Only 500 microseconds are left, which rounds up to 1. Rounded down it would be 0, and a
    // caller waiting that long would wake before the change.
    EXPECT_EQ(millisecondsUntilBlinkChange(at(n + 228000)), 1);
    EXPECT_EQ(millisecondsUntilBlinkChange(at(n + 228500)), 229);
    EXPECT_EQ(millisecondsUntilBlinkChange(at(n + 456999)), 1);
}

TEST(Blink, TheProgramBlinksTheCharacterNotTheColours) {
    const Cell blinking{'D', 12, 0, true};
    // The blink flag is cleared even in the shown phase; if it stayed set, the terminal would
    // blink the cell as well, on its own schedule.
    EXPECT_EQ(cellShown(blinking, true, true), (Cell{'D', 12, 0, false}));
    // In the hidden phase a space takes the character's place and both colours stay, so the
    // background does not flicker.
    EXPECT_EQ(cellShown(blinking, true, false), (Cell{' ', 12, 0, false}));
    // When the terminal does the blinking, the phase is ignored and the cell keeps its flag.
    EXPECT_EQ(cellShown(blinking, false, false), blinking);  // the terminal blinks it
    const Cell steady{'x', 7, 1, false};
    EXPECT_EQ(cellShown(steady, true, false), steady);
}

// The renderer remembers what it last sent, including the colours and blink in force and where the
// output stands, so each expected string depends on all the updates before it. The order of these
// steps cannot be changed without changing the bytes.
TEST(RgbRenderer, SendsOnlyWhatChangedInThePcsColours) {
    RgbRenderer r{RgbTerminal{}};
    Grid g;
    const CursorState hidden;
    std::string first = r.update(g, 24, 24, 80, hidden);
    // With nothing sent before, the whole grid is drawn, starting with a move home and a full
    // reset. The 42 characters compared are 6 for the move, 32 for the colours and 4 for the first
    // blanks.
    EXPECT_EQ(first.substr(0, 42), "\x1b[1;1H\x1b[0;38;2;170;170;170;48;2;0;0;0m    ");
    EXPECT_EQ(r.update(g, 24, 24, 80, hidden), "");

    g.at(3, 5) = Cell{'A', 6, 0, false};  // brown
    g.at(3, 7) = Cell{'B', 6, 0, true};
    // The background is still black from the first drawing, so only the foreground is sent. After
    // A the output stands in column 6, which has not changed, so one step right reaches column 7;
    // B has the same colours and needs only the blink turned on.
    EXPECT_EQ(r.update(g, 24, 24, 80, hidden), "\x1b[3;5H\x1b[38;2;170;85;0mA\x1b[C\x1b[5mB");
    g.at(3, 8) = Cell{'C', 6, 4, false};  // blink off: from a reset
    // B left the output in column 8, so C needs no move. The reset that ends the blink also drops
    // the colours, so both have to be sent again.
    EXPECT_EQ(r.update(g, 24, 24, 80, hidden), "\x1b[0;38;2;170;85;0;48;2;170;0;0mC");

    CursorState at{10, 20, true};
    // No cell changed, so the only output is the move to the cursor, which is now visible.
    EXPECT_EQ(r.update(g, 24, 24, 80, at), "\x1b[10;20H");
    r.forget();  // every cell again, from a reset
    std::string again = r.update(g, 24, 24, 80, at);
    EXPECT_EQ(again.substr(0, 10), "\x1b[1;1H\x1b[0;");
    EXPECT_EQ(again.substr(again.size() - 8), "\x1b[10;20H");
    // The redraw is longer than the first one because it now also carries the colour changes
    // around A, B and C and the final cursor move.
    EXPECT_GT(again.size(), first.size());
}

TEST(RgbRenderer, RunsOfBlanksErasedWhereTheEraseFillsTheBackground) {
    RgbTerminal erasing;
    erasing.eraseFillsBackground = true;
    erasing.lastCellSafe = false;  // and no rmam: the erase never scrolls
    Grid g;
    for (int c = 1; c <= 10; ++c) g.at(2, c) = Cell{'x', 7, 1, false};
    for (int c = 11; c <= 17; ++c) g.at(2, c) = Cell{' ', 7, 1, false};  // seven blanks: written out
    g.at(2, 18) = Cell{'y', 7, 1, false};
    for (int c = 19; c <= 80; ++c) g.at(2, c) = Cell{' ', 7, 1, false};  // to the row's end
    const CursorState hidden;
    const std::string pen = "\x1b[0;38;2;170;170;170;48;2;0;0;0m";
    RgbRenderer r{erasing};
    const std::string first = r.update(g, 24, 24, 80, hidden);
    // Row 1: one erase in the pen of its cells; row 2 in blue.
    EXPECT_EQ(first.substr(0, 6 + pen.size() + 5), "\x1b[1;1H" + pen + "\x1b[80X");
    const std::size_t row2 = first.find("\x1b[2;1H");
    ASSERT_NE(row2, std::string::npos);
    EXPECT_EQ(first.substr(row2, first.find("\x1b[3;1H") - row2),
              "\x1b[2;1H\x1b[48;2;0;0;170mxxxxxxxxxx       y\x1b[62X");
    // The bottom-right cell erased with the rest of its row.
    EXPECT_EQ(first.substr(first.find("\x1b[24;1H")), "\x1b[24;1H\x1b[80X");
    EXPECT_LT(first.size(), 24u * 60);

    // Written out, every blank, where an erase would leave the terminal's
    // own background.
    RgbTerminal writing;
    RgbRenderer w{writing};
    const std::string written = w.update(g, 24, 24, 80, hidden);
    EXPECT_EQ(written.find("X"), std::string::npos);
    EXPECT_GT(written.size(), 24u * 80);

    // Only the blanks that changed, and never over a cell that did not.
    for (int c = 30; c <= 50; ++c) g.at(5, c) = Cell{' ', 7, 4, false};
    g.at(5, 40) = Cell{' ', 7, 0, false};  // as it was
    EXPECT_EQ(r.update(g, 24, 24, 80, hidden), "\x1b[5;30H\x1b[48;2;170;0;0m\x1b[10X\x1b[11C\x1b[10X");
    for (int c = 30; c <= 50; ++c) g.at(5, c) = Cell{' ', 7, 4, false};
    g.at(5, 40) = Cell{' ', 7, 4, false};
    EXPECT_EQ(r.update(g, 24, 24, 80, hidden), "\x1b[5;40H ");
    for (int c = 1; c <= 80; ++c) g.at(5, c) = Cell{' ', 7, 0, false};
    EXPECT_EQ(r.update(g, 24, 24, 80, hidden), "\x1b[5;30H\x1b[48;2;0;0;0m\x1b[21X");
}

// On a terminal that wraps at the margin, writing the last cell can scroll the whole screen up, so
// wrapping is turned off around that one cell. The readable markers in place of real escape
// sequences show exactly where the strings are sent.
TEST(RgbRenderer, TheBottomRightCellNeverScrolls) {
    RgbTerminal t;
    t.lastCellSafe = false;
    t.wrapOff = "<rmam>";
    t.wrapOn = "<smam>";
    RgbRenderer r{t};
    Grid g;
    // Draws everything once and drops the bytes, so the next update holds only the one changed
    // cell.
    r.update(g, 24, 24, 80, CursorState{});
    g.at(24, 80).code = 'Z';
    EXPECT_EQ(r.update(g, 24, 24, 80, CursorState{}), "\x1b[24;80H<rmam>Z<smam>");
    // Without a way to turn wrapping off there is no means to write that cell. The grid still
    // holds the Z and a new renderer draws every cell, so Z would appear in the output if the cell
    // were not skipped.
    t.wrapOff.clear();
    RgbRenderer without{t};
    std::string all = without.update(g, 24, 24, 80, CursorState{});
    EXPECT_EQ(all.find('Z'), std::string::npos);  // left out rather than scroll the screen
}

TEST(RgbRenderer, LineDrawingWithoutUnicode) {
    RgbTerminal t;
    t.unicode = false;
    t.lineDrawingOn = "<smacs>";
    t.lineDrawingOff = "<rmacs>";
    // These are pairs as in terminfo's acsc: the VT100 letter for a line piece, then the character
    // this terminal wants for it. Here both are the same, q for the horizontal line and x for the
    // vertical.
    t.lineDrawing = "qqxx";
    RgbRenderer r{t};
    Grid g;
    r.update(g, 24, 24, 80, CursorState{});
    g.at(1, 1).code = 196;  // ─
    g.at(1, 2).code = 179;  // │
    g.at(1, 3).code = 130;  // é
    // The two line pieces share one switch into the line-drawing set. It has to be left before the
    // e, the plain letter that replaces é, or the terminal would draw that letter as a symbol.
    EXPECT_EQ(r.update(g, 24, 24, 80, CursorState{}), "\x1b[1;1H<smacs>qx<rmacs>e");
}

}  // namespace
}  // namespace ashcomb
