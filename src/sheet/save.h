// The name and file prompts and the character sheet.
#pragma once

#include "screens/game.h"

namespace ashcomb {

State runSave(Game& g);

}  // namespace ashcomb
