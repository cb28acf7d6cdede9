// Standard Base64 (RFC 4648, with padding) and hex, for the field cipher, its key texts and
// the service's random tokens.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace svc {

std::string base64Encode(std::string_view bytes);
// Strict: only the standard alphabet, a length that is a multiple of four and correct
// padding; anything else is no value.
std::optional<std::string> base64Decode(std::string_view text);

std::string hexEncode(std::string_view bytes);

// `n` bytes from the operating system's random source.
std::string randomBytes(size_t n);
// A fresh token: 32 random bytes as 64 hex digits.
std::string randomToken();
// SHA-256 of the text as hex; tokens are stored only in this form.
std::string sha256Hex(std::string_view text);

}  // namespace svc
