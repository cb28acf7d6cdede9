// The desktop host session: an embedded JVM running the desktop host beside the game.
#pragma once

#include <memory>

#include "desktop/App.h"

namespace desktop {

class Automation;

// Whatever the host layer keeps running for the session (the embedded JVM); ends with it.
struct HostSession {
    std::shared_ptr<void> handle;
};

// Starts the desktop host unless o.noHost, and adds the automation command "host" (calls an
// entry point as the host would). With no host, every host call answers its default.
HostSession startHost(const Options& o, Automation& automation);

}  // namespace desktop
