// The attribute screen: the roll, the screen with its marker and key loop,
// the accept prompt and the Attribute Chart shown on acceptance.
#include "console/cp437.h"
#include "character/keys.h"
#include "screens/screens.h"

namespace ashcomb {

namespace {

using PS = PrintSeparator;

constexpr int kFirstAttributeRow = 10;  // row of STR; attribute i is on row 9 + i

using cp437::kHorizontalLine;
using cp437::kLeftArrow;
using cp437::kRightArrow;
using cp437::kUpDownArrow;
// Codes 171 and 172 are the one-half and one-quarter signs of code page 437; they head the last
// two columns of the chart.
constexpr int kOneHalf = 171;
constexpr int kOneQuarter = 172;

constexpr const char* kTitle = "Ashcomb Character Generator v1.1";
constexpr const char* kCreditsLine1 = "Rebuilt for modern text terminals";
constexpr const char* kCreditsLine2 = "Rolls, points and skills by the rules of Ashcomb";

// Hands out a reference, so callers such as changeRating and runAttributeChart write straight into
// the character. Attributes count from 1, and no range check is made here.
int& rating(Character& ch, int attribute) { return ch.currentRating[static_cast<size_t>(attribute)]; }
int original(const Character& ch, int attribute) { return ch.originalRating[static_cast<size_t>(attribute)]; }
int attributeRow(int attribute) { return kFirstAttributeRow - 1 + attribute; }

// One attribute's row, written from column 1: name, current and original.
void drawAttributeRow(Game& g, int attribute) {
    Console& con = g.console;
    con.moveCursor(attributeRow(attribute), 1);
    con.printText("", PS::nextZone);
    con.printText(g.names.attributeNames[static_cast<size_t>(attribute)], PS::nextZone);
    con.printNumber(rating(g.character, attribute), PS::nextZone);
    con.printNumber(original(g.character, attribute));
}

// Rows 16 and 17: the points used and, with the restrictions on, the points left.
void drawTotals(Game& g) {
    Console& con = g.console;
    const Character& ch = g.character;
    con.setColor(10, 0);
    con.moveCursor(16, 29);
    con.printNumber(ch.pointsUsed);
    con.printText("Points Used   ");
    con.moveCursor(17, 29);
    if (ch.freeChoice == 'N') {
        // Points added while freeChoice was not 'N' can carry pointsUsed past the target, so a
        // negative remainder is shown as 0.
        int left = kTargetTotal - ch.pointsUsed;
        con.printNumber(left < 0 ? 0 : left);
        con.printText("Points Left   ");
    } else {
        con.printText(blanks(20));
    }
}

// Rows 20 to 22: the key legend with the free-choice flag.
void drawLegend(Game& g) {
    Console& con = g.console;
    con.setColor(14, 0);
    con.moveCursor(20, 15);
    con.printText(charText(kLeftArrow) + charText(kRightArrow) + " = -/+ Points" + blanks(4) +
                  charText(kUpDownArrow) + " = Move" + blanks(4) + "(C)hoose = " +
                  charText(g.character.freeChoice));
    con.moveCursor(21, 15);
    con.printText("(H)elp");
    con.printText("    (R)oll again");
    con.printText("    (Esc) = Exit");
    con.moveCursor(22, 15);
    con.printText("(Enter) = Accept Current Ratings");
}

// Nine blanks, the line and the arrow fill columns 1 to 11, the same eleven that eraseMarker
// blanks; change both widths together. Colour 12 stays set afterwards.
void drawMarker(Game& g) {
    Console& con = g.console;
    con.setColor(12, 0);
    con.moveCursor(attributeRow(g.character.cursorRow), 1);
    con.printText(blanks(9) + charText(kHorizontalLine) + charText(kRightArrow));
}

// Finds the row through cursorRow, so it has to run before cursorRow changes; otherwise the old
// marker stays on the screen.
void eraseMarker(Game& g) {
    g.console.moveCursor(attributeRow(g.character.cursorRow), 1);
    g.console.printText(blanks(11));
}

void drawAttributeScreen(Game& g) {
    Console& con = g.console;
    con.setColor(14, 0);
    con.clearScreen();
    con.moveCursor(1, 15);
    con.printText(kTitle);
    con.moveCursor(2, 15);
    con.printText(kCreditsLine1);
    con.moveCursor(3, 15);
    con.printText(kCreditsLine2);

    con.setColor(10, 0);
    con.moveCursor(5, 15);
    con.printText("Basic Statistics");
    con.moveCursor(7, 29);
    con.printText("Current", PS::nextZone);
    con.printText("Original");
    con.moveCursor(8, 15);
    con.printText("Attribute", PS::nextZone);
    con.printText("Rating", PS::nextZone);
    con.printText("Rating");
    con.moveCursor(9, 15);
    con.printText(runOf(kHorizontalLine, 36));
    // drawAttributeRow sets no colour of its own; the rows take the 10 set above.
    for (int a = 1; a <= kPrimaryAttributes; ++a) drawAttributeRow(g, a);
    con.moveCursor(15, 29);
    con.printText(runOf(kHorizontalLine, 5));
    drawTotals(g);
    drawLegend(g);
    drawMarker(g);
    con.setColor(10, 0);
}

// Right or Left on the attribute under the marker; true when a rating changed.
bool changeRating(Character& ch, bool raise) {
    int a = ch.cursorRow;
    // A reference, so the steps below change the character's rating itself.
    int& current = rating(ch, a);
    if (raise) {
        // With free choice off, Right is refused once this rating reaches its limit or the points
        // used reach the target. With it on, neither bound applies.
        if (ch.freeChoice == 'N' && (current >= kRatingLimit || ch.pointsUsed >= kTargetTotal)) return false;
        ++current;
        // The points used move in step with the rating, which keeps them equal to the sum of the
        // primary ratings that runRoll set up.
        ++ch.pointsUsed;
        return true;
    }
    // With free choice off, Left stops where the rating equals its roll: a roll of 45 raised to 47
    // can come down twice and no further.
    if (ch.freeChoice == 'N' && current == original(ch, a)) return false;
    // Zero is the floor whatever the free-choice flag says.
    if (current == 0) return false;
    --current;
    --ch.pointsUsed;
    return true;
}

}  // namespace

// Starts the ratings afresh and rebuilds pointsUsed from zero as their sum. The free-choice flag
// and the marker's row are left as they were, so both survive a new roll.
State runRoll(Game& g) {
    g.character.pointsUsed = 0;
    for (int i = 1; i <= kPrimaryAttributes; ++i) {
        // The cast drops the fraction before 20 is added: a draw of 0.5 gives 30 + 20 = 50, and
        // one of 0.99 gives 59 + 20 = 79.
        int roll = static_cast<int>(g.random.next() * 60) + 20;
        g.character.originalRating[static_cast<size_t>(i)] = roll;
        g.character.currentRating[static_cast<size_t>(i)] = roll;
        g.character.pointsUsed += roll;
    }
    return State::attributeScreen;
}

// Draws the whole screen on every entry, because the help, the prompts and a new roll come back
// here as fresh states. After that the loop repaints only what a key has changed.
State runAttributeScreen(Game& g) {
    Character& ch = g.character;
    drawAttributeScreen(g);
    for (;;) {
        KeyEvent k = readKey(g.console);
        if (isOrdinary(k, 'H') || isOrdinary(k, 'h')) return State::attributeHelp;
        if (isOrdinary(k, key::esc)) return State::exitScreen;
        if (isOrdinary(k, 'C') || isOrdinary(k, 'c')) return State::freeChoicePrompt;
        // This test must come before the plain Enter below it. What falls through to that one is
        // Enter with points still unspent and free choice off, the one case that needs the
        // question.
        if (isOrdinary(k, key::enter) && (ch.pointsUsed >= kTargetTotal || ch.freeChoice == 'Y'))
            return State::attributeChart;
        if (isOrdinary(k, key::enter)) return State::acceptPrompt;
        if (isOrdinary(k, 'r') || isOrdinary(k, 'R')) return State::roll;
        if (isExtended(k, key::up) || isExtended(k, key::down)) {
            eraseMarker(g);
            ch.cursorRow += isExtended(k, key::up) ? -1 : 1;
            // The marker stops at the first and last primary attribute and does not wrap round.
            if (ch.cursorRow > kPrimaryAttributes) ch.cursorRow = kPrimaryAttributes;
            if (ch.cursorRow < 1) ch.cursorRow = 1;
            drawMarker(g);
        } else if (isExtended(k, key::left) || isExtended(k, key::right)) {
            if (changeRating(ch, isExtended(k, key::right))) {
                // drawMarker left colour 12 set, and the row would otherwise be drawn in it.
                g.console.setColor(10, 0);
                drawAttributeRow(g, ch.cursorRow);
                drawTotals(g);
                drawLegend(g);
            }
            // The row is rewritten from column 1, where the marker stands, so the marker is drawn
            // last.
            drawMarker(g);
        }
    }
}

// Reached from the attribute screen only while pointsUsed is below the target, so the number shown
// is at least 1. Nothing is changed here, and N returns to the same ratings.
State runAcceptPrompt(Game& g) {
    Console& con = g.console;
    con.clearScreen();
    con.setColor(11, 0);
    con.moveCursor(10, 15);
    con.printText("You still have");
    con.printNumber(kTargetTotal - g.character.pointsUsed);
    con.printText("points that you can distribute.");
    con.moveCursor(11, 15);
    con.printText("Do you really want to accept the character without");
    con.moveCursor(12, 15);
    con.printText("first distributing these points?  (Y/N)");
    for (;;) {
        KeyEvent k = readKey(con);
        if (k.keyCode == 'Y' || k.keyCode == 'y') return State::attributeChart;
        if (k.keyCode == 'N' || k.keyCode == 'n') return State::attributeScreen;
    }
}

// Acceptance: the derived ratings, then the chart of all seven.
State runAttributeChart(Game& g) {
    Console& con = g.console;
    Character& ch = g.character;
    // Attributes 6 and 7 are worked out from the current ratings of 1 to 3, which no longer change
    // once the screen has been accepted. This has to precede the loop below, which prints them.
    // They do not count towards pointsUsed.
    rating(ch, 6) = averageUp(rating(ch, 1), rating(ch, 2));
    rating(ch, 7) = averageUp(rating(ch, 2), rating(ch, 3));

    con.clearScreen();
    con.setColor(11, 0);
    con.moveCursor(6, 15);
    con.printText("Attribute Chart");
    con.setColor(10, 0);
    con.moveCursor(8, 15);
    con.printText("Attribute", PS::nextZone);
    con.printText("Rating", PS::nextZone);
    con.printText(charText(kOneHalf), PS::nextZone);
    con.printText(charText(kOneQuarter));
    int row = 9;
    // Draws a line on the next free row and advances the same counter the loop uses, so rows and
    // rules never need separate numbering.
    auto rule = [&] {
        con.setColor(11, 0);
        con.moveCursor(row++, 15);
        con.printText(runOf(kHorizontalLine, 45));
    };
    rule();
    for (int a = 1; a <= kAttributes; ++a) {
        con.setColor(10, 0);
        con.moveCursor(row++, 15);
        con.printText(g.names.attributeNames[static_cast<size_t>(a)], PS::nextZone);
        con.printNumber(rating(ch, a), PS::nextZone);
        con.printNumber(halfUp(rating(ch, a)), PS::nextZone);
        con.printNumber(quarterUp(rating(ch, a)));
        // Attribute 5 ends the primary group: the first rule is on row 9, attributes 1 to 5 on
        // rows 10 to 14, this rule on row 15 and the derived ratings from row 16.
        if (a % 5 == 0) rule();
    }
    con.setColor(14, 0);
    con.moveCursor(20, 15);
    con.printText("Hit any key to continue");
    readKey(con);
    return State::careerScreen;
}

}  // namespace ashcomb
