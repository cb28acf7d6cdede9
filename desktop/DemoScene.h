// A small scene that exercises the engine (a button, labels, a table view) for runs
// before the game's own screens exist.
#pragma once

#include "engine/Node.h"

namespace desktop {
eng::RefPtr<eng::Scene> createDemoScene();
}
