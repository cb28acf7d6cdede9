/*
 * Drives timed changes to nodes, such as moves, scalings, picture changes and callbacks.
 * ActionManager::update passes the frame time to the step of live actions on running nodes; a
 * simple action turns its elapsed time into a fraction from 0 to 1 and applies it in update, while
 * Sequence and the repeats hand the time to an inner action and carry on with what is left over.
 * startWithTarget must come before step, because it records the target and the starting values,
 * and stop clears the target. A step may add or remove actions, so removed entries are only marked
 * until the pass ends.
 */
#include "engine/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/Sprite.h"

namespace eng {

namespace {
// Slack in seconds for rounding: frame times that add up to a hair less than the duration still
// count as the end, instead of costing one more frame.
constexpr double kEpsilon = 1e-6;
}

// The fraction is capped at exactly 1, so the end value is reached however far a frame overshoots:
// 0.9 s of a 1 s action plus a step of 0.3 s gives 1, not 1.2. A duration of 0 goes straight to 1,
// which also avoids dividing by it.
void Action::step(float dt) {
    elapsed_ += dt;
    float t = (duration_ <= 0 || elapsed_ + kEpsilon >= duration_)
                  ? 1.0f
                  : static_cast<float>(elapsed_ / duration_);
    update(t);
}

// Uses the same slack as step, so the step that passes 1 to update is also the one that ends the
// action.
bool Action::isDone() const {
    return elapsed_ + kEpsilon >= duration_;
}

void MoveTo::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    from_ = t->getPosition();
}
void MoveTo::update(float t) {
    if (target_) target_->setPosition(from_ + (to_ - from_) * t);
}

void MoveBy::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    from_ = t->getPosition();
}
// Writes a position computed from the recorded start, not from the current one, so two MoveBy
// running together on a node overwrite each other instead of adding up.
void MoveBy::update(float t) {
    if (target_) target_->setPosition(from_ + by_ * t);
}

void ScaleTo::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    fromX_ = t->getScaleX();
    fromY_ = t->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(fromX_ + (toX_ - fromX_) * t);
    target_->setScaleY(fromY_ + (toY_ - fromY_) * t);
}

void ScaleBy::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    fromX_ = t->getScaleX();
    fromY_ = t->getScaleY();
}
void ScaleBy::update(float t) {
    if (!target_) return;
    target_->setScaleX(fromX_ + (fromX_ * byX_ - fromX_) * t);
    target_->setScaleY(fromY_ + (fromY_ * byY_ - fromY_) * t);
}

void RotateTo::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    from_ = t->getRotation();
}
void RotateTo::update(float t) {
    if (target_) target_->setRotation(from_ + (to_ - from_) * t);
}

void RotateBy::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    from_ = t->getRotation();
}
void RotateBy::update(float t) {
    if (target_) target_->setRotation(from_ + by_ * t);
}

// ---- Sequence ----------------------------------------------------------------

Sequence::Sequence(std::vector<ActionPtr> actions) : actions_(std::move(actions)) {
    // Null entries go first, because the loop below and the other methods dereference each action
    // unchecked.
    std::erase(actions_, nullptr);
    float d = 0;
    for (auto& a : actions_) d += a->getDuration();
    duration_ = d;
}

void Sequence::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    current_ = 0;
    if (!actions_.empty()) actions_[0]->startWithTarget(t);
}

void Sequence::step(float dt) {
    // Time left over by one action goes to the next in the same frame: with actions of 0.1 s and
    // 0.2 s, a step of 0.15 s finishes the first and puts 0.05 s into the second.
    double left = dt;
    while (current_ < actions_.size() && target_) {
        Action* a = actions_[current_].get();
        a->step(static_cast<float>(left));
        if (!a->isDone()) return;
        left = a->overflow();
        a->stop();
        // The step above may have stopped this sequence, for example through a CallFunc that
        // removes the node's actions; target_ is then null and nothing further may start.
        if (++current_ < actions_.size() && target_) actions_[current_]->startWithTarget(target_);
    }
}

void Sequence::stop() {
    if (current_ < actions_.size()) actions_[current_]->stop();
    Action::stop();
}

ActionPtr Sequence::clone() const {
    std::vector<ActionPtr> copies;
    for (auto& a : actions_) copies.push_back(a->clone());
    return create(std::move(copies));
}

// ---- Repeat ------------------------------------------------------------------

Repeat::Repeat(ActionPtr inner, unsigned times) : inner_(std::move(inner)), times_(times) {
    duration_ = inner_->getDuration() * static_cast<float>(times);
}

void Repeat::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    done_ = 0;
    if (times_ > 0) inner_->startWithTarget(t);
}

void Repeat::step(float dt) {
    double left = dt;
    while (done_ < times_ && target_) {
        inner_->step(static_cast<float>(left));
        if (!inner_->isDone()) return;
        left = inner_->overflow();
        inner_->stop();
        if (++done_ < times_ && target_) inner_->startWithTarget(target_);
    }
}

void Repeat::stop() {
    inner_->stop();
    Action::stop();
}

void RepeatForever::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    inner_->startWithTarget(t);
}

