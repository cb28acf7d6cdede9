// The scene-graph node: transform, look, children, lifecycle, timers and actions.
// Parents own their children through handles; a child knows its parent by a plain pointer.
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace eng {

class Action;
class Renderer;
struct Touch;

enum class TouchMode { OneByOne, AllAtOnce };

// The state only some node types have, as a node reports it about itself (the automation's
// dump); whatever a type leaves unset is not shown.
struct NodeState {
    std::optional<std::string> showing;  // the picture drawn now, when it can differ from picture()
    bool hasText = false;                // a text is shown even when empty
    std::optional<bool> selected;
    std::optional<bool> focused;
    std::optional<double> value;
    std::optional<bool> enabled;
};

class Node : public Ref {
  public:
    Node();
    ~Node() override;

    static RefPtr<Node> create() { return make<Node>(); }

    // What the automation's dump and selectors show.
    virtual const char* typeName() const { return "Node"; }
    virtual std::string picture() const { return {}; }
    virtual std::string text() const { return {}; }
    virtual void describe(NodeState& /*out*/) const {}

    // ---- transform ------------------------------------------------------
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(Size s) { contentSize_ = s; }
    Size getContentSize() const { return contentSize_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }
    // Layers and scenes are placed by their bottom-left corner; the anchor stays their pivot.
    void setIgnoreAnchorPointForPosition(bool v) { ignoreAnchor_ = v; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    // ---- look -----------------------------------------------------------
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& getName() const { return name_; }

    // ---- tree -----------------------------------------------------------
    void addChild(const RefPtr<Node>& child) { addChild(child, child->localZ_, child->tag_); }
    void addChild(const RefPtr<Node>& child, int zOrder) { addChild(child, zOrder, child->tag_); }
    void addChild(const RefPtr<Node>& child, int zOrder, int tag);
    // Removing stops the child's timers and actions (cleanup) unless told otherwise.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void reorderChild(Node* child, int zOrder);
    Node* getChildByTag(int tag) const;
    // Children in drawing order (z-order, then order of adding).
    const std::vector<RefPtr<Node>>& getChildren() const;
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    int getLocalZOrder() const { return localZ_; }
    void setLocalZOrder(int z);

    // ---- lifecycle --------------------------------------------------------
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops this node's and its children's timers and actions.
    virtual void cleanup();

    // ---- timers -------------------------------------------------------------
    using TimerCallback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = 0xFFFFFFFFu;
    // Every interval seconds (0 = every frame); the first call after delay (or after interval
    // when delay is 0); repeat = number of calls after the first.
    void schedule(TimerCallback cb, const std::string& key, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(TimerCallback cb, const std::string& key, float delay);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}

    // ---- actions --------------------------------------------------------------
    Action* runAction(const RefPtr<Action>& action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    std::size_t getNumberOfRunningActions() const;

    // ---- geometry -----------------------------------------------------------
    // Local (content) space to the parent's space.
    Affine nodeToParentTransform() const;
    // Local space to design (world) space.
    Affine nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // Local content box in the parent's space.
    Rect getBoundingBox() const;
    // Content box in design space.
    Rect worldBoundingBox() const;
    // Visible itself and through all its ancestors.
    bool isVisibleInTree() const;

    // ---- drawing --------------------------------------------------------------
    virtual void visit(Renderer& r, const Affine& parentTransform, float parentOpacity);
    virtual void draw(Renderer& /*r*/, const Affine& /*world*/, float /*opacity*/) {}

    // ---- input (targets the touch dispatcher offers touches to) ---------------
    void setTouchEnabled(bool v) { touchEnabled_ = v; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool v) { swallowTouches_ = v; }
    bool isSwallowTouches() const { return swallowTouches_; }
    void setTouchMode(TouchMode m) { touchMode_ = m; }
    TouchMode getTouchMode() const { return touchMode_; }
    // One-by-one: return true to claim the touch (later phases come here).
    // A node that clips its children's drawing (a scrolled list) clips their touches too: a
    // point outside its content box reaches none of them.
    virtual bool clipsChildren() const { return false; }
    virtual bool onTouchBegan(const Touch&) { return false; }
    virtual void onTouchMoved(const Touch&) {}
    virtual void onTouchEnded(const Touch&) {}
    virtual void onTouchCancelled(const Touch& t) { onTouchEnded(t); }
    // A scrolling list: a touch that one of its items claims is shown to the list too (began
    // and moved), and once the list takes it as a drag (takesOverTouch) the items get
    // onTouchCancelled and the rest of the touch goes to the list alone.
    virtual bool watchesItemTouches() const { return false; }
    virtual bool takesOverTouch() const { return false; }
    // The mouse wheel over the node, in notches (positive: away from the player); true when it
    // scrolled something.
    virtual bool onMouseWheel(Vec2 /*location*/, Vec2 /*notches*/) { return false; }
    // All-at-once: every phase arrives; nothing is claimed or swallowed.
    virtual void onTouchesBegan(const std::vector<Touch>&) {}
    virtual void onTouchesMoved(const std::vector<Touch>&) {}
    virtual void onTouchesEnded(const std::vector<Touch>&) {}
    void setKeypadEnabled(bool v) { keypadEnabled_ = v; }
    bool isKeypadEnabled() const { return keypadEnabled_; }
    virtual void onKeyBackClicked() {}
    // A key other than back (see TouchDispatcher::keyPressed for the codes).
    virtual void onKeyPressed(int /*key*/) {}

  protected:
    void sortChildren() const;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    int tag_ = -1;
    std::string name_;
    int localZ_ = 0;
    unsigned arrival_ = 0;
    Node* parent_ = nullptr;
    mutable std::vector<RefPtr<Node>> children_;
    mutable bool dirtyOrder_ = false;
    bool running_ = false;
    bool touchEnabled_ = false;
    bool swallowTouches_ = true;
    TouchMode touchMode_ = TouchMode::OneByOne;
    bool keypadEnabled_ = false;
};

// A layer: a node sized to the visible area, placed by its corner, that may listen to input.
class Layer : public Node {
  public:
    Layer();
    static RefPtr<Layer> create() { return make<Layer>(); }
    const char* typeName() const override { return "Layer"; }
    virtual bool init() { return true; }
};

// A layer filled with one colour.
class LayerColor : public Layer {
  public:
    explicit LayerColor(Color4B c = {0, 0, 0, 255}) : fill_(c) {}
    static RefPtr<LayerColor> create(Color4B c) { return make<LayerColor>(c); }
    const char* typeName() const override { return "LayerColor"; }
    void draw(Renderer& r, const Affine& world, float opacity) override;
    Color4B fill_;
};

class Scene : public Node {
  public:
    Scene();
    static RefPtr<Scene> create() { return make<Scene>(); }
    const char* typeName() const override { return "Scene"; }
};

}  // namespace eng
