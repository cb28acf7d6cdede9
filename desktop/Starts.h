// Where a run starts (--start NAME) and the host session that runs beside the game.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "desktop/App.h"

namespace desktop {

class Automation;

// Runs the first scene of the named start; false when no such start exists.
bool startScene(const std::string& name, const Options& o);
std::string defaultStart();
// The known starts, comma separated, for messages.
std::string startNames();
// Adds a start; later registrations of a name replace earlier ones.
void registerStart(const std::string& name, std::function<void(const Options&)> run);

// Whatever the host layer keeps running for the session (the embedded JVM); ends with it.
struct HostSession {
    std::shared_ptr<void> handle;
};
HostSession startHost(const Options& o, Automation& automation);

}  // namespace desktop
