#include "screens/screens.h"

namespace ashcomb {

State runSkillViewer(Game&) { return State::skillScreen; }

}  // namespace ashcomb
