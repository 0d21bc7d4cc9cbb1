// Whether a slot's prerequisite is unmet, under the optional rule or not.
#pragma once

#include "screens/game.h"

namespace ashcomb {

// 1 when the prerequisite of slot j (1..slotCount) is not met, 0 otherwise.
int evaluatePrerequisite(const Character& ch, const SkillTable& skills, int j);

// The sum of pointsLeft over the seven categories ("Total =").
int budgetTotal(const Character& ch);

}  // namespace ashcomb
