// What the bonus screens share in building: picture names whose leading "%s" their folder
// replaces, text sizes by the frame width, text boxes, and placing a scaled item by its corner.
#pragma once

#include <string>

#include "game/ui/GraphicsBase.h"

namespace bonusLayout {

// The pattern with its leading "%s" replaced by prefix; any other pattern unchanged.
std::string withPrefix(const std::string& prefix, const char* pattern);

// Frame width / 480 × 21, times factor.
float textSize(float factor);

// A label centred in a w × h box (centred both ways) whose centre is (x, y) from the top left,
// at exactly size.
eng::RefPtr<eng::Label> addTextBox(GraphicsBase& screen, float x, float y, const std::string& text,
                                   float size, eng::Size box, eng::Color3B colour);

// Turns a button on or off, dimmed when off so it does not look pressable.
void setLive(eng::MenuItemImage& button, bool live);

// Scales an item and puts its scaled top-left corner at (x, y).
void placeScaled(const GraphicsBase& screen, eng::Node& item, float x, float y, float scale);

}  // namespace bonusLayout
