// The notification centre: named posts with an optional object, observers run at
// once on the posting (main) thread in registration order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace eng {

class NotificationCenter {
  public:
    using Handler = std::function<void(Ref* object)>;

    static NotificationCenter& shared();

    // Observing the same name twice with the same owner is a no-op (the first stays).
    void addObserver(const void* owner, const std::string& name, Handler handler);
    void removeObserver(const void* owner, const std::string& name);
    // Removes every observation of the owner.
    void removeAllObservers(const void* owner);
    // Runs the observers registered for name now. Observers added during the post
    // are not run by it; observers removed during it are not run any more.
    void post(const std::string& name, Ref* object = nullptr);
    void post(const std::string& name, const RefPtr<Ref>& object) { post(name, object.get()); }

    bool isObserving(const void* owner, const std::string& name) const;
    std::size_t observerCount(const std::string& name) const;

  private:
    struct Entry {
        const void* owner;
        std::string name;
        Handler handler;
        bool alive;
        unsigned long id;
    };
    std::vector<Entry> entries_;
    int posting_ = 0;
    unsigned long nextId_ = 1;
    void compact();
};

// RAII: removes every observation its owner made when it is destroyed.
class ObserverScope {
  public:
    explicit ObserverScope(const void* owner) : owner_(owner) {}
    ObserverScope(const ObserverScope&) = delete;
    ObserverScope& operator=(const ObserverScope&) = delete;
    ~ObserverScope() { NotificationCenter::shared().removeAllObservers(owner_); }

    void observe(const std::string& name, NotificationCenter::Handler h) {
        NotificationCenter::shared().addObserver(owner_, name, std::move(h));
    }
    void stop(const std::string& name) {
        NotificationCenter::shared().removeObserver(owner_, name);
    }
    void stopAll() { NotificationCenter::shared().removeAllObservers(owner_); }

  private:
    const void* owner_;
};

}  // namespace eng
