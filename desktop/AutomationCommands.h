// The automation's own commands as data: name, argument check, handler. The program hands
// them to its Automation; the automation itself knows only the table it is given.
#pragma once

#include <span>

#include "desktop/Automation.h"

namespace desktop {

std::span<const BuiltinCommand> builtinCommands();

}  // namespace desktop
