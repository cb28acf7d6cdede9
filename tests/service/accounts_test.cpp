// Accounts on both stores: sign up, log in, the profile and its update, the password reset
// through the outbox and the reset page, and what a token allows.
#include <sodium.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "ServiceTestSupport.h"

namespace fs = std::filesystem;
using namespace svctest;

namespace {

// The outbox once the mailer has written what was asked of it.
std::vector<std::string> mails(Harness& h) {
    h.service->settleMail();
    const std::string& outbox = h.outbox;
    std::vector<std::string> out;
    if (!fs::exists(outbox)) return out;
    for (const auto& e : fs::directory_iterator(outbox)) {
        if (e.path().extension() != ".eml") continue;
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        out.push_back(ss.str());
    }
    return out;
}

// A reset mail asked for `email`, as the game asks for it.
Answer askReset(Harness& h, const std::string& email) {
    return h.post("/users.svc/Rest/password1", "{\"email\":\"" + h.enc(email) + "\"}");
}

std::string profileBody(const std::string& pid) {
    return "{\"pid\":\"" + pid + "\"}";
}

}  // namespace

TEST_P(OnBoth, SignupLoginProfileAndUpdate) {
    ASSERT_TRUE(h.signup("Ann", "s3cretpass", "Ann A.", "ann@example.org").ok());
    // The user name is unique whatever its case.
    Answer dup = h.signup("ann", "otherpass");
    EXPECT_EQ(dup.http, 200);
    EXPECT_EQ(dup.str("status"), "error");
    EXPECT_NE(dup.str("error"), "");

    EXPECT_EQ(h.login("Ann", "wrong").str("valid"), "no");
    EXPECT_EQ(h.login("nobody", "s3cretpass").str("valid"), "no");
    EXPECT_EQ(h.login("Ann", "").str("valid"), "no");
    Answer in = h.login("ann", "s3cretpass");
    ASSERT_TRUE(in.ok()) << in.body;
    ASSERT_EQ(in.str("valid"), "yes");
    std::string pid = in.str("pid"), token = in.str("token");
    EXPECT_EQ(token.size(), 64u);

    Answer p = h.post("/users.svc/Rest/profile1", profileBody(pid), token);
    ASSERT_TRUE(p.ok()) << p.body;
    EXPECT_EQ(h.dec(p.str("name")), "Ann A.");
    EXPECT_EQ(h.dec(p.str("email")), "ann@example.org");
    EXPECT_EQ(h.dec(p.str("pass")), "");  // enciphered empty text, never the password
    EXPECT_EQ(p.str("city"), "");

    // The edit form sends every box; an empty password box keeps the password.
    auto update = [&](const std::string& pass) {
        return h.post("/users.svc/Rest/updateprofile1",
                      "{\"name\":\"" + h.enc("Ann B.") + "\",\"email\":\"" +
                          h.enc("b@example.org") + "\",\"pid\":\"" + pid + "\",\"pass\":\"" +
                          h.enc(pass) + "\",\"city\":\"Zürich\",\"cont\":\"CH\"}",
                      token);
    };
    ASSERT_TRUE(update("").ok());
    EXPECT_EQ(h.login("Ann", "s3cretpass").str("valid"), "yes");
    p = h.post("/users.svc/Rest/profile1", profileBody(pid), token);
    EXPECT_EQ(h.dec(p.str("name")), "Ann B.");
    EXPECT_EQ(p.str("city"), "Zürich");
    EXPECT_EQ(p.str("cont"), "CH");
    ASSERT_TRUE(update("n3wpasswd").ok());
    EXPECT_EQ(h.login("Ann", "s3cretpass").str("valid"), "no");
    EXPECT_EQ(h.login("Ann", "n3wpasswd").str("valid"), "yes");
}

TEST_P(OnBoth, NoPasswordIsStoredOrLogged) {
    auto [pid, token] = h.player("bob", "Hunter2pw", "Bob", "bob@example.org");
    auto lease = h.store->acquire();
    for (const auto& row : lease->query("SELECT pwhash FROM players")) {
        EXPECT_EQ(row.text(0).rfind("$argon2id$", 0), 0u);
        EXPECT_EQ(row.text(0).find("Hunter2pw"), std::string::npos);
    }
    // Tokens are kept only as hashes.
    for (const auto& row : lease->query("SELECT token_hash FROM sessions"))
        EXPECT_NE(row.text(0), token);
    std::string log = h.waitLog("/users.svc/Rest/valid1 200 ");
    EXPECT_NE(log.find("/users.svc/Rest/valid1 200 "), std::string::npos) << log;
    EXPECT_EQ(log.find("Hunter2pw"), std::string::npos);
    EXPECT_EQ(log.find(token), std::string::npos);
    EXPECT_EQ(log.find("\"uid\""), std::string::npos);
}