void RepeatForever::step(float dt) {
    // A long frame can cover several rounds: 0.25 s over an inner action of 0.1 s finishes two and
    // leaves the third at 0.05 s.
    double left = dt;
    // A zero-length inner action runs once per frame, never in an endless loop.
    for (int guard = 0; guard < 1000 && target_; ++guard) {
        inner_->step(static_cast<float>(left));
        if (!inner_->isDone()) return;
        left = inner_->overflow();
        inner_->stop();
        if (!target_) return;
        inner_->startWithTarget(target_);
        // With no time left, the round just started waits for the next frame.
        if (left <= 0) return;
    }
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

// ---- Ease --------------------------------------------------------------------

EaseElasticOut::EaseElasticOut(ActionPtr inner, float period)
    : Action(inner->getDuration()), inner_(std::move(inner)), period_(period) {}

void EaseElasticOut::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    inner_->startWithTarget(t);
}

float EaseElasticOut::ease(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    float s = period / 4;
    // A sine wave that dies away around 1. With a period of 0.3, s is 0.075: the curve crosses 1
    // at t = 0.075 and at t = 0.15 reaches about 1.35, as the sine is 1 and the damping 2 to the
    // power -1.5.
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * 6.2831853f / period) + 1.0f;
}

void EaseElasticOut::update(float t) {
    inner_->update(ease(t, period_));
}

void EaseElasticOut::stop() {
    inner_->stop();
    Action::stop();
}

// ---- Animate -----------------------------------------------------------------

Animate::Animate(RefPtr<Animation> a) : animation_(std::move(a)) {
    duration_ = animation_->delayPerUnit * static_cast<float>(animation_->frames.size());
}

void Animate::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    shown_ = -1;
    if (auto* s = dynamic_cast<Sprite*>(t)) original_ = s->picture();
}

void Animate::update(float t) {
    auto* s = dynamic_cast<Sprite*>(target_);
    if (!s || animation_->frames.empty()) return;
    int n = static_cast<int>(animation_->frames.size());
    // With 4 frames, t = 0.5 gives index 2; t = 1 would give 4, past the end, so it is held at 3.
    int idx = std::min(n - 1, static_cast<int>(t * static_cast<float>(n)));
    if (idx != shown_) {
        shown_ = idx;
        s->setTexture(animation_->frames[static_cast<size_t>(idx)]);
    }
}

// The picture must go back before Action::stop, which clears the target. This also happens when
// the action is removed before its end.
void Animate::stop() {
    if (auto* s = dynamic_cast<Sprite*>(target_);
        s && animation_->restoreOriginalFrame && !original_.empty())
        s->setTexture(original_);
    Action::stop();
}

void ProgressTo::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    if (auto* p = dynamic_cast<ProgressTimer*>(t)) from_ = p->getPercentage();
}

void ProgressTo::update(float t) {
    if (auto* p = dynamic_cast<ProgressTimer*>(target_))
        p->setPercentage(from_ + (to_ - from_) * t);
}

// ---- instant -----------------------------------------------------------------

void CallFunc::update(float) {
    if (called_) return;
    called_ = true;
    if (fn_) fn_();
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
void RemoveSelf::update(float) {
    if (target_) {
        // ActionManager::update holds a reference to the node during the step, so leaving the
        // parent does not free it in the middle of the call.
        Node* t = target_;
        t->removeFromParent(true);
    }
}

// ---- manager -------------------------------------------------------------------

void ActionManager::add(const ActionPtr& action, Node* target) {
    if (!action || !target) return;
    entries_.push_back(Entry{action, target, true});
    action->startWithTarget(target);
}

void ActionManager::removeAllFromTarget(Node* target) {
    for (auto& e : entries_)
        if (e.alive && e.target == target) {
            e.alive = false;
            e.action->stop();
        }
    if (!updating_) std::erase_if(entries_, [](const Entry& e) { return !e.alive; });
}

void ActionManager::remove(Action* action) {
    for (auto& e : entries_)
        if (e.alive && e.action.get() == action) {
            e.alive = false;
            e.action->stop();
        }
    if (!updating_) std::erase_if(entries_, [](const Entry& e) { return !e.alive; });
}

void ActionManager::removeByTag(int tag, Node* target) {
    for (auto& e : entries_)
        if (e.alive && e.target == target && e.action->getTag() == tag) {
            e.alive = false;
            e.action->stop();
            break;
        }
    if (!updating_) std::erase_if(entries_, [](const Entry& e) { return !e.alive; });
}

// Calls no stop, unlike the other removals, so an Animate does not put the original picture back.
void ActionManager::removeAll() {
    for (auto& e : entries_) e.alive = false;
    if (!updating_) entries_.clear();
}

std::size_t ActionManager::countForTarget(const Node* target) const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [target](const Entry& e) { return e.alive && e.target == target; }));
}

void ActionManager::update(float dt) {
    updating_ = true;
    // The count is taken before the loop, so actions added during this pass get their first step
    // in the next one.
    std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!entries_[i].alive || !entries_[i].target->isRunning()) continue;
        RefPtr<Node> keep(entries_[i].target);
        // A step may add entries and make the vector reallocate, so the action is held by its own
        // reference and the entry is looked up again by index.
        ActionPtr action = entries_[i].action;
        action->step(dt);
        // The step may itself have removed this action; its entry is then already dead and is left
        // to the sweep below.
        if (entries_[i].alive && action->isDone()) {
            entries_[i].alive = false;
            action->stop();
        }
    }
    updating_ = false;
    std::erase_if(entries_, [](const Entry& e) { return !e.alive; });
}

}  // namespace eng
