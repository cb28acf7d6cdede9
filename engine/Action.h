// Timed actions run on nodes, and the manager that steps them each frame.
// An action is owned by the manager while it runs; the target is not kept alive by it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace eng {

class Node;

// Base of the actions. A subclass either applies a fraction in update or overrides step and isDone
// to run inner actions. An instance holds one target and one progress, so it cannot run on two
// nodes at once; clone gives the second node its own.
class Action : public Ref {
  public:
    virtual void startWithTarget(Node* target) {
        // Setting the clock back to zero is what lets Repeat run the same inner instance again.
        target_ = target;
        elapsed_ = 0;
    }
    // Advances by dt seconds.
    virtual void step(float dt);
    // t runs from 0 to 1 over the duration.
    virtual void update(float /*t*/) {}
    // A zero-length action counts as done even before its first step, so callers step first and
    // ask afterwards.
    virtual bool isDone() const;
    // Actions that change the target check target_ first, so an update after stop leaves the node
    // alone.
    virtual void stop() { target_ = nullptr; }
    // A fresh copy that can run on another target (Repeat and Sequence restart children).
    virtual RefPtr<Action> clone() const = 0;

    float getDuration() const { return duration_; }
    // Time run past the end, handed to whatever follows in a sequence.
    double overflow() const { return elapsed_ > duration_ ? elapsed_ - duration_ : 0; }
    Node* getTarget() const { return target_; }
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }

  protected:
    explicit Action(float duration = 0) : duration_(duration) {}
    Node* target_ = nullptr;
    float duration_;
    // A double, so that many small frame times add up with little rounding error.
    double elapsed_ = 0;
    // Actions without a tag share -1, so removeByTag with -1 ends the first untagged one on the
    // node.
    int tag_ = -1;
};

using ActionPtr = RefPtr<Action>;

// Moves in a straight line to to_. The start is read in startWithTarget rather than at creation,
// so in a Sequence the move begins where the previous action left the node.
class MoveTo : public Action {
  public:
    MoveTo(float d, Vec2 to) : Action(d), to_(to) {}
    static ActionPtr create(float d, Vec2 to) { return make<MoveTo>(d, to); }
    void startWithTarget(Node* t) override;
    void update(float t) override;
    ActionPtr clone() const override { return create(duration_, to_); }

  protected:
    Vec2 from_, to_;
};

// Shifts the node by an offset from where it stands at the start; a clone keeps the offset but
// reads its own start.
class MoveBy : public Action {
  public:
    MoveBy(float d, Vec2 by) : Action(d), by_(by) {}
    static ActionPtr create(float d, Vec2 by) { return make<MoveBy>(d, by); }
    void startWithTarget(Node* t) override;
    void update(float t) override;
    ActionPtr clone() const override { return create(duration_, by_); }

  private:
    Vec2 from_, by_;
};

class ScaleTo : public Action {
  public:
    ScaleTo(float d, float sx, float sy) : Action(d), toX_(sx), toY_(sy) {}
    static ActionPtr create(float d, float s) { return make<ScaleTo>(d, s, s); }
    static ActionPtr create(float d, float sx, float sy) { return make<ScaleTo>(d, sx, sy); }
    void startWithTarget(Node* t) override;
    void update(float t) override;
    ActionPtr clone() const override { return create(duration_, toX_, toY_); }

  private:
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

// The values are factors on the scale at the start: from 2 with a factor of 1.5 the node ends at 3
// and passes 2.5 halfway.
class ScaleBy : public Action {
  public:
    ScaleBy(float d, float sx, float sy) : Action(d), byX_(sx), byY_(sy) {}
    static ActionPtr create(float d, float s) { return make<ScaleBy>(d, s, s); }
    static ActionPtr create(float d, float sx, float sy) { return make<ScaleBy>(d, sx, sy); }
    void startWithTarget(Node* t) override;
    void update(float t) override;
    ActionPtr clone() const override { return create(duration_, byX_, byY_); }

  private:
    float fromX_ = 1, fromY_ = 1, byX_, byY_;
};

// Turns linearly and does not look for the shorter way round: from 350 to 10 it goes back through
// 340 degrees.
class RotateTo : public Action {
  public:
    RotateTo(float d, float deg) : Action(d), to_(deg) {}
    static ActionPtr create(float d, float deg) { return make<RotateTo>(d, deg); }
    void startWithTarget(Node* t) override;
    void update(float t) override;
    ActionPtr clone() const override { return create(duration_, to_); }

  private:
    float from_ = 0, to_;
};

class RotateBy : public Action {
  public:
    RotateBy(float d, float deg) : Action(d), by_(deg) {}
    static ActionPtr create(float d, float deg) { return make<RotateBy>(d, deg); }
    void startWithTarget(Node* t) override;
    void update(float t) override;
    ActionPtr clone() const override { return create(duration_, by_); }

  private:
    float from_ = 0, by_;
};

// Keeps the base's empty update, so only time passes.
class DelayTime : public Action {
  public:
    explicit DelayTime(float d) : Action(d) {}
    static ActionPtr create(float d) { return make<DelayTime>(d); }
    ActionPtr clone() const override { return create(duration_); }
};

// Runs its actions one after another.
class Sequence : public Action {
  public:
    explicit Sequence(std::vector<ActionPtr> actions);
    static ActionPtr create(std::vector<ActionPtr> actions) {
        return make<Sequence>(std::move(actions));
    }
    void startWithTarget(Node* t) override;
    void step(float dt) override;
    // Progress is the number of finished children, since step does not advance elapsed_ here. An
    // empty sequence is done at once.
    bool isDone() const override { return current_ >= actions_.size(); }
    void stop() override;
    ActionPtr clone() const override;

