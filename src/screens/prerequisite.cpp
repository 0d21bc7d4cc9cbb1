/*
 * Looks for a slot's prerequisite among the character's own slots, and totals the points not yet
 * spent; both functions only read the character.
 */
#include "screens/prerequisite.h"

#include <numeric>

namespace ashcomb {

int evaluatePrerequisite(const Character& ch, const SkillTable& skills, int j) {
    const SkillSlot& slotJ = ch.skillSlots[static_cast<size_t>(j)];
    const SkillRecord& r = skills.record(slotJ.skillIndex);
    int n = 0;
    if (column(r, 51) != ' ') n = 1;
    if (column(r, 56) != ' ') n = 2;
    if (n == 0) return 0;
    std::string codes[2] = {columns(r, 51, 54), columns(r, 56, 59)};

    int unmet = 1;
    for (int i = 1; i <= ch.slotCount; ++i) {
        const SkillSlot& slotI = ch.skillSlots[static_cast<size_t>(i)];
        const SkillRecord& held = skills.record(slotI.skillIndex);
        for (int k = 0; k < n; ++k) {
            if (columns(held, 1, 4) != codes[k]) continue;
            // With the optional rule on, a skill at level 3 needs its prerequisite at level 3 or
            // higher, or at that prerequisite's own maximum. One match among the two codes is
            // enough.
            if (ch.optionalRule == 'N' || slotI.level == maxLevel(held) || slotJ.level <= slotI.level)
                unmet = 0;
        }
    }
    return unmet;
}

int budgetTotal(const Character& ch) {
    return std::accumulate(ch.pointsLeft.begin() + 1, ch.pointsLeft.end(), 0);
}

}  // namespace ashcomb
