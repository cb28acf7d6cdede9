#include "Html.h"

#include <stdexcept>
#include <vector>

namespace svc {

std::string htmlEscape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

Html HtmlTemplate::operator()(
    std::initializer_list<std::pair<std::string_view, HtmlValue>> values) const {
    std::vector<bool> used(values.size());
    Html out;
    std::string& s = out.s_;
    s.reserve(text_.size());
    size_t pos = 0;
    for (;;) {
        size_t open = text_.find("{{", pos);
        if (open == std::string_view::npos) break;
        size_t close = text_.find("}}", open + 2);
        if (close == std::string_view::npos)
            throw std::logic_error("a template slot is not closed");
        s += text_.substr(pos, open - pos);
        std::string_view name = text_.substr(open + 2, close - open - 2);
        size_t i = 0;
        for (const auto& [slot, v] : values) {
            if (slot == name) {
                s += v.markup_ ? v.markup_->str() : htmlEscape(v.text_);
                used[i] = true;
                break;
            }
            ++i;
        }
        if (i == values.size())
            throw std::logic_error("the template slot {{" + std::string(name) + "}} has no value");
        pos = close + 2;
    }
    s += text_.substr(pos);
    for (size_t i = 0; i < used.size(); ++i)
        if (!used[i]) throw std::logic_error("a template value has no slot");
    return out;
}

}  // namespace svc
