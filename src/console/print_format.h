// What a print statement writes, the same on the screen and in a file: the
// separators after an item, the texts of runs, blanks and numbers, and the
// print zones of 14 columns.
#pragma once

#include <string>

namespace ashcomb {

// After an item: nothing, the start of the next print zone, or a line end.
enum class PrintSeparator { stay, nextZone, lineEnd };

// Texts of the print statements; every character is a CP437 code.
std::string runOf(int code, int count);
std::string blanks(int count);
std::string charText(int code);
// A whole number as printed: sign position, digits, one trailing blank.
std::string numberText(long long value);

// Print zones start every 14 columns: columns 1, 15, 29 ...
constexpr long kZoneWidth = 14;

// The column where the print zone after the one holding column col starts.
constexpr long nextZoneStart(long col) { return ((col - 1) / kZoneWidth + 1) * kZoneWidth + 1; }

// A zone is used on a row of width columns only when it fits whole: on the
// screen's 80 columns the last starts at column 57, and from there the next
// zone is on the next row. A file's line has no width and no last zone.
constexpr bool zoneFitsRow(long start, long width) { return start + kZoneWidth - 1 <= width; }

}  // namespace ashcomb
