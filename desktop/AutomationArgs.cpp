// Strict parsers of automation arguments.
#include "desktop/AutomationArgs.h"

#include <charconv>
#include <cmath>

namespace desktop {

namespace {

// T's own syntax applies, so an unsigned T takes no minus sign. from_chars stops at the first
// character it can't use, hence the test that it reached the end: "12a" yields 12 but is refused.
// A number too big for T comes back as an error code, not a wrapped value.
template <class T>
std::optional<T> whole(std::string_view text, int base) {
    T v{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v, base);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

}  // namespace

std::vector<std::string> splitWords(std::string_view text) {
    std::vector<std::string> out;
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    std::size_t pos = 0;
    while ((pos = text.find_first_not_of(kSpace, pos)) != std::string_view::npos) {
        std::size_t end = text.find_first_of(kSpace, pos);
        if (end == std::string_view::npos) end = text.size();
        out.emplace_back(text.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

std::optional<double> parseDecimal(std::string_view text, double min, double max) {
    // from_chars takes no '+', no spaces and no 0x in the general format, but "inf" and "nan".
    double v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v, std::chars_format::general);
    // The finite test can't be left to the bounds, since nan compares false with both min and max
    // and would pass them.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(v) || v < min || v > max)
        return std::nullopt;
    return v;
}

std::optional<int> parseInt(std::string_view text) {
    return whole<int>(text, 10);
}

std::optional<uint32_t> parseUint32(std::string_view text) {
    // A bare "0x" fails the size test and goes to the decimal parser, which stops at the x and
    // refuses it.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return whole<uint32_t>(text.substr(2), 16);
    return whole<uint32_t>(text, 10);
}

}  // namespace desktop
