#include "game/menus/menuMessage.h"

#include "game/ui/textBacking.h"

namespace {
constexpr float kPadX = 16, kPadY = 8;
}  // namespace

namespace menuMessage {

void addBacking(eng::Node& message) {
    textBacking::add(message, kPadX, kPadY);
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
