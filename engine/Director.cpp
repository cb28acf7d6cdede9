/*
 * Drives the scenes frame by frame and delivers their enter, exit and cleanup calls. Replacing,
 * pushing and popping only queue a request; step() applies the queue at its start and again after
 * the frame's callbacks, so a scene is not swapped out in the middle of its own update. A timed
 * replacement keeps the old and new scenes entered together until its duration has elapsed or
 * another request cuts it short. Drawing reads the same transition state to place both scenes.
 */
#include "engine/Director.h"

#include "engine/Random.h"
#include "engine/Renderer.h"

namespace eng {

Director& Director::shared() {
    static Director* d = new Director;  // nodes released during exit still reach it
    return *d;
}

void Director::setDesignResolutionSize(float w, float h, ResolutionPolicy p) {
    design_ = {w, h};
    policy_ = p;
}

Scene* Director::getRunningScene() const {
    return stack_.empty() ? nullptr : stack_.back().get();
}

// Enters the scene at once when the stack is empty; otherwise the request joins the queue as a
// replacement without a transition.
void Director::runWithScene(const RefPtr<Scene>& scene) {
    if (!scene) return;
    if (!stack_.empty()) {
        replaceScene(scene);
        return;
    }
    stack_.push_back(scene);
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(const RefPtr<Scene>& scene, TransitionKind kind, float duration,
                            bool backwards) {
    if (scene) pending_.push_back(Pending{Pending::Op::Replace, scene, kind, duration, backwards});
}

void Director::pushScene(const RefPtr<Scene>& scene) {
    if (scene) pending_.push_back(Pending{Pending::Op::Push, scene});
}

void Director::popScene() {
    pending_.push_back(Pending{Pending::Op::Pop, nullptr});
}

void Director::end() {
    ended_ = true;
}

void Director::finishTransition() {
    if (!transition_.active) return;
    // The state is copied and cleared before the handlers run, so they see no active transition
    // and a nested call returns at once. The copy also keeps both scenes alive until the last
    // handler is done.
    TransitionState t = transition_;
    transition_ = TransitionState{};
    t.out->onExit();
    t.out->cleanup();
    t.in->onEnterTransitionDidFinish();
}

void Director::applyPending() {
    while (!pending_.empty()) {
        // Taken out of the queue before any handler runs, because handlers may queue more
        // requests; the loop handles those in the same call.
        Pending p = pending_.front();
        pending_.erase(pending_.begin());
        // A transition still under way is completed early, so two never overlap.
        finishTransition();
        if (stack_.empty()) {
            // With no scene left, a replace or push simply starts its scene, and a pop is dropped.
            if (p.op != Pending::Op::Pop) runWithScene(p.scene);
            continue;
        }
        // Keeps the old scene alive through its exit calls after the stack lets go of it.
        RefPtr<Scene> old = stack_.back();
        switch (p.op) {
            case Pending::Op::Replace:
                old->onExitTransitionDidStart();
                stack_.back() = p.scene;
                // The new scene is already on top of the stack here. The old one's onExit and
                // cleanup wait for finishTransition(), since it is still drawn until then.
                if (p.kind != TransitionKind::None && p.duration > 0) {
                    p.scene->onEnter();
                    transition_ =
                        TransitionState{true, p.kind, p.duration, 0, p.backwards, old, p.scene};
                } else {
                    old->onExit();
                    old->cleanup();
                    p.scene->onEnter();
                    p.scene->onEnterTransitionDidFinish();
                }
                break;
            case Pending::Op::Push:
                old->onExitTransitionDidStart();
                // No cleanup for a covered scene: it stays on the stack and is entered again when
                // the one above is popped.
                old->onExit();
                stack_.push_back(p.scene);
                p.scene->onEnter();
                p.scene->onEnterTransitionDidFinish();
                break;
            case Pending::Op::Pop:
                // The last scene is never popped. It stays on the stack and the director is marked
                // ended, which makes later steps return early.
                if (stack_.size() == 1) {
                    end();
                    break;
                }
                old->onExitTransitionDidStart();
                old->onExit();
                old->cleanup();
                stack_.pop_back();
                stack_.back()->onEnter();
                stack_.back()->onEnterTransitionDidFinish();
                break;
        }
    }
}

void Director::step(double dt) {
    // Queued scene changes also wait while paused, and neither the clock nor time_ advances.
    if (paused_ || ended_) return;
    applyPending();
    // Timers that fire at stepped time t read the clock at t.
    wallClock().advance(dt);
    float fdt = static_cast<float>(dt);
    scheduler_.update(fdt);
    actions_.update(fdt);
    if (transition_.active) {
        transition_.elapsed += dt;
        // The tolerance absorbs rounding in the summed steps: thirty steps of 1/60 that add up to
        // a hair under 0.5 still finish a half-second transition on the thirtieth.
        if (transition_.elapsed + 1e-6 >= transition_.duration) finishTransition();
    }
    if (frameHook_) frameHook_();
    applyPending();  // scene changes made by this frame's callbacks show in its drawing
    time_ += dt;
    ++frames_;
}

void Director::draw(Renderer& r) {
    drawScenes(r);
    if (overlay_) overlay_->visit(r, Affine{}, 1.0f);
}

void Director::drawScenes(Renderer& r) {
    if (!transition_.active) {
        if (Scene* s = getRunningScene()) s->visit(r, Affine{}, 1.0f);
        return;
    }
    const TransitionState& t = transition_;
    float p = t.progress();
    float w = design_.width;
    switch (t.kind) {
        case TransitionKind::SlideInRight:
            t.out->visit(r, Affine{}, 1.0f);
            // With a width of 800 and p = 0.25 the incoming scene is drawn 600 units to the right,
            // reaching 0 at p = 1.
            t.in->visit(r, Affine::translate(w * (1 - p), 0), 1.0f);
            break;
        case TransitionKind::SlideInLeft:
            t.out->visit(r, Affine{}, 1.0f);
            t.in->visit(r, Affine::translate(-w * (1 - p), 0), 1.0f);
            break;
        case TransitionKind::PageTurn:
        case TransitionKind::None:
            // The outgoing page folds away to its left edge over the incoming one
            // (backwards: the incoming page unfolds from the left edge).
            if (!t.backwards) {
                t.in->visit(r, Affine{}, 1.0f);
                t.out->visit(r, Affine::scale(std::max(0.0f, 1 - p), 1), 1.0f);
            } else {
                t.out->visit(r, Affine{}, 1.0f);
                // The floor keeps the page's width above zero at p = 0, where 800 units become
                // 0.8.
                t.in->visit(r, Affine::scale(std::max(0.001f, p), 1), 1.0f);
            }
            break;
    }
}

void Director::reset() {
    pending_.clear();
    transition_ = TransitionState{};
    // Moved out first, so exit handlers that ask for the running scene get nullptr. Scenes are
    // then torn down from the top of the stack.
    auto stack = std::move(stack_);
    stack_.clear();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        // Scenes covered by a push have already had their onExit.
        if ((*it)->isRunning()) (*it)->onExit();
        (*it)->cleanup();
    }
    stack.clear();
    scheduler_.clear();
    actions_.removeAll();
    touches_.reset();
    ended_ = false;
    paused_ = false;
    time_ = 0;
    frames_ = 0;
    frameHook_ = nullptr;
    overlay_ = nullptr;
}

}  // namespace eng
