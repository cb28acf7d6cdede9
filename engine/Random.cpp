// Default random source and wall clock, and the process-wide slots holding them.
#include "engine/Random.h"

#include <stdlib.h>

#include <chrono>

namespace eng {

uint32_t SystemRandom::next() {
    return ::arc4random();
}

uint32_t QueuedRandom::next() {
    // With 5 and 9 pushed, three calls give 5, 9 and then a fallback value.
    if (!queue_.empty()) {
        uint32_t v = queue_.front();
        queue_.pop_front();
        return v;
    }
    return fallback_->next();
}

double SystemClock::now() const {
    using namespace std::chrono;
    // The cast to seconds drops the fraction: 12.9 s reads as 12.0.
    return static_cast<double>(
        duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

namespace {
std::unique_ptr<RandomSource>& randomSlot() {
    static std::unique_ptr<RandomSource> slot = std::make_unique<QueuedRandom>();
    return slot;
}
std::unique_ptr<WallClock>& clockSlot() {
    static std::unique_ptr<WallClock> slot = std::make_unique<SystemClock>();
    return slot;
}
}  // namespace

RandomSource& random() {
    return *randomSlot();
}
QueuedRandom* queuedRandom() {
    // The test is on the type, so a replacement that is itself a QueuedRandom is returned as well.
    return dynamic_cast<QueuedRandom*>(randomSlot().get());
}
void setRandomSource(std::unique_ptr<RandomSource> source) {
    // Destroys the previous source, so references taken from random() earlier are then invalid.
    // The new one must not be null, since random() dereferences the slot.
    randomSlot() = std::move(source);
}

WallClock& wallClock() {
    return *clockSlot();
}
void setWallClock(std::unique_ptr<WallClock> clock) {
    clockSlot() = std::move(clock);
}

}  // namespace eng
