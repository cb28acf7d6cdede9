// The desktop host session: an embedded JVM running the desktop host beside the game.
#pragma once

#include <memory>

#include "desktop/Options.h"

namespace desktop {

class Automation;

// Whatever the host layer keeps running for the session (the embedded JVM); ends with it.
struct HostSession {
    std::shared_ptr<void> handle;
};

// The desktop host's start, begun unless o.noHost: the JVM is created and the host started on a
// thread of their own, so the program opens its platform meanwhile. The data directory must be
// set before. Destroying a launch that was not handed to startHost waits for its thread.
class HostLaunch {
  public:
    explicit HostLaunch(const Options& o);
    ~HostLaunch();
    HostLaunch(HostLaunch&&) noexcept;
    HostLaunch& operator=(HostLaunch&&) = delete;

    // True once the start's thread is done (at once with no host): startHost no longer waits.
    bool started() const;

  private:
    struct Start;
    friend HostSession startHost(HostLaunch launch, Automation& automation);
    bool noHost_;
    std::shared_ptr<Start> start_;
};

// Waits for the launch's start, binds the host to the calling thread (the one that calls the
// host and drains its answers), and adds the automation command "host" (calls an entry point as
// the host would). With no host, every host call answers its default.
HostSession startHost(HostLaunch launch, Automation& automation);
// Both at once.
HostSession startHost(const Options& o, Automation& automation);

}  // namespace desktop
