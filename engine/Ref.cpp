// Text, array and dictionary objects.
#include "engine/Ref.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace eng {

int String::intValue() const {
    // Leading number as atoi reads it, but with no undefined overflow.
    const char* s = value_.c_str();
    char* end = nullptr;
    // strtoll saturates on overflow and the clamp narrows the result to int: "12abc" gives 12,
    // "3000000000" gives 2147483647, and text with no leading number gives 0.
    long long v = std::strtoll(s, &end, 10);
    if (end == s) return 0;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

double String::doubleValue() const {
    const char* s = value_.c_str();
    char* end = nullptr;
    double v = std::strtod(s, &end);
    // Text such as "nan" or "1e999" parses to a non-finite value and is turned into 0.
    if (end == s || !std::isfinite(v)) return 0.0;
    return v;
}

bool String::boolValue() const {
    if (value_.empty()) return false;
    // The match is exact and case-sensitive: "False" and "0.0" both count as true.
    return !(value_ == "0" || value_ == "false" || value_ == "no");
}

void Array::removeObject(const Ref* o) {
    auto it = std::find_if(items_.begin(), items_.end(),
                           [o](const RefPtr<Ref>& p) { return p.get() == o; });
    // Only the first match goes; an object held twice stays in once.
    if (it != items_.end()) items_.erase(it);
}

bool Array::contains(const Ref* o) const {
    return std::any_of(items_.begin(), items_.end(),
                       [o](const RefPtr<Ref>& p) { return p.get() == o; });
}

}  // namespace eng
