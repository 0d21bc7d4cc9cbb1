#include "screens/screens.h"

namespace ashcomb {

State runSkillScreen(Game&) { return State::acceptanceChecks; }

}  // namespace ashcomb
