// The automation's own commands as data: name, argument check, handler.
#pragma once

#include <span>

#include "desktop/Automation.h"

namespace desktop {

struct BuiltinCommand {
    const char* name;
    Automation::ArgCheck check;
    Automation::Result (*run)(Automation& automation, const Args& args);
};

std::span<const BuiltinCommand> builtinCommands();

}  // namespace desktop
