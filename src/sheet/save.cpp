#include "sheet/save.h"

namespace ashcomb {

State runSave(Game&) { return State::exitScreen; }

}  // namespace ashcomb