  private:
    std::vector<ActionPtr> actions_;
    std::size_t current_ = 0;
};

// Runs an action a number of times.
class Repeat : public Action {
  public:
    // inner must not be null, as its duration is read straight away: three rounds of 0.5 s give
    // 1.5 s.
    Repeat(ActionPtr inner, unsigned times);
    static ActionPtr create(ActionPtr inner, unsigned times) {
        return make<Repeat>(std::move(inner), times);
    }
    void startWithTarget(Node* t) override;
    void step(float dt) override;
    // With times_ at 0 this holds from the start, and inner is never started.
    bool isDone() const override { return done_ >= times_; }
    void stop() override;
    ActionPtr clone() const override { return create(inner_->clone(), times_); }

  private:
    ActionPtr inner_;
    unsigned times_, done_ = 0;
};

// Restarts inner until it is stopped. It never reports done, so an action placed after it in a
// Sequence does not get its turn.
class RepeatForever : public Action {
  public:
    explicit RepeatForever(ActionPtr inner) : inner_(std::move(inner)) {}
    static ActionPtr create(ActionPtr inner) { return make<RepeatForever>(std::move(inner)); }
    void startWithTarget(Node* t) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    ActionPtr clone() const override { return create(inner_->clone()); }

  private:
    ActionPtr inner_;
};

// Elastic ease-out of an inner action's progress.
class EaseElasticOut : public Action {
  public:
    // Takes over inner's duration and calls its update directly with the eased fraction. inner
    // must therefore do its work in update; a Sequence or Repeat, which works in step, would do
    // nothing here.
    EaseElasticOut(ActionPtr inner, float period);
    static ActionPtr create(ActionPtr inner, float period = 0.3f) {
        return make<EaseElasticOut>(std::move(inner), period);
    }
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    ActionPtr clone() const override { return create(inner_->clone(), period_); }
    // Fixed at 0 and 1 at the two ends. In between the result can exceed 1, which carries inner
    // past its goal and back.
    static float ease(float t, float period);

  private:
    ActionPtr inner_;
    float period_;
};

// Frames of a sprite animation: pictures shown in turn, delay seconds each.
class Animation : public Ref {
  public:
    std::vector<std::string> frames;
    float delayPerUnit = 0.1f;
    bool restoreOriginalFrame = false;
    static RefPtr<Animation> create(std::vector<std::string> frames, float delay,
                                    bool restore = false) {
        auto a = make<Animation>();
        a->frames = std::move(frames);
        a->delayPerUnit = delay;
        a->restoreOriginalFrame = restore;
        return a;
    }
};

// Changes the picture of a Sprite; on another kind of node only the time passes. The duration is
// the delay times the number of frames, so 4 frames at 0.1 s take 0.4 s.
class Animate : public Action {
  public:
    explicit Animate(RefPtr<Animation> a);
    static ActionPtr create(RefPtr<Animation> a) { return make<Animate>(std::move(a)); }
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    // Copies share one Animation, which Animate only reads.
    ActionPtr clone() const override { return create(animation_); }

  private:
    RefPtr<Animation> animation_;
    std::string original_;
    // Index of the frame last set, or -1 before the first, so the texture is set only when the
    // index changes.
    int shown_ = -1;
};

// Moves a progress bar to a percentage.
class ProgressTo : public Action {
  public:
    ProgressTo(float d, float percent) : Action(d), to_(percent) {}
    static ActionPtr create(float d, float percent) { return make<ProgressTo>(d, percent); }
    // Reads the start percentage from a ProgressTimer; on other nodes the action has no effect.
    void startWithTarget(Node* t) override;
    void update(float t) override;
    ActionPtr clone() const override { return create(duration_, to_); }

  private:
    float from_ = 0, to_;
};

// Instant actions.
class CallFunc : public Action {
  public:
    explicit CallFunc(std::function<void()> f) : fn_(std::move(f)) {}
    static ActionPtr create(std::function<void()> f) { return make<CallFunc>(std::move(f)); }
    void update(float t) override;
    ActionPtr clone() const override { return create(fn_); }

  private:
    std::function<void()> fn_;
    // Set before fn_ is called, so a nested update cannot call it twice. A clone starts with its
    // own cleared flag.
    bool called_ = false;
};

// Has a duration of 0, so its first step calls update with 1 and finishes it, and a Sequence
// passes the whole step time on to the next action.
class Show : public Action {
  public:
    static ActionPtr create() { return make<Show>(); }
    void update(float t) override;
    ActionPtr clone() const override { return create(); }
};

class Hide : public Action {
  public:
    static ActionPtr create() { return make<Hide>(); }
    void update(float t) override;
    ActionPtr clone() const override { return create(); }
};

class RemoveSelf : public Action {
  public:
    static ActionPtr create() { return make<RemoveSelf>(); }
    void update(float t) override;
    ActionPtr clone() const override { return create(); }
};

// Steps every running action once per frame.
class ActionManager {
  public:
    // Starts the action at once, so starting values are read now, but leaves the first step to
    // update. A null action or target is ignored.
    void add(const ActionPtr& action, Node* target);
    void removeAllFromTarget(Node* target);
    void remove(Action* action);
    // Ends at most one action, the earliest added that matches.
    void removeByTag(int tag, Node* target);
    void removeAll();
    // Skips entries already removed, which stay in the list while update runs.
    std::size_t countForTarget(const Node* target) const;
    void update(float dt);

  private:
    struct Entry {
        ActionPtr action;
        // Not owned, and update dereferences it while alive is set, so a node's entries must be
        // removed before the node is destroyed.
        Node* target;
        bool alive;
    };
    std::vector<Entry> entries_;
    // True while update walks entries_. Removals then only mark entries, since erasing would shift
    // the indexes in use.
    bool updating_ = false;
};

}  // namespace eng
