// The one writer of the analysis reports (--analyze, --rank-all): a JSON object whose members
// come in the order they are written. Statuses are named as the table names them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace analysis {

class Report {
  public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    Report& field(const char* key, int value);
    Report& field(const char* key, int64_t value);
    Report& field(const char* key, double value);
    Report& field(const char* key, const char* value);
    Report& field(const char* key, const std::vector<int>& values);
    // One member per name, in the order given, with the value of the same place.
    Report& named(const char* key, const std::vector<const char*>& names,
                  const std::vector<int64_t>& values);
    Report& named(const char* key, const std::vector<const char*>& names,
                  const std::vector<double>& values);
    // One member per hand, named by its status, from Royal Flush down to High Card; the
    // arrays are indexed by status (1 to 10).
    Report& byStatus(const char* key, const std::array<int64_t, 11>& values);
    Report& byStatus(const char* key, const std::array<double, 11>& values);

    // The whole object; the report is finished.
    std::string text();

  private:
    struct Writer;
    std::unique_ptr<Writer> writer_;
};

}  // namespace analysis
