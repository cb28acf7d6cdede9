/*
 * Keeps the scene tree: who is whose child, in what order children are drawn, and when they enter
 * and leave the running scene. Adding or removing a child of a running node sends the lifecycle
 * callbacks down its subtree at once. Timers and actions are handed on to the Director's scheduler
 * and action manager with the node as the key. Transforms are worked out from the parent chain on
 * each call, while visit() carries transform and opacity down as it draws.
 */
#include "engine/Node.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace eng {

namespace {
// Gives a rising number that settles the order between siblings of equal z: the later arrival is
// drawn on top.
unsigned nextArrival() {
    static unsigned n = 0;
    return ++n;
}
}  // namespace

Node::Node() = default;

Node::~Node() {
    // Children outlive nothing: detach them so they don't point at us.
    for (auto& c : children_) c->parent_ = nullptr;
    // Timers and actions are registered under this address, so they have to go before it becomes
    // invalid.
    Director::shared().getScheduler().unscheduleAll(this);
    Director::shared().getActionManager().removeAllFromTarget(this);
}

void Node::addChild(const RefPtr<Node>& child, int zOrder, int tag) {
    if (!child || child.get() == this) return;
    // A node has one parent at a time. Moving it passes false for cleanup, so its timers and
    // actions survive the move.
    if (child->parent_) child->removeFromParent(false);
    child->parent_ = this;
    child->localZ_ = zOrder;
    child->tag_ = tag;
    child->arrival_ = nextArrival();
    children_.push_back(child);
    dirtyOrder_ = true;
    // The child missed the parent's own enter, so it gets both callbacks now. Under a parent that
    // isn't running it waits for the parent's onEnter().
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const RefPtr<Node>& c) { return c.get() == child; });
    if (it == children_.end()) return;
    RefPtr<Node> keep = *it;  // survive the erase until the callbacks ran
    if (running_) {
        keep->onExitTransitionDidStart();
        keep->onExit();
    }
    // Stops timers and actions in the whole subtree; pass false to put the child back later with
    // them intact.
    if (cleanup) keep->cleanup();
    keep->parent_ = nullptr;
    // The list may have changed inside onExit.
    auto again = std::find(children_.begin(), children_.end(), keep);
    if (again != children_.end()) children_.erase(again);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // removeChild() erases from children_, so the loop walks a copy.
    auto kids = children_;
    for (auto& c : kids) removeChild(c.get(), cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int zOrder) {
    child->localZ_ = zOrder;
    // A new arrival number puts the child above siblings of the same z, even when its z is
    // unchanged.
    child->arrival_ = nextArrival();
    dirtyOrder_ = true;
}

void Node::setLocalZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        localZ_ = z;
}

