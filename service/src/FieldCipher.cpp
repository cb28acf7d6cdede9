// AES-256-GCM and HKDF-SHA256 through OpenSSL's EVP interface.
#include "FieldCipher.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <memory>
#include <stdexcept>

#include "Base64.h"

namespace svc {

namespace {
// Derives one AES key from a pair of key texts, then seals and opens texts with it. KeyPair makes,
// reads and checks the two texts; the FieldCipher constructor turns them into key_, which encrypt
// and decrypt only read. Both directions share one layout, nonce first, then cipher text, then
// tag, with Base64 around the whole.
constexpr size_t kNonce = 12;
constexpr size_t kTag = 16;
// Part of the key derivation: another text here gives another key, and messages sealed under the
// old one no longer open.
constexpr char kInfo[] = "zendrel field cipher v1";

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
    void operator()(EVP_KDF* k) const { EVP_KDF_free(k); }
    void operator()(EVP_KDF_CTX* k) const { EVP_KDF_CTX_free(k); }
};

bool validKeyText(const std::string& t) {
    // 64 bytes make 88 Base64 characters, two of them padding. The decoded size is checked too,
    // because 88 characters without padding hold 66 bytes.
    if (t.size() != 88) return false;
    auto raw = base64Decode(t);
    return raw && raw->size() == 64;
}
}  // namespace

KeyPair KeyPair::generate() {
    return {base64Encode(randomBytes(64)), base64Encode(randomBytes(64))};
}

bool KeyPair::valid() const {
    return validKeyText(modulus) && validKeyText(exponent);
}

// Other lines are skipped, and when a name comes twice the later line wins. The last line needs no
// newline.
std::optional<KeyPair> KeyPair::parseConf(std::string_view text) {
    KeyPair k;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        constexpr std::string_view kMod = "cipher_modulus=", kExp = "cipher_exponent=";
        if (line.starts_with(kMod)) k.modulus = line.substr(kMod.size());
        if (line.starts_with(kExp)) k.exponent = line.substr(kExp.size());
        pos = end + 1;
    }
    if (!k.valid()) return std::nullopt;
    return k;
}

std::string KeyPair::toConf() const {
    return "cipher_modulus=" + modulus + "\ncipher_exponent=" + exponent + "\n";
}

FieldCipher::FieldCipher(const KeyPair& keys) {
    std::unique_ptr<EVP_KDF, CtxFree> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    if (!kdf) throw std::runtime_error("HKDF is not available");
    std::unique_ptr<EVP_KDF_CTX, CtxFree> ctx(EVP_KDF_CTX_new(kdf.get()));
    // HKDF takes the key texts as they are written, not the bytes they decode to. The copies give
    // the parameters writable pointers and must live until the derivation is done.
    std::string ikm = keys.modulus, salt = keys.exponent, info = kInfo;
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, ikm.data(), ikm.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, salt.data(), salt.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info.data(), info.size()),
        OSSL_PARAM_construct_end()};
    if (!ctx || EVP_KDF_derive(ctx.get(), key_.data(), key_.size(), params) != 1)
        throw std::runtime_error("HKDF failed");
}

std::string FieldCipher::encrypt(std::string_view text) const {
    // Each message needs a fresh nonce, since GCM breaks down when one repeats under the same key.
    // A text of 5 bytes gives 12 + 5 + 16 = 33 bytes, 44 characters in Base64.
    std::string out = randomBytes(kNonce);
    out.resize(kNonce + text.size() + kTag);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> c(EVP_CIPHER_CTX_new());
    int len = 0, fin = 0;
    if (!c || EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key_.data(), o) != 1 ||
        EVP_EncryptUpdate(c.get(), o + kNonce, &len,
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size())) != 1 ||
        EVP_EncryptFinal_ex(c.get(), o + kNonce + len, &fin) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kTag, o + kNonce + text.size()) != 1)
        throw std::runtime_error("AES-GCM failed");
    return base64Encode(out);
}

std::optional<std::string> FieldCipher::decrypt(std::string_view text) const {
    auto raw = base64Decode(text);
    if (!raw || raw->size() < kNonce + kTag) return std::nullopt;
    auto* r = reinterpret_cast<unsigned char*>(raw->data());
    // What lies between nonce and tag; a message of exactly 28 bytes leaves 0, an empty text.
    size_t n = raw->size() - kNonce - kTag;
    std::string plain(n, '\0');
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> c(EVP_CIPHER_CTX_new());
    int len = 0, fin = 0;
    // The tag is set before the final step, which compares it. Until that succeeds, the text in
    // plain is unverified and is not returned.
    if (!c || EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key_.data(), r) != 1 ||
        EVP_DecryptUpdate(c.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, r + kNonce,
                          static_cast<int>(n)) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kTag, r + kNonce + n) != 1 ||
        EVP_DecryptFinal_ex(c.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &fin) !=
            1)
        return std::nullopt;
    return plain;
}

}  // namespace svc
