#include "game/formats/base64.h"

#include <string_view>

#include "common/Base64.h"

const std::string base64::base64_chars = base64text::kAlphabet;

std::string base64::base64_encode(const unsigned char* bytes, unsigned int length) {
    return base64text::encode(std::string_view(reinterpret_cast<const char*>(bytes), length));
}

std::string base64::base64_decode(const std::string& text) {
    return base64text::decodeLenient(text);
}
