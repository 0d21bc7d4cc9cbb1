// The terminal host: ncursesw for the screen and keyboard, ALSA for tones.
#pragma once

#include <memory>

#include "console/host.h"

namespace ashcomb {

std::unique_ptr<Host> makeTerminalHost();

}  // namespace ashcomb
