#include "screens/screens.h"

namespace ashcomb {

State runAcceptanceChecks(Game&) { return State::save; }

}  // namespace ashcomb
