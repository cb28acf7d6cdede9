// The field cipher against texts made by another implementation of the same construction
// (HKDF-SHA256 of the modulus text salted with the exponent text, AES-256-GCM), its round
// trip, and what it refuses.
#include <gtest/gtest.h>

#include "Base64.h"
#include "FieldCipher.h"

namespace {

// 64 bytes 0..63 and 64..127 as the two key texts.
const svc::KeyPair kKeys{
    "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+Pw==",
    "QEFCQ0RFRkdISUpLTE1OT1BRUlNUVVZXWFlaW1xdXl9gYWJjZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7fH1+fw=="};

TEST(FieldCipher, ReadsTextsOfAnotherImplementation) {
    svc::FieldCipher c(kKeys);
    // Nonce 00 01 .. 0b, made with Python's cryptography package.
    EXPECT_EQ(c.decrypt("AAECAwQFBgcICQoLc3tdm8fBr2HsQpZCaOZ9J8pRZA9WyAGaa2y9wuw0TibX"),
              "Z\xc3\xbcrich \xc3\xbcn\xc3\xaf"
              "code");
    // Decoded, this is 28 bytes: the 12-byte nonce and a 16-byte tag with no ciphertext. The
    // result is an optional that holds an empty string, which is not the same as a refusal.
    EXPECT_EQ(c.decrypt("AAECAwQFBgcICQoLcVkLbSCTze7SBUIqGC1u6A=="), "");
    // Another key pair reads nothing.
    svc::KeyPair swapped{kKeys.exponent, kKeys.modulus};
    EXPECT_FALSE(svc::FieldCipher(swapped).decrypt("AAECAwQFBgcICQoLcVkLbSCTze7SBUIqGC1u6A=="));
}

TEST(FieldCipher, RoundTripWithAFreshNonceEachTime) {
    svc::FieldCipher c(kKeys);
    std::string a = c.encrypt("ann"), b = c.encrypt("ann");
    EXPECT_NE(a, b);
    EXPECT_EQ(c.decrypt(a), "ann");
    // 12 bytes of nonce, 0 of ciphertext and 16 of tag.
    EXPECT_EQ(svc::base64Decode(c.encrypt(""))->size(), 28u);
    std::string big(5000, 'x');
    EXPECT_EQ(c.decrypt(c.encrypt(big)), big);
}

TEST(FieldCipher, RefusesWhatDoesNotAuthenticate) {
    svc::FieldCipher c(kKeys);
    std::string good = c.encrypt("secret");
    auto raw = *svc::base64Decode(good);
    // The 6-byte plaintext gives 34 raw bytes, and one flipped bit in nonce, ciphertext or tag
    // must each time be enough to refuse the whole text.
    for (size_t i = 0; i < raw.size(); ++i) {
        std::string bad = raw;
        bad[i] ^= 1;
        EXPECT_FALSE(c.decrypt(svc::base64Encode(bad))) << "byte " << i;
    }
    EXPECT_FALSE(c.decrypt(""));
    // One byte short of nonce plus tag. The Base64 itself is well formed, so the length is what
    // fails.
    EXPECT_FALSE(c.decrypt(svc::base64Encode(std::string(27, 'a'))));
    // The 34 bytes encode to 48 characters; 47 is no longer a multiple of four.
    EXPECT_FALSE(c.decrypt(good.substr(0, good.size() - 1)));
    EXPECT_FALSE(c.decrypt(good + "===="));
}

TEST(FieldCipher, KeyFileLines) {
    auto k = svc::KeyPair::parseConf("# made by the service\r\ncipher_modulus=" + kKeys.modulus +
                                     "\r\ncipher_exponent=" + kKeys.exponent + "\r\n");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->exponent, kKeys.exponent);
    // Both lines are required, so a modulus alone gives no pair.
    EXPECT_FALSE(svc::KeyPair::parseConf("cipher_modulus=" + kKeys.modulus + "\n"));
    EXPECT_FALSE(
        svc::KeyPair::parseConf("cipher_modulus=abc\ncipher_exponent=" + kKeys.exponent + "\n"));
    EXPECT_TRUE(svc::KeyPair::parseConf(svc::KeyPair::generate().toConf()));
}

TEST(Base64, StrictStandardForm) {
    EXPECT_EQ(svc::base64Encode("abc"), "YWJj");
    EXPECT_EQ(svc::base64Encode("ab"), "YWI=");
    EXPECT_EQ(svc::base64Encode("a"), "YQ==");
    EXPECT_EQ(svc::base64Decode("YQ=="), "a");
    EXPECT_EQ(svc::base64Decode(""), "");
    // "YR==" has the right shape, but R is 010001 and its low four bits, which belong to no byte,
    // must be zero; Q is 010000. The last entry uses the URL alphabet.
    for (const char* bad : {"YQ=", "YQ", "Y===", "YR==", "YW I", "YQ==YQ==", "-_-_"})
        EXPECT_FALSE(svc::base64Decode(bad)) << bad;
}

}  // namespace
