// The screen as a plain grid of 25 x 80 cells: the one truth of what is shown.
#pragma once

#include <array>
#include <cstdint>

namespace ashcomb {

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kTextRows = 24;  // rows 1-24 clear and scroll; row 25 never moves

// The PC's blink, for every host that blinks cells itself: a blinking cell
// is shown for the first half of every period and hidden for the second
// (16 frames on and 16 off at 70 Hz).
constexpr int kBlinkPeriodMs = 457;

struct Cell {
    std::uint8_t code = ' ';  // CP437 character code
    std::uint8_t fg = 7;      // 0-15
    std::uint8_t bg = 0;      // 0-7
    bool blink = false;
    bool operator==(const Cell&) const = default;
};

// Rows and columns are 1-based everywhere outside this struct.
struct Grid {
    std::array<std::array<Cell, kCols>, kRows> cells{};
    Cell& at(int row, int col) { return cells[row - 1][col - 1]; }
    const Cell& at(int row, int col) const { return cells[row - 1][col - 1]; }
    bool operator==(const Grid&) const = default;
};

}  // namespace ashcomb
