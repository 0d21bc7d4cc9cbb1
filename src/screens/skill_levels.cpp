// Raising, lowering and removing the skill under the cursor with Right and
// Left, with their costs and refunds and the rules of languages.
#include <algorithm>
#include <vector>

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
    // A digit in column 43 opens levels 1 to 3 together. With none in 45, a language can still
    // reach level 4, while another skill stops at 3.
    if (level <= 3) return 43;
    if (level == 4) return language ? 43 : 45;
    return 45;
}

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
    // Cleared at once: left at 1, it would make placeCursor return before it places the cursor or
    // starts a detail prompt.
    g.skillScreen.legendOnly = 0;
    return SkillStep::keyLoop;
}

SkillStep raise(Game& g, int s) {
    Character& ch = g.character;
    SkillSlot& slot = ch.skillSlots[static_cast<size_t>(s)];
    // raisedSlot only works the change out, so both refusals below come before the slot or the
    // points are touched.
    const std::optional<SlotChange> change = raisedSlot(g.skills.record(slot.skillIndex), slot);
    if (!change) return refuse(g, kAtHighestLevel);
    const LevelCost& lc = change->cost;
    // The category and the spare points may pay together: with 2 left and 1 spare, a cost of 3
    // passes and chargePoints leaves both at 0.
    if (lc.cost > ch.pointsLeft[static_cast<size_t>(lc.category)] + ch.pointsLeft[kSpare])
        return refuse(g, kCannotAffordRaise);
    slot = change->slot;
    chargePoints(ch, lc.category, lc.cost);
    return finishChange(g, s);
}

SkillStep lower(Game& g, int s) {
    Character& ch = g.character;
    SkillSlot& slot = ch.skillSlots[static_cast<size_t>(s)];
    const SlotChange change = loweredSlot(g.skills.record(slot.skillIndex), slot);
    refundPoints(ch, change.cost.category, change.cost.cost);
    if (!change.removed) {
        slot = change.slot;
        return finishChange(g, s);
    }
    // The last pass reads index slotCount + 1, so the array needs an element past the last used
    // slot.
    for (int i = s; i < ch.slotCount; ++i)
        ch.skillSlots[static_cast<size_t>(i)] = ch.skillSlots[static_cast<size_t>(i + 1)];
    ch.skillSlots[static_cast<size_t>(ch.slotCount)] = SkillSlot{};
    ch.slotCount -= 1;
    return SkillStep::fullRedraw;
}

}  // namespace

std::optional<SlotChange> raisedSlot(const SkillRecord& r, const SkillSlot& slot) {
    const bool language = isLanguage(r);
    const int target = slot.level + 1;
    if (target > kHighestLevel) return std::nullopt;
    if (!isDigitAt(r, columnTestedFor(target, language))) return std::nullopt;
    SlotChange change{slot, levelCost(r, target), false};
    // A language gains single points at level 0 until it has 4; the next Right takes it to level 1
    // at that level's cost.
    const bool partialPoint = language && slot.points < kFullLanguagePoints;
    if (partialPoint) change.cost.cost = 1;
    else change.slot.level = target;
    change.slot.points += change.cost.cost;
    return change;
}

SlotChange loweredSlot(const SkillRecord& r, const SkillSlot& slot) {
    const bool language = isLanguage(r);
    SlotChange change{slot, {}, false};
    // A language with 3 points at level 0 drops to 2 for a refund of 1; at level 1 it gets that
    // level's cost back. A language at its last point, or another skill at level 0, is removed
    // below.
    if ((language && slot.points > 1) || slot.level != 0) {
        change.cost = levelCost(r, slot.level);
        if (language && slot.level == 0)
            change.cost.cost = 1;  // a partial language point
        else
            change.slot.level -= 1;
        change.slot.points -= change.cost.cost;
        return change;
    }
    change.cost = levelCost(r, 0);
    if (language) change.cost.cost = 1;  // its last point
    change.removed = true;
    return change;
}

bool slotReachable(const SkillRecord& r, const SkillSlot& slot) {
    // Every level and points the slot can have, from the skill as added,
    // by one Right or Left at a time: a handful at most.
    std::vector<SkillSlot> seen{addedSlot(r, slot.skillIndex)};
    for (size_t next = 0; next < seen.size(); ++next) {
        const SkillSlot at = seen[next];
        if (at.level == slot.level && at.points == slot.points) return true;
        const std::optional<SlotChange> up = raisedSlot(r, at);
        const SlotChange down = loweredSlot(r, at);
        for (const SlotChange* change : {up ? &*up : nullptr, down.removed ? nullptr : &down}) {
            if (!change) continue;
            // Left undoes Right, so without this test the same states would be added again and the
            // search for an unreachable slot would never end.
            const bool known = std::any_of(seen.begin(), seen.end(), [&](const SkillSlot& s) {
                return s.level == change->slot.level && s.points == change->slot.points;
            });
            if (!known) seen.push_back(change->slot);
        }
    }
    return false;
}

void refundPoints(Character& ch, int c, int cost) {
    const size_t i = static_cast<size_t>(c);
    // The refund fills the category up to its budget and sends the rest to spare: with a budget of
    // 10, 8 left and a refund of 3, the category returns to 10 and spare gains 1.
    const int spent = ch.startingBudget[i] - ch.pointsLeft[i];
    if (spent >= cost) {
        ch.pointsLeft[i] += cost;
    } else {
        ch.pointsLeft[i] = ch.startingBudget[i];
        ch.pointsLeft[kSpare] += cost - spent;
    }
}

SkillStep levelChange(Game& g, const KeyEvent& arrow) {
    clearMessageLine(g.console);
    const int s = g.skillScreen.cursorSlot;
    if (s > g.character.slotCount) return SkillStep::keyLoop;  // on the entry bar
    if (isExtended(arrow, key::right)) return raise(g, s);
    // runCommand sends only Left and Right here, so this is Left.
    return lower(g, s);
}

}  // namespace ashcomb
