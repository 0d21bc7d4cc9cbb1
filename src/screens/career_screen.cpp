#include "screens/screens.h"

namespace ashcomb {

State runCareerScreen(Game&) { return State::skillScreen; }

}  // namespace ashcomb
