// Text put into the service's HTML pages (the reset page, the operator's console).
#pragma once

#include <string>
#include <string_view>

namespace svc {

// `s` with the five characters that can end an element or an attribute written as entities.
std::string htmlEscape(std::string_view s);

}  // namespace svc
