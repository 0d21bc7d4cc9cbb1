// Raising, lowering and removing the skill under the cursor with Right and
// Left, with their costs and refunds and the rules of languages.
#include "screens/skill_commands.h"
#include "screens/skill_draw.h"

namespace ashcomb {

namespace {

constexpr int kHighestLevel = 5;
constexpr int kFullLanguagePoints = 4;  // a language complete at level 0

const char* const kCannotAffordRaise = "Warning: You can't afford to move this skill up.";
const char* const kAtHighestLevel = "Warning: Skill already at highest level attainable.";

// The column that must hold a digit for a skill to reach `level`.
int columnTestedFor(int level, bool language) {
    if (level <= 3) return 43;
    if (level == 4) return language ? 43 : 45;
    return 45;
}

// Leaves slot and points as they were. The text stays on row 23 until something clears it;
// levelChange does so before the next attempt, so a shorter warning leaves no remains of a longer
// one.
SkillStep refuse(Game& g, const char* warning) {
    Console& con = g.console;
    con.moveCursor(23, 1);
    con.setColor(12, 0);
    playWarningBuzz(con);
    con.printText(warning);
    return SkillStep::keyLoop;
}

SkillStep finishChange(Game& g, int s) {
    drawSlotHighlighted(g, s);
    g.skillScreen.legendOnly = 1;
    drawLegend(g);  // with legendOnly set, no cursor placement follows
    g.skillScreen.legendOnly = 0;
    return SkillStep::keyLoop;
}

// All refusals come before the first change, so a refused raise leaves level, points and budget
// consistent.
SkillStep raise(Game& g, int s) {
    Character& ch = g.character;
    SkillSlot& slot = ch.skillSlots[static_cast<size_t>(s)];
    const SkillRecord& r = g.skills.record(slot.skillIndex);
    const bool language = isLanguage(r);

    const int target = slot.level + 1;
    if (target > kHighestLevel) return refuse(g, kAtHighestLevel);
    if (!isDigitAt(r, columnTestedFor(target, language))) return refuse(g, kAtHighestLevel);
    LevelCost lc = levelCost(r, target);
    // A language first collects single points at level 0: with 2 points, Right gives 3 points and
    // still level 0. From 4 points on, a raise changes the level at the cost levelCost gives.
    const bool partialPoint = language && slot.points < kFullLanguagePoints;
    if (partialPoint) lc.cost = 1;
    if (lc.cost > ch.pointsLeft[static_cast<size_t>(lc.category)] + ch.pointsLeft[kSpare])
        return refuse(g, kCannotAffordRaise);
    if (!partialPoint) slot.level = target;
    slot.points += lc.cost;
    chargePoints(ch, lc.category, lc.cost);
    return finishChange(g, s);
}

// Takes back one step, or removes the skill when no step is left: level 0, and for a language no
// more than 1 point.
SkillStep lower(Game& g, int s) {
    Character& ch = g.character;
    SkillSlot& slot = ch.skillSlots[static_cast<size_t>(s)];
    const SkillRecord& r = g.skills.record(slot.skillIndex);
    const bool language = isLanguage(r);

    if ((language && slot.points > 1) || slot.level != 0) {
        // The cost is read for the current level before it is lowered, so the refund is for the
        // level being given up.
        LevelCost lc = levelCost(r, slot.level);
        if (language && slot.level == 0)
            lc.cost = 1;  // a partial language point
        else
            slot.level -= 1;
        slot.points -= lc.cost;
        refundPoints(ch, lc.category, lc.cost);
        return finishChange(g, s);
    }

    LevelCost lc = levelCost(r, 0);
    if (language) lc.cost = 1;  // its last point
    refundPoints(ch, lc.category, lc.cost);
    // Later slots move down one place to close the gap. The last slot is then emptied, as it would
    // otherwise duplicate its neighbour, and the count drops last because both steps use the old
    // count.
    for (int i = s; i < ch.slotCount; ++i)
        ch.skillSlots[static_cast<size_t>(i)] = ch.skillSlots[static_cast<size_t>(i + 1)];
    ch.skillSlots[static_cast<size_t>(ch.slotCount)] = SkillSlot{};
    ch.slotCount -= 1;
    return SkillStep::fullRedraw;
}

}  // namespace

// With a starting budget of 8, 6 left and a refund of 3, only 2 were spent from the category, so
// it returns to 8 and Spare gets 1.
void refundPoints(Character& ch, int c, int cost) {
    const size_t i = static_cast<size_t>(c);
    const int spent = ch.startingBudget[i] - ch.pointsLeft[i];
    if (spent >= cost) {
        ch.pointsLeft[i] += cost;
    } else {
        ch.pointsLeft[i] = ch.startingBudget[i];
        ch.pointsLeft[kSpare] += cost - spent;
    }
}

// Handles every key other than Right as Left, so the caller must pass only these two.
SkillStep levelChange(Game& g, const KeyEvent& arrow) {
    clearMessageLine(g.console);
    const int s = g.skillScreen.cursorSlot;
    if (s > g.character.slotCount) return SkillStep::keyLoop;  // on the entry bar
    if (isExtended(arrow, key::right)) return raise(g, s);
    return lower(g, s);
}

}  // namespace ashcomb
