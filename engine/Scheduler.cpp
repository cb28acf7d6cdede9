/*
 * Keeps named timers and per-frame update calls for nodes and runs them from update(). Code called
 * during that run may schedule or unschedule, so new entries go to the added_ lists, ended timers
 * are only marked dead, and dropped update targets become null. The end of update() then sweeps
 * the lists and merges the additions. Targets are raw pointers, so a node has to be taken out with
 * unscheduleAll before it goes away.
 */
#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/Node.h"

namespace eng {

namespace {
constexpr double kEpsilon = 1e-6;  // frame sums like 15 × 1/60 land a hair short of 0.25
}

void Scheduler::schedule(Node* target, const std::string& key, Callback cb, float interval,
                         unsigned repeat, float delay) {
    // Scheduling the same key again only changes its interval, as a restart.
    unschedule(target, key);
    Timer t{target, key, std::move(cb), interval, delay, repeat};
    (updating_ ? added_ : timers_).push_back(std::move(t));
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    for (auto* list : {&timers_, &added_})
        for (auto& t : *list)
            if (t.alive && t.target == target && t.key == key) t.alive = false;
    if (!updating_) std::erase_if(timers_, [](const Timer& t) { return !t.alive; });
}

void Scheduler::unscheduleAll(Node* target) {
    for (auto* list : {&timers_, &added_})
        for (auto& t : *list)
            if (t.target == target) t.alive = false;
    // Nulled rather than erased, since update() may be walking this list by index.
    std::replace(updates_.begin(), updates_.end(), target, static_cast<Node*>(nullptr));
    std::erase(updatesAdded_, target);
    if (!updating_) {
        std::erase_if(timers_, [](const Timer& t) { return !t.alive; });
        std::erase(updates_, nullptr);
    }
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    for (auto* list : {&timers_, &added_})
        for (auto& t : *list)
            if (t.alive && t.target == target && t.key == key) return true;
    return false;
}

void Scheduler::scheduleUpdate(Node* target) {
    if (std::find(updates_.begin(), updates_.end(), target) != updates_.end()) return;
    if (std::find(updatesAdded_.begin(), updatesAdded_.end(), target) != updatesAdded_.end())
        return;
    (updating_ ? updatesAdded_ : updates_).push_back(target);
}

void Scheduler::unscheduleUpdate(Node* target) {
    std::replace(updates_.begin(), updates_.end(), target, static_cast<Node*>(nullptr));
    std::erase(updatesAdded_, target);
    if (!updating_) std::erase(updates_, nullptr);
}

void Scheduler::update(float dt) {
    updating_ = true;
    // Walked by index over a list that schedule() doesn't grow meanwhile, so t stays valid.
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        Timer& t = timers_[i];
        if (!t.alive || !t.target->isRunning()) continue;
        t.elapsed += dt;
        // The first call waits for delay if one is set, later ones for interval.
        double due = t.firstDone ? t.interval : (t.delay > 0 ? t.delay : t.interval);
        if (t.elapsed + kEpsilon < due) continue;
        // The excess carries over: with interval 0.25 and frames of 0.1, the third frame reaches
        // 0.3, fires and leaves 0.05. A timer fires at most once per update.
        t.elapsed = due > 0 ? std::max(0.0, t.elapsed - due) : 0;
        t.firstDone = true;
        // repeat 2 gives three calls. The timer is marked dead before its last callback, which may
        // therefore schedule the same key anew.
        if (t.repeat == 0)
            t.alive = false;
        else if (t.repeat != Node::kRepeatForever)
            --t.repeat;
        // Keep the target and the callback alive while the callback runs.
        RefPtr<Node> keep(t.target);
        Callback cb = t.cb;
        float passed = static_cast<float>(due > 0 ? due : dt);
        cb(passed);
    }
    for (std::size_t i = 0; i < updates_.size(); ++i) {
        Node* n = updates_[i];
        if (!n || !n->isRunning()) continue;
        RefPtr<Node> keep(n);
        n->update(dt);
    }
    updating_ = false;
    std::erase_if(timers_, [](const Timer& t) { return !t.alive; });
    // Timers added during this run start counting at the next update; those unscheduled again
    // meanwhile are dropped.
    for (auto& t : added_)
        if (t.alive) timers_.push_back(std::move(t));
    added_.clear();
    std::erase(updates_, nullptr);
    for (Node* n : updatesAdded_) updates_.push_back(n);
    updatesAdded_.clear();
}

void Scheduler::clear() {
    timers_.clear();
    added_.clear();
    updates_.clear();
    updatesAdded_.clear();
}

std::size_t Scheduler::timerCount() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.alive; }));
}

}  // namespace eng
