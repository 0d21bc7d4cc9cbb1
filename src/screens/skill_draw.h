// Drawing the skill screen: the full redraw, the redraw without clearing,
// the legend, one slot's row and the message line. Where the cursor goes
// after a redraw is the skill screen's own business (skill_screen.cpp).
#pragma once

#include "screens/game.h"

namespace ashcomb {

// Where a slot's row begins; slot numbers above 30 count as 30.
struct SlotPosition {
    int row = 0;
    int col = 0;
};
SlotPosition slotPosition(int j);

// The slot's 37-column row at the text cursor, in the current colours.
void drawSlotLine(Game& g, int j);

// Slot j's row at its position: plainly (12 on 0, 28 on 0 with an unmet
// prerequisite) or highlighted (0 on 12, 16 on 12).
void drawSlotPlainly(Game& g, int j);
void drawSlotHighlighted(Game& g, int j);

// The entry bar, 37 blanks in 0 on 12 at the position of slot slotCount + 1;
// the colours are then left at 15 on 0.
void drawEntryBar(Game& g);

// 70 blanks in 13 on 0 from row 23, column 1.
void clearMessageLine(Console& con);

// Rows 19 to 22: the keys and the points left per category with their total.
void drawLegend(Game& g);

// Headings, grid, every slot row and the legend over what is on screen; the
// message line keeps its text.
void redrawWithoutClearing(Game& g);

// Clears the screen in 14 on 0, then redraws without clearing.
void drawSkillScreen(Game& g);

}  // namespace ashcomb
