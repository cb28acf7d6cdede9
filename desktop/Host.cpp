// The host layer of the desktop program. Until the embedded host exists the game runs
// with every host operation answering its default.
#include "desktop/Starts.h"
#include "engine/Log.h"

namespace desktop {

HostSession startHost(const Options& o, Automation&) {
    if (!o.noHost) eng::log("host: no desktop host in this build; host operations answer their defaults");
    return {};
}

}  // namespace desktop
