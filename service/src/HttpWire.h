// The HTTP layer's own text on the wire: the framing checks Beast's parser leaves open, a
// reply written out with its header fields, and a form's values.
#pragma once

#include <string>
#include <string_view>

#include "Service.h"

namespace svc {

std::string_view trim(std::string_view s);
bool iequals(std::string_view a, std::string_view b);

// The framing rules Beast's parser leaves open, on the raw header block (request line to
// the empty line): no folded or malformed field line, at most one Content-Length and only
// digits in it, none together with Transfer-Encoding, no transfer coding but "chunked" (any
// other leaves the body's end unknown, and what follows could pass for a request of its
// own), and one Host in an HTTP/1.1 request. 0, or the refusal's status.
int checkHeaderBlock(std::string_view block, int maxFields);

// The texts of the refusals the HTTP layer makes itself.
const char* refusalText(int status);

// The reply as it goes out: status line, header fields, body.
std::string serialize(const Reply& r, bool keepAlive, bool allowPost);

// The value of `key` in a query string or a form body ("" when absent).
std::string formValue(std::string_view form, std::string_view key);

}  // namespace svc
