// The field cipher shared with the game's host: AES-256-GCM under a key derived with
// HKDF-SHA256 from the two key texts. It only hides account fields in transit; every client
// holds the key, so the transport's own protection is TLS.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace svc {

struct KeyPair {
    std::string modulus;   // 88 characters of standard Base64 (64 random bytes)
    std::string exponent;  // the same

    static KeyPair generate();
    // Reads the two lines cipher_modulus= and cipher_exponent=; no value when either is
    // missing or not a valid key text.
    static std::optional<KeyPair> parseConf(std::string_view text);
    std::string toConf() const;
    bool valid() const;
};

class FieldCipher {
  public:
    explicit FieldCipher(const KeyPair& keys);

    // Base64 of a random 12-byte nonce, the cipher text and the 16-byte tag.
    std::string encrypt(std::string_view text) const;
    // No value for bad Base64, a message shorter than 28 bytes or a failed tag check.
    std::optional<std::string> decrypt(std::string_view text) const;

  private:
    std::array<unsigned char, 32> key_{};
};

}  // namespace svc
