// The throttles on both stores: failed logins slow the guesser and leave everyone else in,
// reset mails and their answers, and the limits every process on one database shares.
#include <fstream>
#include <regex>

#include "AdminStore.h"
#include "ServiceTestSupport.h"

namespace fs = std::filesystem;
using namespace svctest;

namespace {

constexpr char kAttacker[] = "203.0.113.9";
constexpr char kOwnerHome[] = "198.51.100.7";

size_t mailCount(Harness& h) {
    h.service->settleMail();
    if (!fs::exists(h.outbox)) return 0;
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(h.outbox)) n += e.path().extension() == ".eml";
    return n;
}

std::string resetBody(Harness& h, const std::string& email) {
    return "{\"email\":\"" + h.enc(email) + "\"}";
}

}  // namespace

TEST_P(OnBoth, WrongPasswordsSlowTheGuesserAndNoOneElse) {
    h.player("ann", "Tulip4pw");
    h.player("bob", "Daisy7pw");
    const uint64_t hashesBefore = h.service->hashCount();
    int answered = 0, throttled = 0;
    for (int i = 0; i < 200; ++i) {
        Answer a = h.loginFrom(kAttacker, "ann", numbered("guess", i));
        if (a.http == 429) {
            ++throttled;
            EXPECT_EQ(a.str("status"), "error");
            EXPECT_EQ(a.str("error").rfind("too many failed logins; try again in ", 0), 0u)
                << a.str("error");
            EXPECT_GT(h.lastRetryAfter, 0);
            EXPECT_LE(h.lastRetryAfter, 300);
        } else {
            ++answered;
            EXPECT_EQ(a.str("valid"), "no") << a.body;
        }
    }
    EXPECT_EQ(answered, 5);
    EXPECT_EQ(throttled, 195);
    // A throttled guess costs no hash.
    EXPECT_EQ(h.service->hashCount() - hashesBefore, 5u);

    // Another player behind the same address, and the owner from home, log in at once.
    EXPECT_EQ(h.loginFrom(kAttacker, "bob", "Daisy7pw").str("valid"), "yes");
    EXPECT_EQ(h.loginFrom(kOwnerHome, "ann", "Tulip4pw").str("valid"), "yes");
    // Even the right password waits from the guesser's address.
    EXPECT_EQ(h.loginFrom(kAttacker, "ann", "Tulip4pw").http, 429);

    // Each further failure doubles the wait, up to five minutes.
    std::vector<int64_t> waits;
    for (int i = 0; i < 12; ++i) {
        h.advance(h.lastRetryAfter);
        ASSERT_EQ(h.loginFrom(kAttacker, "ann", "wrongpw1").str("valid"), "no") << i;
        h.loginFrom(kAttacker, "ann", "wrongpw1");
        waits.push_back(h.lastRetryAfter);
    }
    EXPECT_EQ(waits[0], 2);
    EXPECT_EQ(waits[1], 4);
    EXPECT_EQ(waits[2], 8);
    EXPECT_EQ(waits.back(), 300);

    // Over HTTP the wait is the Retry-After header.
    for (int i = 0; i < 5; ++i) h.login("bob", "wrongpw2");
    auto res = h.client->Post("/users.svc/Rest/valid1", h.loginBody("bob", "wrongpw2"),
                              "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 429);
    EXPECT_EQ(res->get_header_value("Retry-After"), "1");
}

TEST_P(OnBoth, GuessesFromManyAddressesDelayTheOwnerFiveMinutesAtMost) {
    h.player("ann", "Tulip4pw");
    // Twenty failures from twenty addresses go by; then the account itself waits.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(h.loginFrom(numbered("10.0.0.", i), "ann", "wrongpw1").str("valid"), "no") << i;
    Answer a = h.loginFrom(kOwnerHome, "ann", "Tulip4pw");
    EXPECT_EQ(a.http, 429);
    EXPECT_EQ(h.lastRetryAfter, 1);
    // A distributed guesser that keeps at it never holds the owner off more than 300 s.
    int64_t longest = 0;
    for (int i = 20; i < 40; ++i) {
        h.advance(h.lastRetryAfter);
        ASSERT_EQ(h.loginFrom(numbered("10.0.0.", i), "ann", "wrongpw1").str("valid"), "no") << i;
        ASSERT_EQ(h.loginFrom(kOwnerHome, "ann", "Tulip4pw").http, 429);
        longest = std::max(longest, h.lastRetryAfter);
    }
    EXPECT_EQ(longest, 300);
    h.advance(300);
    EXPECT_EQ(h.loginFrom(kOwnerHome, "ann", "Tulip4pw").str("valid"), "yes");
    // The owner's login starts the account's count again.
    EXPECT_EQ(h.loginFrom("10.0.1.1", "ann", "wrongpw1").str("valid"), "no");
    EXPECT_EQ(h.loginFrom(kOwnerHome, "ann", "Tulip4pw").str("valid"), "yes");
    // A day without failures forgets a counter.
    for (int i = 0; i < 5; ++i) h.loginFrom(kAttacker, "ann", "wrongpw1");
    EXPECT_EQ(h.loginFrom(kAttacker, "ann", "wrongpw1").http, 429);
    h.advance(86400);
    EXPECT_EQ(h.loginFrom(kAttacker, "ann", "wrongpw1").str("valid"), "no");
    EXPECT_EQ(h.loginFrom(kAttacker, "ann", "Tulip4pw").str("valid"), "yes");
}

// The host sends its last session token (expired or not) with a login: a client known to
// the account is not held back by guesses from elsewhere, and everyone else still is.
TEST_P(OnBoth, GuessesFromManyAddressesDoNotLockOutAClientThatLoggedInBefore) {
    auto [pid, token] = h.player("ann", "Tulip4pw");
    auto [bobPid, bobToken] = h.player("bob", "Daisy7pw");
    auto guessFrom40 = [&] {
        for (int i = 0; i < 40; ++i) {
            h.advance(h.lastRetryAfter);
            h.loginFrom(numbered("10.0.0.", i), "ann", numbered("guess", i));
        }
    };
    guessFrom40();
    // A stranger from a new address, and one with another account's token, wait.
    EXPECT_EQ(h.loginFrom(kOwnerHome, "ann", "Tulip4pw").http, 429);
    EXPECT_EQ(
        h.from(kOwnerHome, "/users.svc/Rest/valid1", h.loginBody("ann", "Tulip4pw"), bobToken).http,
        429);
    // The owner's host, which sends ann's token, gets in at once, from any address.
    Answer in =
        h.from("192.0.2.50", "/users.svc/Rest/valid1", h.loginBody("ann", "Tulip4pw"), token);
    EXPECT_EQ(in.str("valid"), "yes") << in.body;
    // Still so once that token has expired, while the guessing goes on.
    std::string fresh = in.str("token");
    h.advance(31 * 86400);
    guessFrom40();
    EXPECT_EQ(h.loginFrom(kOwnerHome, "ann", "Tulip4pw").http, 429);
    EXPECT_EQ(h.from(kOwnerHome, "/users.svc/Rest/valid1", h.loginBody("ann", "Tulip4pw"), fresh)
                  .str("valid"),
              "yes");
    // A known client's own wrong passwords still meet its own address's counters.
    for (int i = 0; i < 5; ++i)
        h.from("192.0.2.60", "/users.svc/Rest/valid1", h.loginBody("ann", "wrongpw1"), token);
    EXPECT_EQ(
        h.from("192.0.2.60", "/users.svc/Rest/valid1", h.loginBody("ann", "Tulip4pw"), token).http,
        429);
}

// One IPv6 host holds a whole /64: every per-address counter takes the /64 as one client.
TEST_P(OnBoth, AnIPv6ClientIsCountedByItsSlash64) {
    h.player("ann", "Tulip4pw");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(
            h.loginFrom("2001:db8:1:2::" + std::to_string(i + 1), "ann", "wrongpw1").str("valid"),
            "no");
    EXPECT_EQ(h.loginFrom("2001:db8:1:2:ffff::9", "ann", "Tulip4pw").http, 429);
    EXPECT_EQ(h.loginFrom("2001:db8:1:3::1", "ann", "Tulip4pw").str("valid"), "yes");
    EXPECT_EQ(svc::addressGroup("2001:db8:1:2:aaaa:bbbb:cccc:dddd"), "2001:db8:1:2::/64");
    EXPECT_EQ(svc::addressGroup("198.51.100.7"), "198.51.100.7");
}

// The operator's secret cannot be guessed: failures from many addresses leave the operator's
// own address free, while each guessing address is held back.
TEST_P(OnBoth, TheConsolesSignInCannotBeLockedFromElsewhere) {
    fs::path file = h.dir.path / "admin-secret";
    ASSERT_TRUE(svc::admin::ensureSecret(*h.store, file.string()));
    std::ifstream in(file);
    std::string secret;
    std::getline(in, secret);
    const std::string pre(64, 'a');
    const std::string cookie = std::string(svc::AdminConsole::kPreCookie) + "=" + pre;
    auto signIn = [&](const std::string& client, const std::string& tried) {
        std::string body = "csrf=" + pre + "&secret=" + tried;
        return h.admin->handle({"POST", "/admin/signin", "", cookie, body, client}).status;
    };
    for (int i = 0; i < 60; ++i) signIn(numbered("10.0.0.", i), numbered("guess", i));
    for (int i = 0; i < 10; ++i) signIn(kAttacker, numbered("guess", i));
    EXPECT_EQ(signIn(kAttacker, secret), 429);
    EXPECT_EQ(signIn(kOwnerHome, secret), 303);
}

TEST_P(OnBoth, EveryProcessOnTheDatabaseSharesTheThrottles) {
    h.player("ann", "Tulip4pw");
    // A second service on the same database, as a second process would be.
    auto store = h.backend == Backend::Postgres
                     ? svc::openPostgresStore(h.pgUrl)
                     : svc::openSqliteStore((h.dir.path / "service.db").string());
    svc::Service other(*store, h.keys, h.config);
    for (int i = 0; i < 5; ++i) h.loginFrom(kAttacker, "ann", "wrongpw1");
    svc::Reply r =
        other.call("/users.svc/Rest/valid1", h.loginBody("ann", "wrongpw1"), "", kAttacker);
    EXPECT_EQ(r.status, 429);
    EXPECT_GT(r.retryAfter, 0);
    // New devices: sixty an hour from one address, whichever process asks.
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(h.from(kAttacker, "/Score.svc/Rest/devid", R"({"game":"zndrl"})").ok()) << i;
        ASSERT_EQ(other.call("/Score.svc/Rest/devid", R"({"game":"zndrl"})", "", kAttacker).status,
                  200)
            << i;
    }
    Answer refused = h.from(kAttacker, "/Score.svc/Rest/devid", R"({"game":"zndrl"})");
    EXPECT_EQ(refused.http, 429);
    EXPECT_EQ(refused.str("error").rfind("too many new devices from this address", 0), 0u);
    EXPECT_EQ(h.lastRetryAfter, 3600);
    EXPECT_TRUE(h.from(kOwnerHome, "/Score.svc/Rest/devid", R"({"game":"zndrl"})").ok());
    EXPECT_EQ(h.store->acquire()->query("SELECT COUNT(*) FROM devices")[0].integer(0), 61);
    h.advance(3600);
    EXPECT_TRUE(h.from(kAttacker, "/Score.svc/Rest/devid", R"({"game":"zndrl"})").ok());
}

