/*
 * Converts between bytes and text by packing three bytes into a 24-bit number and cutting it into
 * four 6-bit values, or the reverse. Both directions handle full groups in a loop and the shorter
 * last group after it.
 */
#include "game/formats/base64.h"

// A character's position is its 6-bit value, so the order must agree with sextet().
const std::string base64::base64_chars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {
// The 6-bit value of c, or -1 when c is not in the alphabet.
int sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string base64::base64_encode(const unsigned char* bytes, unsigned int length) {
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    unsigned int i = 0;
    for (; i + 3 <= length; i += 3) {
        // "Man" gives 0x4D616E, cut into 19, 22, 5, 46: "TWFu".
        unsigned v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += base64_chars[(v >> shift) & 63];
    }
    unsigned int left = length - i;
    if (left > 0) {
        // Absent bytes count as zero bits: "M" gives "TQ==", "Ma" gives "TWE=".
        unsigned v = bytes[i] << 16 | (left == 2 ? bytes[i + 1] << 8 : 0);
        out += base64_chars[(v >> 18) & 63];
        out += base64_chars[(v >> 12) & 63];
        out += left == 2 ? base64_chars[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string base64::base64_decode(const std::string& text) {
    std::string out;
    unsigned v = 0;
    int have = 0;
    for (unsigned char c : text) {
        int s = sextet(c);
        if (s < 0) break;  // "=" or anything outside the alphabet ends the input
        v = v << 6 | static_cast<unsigned>(s);
        if (++have == 4) {
            out += static_cast<char>((v >> 16) & 0xFF);
            out += static_cast<char>((v >> 8) & 0xFF);
            out += static_cast<char>(v & 0xFF);
            v = 0;
            have = 0;
        }
    }
    // A single leftover character holds six bits, less than a byte, and is dropped.
    if (have >= 2) {
        // Moves the bits to where a full group has them: "TQ" is 0x4D0, shifted by 12 to 0x4D0000.
        v <<= 6 * (4 - have);
        out += static_cast<char>((v >> 16) & 0xFF);
        if (have == 3) out += static_cast<char>((v >> 8) & 0xFF);
    }
    return out;
}