TEST_P(OnBoth, TokenNamesOnePlayerAndExpires) {
    auto [ann, annToken] = h.player("ann");
    auto [bob, bobToken] = h.player("bob");
    EXPECT_EQ(h.post("/users.svc/Rest/profile1", profileBody(ann), annToken).http, 200);
    EXPECT_EQ(h.post("/users.svc/Rest/profile1", profileBody(ann), bobToken).http, 403);
    EXPECT_EQ(h.post("/users.svc/Rest/profile1", profileBody(ann), "").http, 401);
    EXPECT_EQ(h.post("/users.svc/Rest/profile1", profileBody(ann), std::string(64, 'a')).http, 401);
    // Thirty days, then a new login gives a new token.
    h.advance(30 * 86400 - 1);
    EXPECT_EQ(h.post("/users.svc/Rest/profile1", profileBody(ann), annToken).http, 200);
    h.advance(1);
    Answer expired = h.post("/users.svc/Rest/profile1", profileBody(ann), annToken);
    EXPECT_EQ(expired.http, 401);
    EXPECT_EQ(expired.str("status"), "error");
    std::string fresh = h.login("ann", "Tulip4pw").str("token");
    EXPECT_NE(fresh, annToken);
    EXPECT_EQ(h.post("/users.svc/Rest/profile1", profileBody(ann), fresh).http, 200);
}

TEST_P(OnBoth, PasswordResetThroughOutboxAndPage) {
    auto [pid, token] = h.player("cara", "oldpass12", "Cara", "cara@example.org");
    // The same answer for an unknown address, and no mail.
    EXPECT_TRUE(askReset(h, "nobody@example.org").ok());
    EXPECT_TRUE(mails(h).empty());
    ASSERT_TRUE(askReset(h, "Cara@Example.org").ok());
    auto box = mails(h);
    ASSERT_EQ(box.size(), 1u);
    const std::string& mail = box[0];
    EXPECT_NE(mail.find("To: <cara@example.org>\r\n"), std::string::npos);
    EXPECT_NE(mail.find("\r\nSubject: "), std::string::npos);
    EXPECT_NE(mail.find("\r\nDate: "), std::string::npos);
    EXPECT_NE(mail.find("\r\n\r\n"), std::string::npos);   // headers, a blank line, the body
    EXPECT_EQ(mail.find("oldpass12"), std::string::npos);  // never the password
    std::smatch m;
    std::regex link("http://127\\.0\\.0\\.1:" + std::to_string(h.port) +
                    "(/reset\\?token=([0-9a-f]{64}))");
    ASSERT_TRUE(std::regex_search(mail, m, link)) << mail;
    std::string path = m[1], resetToken = m[2];

    auto page = h.get(path);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->get_header_value("Content-Type").find("text/html"), std::string::npos);
    EXPECT_NE(page->body.find("<form method=\"post\" action=\"/reset\">"), std::string::npos);
    EXPECT_NE(page->body.find("value=\"" + resetToken + "\""), std::string::npos);

    // Too long a password is refused and the link still works.
    auto bad = h.postForm("/reset", {{"token", resetToken}, {"password", "elevenchars"}});
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    auto set = h.postForm("/reset", {{"token", resetToken}, {"password", "brandnew"}});
    ASSERT_TRUE(set);
    EXPECT_EQ(set->status, 200) << set->body;
    EXPECT_EQ(h.login("cara", "oldpass12").str("valid"), "no");
    EXPECT_EQ(h.login("cara", "brandnew").str("valid"), "yes");
    // The session of before the reset has ended, and the link is spent.
    EXPECT_EQ(h.post("/users.svc/Rest/profile1", profileBody(pid), token).http, 401);
    EXPECT_EQ(h.postForm("/reset", {{"token", resetToken}, {"password", "againpass"}})->status,
              400);
    EXPECT_EQ(h.get(path)->status, 400);
}

