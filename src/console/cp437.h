// Code page 437: the glyph of every character code, for showing the grid on
// a terminal, and the way back from a typed character to its code.
#pragma once

#include <cstdint>

namespace ashcomb {

// The codes of the lines and arrows the screens draw, named once.
namespace cp437 {
constexpr int kUpDownArrow = 18;      // ↕
constexpr int kRightArrow = 26;       // →
constexpr int kLeftArrow = 27;        // ←
constexpr int kVerticalLine = 179;    // │
constexpr int kLineFootUp = 193;      // ┴, a vertical line's foot on a horizontal one
constexpr int kHorizontalLine = 196;  // ─
constexpr int kLineCross = 197;       // ┼
}  // namespace cp437

// The Unicode character that shows code `code` (0-255). Codes 1-31 and 127
// are the PC's glyphs (smileys, arrows, the house), never control codes;
// code 0 shows as a blank.
char32_t cp437Glyph(std::uint8_t code);

// The code page 437 code of a typed character, or -1 when it has none.
// Characters 0-127 are their own codes; other characters are looked up in
// the glyph table (é is 130, ½ is 171, ☺ is 1).
int cp437Code(char32_t ch);

// For a terminal that cannot show Unicode: the VT100 line-drawing letter
// ('q' for ─, 'x' for │, 'n' for ┼ ...) that draws the code, or 0 when
// there is none.
char cp437LineDrawing(std::uint8_t code);

// For a terminal that cannot show Unicode: a printable ASCII character
// that stands in for the code (é shows as e, ½ as 2, a shade as #).
char cp437AsciiStandIn(std::uint8_t code);

}  // namespace ashcomb
