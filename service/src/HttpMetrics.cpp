#include "HttpMetrics.h"

#include <cstdio>

namespace svc {

std::string Metrics::number(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

std::string Metrics::text() {
    std::lock_guard lock(m_);
    std::string out;
    out += "# HELP zendrel_http_requests_total Requests answered, by path and status.\n";
    out += "# TYPE zendrel_http_requests_total counter\n";
    for (const auto& [key, n] : requests_)
        out += "zendrel_http_requests_total{path=\"" + key.first + "\",status=\"" +
               std::to_string(key.second) + "\"} " + std::to_string(n) + "\n";
    out +=
        "# HELP zendrel_http_request_duration_seconds From the end of a request to its "
        "reply.\n";
    out += "# TYPE zendrel_http_request_duration_seconds histogram\n";
    unsigned long long cumulative = 0;
    for (size_t b = 0; b <= std::size(kBuckets); ++b) {
        cumulative += buckets_[b];
        std::string le = b < std::size(kBuckets) ? number(kBuckets[b]) : "+Inf";
        out += "zendrel_http_request_duration_seconds_bucket{le=\"" + le + "\"} " +
               std::to_string(cumulative) + "\n";
    }
    out += "zendrel_http_request_duration_seconds_sum " + number(sum_) + "\n";
    out += "zendrel_http_request_duration_seconds_count " + std::to_string(count_) + "\n";
    out += "# HELP zendrel_http_open_connections Client connections open now.\n";
    out += "# TYPE zendrel_http_open_connections gauge\n";
    out += "zendrel_http_open_connections " + std::to_string(open.load()) + "\n";
    out += "# HELP zendrel_http_throttled_total Requests answered 429.\n";
    out += "# TYPE zendrel_http_throttled_total counter\n";
    out += "zendrel_http_throttled_total " + std::to_string(throttled_) + "\n";
    out += "# HELP zendrel_store_errors_total Requests that failed on the store.\n";
    out += "# TYPE zendrel_store_errors_total counter\n";
    out += "zendrel_store_errors_total " + std::to_string(storeErrors_) + "\n";
    out += "# HELP zendrel_http_refused_total Connections refused or closed by a limit.\n";
    out += "# TYPE zendrel_http_refused_total counter\n";
    for (const auto& [why, n] : refusals_)
        out += "zendrel_http_refused_total{reason=\"" + why + "\"} " + std::to_string(n) + "\n";
    return out;
}

}  // namespace svc
