// The game's configured settings, held for the whole run.
#include "game/core/gameConfig.h"

namespace gameConfig {

Values& current() {
    static Values values;
    return values;
}

}  // namespace gameConfig
