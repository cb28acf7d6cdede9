// The field cipher across the two languages: the desktop host's Java cipher and the service's
// C++ cipher read each other's texts, and refuse forged ones alike.
#include <gtest/gtest.h>

#include "E2eSupport.h"
#include "FieldCipher.h"
#include "game/formats/base64.h"

namespace {

// Keeps one Java probe process running per test and exchanges single lines with it, so texts
// sealed on either side can be opened on the other under the same key pair.
class CipherE2e : public ::testing::Test {
  protected:
    std::string java(const char* op, const std::string& text, const svc::KeyPair& k) {
        // Fields are split by tabs and a request ends at its newline, so text must contain
        // neither; each write is paired with one read to keep replies in step.
        probe.writeLine(std::string(op) + "\t" + text + "\t" + k.modulus + "\t" + k.exponent);
        return probe.readLine();
    }
    // Declared before probe, whose initializer takes its log path from here.
    testing_support::TempDir dir;
    e2e::Child probe{
        {ZENDREL_JAVA, "-cp", std::string(ZENDREL_HOST_CLASSES) + ":" + ZENDREL_PROBE_CLASSES,
         "com.qv.nw.CipherProbe"},
        {},
        dir.file("probe.log")};
};

TEST_F(CipherE2e, EachSideReadsTheOthersTextsAndRefusesForgeries) {
    const svc::KeyPair keys = svc::KeyPair::generate();
    const svc::KeyPair other = svc::KeyPair::generate();
    const svc::FieldCipher cpp(keys);
    for (const std::string& plain :
         {std::string(), std::string("ann"), std::string("Zoë 東京 ✓"), std::string(500, 'x')}) {
        const std::string fromJava = java("E", plain, keys);
        // The marker keeps a refusal distinct from the empty plaintext, which is also a case here.
        EXPECT_EQ(cpp.decrypt(fromJava).value_or("<refused>"), plain);
        EXPECT_EQ(java("D", cpp.encrypt(plain), keys), plain);
        // A fresh nonce every time.
        EXPECT_NE(java("E", plain, keys), fromJava);
    }
    EXPECT_EQ(base64::base64_decode(java("E", "", keys)).size(), 28u);

    const std::string sealed = cpp.encrypt("secret");
    std::string flipped = sealed;
    // Swapping in another base64 letter guarantees a change while the text still decodes.
    flipped[20] = flipped[20] == 'A' ? 'B' : 'A';
    for (const std::string& bad :
         {flipped, std::string("not base64!"), std::string("AAAA"), sealed.substr(0, 30)}) {
        EXPECT_EQ(java("D", bad, keys), "") << bad;
        EXPECT_FALSE(cpp.decrypt(bad)) << bad;
    }
    EXPECT_EQ(java("D", sealed, other), "");
    EXPECT_FALSE(svc::FieldCipher(other).decrypt(java("E", "secret", keys)));
}

}  // namespace
