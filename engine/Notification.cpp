/*
 * Delivers named posts synchronously to the handlers held in one list of entries. Removing an
 * observer only marks its entry dead, and compact() erases dead entries once no post is running.
 * That lets a handler add or remove observers, or post again, while a post is under way.
 */
#include "engine/Notification.h"

#include <algorithm>

namespace eng {

NotificationCenter& NotificationCenter::shared() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void* owner, const std::string& name, Handler handler) {
    if (isObserving(owner, name)) return;
    entries_.push_back(Entry{owner, name, std::move(handler), true, nextId_++});
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
    for (auto& e : entries_)
        if (e.alive && e.owner == owner && e.name == name) e.alive = false;
    compact();
}

void NotificationCenter::removeAllObservers(const void* owner) {
    for (auto& e : entries_)
        if (e.owner == owner) e.alive = false;
    compact();
}

void NotificationCenter::post(const std::string& name, Ref* object) {
    // Keep the object alive while observers run, whatever they drop.
    RefPtr<Ref> keep(object);
    // Collecting ids first fixes who is called: if ids holds 3 and 5, an entry 7 added by a
    // handler is not reached.
    std::vector<unsigned long> ids;
    for (const auto& e : entries_)
        if (e.alive && e.name == name) ids.push_back(e.id);
    // A counter, not a flag, because a handler may post too: the inner post drops it from 2 to 1,
    // so its compact() erases nothing and the outermost post cleans up.
    ++posting_;
    for (unsigned long id : ids) {
        // Entries may move while handlers add observers: find by id each time.
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [id](const Entry& e) { return e.id == id; });
        if (it == entries_.end() || !it->alive) continue;
        Handler h = it->handler;  // the handler may remove its own entry
        h(object);
    }
    --posting_;
    compact();
}

// Dead entries do not count, so an owner removed during a post can register again at once.
bool NotificationCenter::isObserving(const void* owner, const std::string& name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.alive && e.owner == owner && e.name == name;
    });
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [&](const Entry& e) { return e.alive && e.name == name; }));
}

void NotificationCenter::compact() {
    if (posting_ > 0) return;
    std::erase_if(entries_, [](const Entry& e) { return !e.alive; });
}

}  // namespace eng
