// UTF-8 and UTF-16 conversion. Malformed input never passes through: it becomes U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Code points of a UTF-8 text; malformed bytes become U+FFFD, one per bad byte.
std::vector<uint32_t> decodeUtf8(const std::string& s);
void appendUtf8(std::string& out, uint32_t cp);
// The text with every malformed sequence replaced by U+FFFD.
std::string sanitizeUtf8(const std::string& s);
bool isValidUtf8(const std::string& s);
std::u16string utf8ToUtf16(const std::string& s);
// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(const std::u16string& s);

}  // namespace eng
