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
    watchItems(claim);
    claims_[id] = std::move(claim);
}

// The scrolling lists around the items that claimed a touch see it begin too, so that a drag
// that starts on an item still scrolls its list.
void TouchDispatcher::watchItems(Claim& claim) {
    std::vector<RefPtr<Node>> lists;
    for (auto& n : claim.claimed)
        for (Node* a = n->getParent(); a; a = a->getParent())
            if (a->watchesItemTouches() && std::find(lists.begin(), lists.end(), a) == lists.end())
                lists.emplace_back(a);
    for (auto& list : lists) {
        if (std::find(claim.claimed.begin(), claim.claimed.end(), list) != claim.claimed.end())
            continue;
        if (!list->isRunning() || !list->isTouchEnabled() || !list->isVisibleInTree()) continue;
        if (list->onTouchBegan(claim.touch)) claim.watchers.push_back(list);
    }
}

bool TouchDispatcher::mouseWheel(Vec2 location, Vec2 notches) {
    Director& d = Director::shared();
    if (d.isInTransition()) return false;
    Scene* scene = d.getRunningScene();
    if (!scene) return false;
    std::vector<Node*> raw;
    collect(scene, raw, false);
    std::reverse(raw.begin(), raw.end());
    std::vector<RefPtr<Node>> targets(raw.begin(), raw.end());
    for (auto& n : targets) {
        if (!n->isRunning() || !n->isTouchEnabled() || !n->isVisibleInTree()) continue;
        if (clippedAway(n.get(), location)) continue;
        if (n->onMouseWheel(location, notches)) return true;
    }
    return false;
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
    if (phase == Phase::Moved) {
        // A list that takes the touch over as a drag: its items let go of it.
        for (auto& list : std::vector<RefPtr<Node>>(it->second.watchers)) {
            if (!list->isRunning()) continue;
            list->onTouchMoved(it->second.touch);
            if (!list->takesOverTouch()) continue;
            Claim& live = claims_[id];
            std::vector<RefPtr<Node>> items = std::move(live.claimed);
            live.claimed = {list};
            live.watchers.clear();
            for (auto& item : items)
                if (item->isRunning()) item->onTouchCancelled(live.touch);
            return;
        }
        it = claims_.find(id);
        if (it == claims_.end()) return;
    }
    Claim c = it->second;  // handlers may start new touches
    if (phase != Phase::Moved) claims_.erase(id);
    // A list that only watched lets go: the item that claimed the touch acts on it.
    if (phase != Phase::Moved)
        for (auto& list : c.watchers)
            if (list->isRunning()) list->onTouchCancelled(c.touch);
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

namespace {

// Every running layer listening to keys, topmost first; each kept alive while it is called.
template <class Call>
int toKeyListeners(Call&& call) {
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
        call(*t);
        ++n;
    }
    return n;
}

}  // namespace

int TouchDispatcher::keyBack() {
    return toKeyListeners([](Node& n) { n.onKeyBackClicked(); });
}

int TouchDispatcher::keyPressed(int key) {
    return toKeyListeners([key](Node& n) { n.onKeyPressed(key); });
}

}  // namespace eng
