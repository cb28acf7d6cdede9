#include "engine/Input.h"

#include <algorithm>
#include <functional>

#include "engine/Director.h"
#include "engine/Node.h"

namespace eng {

namespace {
// Walks visible nodes in drawing order, collecting input targets.
void collect(Node* n, std::vector<Node*>& out, bool keys) {
    if (!keys && !n->isVisible()) return;
    const auto& kids = n->getChildren();
    std::size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collect(kids[i].get(), out, keys);
    if (keys ? n->isKeypadEnabled() : n->isTouchEnabled()) out.push_back(n);
    for (; i < kids.size(); ++i) collect(kids[i].get(), out, keys);
}
// Whether a clipping ancestor hides the point from n (an item scrolled out of its list).
bool clippedAway(const Node* n, Vec2 world) {
    for (const Node* a = n->getParent(); a; a = a->getParent()) {
        if (!a->clipsChildren()) continue;
        Vec2 p = a->convertToNodeSpace(world);
        Size s = a->getContentSize();
        if (p.x < 0 || p.y < 0 || p.x > s.width || p.y > s.height) return true;
    }
    return false;
}
}  // namespace

std::vector<Node*> TouchDispatcher::targetsTopmostFirst(Node* root) {
    std::vector<Node*> out;
    if (root) collect(root, out, false);
    std::reverse(out.begin(), out.end());
    return out;
}

void TouchDispatcher::touchBegan(int id, Vec2 location) {
    Director& d = Director::shared();
    if (d.isInTransition()) return;
    Scene* scene = d.getRunningScene();
    if (!scene) return;
    Claim claim;
    claim.touch = Touch{id, location, location, location};
    // Hold every target: a handler may tear down the nodes below it.
    std::vector<RefPtr<Node>> targets;
    for (Node* n : targetsTopmostFirst(scene)) targets.emplace_back(n);
    for (auto& n : targets) {
        if (!n->isRunning() || !n->isTouchEnabled() || !n->isVisibleInTree()) continue;
        if (clippedAway(n.get(), location)) continue;
        if (n->getTouchMode() == TouchMode::AllAtOnce) {
            claim.all.push_back(n);
            n->onTouchesBegan({claim.touch});
            continue;
        }
        if (n->onTouchBegan(claim.touch)) {
            claim.claimed.push_back(n);
            if (n->isSwallowTouches()) break;
        }
    }
    claims_[id] = std::move(claim);
}

void TouchDispatcher::touchMoved(int id, Vec2 location) {
    finish(id, location, Phase::Moved);
}
void TouchDispatcher::touchEnded(int id, Vec2 location) {
    finish(id, location, Phase::Ended);
}
void TouchDispatcher::touchCancelled(int id, Vec2 location) {
    finish(id, location, Phase::Cancelled);
}

void TouchDispatcher::finish(int id, Vec2 location, Phase phase) {
    auto it = claims_.find(id);
    if (it == claims_.end()) return;
    it->second.touch.previous = it->second.touch.location;
    it->second.touch.location = location;
    Claim c = it->second;  // handlers may start new touches
    if (phase != Phase::Moved) claims_.erase(id);
    for (auto& n : c.claimed) {
        if (!n->isRunning()) continue;
        if (phase == Phase::Moved)
            n->onTouchMoved(c.touch);
        else if (phase == Phase::Ended)
            n->onTouchEnded(c.touch);
        else
            n->onTouchCancelled(c.touch);
    }
    for (auto& n : c.all) {
        if (!n->isRunning()) continue;
        if (phase == Phase::Moved)
            n->onTouchesMoved({c.touch});
        else
            n->onTouchesEnded({c.touch});
    }
}

int TouchDispatcher::keyBack() {
    Director& d = Director::shared();
    Scene* scene = d.getRunningScene();
    if (!scene || d.isInTransition()) return 0;
    std::vector<Node*> raw;
    collect(scene, raw, true);
    std::reverse(raw.begin(), raw.end());
    std::vector<RefPtr<Node>> targets(raw.begin(), raw.end());
    int n = 0;
    for (auto& t : targets) {
        if (!t->isRunning() || !t->isKeypadEnabled()) continue;
        t->onKeyBackClicked();
        ++n;
    }
    return n;
}

}  // namespace eng