TEST_P(OnBoth, ResetLinkLastsOneHour) {
    h.player("dan", "oldpass12", "", "dan@example.org");
    ASSERT_TRUE(askReset(h, "dan@example.org").ok());
    auto box = mails(h);
    ASSERT_EQ(box.size(), 1u);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(box[0], m, std::regex("token=([0-9a-f]{64})")));
    h.advance(3600);
    EXPECT_EQ(h.get("/reset?token=" + std::string(m[1]))->status, 400);
    EXPECT_EQ(h.postForm("/reset", {{"token", m[1]}, {"password", "newpass12"}})->status, 400);
    EXPECT_EQ(h.login("dan", "oldpass12").str("valid"), "yes");
}

namespace {

// The edit form's request: every box, as the game sends it.
Answer updateProfile(Harness& h, const std::string& pid, const std::string& token,
                     const std::string& name, const std::string& email, const std::string& pass) {
    return h.post("/users.svc/Rest/updateprofile1",
                  "{\"name\":\"" + h.enc(name) + "\",\"email\":\"" + h.enc(email) +
                      "\",\"pid\":\"" + pid + "\",\"pass\":\"" + h.enc(pass) +
                      "\",\"city\":\"Bern\",\"cont\":\"CH\"}",
                  token);
}

}  // namespace

TEST_P(OnBoth, PasswordAndEmailChangesNeedARecentLoginAndEndTheOtherSessions) {
    auto [pid, old] = h.player("ann", "Tulip4pw", "Ann", "ann@example.org");
    h.advance(601);
    std::string fresh = h.login("ann", "Tulip4pw").str("token");
    std::string phone = h.login("ann", "Tulip4pw").str("token");
    auto profileWith = [&](const std::string& token) {
        return h.post("/users.svc/Rest/profile1", profileBody(pid), token).http;
    };

    // A session over ten minutes old changes neither, and the hash is not even made.
    const uint64_t hashes = h.service->hashCount();
    for (const auto& [email, pass] :
         {std::pair{"ann@example.org", "Lilac3pw"}, std::pair{"evil@example.org", ""}}) {
        Answer stale = updateProfile(h, pid, old, "Ann", email, pass);
        EXPECT_EQ(stale.http, 401) << email;
        EXPECT_EQ(stale.str("error"), "log in again to change the password or the e-mail address");
    }
    EXPECT_EQ(h.service->hashCount(), hashes);
    // The rest of the profile it may change, and nobody is logged out for that.
    ASSERT_TRUE(updateProfile(h, pid, old, "Ann B.", "ann@example.org", "").ok());
    EXPECT_EQ(profileWith(phone), 200);

    // A short new password is refused, and the old one stays.
    Answer shortPass = updateProfile(h, pid, fresh, "Ann", "ann@example.org", "Lilac3");
    EXPECT_EQ(shortPass.str("status"), "error");
    EXPECT_EQ(shortPass.str("error"), "a new password needs at least 8 characters");
    EXPECT_EQ(h.login("ann", "Tulip4pw").str("valid"), "yes");

    // A fresh session changes the password and ends every other session.
    ASSERT_TRUE(updateProfile(h, pid, fresh, "Ann", "ann@example.org", "Lilac3pw").ok());
    EXPECT_EQ(profileWith(fresh), 200);
    EXPECT_EQ(profileWith(old), 401);
    EXPECT_EQ(profileWith(phone), 401);
    EXPECT_EQ(h.login("ann", "Tulip4pw").str("valid"), "no");
    std::string next = h.login("ann", "Lilac3pw").str("token");
    // The same for the e-mail address, the one reset links go to.
    ASSERT_TRUE(updateProfile(h, pid, fresh, "Ann", "ann@new.example.org", "").ok());
    EXPECT_EQ(profileWith(next), 401);
    EXPECT_EQ(h.dec(h.post("/users.svc/Rest/profile1", profileBody(pid), fresh).str("email")),
              "ann@new.example.org");
}

