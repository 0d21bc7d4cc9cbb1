// The glyph table the terminal shows the grid with.
#include <clocale>
#include <cwchar>
#include <set>

#include <gtest/gtest.h>

#include "console/cp437.h"

namespace ashcomb {
namespace {

// Pins exact glyphs for a sample of codes, among them codes below 32, box-drawing pieces and
// accented letters. The two tests after it walk the whole range and check properties instead, so a
// wrong but harmless glyph would show up only here.
TEST(Cp437, GlyphsTheScreensUse) {
    struct Case { int code; char32_t glyph; } cases[] = {
        {0, U' '},       {1, U'\u263A'},  {18, U'\u2195'}, {26, U'\u2192'}, {27, U'\u2190'},
        {31, U'\u25BC'}, {'A', U'A'},     {'~', U'~'},     {127, U'\u2302'}, {130, U'\u00E9'},
        {171, U'\u00BD'}, {172, U'\u00BC'}, {179, U'\u2502'}, {193, U'\u2534'}, {196, U'\u2500'},
        {197, U'\u253C'}, {219, U'\u2588'}, {225, U'\u00DF'}, {254, U'\u25A0'}, {255, U'\u00A0'}};
    for (auto c : cases) EXPECT_EQ(cp437Glyph(static_cast<std::uint8_t>(c.code)), c.glyph) << c.code;
}

// The three excluded ranges are the controls below 32, DEL at 127 and the C1 controls 0x80 to
// 0x9F, which a terminal may act on instead of drawing.
TEST(Cp437, NoCodeReachesTheTerminalAsAControlCharacter) {
    for (int code = 0; code < 256; ++code) {
        char32_t g = cp437Glyph(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(g >= 32 && g != 127 && !(g >= 0x80 && g < 0xA0)) << code;
    }
}

TEST(Cp437, EveryGlyphIsDistinctAndOneCellWide) {
    // wcwidth follows LC_CTYPE, so the widths below need a UTF-8 locale. The assertion ends the
    // test at once where that locale is absent.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    std::set<char32_t> seen;
    // Code 0 is left out because it shows as a space, just like code 32, and would count as a
    // duplicate.
    for (int code = 1; code < 256; ++code) {
        char32_t g = cp437Glyph(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(seen.insert(g).second) << code;
        EXPECT_EQ(wcwidth(static_cast<wchar_t>(g)), 1) << code;
    }
    // The locale belongs to the whole process, so it is put back for the tests that run later.
    std::setlocale(LC_CTYPE, "C");
}

TEST(Cp437, TypedCharactersFindTheirCodes) {
    // A round trip through both tables. It starts at 1 because a space can lead back to only one
    // of codes 0 and 32.
    for (int code = 1; code < 256; ++code)
        EXPECT_EQ(cp437Code(cp437Glyph(static_cast<std::uint8_t>(code))), code) << code;
    EXPECT_EQ(cp437Code(U'\u03B2'), 225);  // beta typed for the sharp s
    EXPECT_EQ(cp437Code(U'\u20AC'), -1);   // the euro sign is not in the code page
    EXPECT_EQ(cp437Code(U'\u4E2D'), -1);
}

TEST(Cp437, StandInsArePrintableAscii) {
    for (int code = 0; code < 256; ++code) {
        char s = cp437AsciiStandIn(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(s >= 32 && s < 127) << code;
    }
    struct Case { int code; char standIn; } cases[] = {
        {'A', 'A'}, {130, 'e'}, {171, '2'}, {172, '4'}, {26, '>'}, {27, '<'}, {18, '|'}, {196, '-'},
        {179, '|'}, {197, '+'}, {0, ' '}};
    for (auto c : cases) EXPECT_EQ(cp437AsciiStandIn(static_cast<std::uint8_t>(c.code)), c.standIn) << c.code;
}

// The letters are those a VT100-style line-drawing set uses, such as q for the horizontal rule and
// x for the vertical one; 0 means the code has no such letter.
TEST(Cp437, RulesOfTheSkillGridDrawAsLines) {
    struct Case { int code; char letter; } cases[] = {
        {179, 'x'}, {193, 'v'}, {196, 'q'}, {197, 'n'}, {218, 'l'}, {191, 'k'}, {192, 'm'}, {217, 'j'},
        {26, '+'}, {27, ','}, {'A', 0}, {171, 0}};
    for (auto c : cases) EXPECT_EQ(cp437LineDrawing(static_cast<std::uint8_t>(c.code)), c.letter) << c.code;
}

}  // namespace
}  // namespace ashcomb
