/*
 * Paints the skill screen from the character's slots and points, writing to the console and
 * changing nothing in the character. A full redraw clears the screen and then runs the redraw
 * without clearing, which lays down headings, grid, slot rows and legend. Slot rows and the entry
 * bar both get their place from slotPosition, so the two-column layout is decided there. The row
 * text itself is printed in whatever colour and place are current, which its callers must set
 * first.
 */
#include "console/cp437.h"
#include "screens/skill_draw.h"

#include "screens/prerequisite.h"

namespace ashcomb {

namespace {
using PS = PrintSeparator;

using cp437::kHorizontalLine;
using cp437::kLeftArrow;
using cp437::kRightArrow;
using cp437::kUpDownArrow;
using cp437::kVerticalLine;
constexpr int kRuleFoot = cp437::kLineFootUp, kRuleCross = cp437::kLineCross;
// The halves fill columns 1 to 37 and 41 to 77, on either side of the vertical line in column 39;
// the horizontal rules are 77 long to match.
constexpr int kRowWidth = 37;
constexpr int kGridColumn = 39;

void drawSlotAt(Game& g, int j, int foreground, int background) {
    Console& con = g.console;
    con.setColor(foreground, background);
    SlotPosition at = slotPosition(j);
    con.moveCursor(at.row, at.col);
    drawSlotLine(g, j);
}

void drawHeadings(Console& con) {
    con.moveCursor(1, 1);
    con.setColor(14, 0);
    con.printText("#    Skill");
    con.tabTo(31);
    con.printText("Lvl");
    con.tabTo(35);
    con.printText("Pts");
    con.setColor(11, 0);
    con.tabTo(kGridColumn);
    con.printText(charText(kVerticalLine));
    con.setColor(14, 0);
    con.tabTo(41);
    con.printText("#    Skill");
    con.tabTo(71);
    con.printText("Lvl");
    con.tabTo(75);
    con.printText("Pts", PS::lineEnd);
}

void drawGrid(Console& con) {
    con.setColor(11, 0);
    con.moveCursor(2, 1);
    con.printText(runOf(kHorizontalLine, 77), PS::lineEnd);
    con.moveCursor(2, kGridColumn);
    con.printText(charText(kRuleCross));
    // Fifteen rows, one for each slot in a half.
    for (int row = 3; row <= 17; ++row) {
        con.moveCursor(row, kGridColumn);
        con.printText(charText(kVerticalLine));
    }
    con.moveCursor(18, 1);
    con.printText(runOf(kHorizontalLine, 77), PS::lineEnd);
    // Printed after the rule, because it replaces the rule's character in column 39.
    con.moveCursor(18, kGridColumn);
    con.printText(charText(kRuleFoot));
}
}  // namespace

// Slots 1 to 15 go to rows 3 to 17 on the left and 16 to 30 to the same rows on the right: slot 16
// gives row 16 - 13 = 3, column 41.
SlotPosition slotPosition(int j) {
    if (j > kMaxSlots) j = kMaxSlots;
    if (j <= 15) return {j + 2, 1};
    return {j - 13, 41};
}

void drawSlotLine(Game& g, int j) {
    Console& con = g.console;
    const SkillSlot& slot = g.character.skillSlots[static_cast<size_t>(j)];
    con.printText(columns(g.skills.record(slot.skillIndex), 1, 5));
    // Nothing here pads this text, so the level and points line up only if slotText has the same
    // width in every slot.
    con.printText(slot.slotText);
    con.printText(" ");
    con.printNumber(slot.level);
    // The extra blank keeps one-digit points in line with two-digit ones.
    if (slot.points < 10) con.printText(" ");
    con.printNumber(slot.points);
}

// The prerequisite is evaluated again at each drawing, so a row shows a change elsewhere only once
// it is redrawn. The unmet foreground is the usual one plus 16: 28 for 12 here, 16 for 0 in
// drawSlotHighlighted.
void drawSlotPlainly(Game& g, int j) {
    bool unmet = evaluatePrerequisite(g.character, g.skills, j) == 1;
    drawSlotAt(g, j, unmet ? 28 : 12, 0);
}

void drawSlotHighlighted(Game& g, int j) {
    bool unmet = evaluatePrerequisite(g.character, g.skills, j) == 1;
    drawSlotAt(g, j, unmet ? 16 : 0, 12);
}

void drawEntryBar(Game& g) {
    Console& con = g.console;
    // With 30 slots in use, slotPosition turns 31 back into 30, and the bar would cover the last
    // skill's row.
    SlotPosition at = slotPosition(g.character.slotCount + 1);
    con.setColor(0, 12);
    con.moveCursor(at.row, at.col);
    con.printText(blanks(kRowWidth));
    con.setColor(15, 0);
}

void clearMessageLine(Console& con) {
    con.setColor(13, 0);
    con.moveCursor(23, 1);
    con.printText(blanks(70));
}

void drawLegend(Game& g) {
    Console& con = g.console;
    // The indices are category numbers, not the order on the screen: Combat is 2, Mechanical 1 and
    // Specialty 3.
    const auto& left = g.character.pointsLeft;
    con.setColor(14, 0);

    con.moveCursor(19, 1);
    con.printText("(" + charText(kLeftArrow) + charText(kRightArrow) + ") = -/+ Levels");
    con.tabTo(21);
    con.printText("(" + charText(kUpDownArrow) + ") = Move");
    con.tabTo(41);
    con.printText("(V)iew Skill List");
    con.tabTo(61);
    con.printText("(H)elp", PS::lineEnd);

    con.printText("(C)ombat =");
    con.printNumber(left[2]);
    con.tabTo(21);
    con.printText("(E)ducation =");
    con.printNumber(left[4]);
    con.tabTo(41);
    con.printText("(G)eneral =");
    con.printNumber(left[5]);
    con.tabTo(61);
    con.printText("Spare =");
    con.printNumber(left[kSpare], PS::lineEnd);

    const int total = budgetTotal(g.character);
    con.printText("(L)anguage =");
    con.printNumber(left[kLanguage]);
    con.tabTo(21);
    con.printText("(M)echanical =");
    con.printNumber(left[1]);
    con.tabTo(41);
    con.printText("(S)pecialty =");
    con.printNumber(left[3]);
    con.tabTo(61);
    con.printText("Total =");
    con.printNumber(total, PS::lineEnd);

    con.printText("(O)ptional Rule = ");
    con.printText(charText(static_cast<unsigned char>(g.character.optionalRule)));
    con.tabTo(23);
    con.printText("(Enter) = Accept Character");
    con.tabTo(52);
    con.printText("(Esc) = Exit Program", PS::lineEnd);
}

void redrawWithoutClearing(Game& g) {
    drawHeadings(g.console);
    drawGrid(g.console);
    // Stops at slotCount, so the row of a slot that has been removed is not wiped here; that takes
    // drawSkillScreen.
    for (int j = 1; j <= g.character.slotCount; ++j) drawSlotPlainly(g, j);
    drawLegend(g);
}

void drawSkillScreen(Game& g) {
    g.console.setColor(14, 0);
    g.console.clearScreen();
    redrawWithoutClearing(g);
}

}  // namespace ashcomb
