// What the characters after an Esc make: one key press per sequence, Esc
// only for an Esc alone.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "console/pc_keyboard.h"
#include "terminal/escape_sequence.h"

namespace ashcomb {
namespace {

std::string ext(int scan) { return extendedPress(scan); }
std::string ord(int code) { return ordinaryPress(code); }
const std::string none;  // consumed, no key

std::u32string chars(std::string_view bytes) {
    std::u32string out;
    for (char c : bytes) out += static_cast<char32_t>(static_cast<unsigned char>(c));
    return out;
}

std::string shown(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u == 27) {
            out += "ESC ";
        } else if (u < 32 || u == 127) {
            out += "^" + std::to_string(u) + " ";
        } else {
            out += c;
        }
    }
    return out;
}

struct Case {
    std::string_view input;  // everything that came together
    std::size_t length;      // characters of it that make the first press
    std::string press;
};

TEST(EscapeSequence, EachArrivesAsOnePress) {
    const Case cases[] = {
        // Alt with punctuation and the keys the PC gives an Alt code.
        {"\x1b.", 2, ext(52)},        {"\x1b;", 2, ext(39)},        {"\x1b-", 2, ext(130)},
        {"\x1b/", 2, ext(53)},        {"\x1b:", 2, ext(39)},        {"\x1b=", 2, ext(131)},
        {"\x1b{", 2, ext(26)},        {"\x1b'", 2, ext(40)},
        {"\x1b`", 2, ext(41)},        {"\x1b\\", 2, ext(43)},       {"\x1b,", 2, ext(51)},
        {"\x1b!", 2, ext(120)},       {"\x1b)", 2, ext(129)},       {"\x1b?", 2, ext(53)},
        {"\x1b\r", 2, ext(28)},       {"\x1b\x7f", 2, ext(14)},     {"\x1b\b", 2, ext(14)},
        {"\x1b\t", 2, ext(165)},      {"\x1b ", 2, ord(' ')},
        {"\x1b" "a", 2, ext(30)},     {"\x1bQ", 2, ext(16)},        {"\x1b" "1", 2, ext(120)},
        {"\x1b\x01", 2, none},        {"\x1b\n", 2, none},
        {"\x1b\xe9", 2, none},
        // Reports and marks that name no key.
        {"\x1b[I", 3, none},          {"\x1b[O", 3, none},          {"\x1b[200~", 6, none},
        {"\x1b[201~", 6, none},       {"\x1b[57361u", 8, none},     {"\x1b[M !!", 6, none},
        {"\x1b[MCMA", 6, none},       {"\x1b[<0;12;5M", 10, none},  {"\x1b[<0;12;5m", 10, none},
        {"\x1b[?1;2c", 7, none},      {"\x1b[99~", 5, none},        {"\x1bOx", 3, ord('8')},
        {"\x1bOz", 3, none},          {"\x1b[1;3X", 6, none},       {"\x1b[ q", 4, none},
        // Keys with xterm's modifiers: 2 Shift, 3 Alt, 5 Ctrl.
        {"\x1b[A", 3, ext(72)},       {"\x1b[1;2A", 6, ext(72)},    {"\x1b[1;3A", 6, ext(152)},
        {"\x1b[1;5A", 6, ext(141)},   {"\x1b[1;7A", 6, ext(152)},   {"\x1b[1;9A", 6, ext(152)},
        {"\x1b[1;3B", 6, ext(160)},   {"\x1b[1;3C", 6, ext(157)},   {"\x1b[1;3D", 6, ext(155)},
        {"\x1b[1;3H", 6, ext(151)},   {"\x1b[1;3F", 6, ext(159)},   {"\x1b[5;3~", 6, ext(153)},
        {"\x1b[6;3~", 6, ext(161)},   {"\x1b[2;3~", 6, ext(162)},   {"\x1b[3;3~", 6, ext(163)},
        {"\x1b[24;2~", 7, ext(136)},  {"\x1b[15;3~", 7, ext(108)},  {"\x1b[1;3P", 6, ext(104)},
        {"\x1b[1;5C", 6, ext(116)},   {"\x1b[E", 3, ext(76)},       {"\x1b[1;5E", 6, ext(143)},
        {"\x1b[1;3E", 6, none},       {"\x1b[Z", 3, ext(15)},       {"\x1bOA", 3, ext(72)},
        {"\x1bO5A", 4, ext(141)},     {"\x1bOM", 3, ord(13)},       {"\x1bO3M", 4, ext(28)},
        {"\x1bOP", 3, ext(59)},       {"\x1b[[A", 4, ext(59)},      {"\x1b[[E", 4, ext(63)},
        {"\x1b[[Z", 4, none},
        // Alt as rxvt sends it: Esc before the key's sequence; its Shift and Ctrl marks.
        {"\x1b\x1b[A", 4, ext(152)},  {"\x1b\x1bOD", 4, ext(155)},  {"\x1b\x1b[5~", 5, ext(153)},
        {"\x1b\x1b[I", 4, none},      {"\x1b[2$\x1b", 4, ext(82)},      {"\x1b[3^", 4, ext(147)},
        {"\x1b[a", 3, ext(72)},       {"\x1bOa", 3, ext(141)},
        // The kitty keyboard protocol's keys that the PC has.
        {"\x1b[27u", 5, ord(27)},     {"\x1b[13;3u", 7, ext(28)},   {"\x1b[9;2u", 6, ext(15)},
        {"\x1b[127;5u", 8, ord(127)}, {"\x1b[97;5u", 7, none},
        // What follows a whole sequence is a key press of its own.
        {"\x1b.x", 2, ext(52)},       {"\x1b\x1bq", 2, ext(1)},     {"\x1b[Ax", 3, ext(72)},
        {"\x1b\x1b\x1b", 2, ext(1)},  {"\x1bO\x01", 2, ext(24)},    {"\x1b[1;\x1b[A", 4, none},
        {"\x1b[1;2\r", 5, none},      {"\x1b[M\x1b[A!", 6, none},
        // However long, a CSI sequence runs to its final character.
        {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17A1", 44, none},
        {"\x1b[<0;123456789012345678901234;123456789012345678901234M5", 55, none},
        {"\x1b[00000000000000000000000000000000000000001;5A3", 46, none},
        {"\x1b[?1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18$y2", 49, none},
        {"\x1b[?1;2$y2", 8, none},       {"\x1b[2$y", 5, none},
        // Control strings run to their terminator, or to an Esc that begins
        // the next press.
        {"\x1b]0;title 1 2\x07" "3", 14, none},     {"\x1b]11;rgb:0000/0000/0000\x1b\\1", 25, none},
        {"\x1bP1$r0m\x1b\\q", 9, none},        {"\x1b_Gi=1;OK\x1b\\q", 11, none},
        {"\x1b^note\x1b\\q", 8, none},         {"\x1b]2;x\x9c" "1", 6, none},
        {"\x1b]0;t\x1b[A", 5, none},           {"\x1b\x1b]0;t\x07q", 7, none},
        // The C1 introducers stand for Esc and a letter.
        {"\x9b" "1;5A", 5, ext(141)},         {"\x9b" "A1", 2, ext(72)},   {"\x9b" "200~x", 5, none},
        {"\x9d" "0;t\x9c" "1", 5, none},       {"\x90" "1$r\x1b\\1", 6, none}, {"\x9f" "G\x07" "1", 3, none},
        {"\x9e" "x\x9c" "1", 3, none},         {"\x1b\x9b" "A", 3, ext(152)},
        // SOS (Esc X, U+0098) is a control string as the others are.
        {"\x1bXsos text\x1b\\q", 12, none},  {"\x1bXa\x07" "1", 4, none},  {"\x98" "x\x9c" "1", 3, none},
        {"\x1b\x1bXa\x9c" "q", 5, none},
        // CAN and SUB end a control string, as a terminal aborts one there;
        // what follows is a key of its own.
        {"\x1b]0;t\x18q", 6, none},          {"\x1bP1$r\x1aq", 6, none},    {"\x1b_G\x18", 4, none},
        {"\x1b^\x1a" "1", 3, none},          {"\x1bXab\x18\x1b[A", 5, none}, {"\x9d" "0\x1a" "1", 3, none},
        {"\x98\x18q", 2, none},
    };
    for (const Case& c : cases) {
        // Known from its characters, before the escape delay has passed.
        for (bool ended : {false, true}) {
            EscapeDecoding d = decodeEscape(chars(c.input), ended);
            EXPECT_EQ(d.length, c.length) << shown(c.input) << (ended ? "" : " (early)");
            EXPECT_EQ(d.press, c.press) << shown(c.input) << (ended ? "" : " (early)");
        }
    }
}

TEST(EscapeSequence, WhatTheDelayCutsShort) {
    const Case cases[] = {
        // Alone, Esc is Esc; so are the beginnings of sequences with Alt.
        {"\x1b", 1, ord(27)},         {"\x1b\x1b", 2, ext(1)},     {"\x1b[", 2, ext(26)},
        {"\x1bO", 2, ext(24)},
        // The rest of a sequence cut short is consumed whole, as no key.
        {"\x1b[1;", 4, none},         {"\x1b[20", 4, none},         {"\x1b[M!", 4, none},
        {"\x1b[[", 3, none},          {"\x1bO1", 3, none},          {"\x1b\x1b[", 3, none},
        // Esc and a letter that begins a control string is Alt with it.
        {"\x1b]", 2, ext(27)},          {"\x1bP", 2, ext(25)},          {"\x1b_", 2, ext(130)},
        {"\x1b^", 2, ext(125)},           {"\x1bX", 2, ext(45)},          {"\x1b[2$", 4, ext(82)},
        // A control string or C1 sequence cut short is consumed whole.
        {"\x1b]0;ti", 6, none},         {"\x1b]0;t\x1b", 6, none},      {"\x9b", 1, none},
        {"\x9b" "1;", 3, none},          {"\x9d" "0;t", 4, none},       {"\x1bXab", 4, none},
        {"\x98" "ab\x1b", 4, none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeEscape(chars(c.input), false).length, 0u) << shown(c.input) << " waits for more";
        EscapeDecoding d = decodeEscape(chars(c.input), true);
        EXPECT_EQ(d.length, c.length) << shown(c.input);
        EXPECT_EQ(d.press, c.press) << shown(c.input);
    }
}

// What terminals send for the PC's keys, whichever terminal TERM names:
// the key reader leaves every sequence its terminal description lacks to
// the decoder.
TEST(EscapeSequence, SequencesOfTheCommonTerminals) {
    std::vector<std::pair<std::string, std::string>> cases = {
        {"\x1b[A", ext(72)},   {"\x1bOA", ext(72)},   {"\x1b[D", ext(75)},   {"\x1b[1~", ext(71)},
        {"\x1bOH", ext(71)},   {"\x1b[H", ext(71)},   {"\x1b[4~", ext(79)},  {"\x1bOF", ext(79)},
        {"\x1b[7~", ext(71)},  {"\x1b[2~", ext(82)},  {"\x1b[3~", ext(83)},  {"\x1b[5~", ext(73)},
        {"\x1b[6~", ext(81)},  {"\x1bOP", ext(59)},   {"\x1b[11~", ext(59)}, {"\x1b[[A", ext(59)},
        {"\x1b[[E", ext(63)},  {"\x1b[15~", ext(63)}, {"\x1b[21~", ext(68)}, {"\x1b[23~", ext(133)},
        {"\x1b[24~", ext(134)}, {"\x1b[1;5D", ext(115)}, {"\x1bOM", ord(13)}, {"\x1bOp", ord('0')},
        {"\x1b" "a", ext(30)},   {"\x1bQ", ext(16)},   {"\x1b" "m", ext(50)},   {"\x1b" "1", ext(120)},
        {"\x1b" "0", ext(129)}};
    const std::string csi = "\x1b[", ss3 = "\x1bO";
    // The cursor keys in both cursor modes, with Shift (the same key) and Ctrl.
    const std::pair<char, PcKey> cursor[] = {{'A', PcKey::up},   {'B', PcKey::down}, {'C', PcKey::right},
                                             {'D', PcKey::left}, {'H', PcKey::home}, {'F', PcKey::end}};
    for (auto [letter, key] : cursor) {
        PcPresses p = pcPresses(key);
        for (const std::string& seq : {csi + letter, ss3 + letter, csi + "1;2" + letter}) cases.push_back({seq, p.plain});
        cases.push_back({csi + "1;5" + letter, p.ctrl});
    }
    // The VT220 keys by number, some with Ctrl; Shift-Tab; the keypad's 5.
    const PcKey vt220[] = {PcKey::home, PcKey::insert, PcKey::del,  PcKey::end,
                           PcKey::pageUp, PcKey::pageDown, PcKey::home, PcKey::end};  // 1~ to 8~
    for (int n = 1; n <= 8; ++n) cases.push_back({csi + std::to_string(n) + "~", pcPresses(vt220[n - 1]).plain});
    for (int n : {2, 3, 5, 6}) cases.push_back({csi + std::to_string(n) + ";5~", pcPresses(vt220[n - 1]).ctrl});
    cases.push_back({csi + "Z", ext(scan::backTab)});
    cases.push_back({csi + "E", ext(scan::centre)});
    cases.push_back({ss3 + "E", ext(scan::centre)});
    // F1-F4 as xterm sends them (SS3 P-S; with Shift and Ctrl CSI 1;2 P
    // ...), as rxvt and old xterm do (CSI 11~-14~), F1-F5 as the Linux
    // console does (CSI [A-[E), F5-F12 by number, with Shift and Ctrl.
    for (int k = 1; k <= 4; ++k) {
        PcPresses p = pcPresses(functionKey(k));
        const char final = static_cast<char>('P' + k - 1);
        cases.push_back({ss3 + final, p.plain});
        cases.push_back({csi + std::to_string(10 + k) + "~", p.plain});
        cases.push_back({csi + "1;2" + final, p.shift});
        cases.push_back({csi + "1;5" + final, p.ctrl});
    }
    for (int k = 1; k <= 5; ++k)
        cases.push_back({csi + "[" + static_cast<char>('A' + k - 1), pcPresses(functionKey(k)).plain});
    const int numbered[] = {15, 17, 18, 19, 20, 21, 23, 24};  // F5-F12
    for (int k = 5; k <= 12; ++k) {
        PcPresses p = pcPresses(functionKey(k));
        const std::string n = std::to_string(numbered[k - 5]);
        cases.push_back({csi + n + "~", p.plain});
        cases.push_back({csi + n + ";2~", p.shift});
        cases.push_back({csi + n + ";5~", p.ctrl});
    }
    // The numeric keypad in application mode.
    const std::string keypad = "*+,-./0123456789", finals = "jklmnopqrstuvwxy";
    for (std::size_t i = 0; i < keypad.size(); ++i) cases.push_back({ss3 + finals[i], ord(keypad[i])});
    cases.push_back({ss3 + "X", ord('=')});
    // Alt with a letter, either case (Alt-Shift-O begins SS3), or a digit.
    for (char32_t c = 'a'; c <= 'z'; ++c) {
        const char letter = static_cast<char>(c);
        cases.push_back({std::string("\x1b") + letter, altPressOf(c)});
        if (letter != 'o') cases.push_back({std::string("\x1b") + static_cast<char>(letter - 'a' + 'A'), altPressOf(c)});
    }
    for (char32_t c = '0'; c <= '9'; ++c) cases.push_back({std::string("\x1b") + static_cast<char>(c), altPressOf(c)});

    for (const auto& [sequence, press] : cases) {
        ASSERT_FALSE(press.empty()) << shown(sequence);
        EscapeDecoding d = decodeEscape(chars(sequence), true);
        EXPECT_EQ(d.length, sequence.size()) << shown(sequence);
        EXPECT_EQ(d.press, press) << shown(sequence);
    }
    EXPECT_GT(cases.size(), 180u);
}

// Random inputs from the characters sequences are made of, with now and
// then a long run of parameters or text.
std::u32string randomInput(std::mt19937& rng) {
    static const std::u32string alphabet =
        U"\x1b\x1b\x1b[[O];:<?$^~_PX\\01259AHMPZIu \r\x7f\x01\x07\x18\x1a\xe9\x9b\x9c\x9d\x90\x98\xfffd";
    std::u32string in(1, rng() % 8 == 0 ? U'\x9b' : U'\x1b');
    for (int k = static_cast<int>(rng() % 14); k > 0; --k) {
        if (rng() % 16 == 0) in.append(30 + rng() % 150, rng() % 2 ? U'7' : U'x');
        in += alphabet[rng() % alphabet.size()];
    }
    return in;
}

bool same(const EscapeDecoding& a, const EscapeDecoding& b) { return a.length == b.length && a.press == b.press; }

// Cut anywhere: undecided beginnings, then one decision that more
// characters never change, and a decision within the input once the delay
// has passed.
TEST(EscapeSequence, AnyInputGivesAPressWithinIt) {
    std::mt19937 rng(11);
    for (int round = 0; round < 20000; ++round) {
        const std::u32string in = randomInput(rng);
        std::optional<EscapeDecoding> decided;
        for (std::size_t cut = 1; cut <= in.size(); ++cut) {
            const std::u32string_view part = std::u32string_view(in).substr(0, cut);
            EscapeDecoding early = decodeEscape(part, false), ended = decodeEscape(part, true);
            ASSERT_GE(ended.length, 1u);
            ASSERT_LE(ended.length, cut);
            if (decided) {
                ASSERT_TRUE(same(early, *decided) && same(ended, *decided)) << "cut " << cut << " of round " << round;
            } else if (early.length != 0) {
                ASSERT_TRUE(same(early, ended));
                decided = early;
            }
        }
    }
}

// Fed one character at a time, a compacted input stays short and decides
// as the whole one does.
TEST(EscapeSequence, CompactingKeepsEveryDecision) {
    std::mt19937 rng(5);
    for (int round = 0; round < 3000; ++round) {
        std::u32string whole = randomInput(rng);
        whole.insert(whole.begin() + std::min<std::ptrdiff_t>(2, static_cast<std::ptrdiff_t>(whole.size())),
                     200 + rng() % 400, rng() % 3 ? U';' : U'!');
        std::u32string held;
        std::size_t dropped = 0;
        for (char32_t c : whole) {
            held += c;
            const std::size_t seen = held.size() + dropped;
            for (bool ended : {false, true}) {
                EscapeDecoding full = decodeEscape(std::u32string_view(whole).substr(0, seen), ended);
                EscapeDecoding kept = decodeEscape(held, ended);
                ASSERT_EQ(full.press, kept.press) << "round " << round;
                ASSERT_EQ(full.length, kept.length == 0 ? 0 : kept.length + dropped) << "round " << round;
            }
            if (decodeEscape(held, false).length != 0) break;
            dropped += compactEscape(held);
            ASSERT_LE(held.size(), kLongestHeldEscape);
        }
    }
    // A sequence of a thousand parameters is held in a hundred characters.
    std::u32string csi = U"\x1b[";
    for (int k = 0; k < 1000; ++k) csi += U"1;";
    const std::size_t dropped = compactEscape(csi);
    EXPECT_EQ(dropped + csi.size(), 2002u);
    EXPECT_LE(csi.size(), 100u);
    csi += U"5A";
    EXPECT_EQ(decodeEscape(csi, false).length, csi.size());
    EXPECT_EQ(decodeEscape(csi, false).press, none);
}

}  // namespace
}  // namespace ashcomb