TEST_P(OnBoth, BackupsFromOneAddressAreLimitedAMinute) {
    std::string did = h.devkey();
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(h.backup(did, i).ok()) << i;
    Answer refused = h.backup(did, 1000);
    EXPECT_EQ(refused.http, 429);
    EXPECT_EQ(refused.str("error").rfind("too many backups from this address", 0), 0u);
    // Nothing of the refused post was kept.
    EXPECT_EQ(h.store->acquire()->query("SELECT scr FROM scores")[0].real(0), 59);
    EXPECT_TRUE(h.from(kOwnerHome, "/Score.svc/Rest/backup",
                       "{\"game\":\"zndrl\",\"did\":\"" + did +
                           "\",\"name\":\"n\",\"city\":\"c\",\"cont\":\"k\",\"data\":\"\","
                           "\"scr\":7}")
                    .ok());
    h.advance(60);
    EXPECT_TRUE(h.backup(did, 1000).ok());
}

TEST_P(OnBoth, ASecondResetMailIsNotSentAndTheAnswerSaysNothing) {
    h.player("cara", "Tulip4pw", "Cara", "cara@example.org");
    const std::string path = "/users.svc/Rest/password1";
    Answer unknown = h.from(kOwnerHome, path, resetBody(h, "nobody@example.org"));
    Answer first = h.from(kOwnerHome, path, resetBody(h, "cara@example.org"));
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(mailCount(h), 1u);
    // Inside the ten minutes a second mail to the address is not sent, whoever asks, and the
    // answer is the unknown address's to the byte.
    Answer second = h.from(kAttacker, path, resetBody(h, "Cara@Example.org"));
    EXPECT_EQ(second.http, unknown.http);
    EXPECT_EQ(second.body, unknown.body);
    EXPECT_EQ(first.body, unknown.body);
    EXPECT_EQ(h.lastRetryAfter, 0);
    EXPECT_EQ(mailCount(h), 1u);
    h.advance(600);
    EXPECT_TRUE(h.from(kAttacker, path, resetBody(h, "cara@example.org")).ok());
    EXPECT_EQ(mailCount(h), 2u);

    // Ten requests an hour from one address, then known addresses get no mail from it either.
    h.player("dora", "Tulip4pw", "Dora", "dora@example.org");
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(h.from(kAttacker, path, resetBody(h, numbered("x", i) + "@example.org")).body,
                  unknown.body);
    Answer limited = h.from(kAttacker, path, resetBody(h, "dora@example.org"));
    EXPECT_EQ(limited.http, unknown.http);
    EXPECT_EQ(limited.body, unknown.body);
    EXPECT_EQ(mailCount(h), 2u);
    EXPECT_TRUE(h.from(kOwnerHome, path, resetBody(h, "dora@example.org")).ok());
    EXPECT_EQ(mailCount(h), 3u);
}

