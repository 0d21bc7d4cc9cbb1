// What the characters after an Esc make: one key press per sequence, Esc
// only for an Esc alone.
#include <gtest/gtest.h>

#include <random>

#include "console/escape_sequence.h"
#include "console/key_codes.h"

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
        {"\x1b{", 2, ext(26)},        {"\x1b]", 2, ext(27)},        {"\x1b'", 2, ext(40)},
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
        {"\x1b\x1b[I", 4, none},      {"\x1b[2$", 4, ext(82)},      {"\x1b[3^", 4, ext(147)},
        {"\x1b[a", 3, ext(72)},       {"\x1bOa", 3, ext(141)},
        // The kitty keyboard protocol's keys that the PC has.
        {"\x1b[27u", 5, ord(27)},     {"\x1b[13;3u", 7, ext(28)},   {"\x1b[9;2u", 6, ext(15)},
        {"\x1b[127;5u", 8, ord(127)}, {"\x1b[97;5u", 7, none},
        // What follows a whole sequence is a key press of its own.
        {"\x1b.x", 2, ext(52)},       {"\x1b\x1bq", 2, ext(1)},     {"\x1b[Ax", 3, ext(72)},
        {"\x1b\x1b\x1b", 2, ext(1)},  {"\x1bO\x01", 2, ext(24)},    {"\x1b[1;\x1b[A", 4, none},
        {"\x1b[1;2\r", 5, none},      {"\x1b[M\x1b[A!", 6, none},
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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeEscape(chars(c.input), false).length, 0u) << shown(c.input) << " waits for more";
        EscapeDecoding d = decodeEscape(chars(c.input), true);
        EXPECT_EQ(d.length, c.length) << shown(c.input);
        EXPECT_EQ(d.press, c.press) << shown(c.input);
    }
}

TEST(EscapeSequence, EveryTaughtSequenceDecodesToItsPress) {
    for (const KeyAlias& a : keyAliases()) {
        EscapeDecoding d = decodeEscape(chars(a.sequence), true);
        EXPECT_EQ(d.length, a.sequence.size()) << shown(a.sequence);
        EXPECT_EQ(d.press, a.press) << shown(a.sequence);
    }
}

TEST(EscapeSequence, AltWithAKeyTheTerminalNamed) {
    struct { std::string press, withAlt; } cases[] = {
        {ext(72), ext(152)},  {ext(80), ext(160)}, {ext(141), ext(152)}, {ext(83), ext(163)},
        {ext(59), ext(104)},  {ext(134), ext(140)}, {ext(84), ext(104)}, {ord(13), ext(28)},
        {ord(8), ext(14)},    {ord(27), ext(1)},    {ord(9), ext(165)},  {ext(15), ext(165)},
        {ord('q'), ext(16)},  {ord('.'), ext(52)},  {ext(76), ""},       {ord(130), ""},
        {ext(30), ""},        {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(pressWithAlt(c.press), c.withAlt) << shown(c.press);
}

TEST(EscapeSequence, AnyInputGivesAPressWithinIt) {
    std::mt19937 rng(11);
    const std::u32string alphabet = U"\x1b[O;:<?$^~01259AHMPZIu \r\x7f\x01\xe9";
    for (int round = 0; round < 20000; ++round) {
        std::u32string in = U"\x1b";
        for (int k = static_cast<int>(rng() % 12); k > 0; --k) in += alphabet[rng() % alphabet.size()];
        EscapeDecoding ended = decodeEscape(in, true);
        ASSERT_GE(ended.length, 1u);
        ASSERT_LE(ended.length, in.size());
        EscapeDecoding early = decodeEscape(in, false);
        ASSERT_LE(early.length, in.size());
        if (early.length != 0) {
            ASSERT_EQ(early.length, ended.length);
            ASSERT_EQ(early.press, ended.press);
        }
    }
}

}  // namespace
}  // namespace ashcomb
