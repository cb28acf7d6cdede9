// Injectable sources of randomness and wall-clock time. Game code reads both only
// through these, so tests and the automation interface can fix them.
#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

namespace eng {

// Uniform 32-bit values.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual uint32_t next() = 0;
};

// The system's arc4random.
class SystemRandom : public RandomSource {
  public:
    uint32_t next() override;
};

// Returns queued values first, then falls back to the wrapped source.
class QueuedRandom : public RandomSource {
  public:
    explicit QueuedRandom(std::unique_ptr<RandomSource> fallback = std::make_unique<SystemRandom>())
        : fallback_(std::move(fallback)) {}
    void push(uint32_t v) { queue_.push_back(v); }
    std::size_t pending() const { return queue_.size(); }
    void clear() { queue_.clear(); }
    // Takes every queued value out, oldest first.
    std::deque<uint32_t> takeAll() { return std::exchange(queue_, {}); }
    // Puts values back ahead of those queued, in their order.
    void pushFront(const std::deque<uint32_t>& values) {
        queue_.insert(queue_.begin(), values.begin(), values.end());
    }
    uint32_t next() override;

  private:
    std::deque<uint32_t> queue_;
    std::unique_ptr<RandomSource> fallback_;
};

// Process-wide random source; starts as a QueuedRandom over arc4random.
RandomSource& random();
QueuedRandom* queuedRandom();  // the default source, or nullptr once replaced
void setRandomSource(std::unique_ptr<RandomSource> source);

// Seconds since the epoch.
class WallClock {
  public:
    virtual ~WallClock() = default;
    virtual double now() const = 0;
    // Stepped time in headless runs moves a manual clock along.
    virtual void advance(double /*seconds*/) {}
};

class SystemClock : public WallClock {
  public:
    double now() const override;
};

// A clock set by hand that moves only with stepped time.
class ManualClock : public WallClock {
  public:
    explicit ManualClock(double epoch = 0) : epoch_(epoch) {}
    // Sums of 1/60 s frames drift in the last bits; a microsecond grid keeps whole seconds whole.
    double now() const override { return epoch_ + std::round(elapsed_ * 1e6) / 1e6; }
    void set(double epoch) {
        epoch_ = epoch;
        elapsed_ = 0;
    }
    void advance(double seconds) override { elapsed_ += seconds; }

  private:
    double epoch_;
    double elapsed_ = 0;
};

WallClock& wallClock();
void setWallClock(std::unique_ptr<WallClock> clock);

}  // namespace eng
