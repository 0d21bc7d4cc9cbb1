// The screens of the flow: each runs its own key loop and returns the next
// state to the driver; none calls another screen.
#pragma once

#include "screens/game.h"

namespace ashcomb {

State runRoll(Game& g);
State runAttributeScreen(Game& g);
State runAttributeHelp(Game& g);
State runFreeChoicePrompt(Game& g);
State runAcceptPrompt(Game& g);
State runAttributeChart(Game& g);
State runCareerScreen(Game& g);
State runSkillScreen(Game& g);
State runSkillViewer(Game& g);
State runSkillHelp(Game& g);
State runOptionalRulePrompt(Game& g);
State runAcceptanceChecks(Game& g);

}  // namespace ashcomb
