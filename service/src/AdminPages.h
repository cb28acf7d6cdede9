// What the console's files share: a request as its handler sees it, the page frame and the
// form's fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Admin.h"
#include "Html.h"

namespace svc {

struct AdminConsole::Visit {
    const AdminRequest& r;
    const admin::Session* s;  // null on an open route
    const Route& route;
};

namespace console {

// The value of `name` in a form or query ("a=1&b=2"); the first one wins.
std::string field(std::string_view form, std::string_view name);
// A whole number, or 0 when the text is not one.
int64_t toInt(std::string_view s);
// The page a form on it returns to: itself, with its query.
std::string pageUrl(const AdminRequest& r);
// A whole console page; `csrf` empty: the signed-out frame, without the tabs.
Reply html(int status, std::string_view here, std::string_view title, std::string_view csrf,
           const Html& body);

}  // namespace console

}  // namespace svc
