// The director: the design resolution, the scene stack with transitions, and the frame
// step (scheduler, actions, transitions). One per process; main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Action.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"

namespace eng {

class Renderer;

// The design area fills the frame, stretched if need be: the one policy the game uses.
enum class ResolutionPolicy { ExactFit };

enum class TransitionKind { None, PageTurn, SlideInRight, SlideInLeft };

class Director {
  public:
    static Director& shared();

    // ---- view -------------------------------------------------------------
    void setFrameSize(Size s) { frameSize_ = s; }
    Size getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy p);
    Size getDesignResolutionSize() const { return design_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // With the exact-fit policy the visible area is the whole design area.
    Size getVisibleSize() const { return design_; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    Size getWinSize() const { return design_; }
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }

    // ---- scenes -------------------------------------------------------------
    void runWithScene(const RefPtr<Scene>& scene);
    void replaceScene(const RefPtr<Scene>& scene, TransitionKind kind = TransitionKind::None,
                      float duration = 0, bool backwards = false);
    void pushScene(const RefPtr<Scene>& scene);
    void popScene();
    void end();
    bool isEnded() const { return ended_; }
    // The scene on top of the stack (the incoming one during a transition).
    Scene* getRunningScene() const;
    std::size_t sceneStackSize() const { return stack_.size(); }
    bool isInTransition() const { return transition_.active; }

    struct TransitionState {
        bool active = false;
        TransitionKind kind = TransitionKind::None;
        float duration = 0;
        double elapsed = 0;
        bool backwards = false;
        RefPtr<Scene> out, in;
        float progress() const {
            return duration > 0 ? static_cast<float>(std::min(1.0, elapsed / duration)) : 1.0f;
        }
    };
    const TransitionState& transition() const { return transition_; }

    // ---- frame --------------------------------------------------------------
    // One frame of dt seconds: scene changes, timers and updates, actions, transition.
    void step(double dt);
    // Draws the current scene (or both scenes of a transition).
    void draw(Renderer& r);
    // Going to the background stops frame updates; stepping does nothing while paused.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    // Total stepped time.
    double time() const { return time_; }
    unsigned long frames() const { return frames_; }

    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actions_; }
    TouchDispatcher& getTouchDispatcher() { return touches_; }

    // A node drawn above every scene and transition, for notices that outlive a screen (a
    // store that cannot save). It takes no touches and runs no actions; nullptr removes it.
    void setOverlay(RefPtr<Node> node) { overlay_ = std::move(node); }
    Node* getOverlay() const { return overlay_.get(); }

    // Called once a frame after the scene work (the desktop drains its host queue here).
    void setFrameHook(std::function<void()> hook) { frameHook_ = std::move(hook); }

    // Drops every scene, timer and action (tests and a clean exit).
    void reset();

  private:
    void applyPending();
    void drawScenes(Renderer& r);
    void finishTransition();

    Size frameSize_{800, 1280};
    Size design_{800, 1280};
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
    double interval_ = 1.0 / 60;
    std::vector<RefPtr<Scene>> stack_;
    struct Pending {
        enum class Op { Replace, Push, Pop } op;
        RefPtr<Scene> scene;
        TransitionKind kind = TransitionKind::None;
        float duration = 0;
        bool backwards = false;
    };
    std::vector<Pending> pending_;
    TransitionState transition_;
    bool ended_ = false;
    bool paused_ = false;
    double time_ = 0;
    unsigned long frames_ = 0;
    Scheduler scheduler_;
    ActionManager actions_;
    TouchDispatcher touches_;
    std::function<void()> frameHook_;
    RefPtr<Node> overlay_;
};

}  // namespace eng