TEST_P(OnBoth, AResetWithABadLinkCostsNoHash) {
    h.player("cara", "Tulip4pw", "Cara", "cara@example.org");
    ASSERT_TRUE(h.post("/users.svc/Rest/password1", resetBody(h, "cara@example.org")).ok());
    h.service->settleMail();
    std::string token;
    for (const auto& e : fs::directory_iterator(h.outbox)) {
        std::ifstream in(e.path());
        std::string text((std::istreambuf_iterator<char>(in)), {});
        std::smatch m;
        if (std::regex_search(text, m, std::regex("token=([0-9a-f]{64})"))) token = m[1];
    }
    ASSERT_EQ(token.size(), 64u);

    const uint64_t before = h.service->hashCount();
    const std::string madeUp(64, 'a');
    for (const std::string& bad : {madeUp, std::string("short"), std::string()}) {
        auto res = h.postForm("/reset", {{"token", bad}, {"password", "Lilac3pw"}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        EXPECT_NE(res->body.find("Link not valid"), std::string::npos);
    }
    // A good link with a short password is refused before hashing too, and stays good.
    auto shortPass = h.postForm("/reset", {{"token", token}, {"password", "Lilac3"}});
    ASSERT_TRUE(shortPass);
    EXPECT_EQ(shortPass->status, 400);
    EXPECT_NE(shortPass->body.find("8 to 10 characters"), std::string::npos);
    EXPECT_EQ(h.service->hashCount(), before);
    auto page = h.get("/reset?token=" + token);
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("minlength=\"8\""), std::string::npos);
    auto set = h.postForm("/reset", {{"token", token}, {"password", "Lilac3pw"}});
    ASSERT_TRUE(set);
    EXPECT_EQ(set->status, 200);
    EXPECT_EQ(h.service->hashCount(), before + 1);
    EXPECT_EQ(h.login("cara", "Lilac3pw").str("valid"), "yes");
}
