// A dark box drawn just under a floating text, so it reads over whatever lies behind it. The
// text owns the box (a child drawn before it). Main thread only.
#pragma once

#include "engine/Node.h"

namespace textBacking {

inline constexpr eng::Color4B kDark = {12, 10, 30, 235};

// Puts the box under the text, padX and padY wider than it on each side.
void add(eng::Node& text, float padX, float padY, eng::Color4B colour = kDark);

}  // namespace textBacking
