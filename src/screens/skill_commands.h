// The skill screen's commands, shared by its loop (skill_screen.cpp), the
// selection of skills (skill_select.cpp) and the level changes
// (skill_levels.cpp). Each command returns the point of the screen where
// control goes next; the screen's loop runs it, so no command calls another
// part of the screen and a long session never deepens the call stack.
#pragma once

#include <optional>

#include "character/keys.h"
#include "screens/game.h"

namespace ashcomb {

// The re-entry points of the skill screen.
enum class SkillStep {
    fullRedraw,             // clear, draw everything, place the cursor
    redrawWithoutClearing,  // draw everything over the screen (a warning stays), place the cursor
    detailPrompt,           // ask for the detail of the slot in pendingDetailSlot
    keyLoop,                // wait for the next command key
    cursorUp,               // the cursor move with Up
    cursorDown,             // the cursor move with Down
};

// The cursor placement after a redraw: the detail prompt when one is
// pending, otherwise the entry bar (slot 30 when all slots are in use).
SkillStep placeCursor(Game& g);

// The cursor move with Up (72) or Down (80).
SkillStep cursorMove(Game& g, int keyCode);

// Typing a reference that begins with the category letter of `first`
// ("C", "E", "G", "M" or "S", either case).
SkillStep typeReference(Game& g, const KeyEvent& first);

// "L": adding a language.
SkillStep addLanguage(Game& g);

// The detail prompt for slot pendingDetailSlot.
SkillStep detailPrompt(Game& g);

// Left (lower, remove) or Right (raise) on the slot under the cursor.
SkillStep levelChange(Game& g, const KeyEvent& arrow);

// Takes a cost from category c (1-6); Spare pays what c cannot. The caller
// has made sure the two together can pay.
void chargePoints(Character& ch, int c, int cost);

// Gives a cost back to category c (1-6), refilling it up to its starting
// budget; the rest goes to Spare.
void refundPoints(Character& ch, int c, int cost);

// One level change of a slot, as Right and Left make it: the slot after
// it and the points it costs (Right) or gives back (Left), from or to the
// skill's category.
struct SlotChange {
    SkillSlot slot;
    LevelCost cost;
    bool removed = false;  // Left at level 0 (a language's last point): the slot goes
};

// How many languages "L" adds beside other skills: one for each ten
// points of INT, rounded up (the first skill may be a language whatever it is).
int languageLimit(const Character& ch);

// Whether record r is one a reference typed on the entry bar, or "L",
// adds (its code is one that can be typed, and no later record has it).
bool reachedByReference(const SkillTable& skills, int r);

// The slot of record `record` (number r) as it is added, at level 0 with
// its level-0 cost.
SkillSlot addedSlot(const SkillRecord& record, int r);

// Right on a slot of record r: nothing when the skill is at the highest
// level it can reach; the points are not looked at.
std::optional<SlotChange> raisedSlot(const SkillRecord& r, const SkillSlot& slot);

// Left on a slot of record r.
SlotChange loweredSlot(const SkillRecord& r, const SkillSlot& slot);

// Whether the slot's level and points are ones that adding the skill and
// then Right and Left can give it (its points are the costs of its levels).
bool slotReachable(const SkillRecord& r, const SkillSlot& slot);

}  // namespace ashcomb
