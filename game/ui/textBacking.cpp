// The backing box of a floating text.
#include "game/ui/textBacking.h"

namespace textBacking {

void add(eng::Node& text, float padX, float padY, eng::Color4B colour) {
    const eng::Size size = text.getContentSize();
    auto backing = eng::LayerColor::create(colour);
    backing->setName("messageBacking");
    backing->setContentSize({size.width + 2 * padX, size.height + 2 * padY});
    backing->setPosition(-padX, -padY);  // a layer sits by its corner
    text.addChild(backing, -1);          // drawn before the text
}

void addVeil(eng::Node& text, float width, float height, float rise) {
    auto veil = eng::LayerColor::create({0, 0, 0, 225});
    veil->setName("messageBacking");
    const eng::Vec2 corner = text.convertToNodeSpace({0, 0});
    const float reach = rise + 50;
    veil->setContentSize({width, height + reach});
    veil->setPosition(corner.x, corner.y - reach);
    text.addChild(veil, -1);
}

}  // namespace textBacking
