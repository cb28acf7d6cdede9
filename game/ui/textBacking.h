// A dark box drawn just under a floating text, so it reads over whatever lies behind it. The
// text owns the box (a child drawn before it). Main thread only.
#pragma once

#include "engine/Node.h"

namespace textBacking {

inline constexpr eng::Color4B kDark = {12, 10, 30, 235};

// Puts the box under the text, padX and padY wider than it on each side.
void add(eng::Node& text, float padX, float padY, eng::Color4B colour = kDark);

// A message that rises across a screen full of texts: a dark veil under it over the whole
// area (width × height from the screen's corner), reaching past its top by the rise, so no text
// of the screen is left half under a backing while it shows. Call while the text stands where it
// starts; the veil moves and goes with it.
void addVeil(eng::Node& text, float width, float height, float rise);

}  // namespace textBacking
