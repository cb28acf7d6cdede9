// Text sizes of the options screen and its dialogs, from the frame the game runs in.
#pragma once

#include "engine/Director.h"

namespace menuSizes {

// frame width / 480 × 21 × factor: the unit every text size of these screens is given in.
inline float textSize(float factor = 1.0f) {
    return eng::Director::shared().getFrameSize().width / 480 * 21 * factor;
}

}  // namespace menuSizes
