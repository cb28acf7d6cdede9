// Touch and back-key dispatch. A touch goes to the topmost visible, enabled target first;
// a one-by-one target that claims it gets the rest of that touch and, when it swallows,
// hides it from the targets below. The back key and other keys go to every layer listening
// to keys.
#pragma once

#include <map>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace eng {

class Node;

struct Touch {
    int id = 0;
    Vec2 location;  // design units, origin bottom left
    Vec2 start;     // where it began
    Vec2 previous;  // the location before the last move
    Vec2 delta() const { return location - previous; }
};

class TouchDispatcher {
  public:
    void touchBegan(int id, Vec2 location);
    void touchMoved(int id, Vec2 location);
    void touchEnded(int id, Vec2 location);
    void touchCancelled(int id, Vec2 location);
    // The mouse wheel at a point: to the topmost visible node under it that scrolls; false
    // when none did.
    bool mouseWheel(Vec2 location, Vec2 notches);
    // Returns the number of listeners that received it.
    int keyBack();
    // Any other key, to the same listeners: 'a' to 'z', '0' to '9', ' ' and '\r' (Enter).
    int keyPressed(int key);
    void reset() { claims_.clear(); }

    // Touch targets of the running scene, topmost first.
    static std::vector<Node*> targetsTopmostFirst(Node* root);

  private:
    enum class Phase { Moved, Ended, Cancelled };
    void finish(int id, Vec2 location, Phase phase);
    struct Claim;
    void watchItems(Claim& claim);
    struct Claim {
        Touch touch;
        std::vector<RefPtr<Node>> claimed;   // one-by-one targets that took the touch
        std::vector<RefPtr<Node>> watchers;  // scrolling lists around a claimed item
        std::vector<RefPtr<Node>> all;       // all-at-once targets that saw it begin
    };
    std::map<int, Claim> claims_;
};

}  // namespace eng
