#include "screens/screens.h"

namespace ashcomb {

State runAttributeHelp(Game&) { return State::attributeScreen; }
State runFreeChoicePrompt(Game&) { return State::attributeScreen; }

}  // namespace ashcomb
