// The service's HTML pages (the reset page, the operator's console) are templates of our own,
// filled in by name: a value is escaped on its way in unless it is itself `Html`, made by a
// template or by the escape, so no text reaches a page unescaped.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace svc {

// `s` with the five characters that can end an element or an attribute written as entities.
std::string htmlEscape(std::string_view s);

// Markup safe to put into a page as it stands.
class Html {
  public:
    Html() = default;
    // Text, escaped.
    explicit Html(std::string_view text) : s_(htmlEscape(text)) {}
    Html& operator+=(const Html& more) {
        s_ += more.s_;
        return *this;
    }
    const std::string& str() const { return s_; }
    std::string take() { return std::move(s_); }
    bool empty() const { return s_.empty(); }

  private:
    friend class HtmlTemplate;
    std::string s_;
};

// A value for a template's slot: text (escaped when it goes in) or markup.
class HtmlValue {
  public:
    HtmlValue(std::string_view text) : text_(text) {}
    HtmlValue(const std::string& text) : text_(text) {}
    HtmlValue(const char* text) : text_(text) {}
    HtmlValue(const Html& markup) : markup_(&markup) {}

  private:
    friend class HtmlTemplate;
    std::string_view text_;
    const Html* markup_ = nullptr;
};

// A page's markup with slots written {{name}}; only a string constant of the source makes
// one.
class HtmlTemplate {
  public:
    consteval HtmlTemplate(const char* text) : text_(text) {}
    // The template with each slot filled; a slot with no value, or a value with no slot, is
    // a fault of the code and throws std::logic_error.
    Html operator()(std::initializer_list<std::pair<std::string_view, HtmlValue>> values) const;
    Html operator()() const { return (*this)({}); }

  private:
    std::string_view text_;
};

}  // namespace svc
