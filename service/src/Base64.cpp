// Base64 (over the one codec in common/Base64.h), hex, random tokens and their stored hashes.
#include "Base64.h"

#include <sodium.h>

#include <array>
#include <cstdint>

#include "common/Base64.h"

namespace svc {

// Turns bytes into text and back: hexEncode gives random tokens and hashes their printable form,
// while the Base64 pair hands its work to the shared codec.
std::string base64Encode(std::string_view bytes) {
    return base64text::encode(bytes);
}

std::optional<std::string> base64Decode(std::string_view text) {
    return base64text::decodeStrict(text);
}

std::string hexEncode(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The unsigned type matters: a plain char may be negative, and so would its index into the
    // digits. The byte 0xAB gives "ab".
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

std::string randomBytes(size_t n) {
    std::string out(n, '\0');
    randombytes_buf(out.data(), n);
    return out;
}

std::string randomToken() {
    return hexEncode(randomBytes(32));
}

std::string sha256Hex(std::string_view text) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> h{};
    // The raw digest has 32 bytes, so the result is 64 digits long, just like a token.
    crypto_hash_sha256(h.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return hexEncode(std::string_view(reinterpret_cast<const char*>(h.data()), h.size()));
}

}  // namespace svc
