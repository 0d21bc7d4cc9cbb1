// The print rules of the console on the in-memory grid.
#include "test_support.h"

namespace ashcomb {
namespace {

using test::MemoryConsole;
using test::rowText;
using test::textAt;
using test::trimmedRow;
using PS = PrintSeparator;

// Checks how printing moves the cursor, wraps, scrolls and colours cells, on a console that draws
// into memory. A test places the cursor, prints, and reads the grid back by row and column, both
// counted from 1. Rows 1 to 24 form the text area, 80 columns wide, while row 25 is left alone by
// scrolling and clearing. Cursor and colours carry over from one call to the next, so the order of
// calls within a test matters.
TEST(NumberFormat, SignDigitsTrailingBlank) {
    struct Case { long long v; const char* text; } cases[] = {
        {5, " 5 "}, {23, " 23 "}, {-3, "-3 "}, {0, " 0 "}, {275, " 275 "}};
    for (auto c : cases) EXPECT_EQ(numberText(c.v), c.text) << c.v;
}

TEST(Print, NumberFillsItsCellsAndStays) {
    MemoryConsole m;
    m.console.moveCursor(3, 29);
    m.console.printNumber(5);
    EXPECT_EQ(textAt(m.grid(), 3, 29, 31), " 5 ");
    EXPECT_EQ(m.console.cursorCol(), 32);
}

// Zones are 14 columns wide and start at 1, 15, 29, 43 and 57. A cursor already at a zone start
// still moves on, as from 15 to 29. From column 57 onwards the next zone is column 1 of the next
// row, because 71 to 80 is too narrow for another.
TEST(Print, NextZoneFromEachColumn) {
    struct Case { int from; int row; int col; } cases[] = {
        {1, 1, 15}, {2, 1, 15}, {14, 1, 15}, {15, 1, 29}, {28, 1, 29}, {29, 1, 43},
        {43, 1, 57}, {56, 1, 57}, {57, 2, 1}, {70, 2, 1}, {80, 2, 1}};
    for (auto c : cases) {
        MemoryConsole m;
        m.console.moveCursor(1, c.from);
        m.console.printText("", PS::nextZone);
        EXPECT_EQ(m.console.cursorRow(), c.row) << "from " << c.from;
        EXPECT_EQ(m.console.cursorCol(), c.col) << "from " << c.from;
    }
}

TEST(Print, TwoNextZonesFromColumnOne) {
    MemoryConsole m;
    m.console.printText("", PS::nextZone);
    m.console.printText("", PS::nextZone);
    EXPECT_EQ(m.console.cursorCol(), 29);
}

TEST(Print, ZoneBlanksUseCurrentColours) {
    MemoryConsole m;
    m.console.setColor(14, 4);
    // The text takes columns 1 and 2, and the move to column 15 writes coloured blanks into 3 to
    // 14. Cells beyond that keep their earlier colours.
    m.console.printText("ab", PS::nextZone);
    test::expectColour(m.grid(), 1, 1, 14, 14, 4);
    test::expectColour(m.grid(), 1, 15, 80, 7, 0);
}

TEST(Print, FitTestMovesAnItemThatDoesNotFit) {
    MemoryConsole m;
    // Columns 75 to 80 hold six characters, so the ten-character item moves down whole and nothing
    // of it is left on row 1.
    m.console.moveCursor(1, 75);
    m.console.printText("0123456789");
    EXPECT_EQ(trimmedRow(m.grid(), 1), "");
    EXPECT_EQ(textAt(m.grid(), 2, 1, 10), "0123456789");

    MemoryConsole n;
    n.console.moveCursor(1, 71);
    n.console.printText("0123456789");
    EXPECT_EQ(textAt(n.grid(), 1, 71, 80), "0123456789");
    EXPECT_EQ(n.console.cursorRow(), 1);
    // The row is full, yet the cursor still reports column 80. The wrap waits for the next item,
    // so column 80 alone does not tell whether that cell is free.
    EXPECT_EQ(n.console.cursorCol(), 80);
    n.console.printText("x");  // at the end of the row: goes to the next row
    EXPECT_EQ(textAt(n.grid(), 2, 1, 1), "x");
}

// The 100 characters split into 80 and 20. From column 2 the fit test comes first and leaves row 5
// empty, even though the item cannot fit on one row anyway.
TEST(Print, ItemLongerThanARowFromColumnOneWraps) {
    MemoryConsole m;
    std::string text(100, 'a');
    m.console.moveCursor(5, 1);
    m.console.printText(text);
    EXPECT_EQ(rowText(m.grid(), 5), std::string(80, 'a'));
    EXPECT_EQ(textAt(m.grid(), 6, 1, 21), std::string(20, 'a') + " ");
    MemoryConsole n;  // not in column 1: moved first, then wraps
    n.console.moveCursor(5, 2);
    n.console.printText(text);
    EXPECT_EQ(trimmedRow(n.grid(), 5), "");
    EXPECT_EQ(rowText(n.grid(), 6), std::string(80, 'a'));
}

// The waiting wrap and the line end together count as one advance; taking both would leave an
// empty row.
TEST(Print, FullRowThenLineEndAdvancesOneRow) {
    MemoryConsole m;
    m.console.printText(std::string(80, 'x'), PS::lineEnd);
    EXPECT_EQ(m.console.cursorRow(), 2);
    EXPECT_EQ(m.console.cursorCol(), 1);
}

TEST(Print, LineEndOnRow24ScrollsTextAreaButNotRow25) {
    MemoryConsole m;
    m.console.moveCursor(25, 1);
    m.console.printText("status");
    // Printing without a line end leaves the cursor on row 24, so the line end below is what
    // scrolls. The fresh row 24 takes the colours set just before it.
    for (int r = 1; r <= 24; ++r) {
        m.console.moveCursor(r, 1);
        m.console.printText("row" + std::to_string(r));
    }
    m.console.setColor(7, 1);
    m.console.printText("", PS::lineEnd);
    EXPECT_EQ(trimmedRow(m.grid(), 1), "row2");
    EXPECT_EQ(trimmedRow(m.grid(), 23), "row24");
    EXPECT_EQ(trimmedRow(m.grid(), 24), "");
    test::expectColour(m.grid(), 24, 1, 80, 7, 1);
    EXPECT_EQ(trimmedRow(m.grid(), 25), "status");
    EXPECT_EQ(m.console.cursorRow(), 24);
}

// Targets beyond 80 wrap round: 101 becomes 21 and 81 becomes 1, while 0 is taken as 1. A target
// left of the cursor is reached on the next row, so 30 to 21 ends on row 2, and 21 to 21 does not
// move.
TEST(Print, TabTo) {
    struct Case { int from; int to; int row; int col; } cases[] = {
        {30, 21, 2, 21}, {10, 21, 1, 21}, {21, 21, 1, 21}, {5, 101, 1, 21}, {5, 0, 2, 1}, {5, 81, 2, 1}};
    for (auto c : cases) {
        MemoryConsole m;
        m.console.moveCursor(1, c.from);
        m.console.tabTo(c.to);
        EXPECT_EQ(m.console.cursorRow(), c.row) << c.from << "->" << c.to;
        EXPECT_EQ(m.console.cursorCol(), c.col) << c.from << "->" << c.to;
    }
}

// The number 9 takes three cells; 10 has a digit more and comes out with a leading percent sign in
// five.
TEST(Print, PrintNumbered) {
    MemoryConsole m;
    m.console.printNumbered(9);
    m.console.printNumbered(10);
    EXPECT_EQ(textAt(m.grid(), 1, 1, 8), "9. %10. ");
}

TEST(Print, ClearScreenUsesCurrentColoursAndSparesRow25) {
    MemoryConsole m;
    m.console.moveCursor(25, 1);
    m.console.printText("keep");
    // Background 12 shows as 4, which is 12 less 8.
    m.console.setColor(0, 12);
    m.console.clearScreen();
    for (int r = 1; r <= 24; ++r) test::expectColour(m.grid(), r, 1, 80, 0, 4);
    EXPECT_EQ(trimmedRow(m.grid(), 25), "keep");
    m.console.setColor(11, 0);
    // The cursor was last on row 25, so finding this text at row 1, column 1 shows that clearing
    // also moves it home. The new colours touch just the four printed cells.
    m.console.printText("text");
    test::expectColour(m.grid(), 1, 1, 4, 11, 0);
    test::expectColour(m.grid(), 1, 5, 80, 0, 4);
}

// A foreground of 16 or more blinks in the colour 16 lower: 28 gives 12 and 16 gives 0. Setting a
// plain foreground ends the blinking but leaves the background, so the last letter is 7 on 4.
TEST(Print, BlinkingForegroundAndForegroundOnlyColour) {
    MemoryConsole m;
    m.console.setColor(28, 0);
    m.console.printText("a");
    m.console.setColor(7);  // keeps the background
    EXPECT_EQ(m.console.background(), 0);
    m.console.setColor(16, 12);
    m.console.printText("b");
    m.console.setColor(7);
    m.console.printText("c");
    test::expectColour(m.grid(), 1, 1, 1, 12, 0, true);
    test::expectColour(m.grid(), 1, 2, 2, 0, 4, true);
    test::expectColour(m.grid(), 1, 3, 3, 7, 4, false);
}

TEST(Print, TextHelpers) {
    // Codes above 127 must come out as single bytes, here 196 as C4 in hexadecimal.
    EXPECT_EQ(runOf(196, 3), "\xC4\xC4\xC4");
    EXPECT_EQ(blanks(4), "    ");
    EXPECT_EQ(charText(26), "\x1A");
}

}  // namespace
}  // namespace ashcomb
