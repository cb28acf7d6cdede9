#include "game/formats/JSONX.h"

#include "common/RapidJson.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

rapidjson::SizeType lengthOf(const std::string& s) {
    return static_cast<rapidjson::SizeType>(s.size());
}

// Lays out shortest digits the way the library's writer does: plain decimals up to 21 digits
// before the point (whole numbers end in ".0"), 0.000ddd down to 1e-6, exponent form beyond.
std::string layoutDigits(const std::string& digits, int exponent10) {
    const int length = static_cast<int>(digits.size());
    const int k = exponent10 - (length - 1);  // value = digits × 10^k
    const int kk = length + k;                // 10^(kk-1) <= value < 10^kk
    if (k >= 0 && kk <= 21) return digits + std::string(static_cast<size_t>(k), '0') + ".0";
    if (kk > 0 && kk <= 21) return digits.substr(0, kk) + "." + digits.substr(kk);
    if (kk > -6 && kk <= 0) return "0." + std::string(static_cast<size_t>(-kk), '0') + digits;
    std::string mantissa = length == 1 ? digits : digits.substr(0, 1) + "." + digits.substr(1);
    return mantissa + "e" + std::to_string(kk - 1);
}

// The library's own double writer is close to shortest but not always; to_chars is exact.
std::string shortestDouble(double d) {
    if (d == 0) return std::signbit(d) ? "-0.0" : "0.0";
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string_view text(buf, ec == std::errc() ? static_cast<size_t>(end - buf) : 0);
    std::string sign;
    if (!text.empty() && text.front() == '-') {
        sign = "-";
        text.remove_prefix(1);
    }
    const size_t e = text.find('e');
    if (e == std::string_view::npos) return "0.0";
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    const int exponent10 = std::atoi(std::string(text.substr(e + 1)).c_str());
    return sign + layoutDigits(digits, exponent10);
}

// The compact writer with exact shortest doubles; JSON has no NaN or infinity, so those are null.
class CompactWriter : public rapidjson::Writer<rapidjson::StringBuffer> {
  public:
    using rapidjson::Writer<rapidjson::StringBuffer>::Writer;
    bool Double(double d) {
        if (!std::isfinite(d)) return Null();
        const std::string text = shortestDouble(d);
        return RawValue(text.data(), text.size(), rapidjson::kNumberType);
    }
};

}  // namespace

JSONX::JSONX() {
    doc_.SetObject();
}

void JSONX::addMember(const std::string& name, rapidjson::Value& value) {
    auto& alloc = doc_.GetAllocator();
    rapidjson::Value key(name.data(), lengthOf(name), alloc);
    doc_.AddMember(key, value, alloc);
}

void JSONX::add(const std::string& name, const std::string& text) {
    rapidjson::Value v(text.data(), lengthOf(text), doc_.GetAllocator());
    addMember(name, v);
}

void JSONX::addInt(const std::string& name, int value) {
    rapidjson::Value v(value);
    addMember(name, v);
}

void JSONX::addfloat(const std::string& name, double value) {
    rapidjson::Value v(value);
    addMember(name, v);
}

void JSONX::addBool(const std::string& name, bool value) {
    rapidjson::Value v(value);
    addMember(name, v);
}

std::string JSONX::getJSON() const {
    rapidjson::StringBuffer buffer;
    CompactWriter writer(buffer);
    doc_.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}
