/*
 * Keeps a single floating message per slot: replace takes down the earlier one, stores the new one
 * and has addBacking put the dark box behind it.
 */
#include "game/menus/menuMessage.h"

namespace {
constexpr float kPadX = 16, kPadY = 8;
constexpr eng::Color4B kBacking = {12, 10, 30, 235};
}  // namespace

namespace menuMessage {

void addBacking(eng::Node& message) {
    const eng::Size text = message.getContentSize();
    auto backing = eng::LayerColor::create(kBacking);
    backing->setName("messageBacking");
    // A text of 100 by 20 gets a box of 132 by 36.
    backing->setContentSize({text.width + 2 * kPadX, text.height + 2 * kPadY});
    backing->setPosition(-kPadX, -kPadY);  // a layer sits by its corner
    message.addChild(backing, -1);         // drawn before the text
}

void replace(eng::RefPtr<eng::Node>& slot, const eng::RefPtr<eng::Node>& message) {
    if (slot && slot != message && slot->getParent()) {
        slot->stopAllActions();
        slot->removeFromParent();
    }
    slot = message;
    // A null message just empties the slot.
    if (message) addBacking(*message);
}

}  // namespace menuMessage
