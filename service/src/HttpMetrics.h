// The HTTP layer's counters, served as Prometheus text at /metrics and shown on the console's
// health page.
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace svc {

inline constexpr double kBuckets[] = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
                                      0.25,  0.5,    1,     2.5,  5,     10};

// The Prometheus text of the server's counters. Paths are the catalogue's and the server's
// own; anything else counts as "other", so a scan cannot grow the table.
class Metrics {
  public:
    void request(const std::string& path, int status, double seconds, bool storeFailure) {
        std::lock_guard lock(m_);
        ++requests_[{path, status}];
        size_t b = 0;
        while (b < std::size(kBuckets) && seconds > kBuckets[b]) ++b;
        ++buckets_[b];
        sum_ += seconds;
        ++count_;
        if (status == 429) ++throttled_;
        if (storeFailure) ++storeErrors_;
    }
    void refused(const char* why) {
        std::lock_guard lock(m_);
        ++refusals_[why];
    }
    std::atomic<long> open{0};

    std::string text();

  private:
    static std::string number(double v);
    std::mutex m_;
    std::map<std::pair<std::string, int>, unsigned long long> requests_;
    std::map<std::string, unsigned long long> refusals_;
    std::array<unsigned long long, std::size(kBuckets) + 1> buckets_{};
    double sum_ = 0;
    unsigned long long count_ = 0, throttled_ = 0, storeErrors_ = 0;
};

}  // namespace svc
