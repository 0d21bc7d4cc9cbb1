/*
 * Translates code page 437 codes to Unicode and back, and to two substitutes for a glyph: a VT100
 * line-drawing letter or a plain ASCII character. The functions only read constant tables and keep
 * no state, so they can be called in any order. The search from Unicode back to a code goes
 * through the forward lookup, so a changed glyph changes both directions. The line-drawing and
 * ASCII tables are separate and must be kept in step with the glyphs by hand.
 */
#include "console/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ashcomb {

namespace {

// Codes 0-31: code 0 is a blank, the others the PC's glyphs.
constexpr char32_t kLow[32] = {
    U' ',     U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};

// Codes 128-255.
constexpr char32_t kHigh[128] = {
    // 128
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 144
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // 160
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 176
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 192
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 208
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 224
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // 240
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0'};

// Typed characters that other tables give to a glyph of this code page.
constexpr std::pair<char32_t, int> kTypedAliases[] = {
    {U'\u03B2', 225},  // Greek beta for the sharp s
    {U'\u03BC', 230},  // Greek mu for the micro sign
    {U'\u2126', 234},  // ohm sign for omega
};

// VT100 line-drawing letters of the codes that have one.
constexpr std::pair<int, char> kLineDrawing[] = {
    {4, '`'},   {7, '~'},   {16, '+'},  {17, ','},  {24, '-'},  {25, '.'},  {26, '+'},
    {27, ','},  {30, '-'},  {31, '.'},  {156, '}'}, {176, 'a'}, {177, 'a'}, {178, 'a'},
    {179, 'x'}, {180, 'u'}, {181, 'u'}, {182, 'u'}, {183, 'k'}, {184, 'k'}, {185, 'u'},
    {186, 'x'}, {187, 'k'}, {188, 'j'}, {189, 'j'}, {190, 'j'}, {191, 'k'}, {192, 'm'},
    {193, 'v'}, {194, 'w'}, {195, 't'}, {196, 'q'}, {197, 'n'}, {198, 't'}, {199, 't'},
    {200, 'm'}, {201, 'l'}, {202, 'v'}, {203, 'w'}, {204, 't'}, {205, 'q'}, {206, 'n'},
    {207, 'v'}, {208, 'v'}, {209, 'w'}, {210, 'w'}, {211, 'm'}, {212, 'm'}, {213, 'l'},
    {214, 'l'}, {215, 'n'}, {216, 'n'}, {217, 'j'}, {218, 'l'}, {219, '0'}, {227, '{'},
    {241, 'g'}, {242, 'z'}, {243, 'y'}, {248, 'f'}, {249, '~'}, {250, '~'}};

// ASCII stand-ins for codes 0-31, 127 and 128-255.
constexpr char kLowStandIn[33] = " oov+++o#o#mfdd*><|!PS-|^v><L-^v";
// Eight rows of 16 in the order of kHigh, plus the closing zero. Code 196, a horizontal line, is
// index 68: the fifth character of the fifth row, '-'.
constexpr char kHighStandIn[129] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--24!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";

}  // namespace

char32_t cp437Glyph(std::uint8_t code) {
    if (code < 32) return kLow[code];
    if (code == 127) return U'\u2302';
    if (code < 128) return static_cast<char32_t>(code);
    return kHigh[code - 128];
}

int cp437Code(char32_t ch) {
    // ASCII returns unchanged before the search, so a blank gives 32 and not code 0, which has the
    // same glyph.
    if (ch < 128) return static_cast<int>(ch);
    // Codes 32 to 126 are skipped because their glyphs are ASCII and cannot match here. U+0398 is
    // found at code 233.
    for (int code = 1; code < 256; ++code)
        if ((code < 32 || code >= 127) && cp437Glyph(static_cast<std::uint8_t>(code)) == ch) return code;
    // Aliases lose the typed character: U+03BC gives 230, which cp437Glyph turns back into U+00B5.
    for (auto [alias, code] : kTypedAliases)
        if (alias == ch) return code;
    // Test for -1 before narrowing the result to a byte, where it would become 255, a real code.
    return -1;
}

char cp437LineDrawing(std::uint8_t code) {
    for (auto [c, letter] : kLineDrawing)
        if (c == code) return letter;
    // Zero means the code has no letter, as for the half block 220, for which cp437AsciiStandIn
    // still gives '#'.
    return 0;
}

char cp437AsciiStandIn(std::uint8_t code) {
    // Low codes are pictures here, not controls: code 10 gives '#' and not a line feed.
    if (code < 32) return kLowStandIn[code];
    if (code == 127) return '^';
    if (code < 128) return static_cast<char>(code);
    return kHighStandIn[code - 128];
}

}  // namespace ashcomb
