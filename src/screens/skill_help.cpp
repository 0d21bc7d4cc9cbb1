#include "screens/screens.h"

namespace ashcomb {

State runSkillHelp(Game&) { return State::skillScreen; }
State runOptionalRulePrompt(Game&) { return State::skillScreen; }

}  // namespace ashcomb
