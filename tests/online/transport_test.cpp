// The transport's pure parts: Base64 with its stop rules, text substitution, and the common
// reading of a reply envelope.
#include <gtest/gtest.h>

#include <string>

#include "game/formats/base64.h"
#include "game/formats/webReply.h"
#include "game/formats/webRequest.h"
#include "game/host/javaInvoke.h"

namespace {

// Passes the length along with the bytes, so a zero byte does not cut the input short.
std::string encode(const std::string& bytes) {
    return base64::base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                 static_cast<unsigned int>(bytes.size()));
}

TEST(Base64Test, EncodesGroupsAndPadsTheLastOne) {
    // The cases cover each remainder of three: one byte left over gives two padding signs, two
    // give one, and a full group none.
    const struct {
        const char* plain;
        const char* coded;
    } cases[] = {
        {"", ""},        {"a", "YQ=="},        {"ab", "YWI="},
        {"abc", "YWJj"}, {"abcd", "YWJjZA=="}, {"{\"score\":500.0}", "eyJzY29yZSI6NTAwLjB9"}};
    for (const auto& c : cases) {
        EXPECT_EQ(encode(c.plain), c.coded) << c.plain;
        EXPECT_EQ(base64::base64_decode(c.coded), c.plain) << c.coded;
    }
}

TEST(Base64Test, EveryByteValueRoundTrips) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // 37 leaves a remainder of 1 when divided by 3, so the lengths 0, 37, 74 and so on pass
    // through all three padding cases.
    for (std::size_t n = 0; n <= all.size(); n += 37)
        EXPECT_EQ(base64::base64_decode(encode(all.substr(0, n))), all.substr(0, n)) << n;
    // The bits of these two bytes split into 62, 63 and 60, which picks "+", "/" and "8" and so
    // covers the last two signs of the alphabet.
    EXPECT_EQ(encode("\xfb\xff"), "+/8=");
}

TEST(Base64Test, DecodingStopsAtPaddingOrAForeignCharacter) {
    // Only "YW" is read before the space: 12 bits, which hold one whole byte, and the 4 left over
    // are dropped.
    EXPECT_EQ(base64::base64_decode("YW Jj"), "a");
    EXPECT_EQ(base64::base64_decode("YQ==YWJj"), "a");
    EXPECT_EQ(base64::base64_decode("YWJj\nYWJj"), "abc");
    EXPECT_EQ(base64::base64_decode("Y"), "");  // one character carries no whole byte
    // The signs of the URL form of Base64 count as foreign here, so decoding stops at once.
    EXPECT_EQ(base64::base64_decode("-_"), "");
    EXPECT_EQ(base64::base64_decode(""), "");
}

TEST(ReplaceAllTest, ReplacesLeftToRightWithoutRescanningTheInsertedText) {
    // Turning "a" into "aa" would never end if the inserted text were searched again; "aaa" has to
    // give exactly six letters.
    const struct {
        const char *text, *from, *to, *expected;
    } cases[] = {
        {"{\"a\":\"x\ny\"}\n", "\n", "", "{\"a\":\"xy\"}"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"abab", "ab", "b", "bb"},
        {"none", "x", "y", "none"},
        {"", "\n", "", ""},
    };
    for (const auto& c : cases) {
        // A fresh copy, since replaceAll changes its argument and also returns the result; both
        // are checked.
        std::string text = c.text;
        EXPECT_EQ(javaInvoke::replaceAll(text, c.from, c.to), c.expected) << c.text;
        EXPECT_EQ(text, c.expected);
    }
}

TEST(WebReplyTest, ReadsTheEnvelopeAndTheBodyInside) {
    // "data" is a string that holds JSON of its own, so the reply is parsed twice: the envelope
    // first, then the body.
    webReply ok = webReply::readText(
        R"({"data":"{\"status\":\"success\",\"error\":\"\",\"pid\":\"12\"}","command":"login"})");
    EXPECT_EQ(ok.command, "login");
    EXPECT_TRUE(ok.is("login"));
    // The command has to match whole; a prefix is not enough.
    EXPECT_FALSE(ok.is("logi"));
    EXPECT_TRUE(ok.succeeded());
    EXPECT_EQ(ok.text("pid"), "12");

    // "Success" fails because the status is compared with its case, and a numeric status reads as
    // no text. An unreadable body is a failure but not empty; empty() is for a reply without any
    // body.
    const struct {
        const char* envelope;
        const char* status;
        bool empty;
    } failures[] = {
        {R"({"data":"not json","command":"login"})", "", false},
        {R"({"data":"{\"status\":\"Success\"}","command":"login"})", "Success", false},
        {R"({"data":"{\"status\":1}","command":"login"})", "", false},
        {R"({"data":"","command":"login"})", "", true},
        {R"({"command":"login"})", "", true},
        {"garbage", "", true},
    };
    for (const auto& f : failures) {
        webReply r = webReply::readText(f.envelope);
        EXPECT_FALSE(r.succeeded()) << f.envelope;
        EXPECT_EQ(r.status, f.status) << f.envelope;
        EXPECT_EQ(r.empty(), f.empty) << f.envelope;
    }
}

}  // namespace

namespace {

// A request takes its members in the catalogue's order and kinds; one built otherwise would
// reach the service as another call, so the game stops instead.
TEST(WebRequestDeathTest, AMemberOutOfTheCataloguesOrderStopsTheGame) {
    webRequest ok(webcalls::kRestore);
    ok.add("game", "zndrl").add("pid", "7");
    EXPECT_EQ(ok.body(), R"({"game":"zndrl","pid":"7"})");
    // EXPECT_DEATH runs the call in a child process, so the stop does not end the test run; the
    // empty pattern accepts any message. Here "pid" comes where "game" is due.
    EXPECT_DEATH(webRequest(webcalls::kRestore).add("pid", "7"), "");
    EXPECT_DEATH(webRequest(webcalls::kMyRank).add("game", "g").add("devID", "d").add("asc", "0"),
                 "");
    // Sending before the members are in stops the game too, as does adding one twice below.
    EXPECT_DEATH(webRequest(webcalls::kDevKey).send(), "");
    EXPECT_DEATH(webRequest(webcalls::kDevKey).add("game", "g").add("game", "g"), "");
}

}  // namespace
