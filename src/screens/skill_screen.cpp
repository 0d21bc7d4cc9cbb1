// The skill screen's own loop over its re-entry points, the key dispatch,
// the cursor placement and the cursor move.
#include <optional>

#include "screens/screens.h"
#include "screens/skill_commands.h"
#include "screens/skill_draw.h"

namespace ashcomb {

namespace {

// The first five rows of the key table leave the skill screen.
std::optional<State> screenLeftBy(const KeyEvent& k) {
    if (isOrdinary(k, key::esc)) return State::exitScreen;
    if (isOrdinary(k, key::enter)) return State::acceptanceChecks;
    if (isOrdinary(k, 'V') || isOrdinary(k, 'v')) return State::skillViewer;
    if (isOrdinary(k, 'H') || isOrdinary(k, 'h')) return State::skillHelp;
    if (isOrdinary(k, 'O') || isOrdinary(k, 'o')) return State::optionalRulePrompt;
    return std::nullopt;
}

// The rest of the key table, in its order; a key not in it is ignored.
SkillStep runCommand(Game& g, const KeyEvent& k) {
    for (char letter : {'C', 'E', 'G', 'M', 'S'})
        if (isOrdinary(k, letter) || isOrdinary(k, letter - 'A' + 'a')) return typeReference(g, k);
    if (isOrdinary(k, 'L') || isOrdinary(k, 'l')) return addLanguage(g);
    if (isExtended(k, key::up)) return SkillStep::cursorUp;
    if (isExtended(k, key::down)) return SkillStep::cursorDown;
    if (isExtended(k, key::left) || isExtended(k, key::right)) return levelChange(g, k);
    return SkillStep::keyLoop;
}

}  // namespace

SkillStep placeCursor(Game& g) {
    SkillScreenState& s = g.skillScreen;
    const Character& ch = g.character;
    if (s.legendOnly == 1) return SkillStep::keyLoop;  // a level change's legend redraw
    if (s.pendingDetailSlot != 0) return SkillStep::detailPrompt;
    s.cursorSlot = ch.slotCount + 1;
    if (s.cursorSlot > kMaxSlots) s.cursorSlot = kMaxSlots;
    if (ch.slotCount == kMaxSlots)
        drawSlotHighlighted(g, kMaxSlots);
    else
        drawEntryBar(g);
    return SkillStep::keyLoop;
}

SkillStep cursorMove(Game& g, int keyCode) {
    Console& con = g.console;
    SkillScreenState& s = g.skillScreen;
    const int slotCount = g.character.slotCount;
    clearMessageLine(con);
    if (s.cursorSlot <= slotCount) {
        drawSlotPlainly(g, s.cursorSlot);
    } else {
        // Erases the bar and whatever was typed into it.
        SlotPosition at = slotPosition(slotCount + 1);
        con.setColor(12, 0);
        con.moveCursor(at.row, at.col);
        con.printText(blanks(37));
    }
    if (keyCode == key::up) s.cursorSlot -= 1;
    if (keyCode == key::down) s.cursorSlot += 1;
    if (s.cursorSlot > slotCount + 1) s.cursorSlot = slotCount + 1;
    if (s.cursorSlot > kMaxSlots) s.cursorSlot = kMaxSlots;
    if (s.cursorSlot < 1) s.cursorSlot = 1;
    if (s.cursorSlot <= slotCount)
        drawSlotHighlighted(g, s.cursorSlot);
    else
        drawEntryBar(g);
    return SkillStep::keyLoop;
}

// Enters the screen at its full redraw. A command that ends in a full
// redraw hands control back to the driver, which enters the screen there
// again: each full redraw is a state of the flow of its own.
State runSkillScreen(Game& g) {
    drawSkillScreen(g);
    SkillStep step = placeCursor(g);
    for (;;) {
        switch (step) {
            case SkillStep::fullRedraw:
                return State::skillScreen;
            case SkillStep::redrawWithoutClearing:
                redrawWithoutClearing(g);
                step = placeCursor(g);
                break;
            case SkillStep::detailPrompt:
                step = detailPrompt(g);
                break;
            case SkillStep::cursorUp:
                step = cursorMove(g, key::up);
                break;
            case SkillStep::cursorDown:
                step = cursorMove(g, key::down);
                break;
            case SkillStep::keyLoop: {
                KeyEvent k = readKey(g.console);
                if (std::optional<State> next = screenLeftBy(k)) return *next;
                step = runCommand(g, k);
                break;
            }
        }
    }
}

}  // namespace ashcomb
