// Per-node timers and per-frame updates. Timers of a node that is not on the stage
// wait; a node's timers end when it is cleaned up or destroyed. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace eng {

class Node;

class Scheduler {
  public:
    using Callback = std::function<void(float)>;

    void schedule(Node* target, const std::string& key, Callback cb, float interval,
                  unsigned repeat, float delay);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;
    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    // Runs due timers, then per-frame updates.
    void update(float dt);
    void clear();
    std::size_t timerCount() const;

  private:
    struct Timer {
        Node* target;
        std::string key;
        Callback cb;
        double interval;
        double delay;
        unsigned repeat;  // calls left after the first; kRepeatForever = always
        double elapsed = 0;
        bool firstDone = false;
        bool alive = true;
    };
    std::vector<Timer> timers_;
    std::vector<Timer> added_;
    std::vector<Node*> updates_;
    std::vector<Node*> updatesAdded_;
    bool updating_ = false;
};

}  // namespace eng
