// The distribution of the points of the career "Other": the constraints
// question, then the allocation loop over the seven categories.
#pragma once

#include "screens/game.h"

namespace ashcomb {

enum class AllocationEnd { accepted, leftProgram };

// Edits the values of career `careerIndex` in place, from the values loaded
// for it; ends with Enter (accepted) or Esc (leftProgram).
AllocationEnd allocateOtherPoints(Game& g, int careerIndex);

}  // namespace ashcomb