Node* Node::getChildByTag(int tag) const {
    for (auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

// Sorting waits until the order is needed, so adding many children costs one sort.
void Node::sortChildren() const {
    if (!dirtyOrder_) return;
    std::stable_sort(children_.begin(), children_.end(),
                     [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
                         // Children with (z, arrival) of (0, 5), (0, 7) and (-1, 9) end up as (-1,
                         // 9), (0, 5), (0, 7).
                         if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
                         return a->arrival_ < b->arrival_;
                     });
    dirtyOrder_ = false;
}

const std::vector<RefPtr<Node>>& Node::getChildren() const {
    sortChildren();
    // This is the live list, not a copy: adding or removing children while iterating over it
    // breaks the iterators.
    return children_;
}

// Lifecycle callbacks walk a copy: a callback may add or remove children.
void Node::onEnter() {
    // Set before the walk: a child added by a callback then enters through addChild(), and not
    // being in the copy it doesn't enter twice.
    running_ = true;
    auto kids = getChildren();
    for (auto& c : kids) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    auto kids = getChildren();
    for (auto& c : kids) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    auto kids = getChildren();
    for (auto& c : kids) c->onExitTransitionDidStart();
}

void Node::onExit() {
    // Cleared before the walk, so a child removed by a callback gets no second onExit() from
    // removeChild().
    running_ = false;
    auto kids = getChildren();
    for (auto& c : kids) c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    auto kids = children_;
    for (auto& c : kids) c->cleanup();
}

// ---- timers --------------------------------------------------------------------

void Node::schedule(TimerCallback cb, const std::string& key, float interval, unsigned repeat,
                    float delay) {
    Director::shared().getScheduler().schedule(this, key, std::move(cb), interval, repeat, delay);
}

void Node::scheduleOnce(TimerCallback cb, const std::string& key, float delay) {
    schedule(std::move(cb), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) {
    Director::shared().getScheduler().unschedule(this, key);
}

void Node::unscheduleAllCallbacks() {
    Director::shared().getScheduler().unscheduleAll(this);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::shared().getScheduler().isScheduled(this, key);
}

void Node::scheduleUpdate() {
    Director::shared().getScheduler().scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    Director::shared().getScheduler().unscheduleUpdate(this);
}

// ---- actions -------------------------------------------------------------------

Action* Node::runAction(const RefPtr<Action>& action) {
    Director::shared().getActionManager().add(action, this);
    return action.get();
}

void Node::stopAllActions() {
    Director::shared().getActionManager().removeAllFromTarget(this);
}

void Node::stopAction(Action* action) {
    Director::shared().getActionManager().remove(action);
}

void Node::stopActionByTag(int tag) {
    Director::shared().getActionManager().removeByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return Director::shared().getActionManager().countForTarget(this);
}

// ---- geometry ------------------------------------------------------------------

Affine Node::nodeToParentTransform() const {
    // The anchor as a point in local units: anchor (0.5, 0.5) on a 100 by 40 node gives (50, 20).
    Vec2 ap{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    // Placed by the anchor, or by the corner for layers; always turned and scaled about the anchor.
    Vec2 at = ignoreAnchor_ ? position_ + ap : position_;
    // Read from right to left: move the anchor to the origin, scale, rotate, then move it into
    // place. Unturned and unscaled at position (200, 100), that node has its corner at (150, 80),
    // or at (200, 100) when the anchor is ignored.
    return Affine::translate(at.x, at.y) * Affine::rotate(rotation_) *
           Affine::scale(scaleX_, scaleY_) * Affine::translate(-ap.x, -ap.y);
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    // Each parent goes on the left, so the node's own transform is applied first and the root's
    // last.
    for (Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    return nodeToWorldTransform().inverse().apply(world);
}

Vec2 Node::convertToWorldSpace(Vec2 local) const {
    return nodeToWorldTransform().apply(local);
}

Rect Node::getBoundingBox() const {
    return transformRect(Rect(0, 0, contentSize_.width, contentSize_.height),
                         nodeToParentTransform());
}

Rect Node::worldBoundingBox() const {
    return transformRect(Rect(0, 0, contentSize_.width, contentSize_.height),
                         nodeToWorldTransform());
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// ---- drawing ---------------------------------------------------------------------

void Node::visit(Renderer& r, const Affine& parentTransform, float parentOpacity) {
    // Returning here hides the whole subtree, since children are reached through this call.
    if (!visible_) return;
    RefPtr<Node> keep(this);
    Affine world = parentTransform * nodeToParentTransform();
    // Opacity multiplies down the tree: 128 inside 128 comes to about a quarter.
    float opacity = parentOpacity * static_cast<float>(opacity_) / 255.0f;
    const auto& kids = getChildren();
    r.enterNode(*this, opacity);
    std::size_t i = 0;
    // Children with negative z go behind the node's own drawing, the rest in front. The list is
    // sorted, so i marks where the second loop picks up.
    for (; i < kids.size() && kids[i]->localZ_ < 0; ++i) kids[i]->visit(r, world, opacity);
    draw(r, world, opacity);
    for (; i < kids.size(); ++i) kids[i]->visit(r, world, opacity);
    r.leaveNode(*this);
}

// ---- Layer, LayerColor, Scene -----------------------------------------------------

Layer::Layer() {
    // Position means the bottom-left corner here, while the centre anchor still serves for turning
    // and scaling.
    ignoreAnchor_ = true;
    anchor_ = {0.5f, 0.5f};
    // Read once; a later change of the visible size doesn't reach this layer.
    contentSize_ = Director::shared().getVisibleSize();
}

void LayerColor::draw(Renderer& r, const Affine& world, float opacity) {
    Color4B c = fill_;
    // The fill's own alpha is scaled by the inherited opacity: 200 at 0.5 gives 100.
    c.a = static_cast<uint8_t>(static_cast<float>(c.a) * opacity);
    r.fillRect(Rect(0, 0, contentSize_.width, contentSize_.height), world, c);
}

Scene::Scene() {
    ignoreAnchor_ = true;
    anchor_ = {0.5f, 0.5f};
    contentSize_ = Director::shared().getVisibleSize();
}

}  // namespace eng
