// The Base64 codec of the backup record (RFC 4648 standard alphabet, "=" padding). Decoding
// never fails: it stops at the first "=" or character outside the alphabet.
#pragma once

#include <string>

class base64 {
  public:
    static const std::string base64_chars;

    static std::string base64_encode(const unsigned char* bytes, unsigned int length);
    // Bytes of any value; a last group of two or three characters gives one or two bytes.
    static std::string base64_decode(const std::string& text);
};