TEST_P(OnBoth, LogoutEndsTheSessionItIsSentWith) {
    auto [pid, token] = h.player("ann", "Tulip4pw");
    std::string other = h.login("ann", "Tulip4pw").str("token");
    Answer out = h.post("/users.svc/Rest/logout1", "{}", token);
    EXPECT_EQ(out.http, 200);
    EXPECT_EQ(out.body, R"({"status":"success","error":""})");
    EXPECT_EQ(h.post("/users.svc/Rest/profile1", profileBody(pid), token).http, 401);
    EXPECT_EQ(h.post("/users.svc/Rest/profile1", profileBody(pid), other).http, 200);
    // An ended, a made-up or a missing token is refused as every call refuses it.
    for (const std::string& t : {token, std::string(64, 'b'), std::string()}) {
        Answer again = h.post("/users.svc/Rest/logout1", "{}", t);
        EXPECT_EQ(again.http, 401);
        EXPECT_EQ(again.str("error"), "log in first");
    }
    EXPECT_EQ(h.post("/users.svc/Rest/profile1", profileBody(pid), other).http, 200);
}

TEST_P(OnBoth, NewPasswordsHaveEightCharactersOldShortOnesStillLogIn) {
    Answer seven = h.signup("ann", "Tulip4p");
    EXPECT_EQ(seven.http, 200);
    EXPECT_EQ(seven.str("status"), "error");
    EXPECT_EQ(seven.str("error"), "a new password needs at least 8 characters");
    // Characters, not bytes: eight letters of two bytes each are eight.
    EXPECT_TRUE(h.signup("ann", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9p").ok());
    EXPECT_EQ(
        h.signup("bea", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9").str("status"),
        "error");
    ASSERT_TRUE(h.signup("cid", "Tulip4pw").ok());
    // An account made before the rule keeps its two-letter password.
    char hash[crypto_pwhash_STRBYTES];
    ASSERT_EQ(
        crypto_pwhash_str(hash, "pw", 2, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN),
        0);
    h.store->transact([&](svc::Connection& c) {
        c.query("UPDATE players SET pwhash = ? WHERE uid_key = 'cid'", {std::string(hash)});
    });
    EXPECT_EQ(h.login("cid", "pw").str("valid"), "yes");
}

INSTANTIATE_TEST_SUITE_P(Store, OnBoth, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

// An address goes into a mail's To: line: only one strict form is taken, at sign-up, at a
// profile change and at a reset, and a stored one of another form is never written there.
TEST_P(OnBoth, EMailAddressesAreTakenInOneStrictForm) {
    const char* refused[] = {
        "me@evil.example>, <victim@example.org",
        "me@evil.example,victim@example.org",
        "me <me@example.org>",
        "a@b@example.org",
        "@example.org",
        "me@",
        "no-at-sign",
    };
    // A control character is refused before, as in any text member.
    for (const char* email : {"me@example.org\r\nBcc: victim@example.org", "me@exa\tmple.org"})
        EXPECT_EQ(h.signup("eve", "Tulip4pw", "", email).http, 400);
    for (const char* email : refused) {
        SCOPED_TRACE(email);
        Answer a = h.signup("eve", "Tulip4pw", "", email);
        EXPECT_EQ(a.str("error"), "the e-mail address is not valid") << a.body;
    }
    EXPECT_TRUE(h.signup("fay", "Tulip4pw", "", "").ok());  // an empty one stays accepted
    auto [pid, token] = h.player("gus", "Tulip4pw", "", "gus@example.org");
    for (const char* email : refused) {
        SCOPED_TRACE(email);
        EXPECT_EQ(updateProfile(h, pid, token, "Gus", email, "").str("error"),
                  "the e-mail address is not valid");
    }
    EXPECT_TRUE(updateProfile(h, pid, token, "Gus", "", "").ok());
    EXPECT_TRUE(updateProfile(h, pid, token, "Gus", "gus@example.org", "").ok());

    // A reset for a malformed address is answered as an unknown one is, and sends nothing.
    h.store->transact([](svc::Connection& c) {
        c.query("UPDATE players SET email = ?, email_key = ? WHERE uid_key = 'fay'",
                {std::string("x@evil.example>, <victim@example.org"),
                 std::string("x@evil.example>, <victim@example.org")});
    });
    for (const char* email : {"x@evil.example>, <victim@example.org", "gus@example.org>"}) {
        Answer a = askReset(h, email);
        EXPECT_TRUE(a.ok()) << a.body;
    }
    EXPECT_TRUE(mails(h).empty());
    EXPECT_TRUE(askReset(h, "gus@example.org").ok());
    auto box = mails(h);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_NE(box[0].find("To: <gus@example.org>\r\n"), std::string::npos);
}
