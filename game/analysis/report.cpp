/*
 * Streams one JSON object into a memory buffer through RapidJSON. The constructor opens the
 * object, each later call appends a key and its value, and text() closes the object and copies it
 * out, so it must be the last call and made once. Nested objects for named lists and hand statuses
 * go through shared templates that serve both whole counts and fractional chances.
 */
#include "game/analysis/report.h"

#include "common/RapidJson.h"

#include <type_traits>

#include "game/table/paytable.h"

namespace analysis {

// Defined here so that the header needs no RapidJSON. The buffer must be declared before the
// writer, which holds a reference to it: members are built in order and destroyed in reverse.
struct Report::Writer {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> json{buffer};
};

namespace {
// The type is tested at compile time: double keeps its fraction, and other types are written as
// 64-bit whole numbers.
template <class Json, class T>
void value(Json& json, T v) {
    if constexpr (std::is_same_v<T, double>)
        json.Double(v);
    else
        json.Int64(v);
}

template <class Json, class T>
void namedValues(Json& json, const std::vector<const char*>& names, const std::vector<T>& values) {
    json.StartObject();
    // Pairs by position and stops at the shorter list: three names with two values give two
    // members.
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
        json.Key(names[i]);
        value(json, values[i]);
    }
    json.EndObject();
}

template <class Json, class T>
void statuses(Json& json, const std::array<T, 11>& values) {
    json.StartObject();
    // Counts down so the best hand comes first; slot 0 of the array belongs to no status and is
    // not written.
    for (Status s = handStatus::RoyalFlush; s >= handStatus::HighCard; --s) {
        json.Key(statusName(s));
        value(json, values[s]);
    }
    json.EndObject();
}
}  // namespace

Report::Report() : writer_(std::make_unique<Writer>()) {
    writer_->json.StartObject();
}

// Defaulted here rather than in the header, because unique_ptr can delete a Writer only where the
// type is complete.
Report::~Report() = default;

Report& Report::field(const char* key, int value) {
    writer_->json.Key(key);
    writer_->json.Int(value);
    return *this;
}

Report& Report::field(const char* key, int64_t value) {
    writer_->json.Key(key);
    writer_->json.Int64(value);
    return *this;
}

// The value must be finite, since JSON has no form for NaN or infinity.
Report& Report::field(const char* key, double value) {
    writer_->json.Key(key);
    writer_->json.Double(value);
    return *this;
}

Report& Report::field(const char* key, const char* value) {
    writer_->json.Key(key);
    writer_->json.String(value);
    return *this;
}

Report& Report::named(const char* key, const std::vector<const char*>& names,
                      const std::vector<int64_t>& values) {
    writer_->json.Key(key);
    namedValues(writer_->json, names, values);
    return *this;
}

Report& Report::named(const char* key, const std::vector<const char*>& names,
                      const std::vector<double>& values) {
    writer_->json.Key(key);
    namedValues(writer_->json, names, values);
    return *this;
}

// An empty list is written as [], so the member is present either way.
Report& Report::field(const char* key, const std::vector<int>& values) {
    writer_->json.Key(key);
    writer_->json.StartArray();
    for (int v : values) writer_->json.Int(v);
    writer_->json.EndArray();
    return *this;
}

Report& Report::byStatus(const char* key, const std::array<int64_t, 11>& values) {
    writer_->json.Key(key);
    statuses(writer_->json, values);
    return *this;
}

Report& Report::byStatus(const char* key, const std::array<double, 11>& values) {
    writer_->json.Key(key);
    statuses(writer_->json, values);
    return *this;
}

std::string Report::text() {
    writer_->json.EndObject();
    // The returned string is a copy, so it stays valid after the report and its buffer are gone.
    return writer_->buffer.GetString();
}

}  // namespace analysis
