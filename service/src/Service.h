// The catalogue's calls: each path has one handler in a table, fed a request body that has
// been checked against the call's member table (names, types, lengths) before it runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <semaphore>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FieldCipher.h"
#include "Store.h"

namespace svc {

namespace ranks {
class Index;
}

struct Config {
    // Argon2id limits of a new password hash; the production default is libsodium's
    // interactive level. Tests lower them so a login costs a few milliseconds.
    unsigned long long opsLimit = 2;                // crypto_pwhash_OPSLIMIT_INTERACTIVE
    size_t memLimit = 64ull * 1024 * 1024;          // crypto_pwhash_MEMLIMIT_INTERACTIVE
    std::string baseUrl = "http://127.0.0.1:8080";  // the start of the reset link
    std::string outboxDir;                          // one RFC 5322 file a mail
    int64_t tokenSeconds = 30 * 86400;
    int64_t resetSeconds = 3600;
    int postsPerMinute = 10;
    // A password or e-mail change needs a session at most this old.
    int64_t freshSessionSeconds = 600;
    // Failed logins: each counter lets this many go by, then the next attempt waits 1 s,
    // doubling with every further failure up to loginDelayMax. A success clears the
    // account's and the pair's counters; a counter with no failure for a day is forgotten.
    int loginTriesPair = 5;       // one account from one client address
    int loginTriesAccount = 20;   // one account from every address
    int loginTriesAddress = 50;   // every account from one client address
    int64_t loginDelayMax = 300;  // seconds
    // Rate limits; 0 turns one off.
    int64_t resetInterval = 600;  // seconds between two reset mails to one e-mail address
    int resetsPerHour = 10;       // reset requests a client address makes an hour
    int devkeysPerHour = 60;      // device keys a client address asks for an hour
    int backupsPerMinute = 60;    // backups a client address posts a minute
    // Wall clock in whole seconds since the epoch; tests replace it.
    std::function<int64_t()> now;
};

// What a per-address limit counts a client under: its address, or an IPv6 client's /64 (one
// host is given a whole /64). Text that is not an address stands for itself.
std::string addressGroup(std::string_view address);

// Whether an e-mail address has the one form the service takes (and writes into a mail's
// To: line): exactly one "@" with text on both sides, and no "<", ">", ",", space or control
// character.
bool validEmail(std::string_view email);

// What the HTTP layer sends back.
struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    int64_t retryAfter = 0;  // seconds; above 0, sent as the Retry-After header (a 429)
    // More header fields (Set-Cookie, Location, Content-Security-Policy, ...), sent as they
    // stand; a field named here replaces the HTTP layer's own of that name.
    std::vector<std::pair<std::string, std::string>> headers;
};

// Owns its cipher and configuration; borrows the store, which outlives it. Every method may
// be called from many threads at once.
class Service {
  public:
    // The service uses the store for every request and keeps nothing else between them.
    Service(Store& store, const KeyPair& keys, Config config);

    // Ends the reset mailer once every queued mail is written.
    ~Service();

    // A catalogue call: POST of `body` to `path`; `authorization` is the header's value;
    // `client` the client's address, which the throttles count by.
    Reply call(std::string_view path, std::string_view body, std::string_view authorization,
               std::string_view client = {});
    bool knows(std::string_view path) const;
    // Whether a request to `path` may hash a password (and so runs on the hashing share of
    // the workers).
    static bool hashes(std::string_view path);

    // The reset link's page and its form.
    Reply resetPage(std::string_view token, std::string_view client = {});
    Reply resetSubmit(std::string_view token, std::string_view password,
                      std::string_view client = {});

    // Waits until every reset mail asked for so far is written (or refused).
    void settleMail();
    // Password hashes made or verified so far (each one costs Argon2id).
    uint64_t hashCount() const { return hashes_.load(); }

    // Where the reset links point; set once before the first request.
    void setBaseUrl(std::string url) { config_.baseUrl = std::move(url); }
    const FieldCipher& cipher() const { return cipher_; }
    int64_t now() const { return config_.now(); }
    static Reply error(int status, std::string_view reason);
    // Whether the store answers a trivial query (the health check).
    bool healthy();

    // Which failed-login counters hold a sign-in back: the account-wide one too, or those of
    // its own address alone (a client the account knows, and the operator's console, whose
    // secret cannot be guessed, so an account-wide counter would only let anyone lock it).
    enum class Counters { All, OwnAddress };
    // The failed-login throttle, also taken by the operator's console: the seconds a sign-in
    // under `key` from `client` must wait (0: none), a failure, and a success.
    int64_t loginWait(std::string_view uidKey, std::string_view client,
                      Counters which = Counters::All);
    void loginFailed(std::string_view uidKey, std::string_view client,
                     Counters which = Counters::All);
    void loginCleared(std::string_view uidKey, std::string_view client);

    struct Args;
    struct Context;

  private:
    Reply login(Context&);
    Reply pwdreset(Context&);
    Reply account(Context&);
    Reply profile(Context&);
    Reply updateprofile(Context&);
    Reply devkey(Context&);
    Reply myrank(Context&);
    Reply topscores(Context&);
    Reply backup(Context&);
    Reply activate(Context&);
    Reply restore(Context&);
    Reply messages(Context&);
    Reply messagepost(Context&);
    Reply referralbonus(Context&);
    Reply logout(Context&);

    std::string hashPassword(std::string_view password);
    bool verifyPassword(const std::string& hash, std::string_view password);
    struct Session {
        int64_t pid = 0;  // 0: no session (none, unknown or expired)
        int64_t created = 0;
        std::string tokenHash;
    };
    // The session a bearer token names.
    Session session(std::string_view authorization);
    // The player a bearer token names (0: none, or expired).
    int64_t tokenOwner(std::string_view authorization) { return session(authorization).pid; }
    // 0 when the token names `pid`; else the refusal's HTTP status (401 or 403).
    int checkToken(std::string_view authorization, int64_t pid);
    // The player the call's "pid" names, when its bearer token is that player's; otherwise 0,
    // with the reply that refuses it (400 no player id, 401 no session, 403 another's account).
    int64_t ownPlayer(const Context& ctx, Reply& refusal);

    // One more hit on a rate limit of `limit` a `window` seconds; 0 when it is within the
    // limit, else the seconds until the window ends.
    int64_t hit(const char* scope, std::string_view subject, int64_t limit, int64_t window);
    // The same, counted for a client address (an IPv6 client by its /64).
    int64_t hitFrom(const char* scope, std::string_view address, int64_t limit, int64_t window);
    // Whether `authorization` holds a token of a session (live or expired) of this account.
    bool knownClient(std::string_view uidKey, std::string_view authorization);
    // Runs inside the transaction that starts the session.
    void loginSucceeded(Connection& c, std::string_view uidKey, std::string_view client);

    // The reset mailer: looks the address up, throttles it and writes the mails, off the
    // request path so the answer's time says nothing of the address.
    void mailer();
    void sendResets(const std::string& email);
    void writeResetMail(const std::string& email, const std::string& uid, const std::string& token);

    Store& store_;
    std::unique_ptr<ranks::Index> ranks_;  // made from the store at start
    std::atomic<uint64_t> backups_{0};
    FieldCipher cipher_;
    Config config_;
    std::string dummyHash_;  // verified against when the user is unknown, to cost the same
    std::unique_ptr<std::counting_semaphore<>> hashing_;  // bounds the memory Argon2id takes
    std::atomic<uint64_t> hashes_{0};

    struct Mailer;
    std::unique_ptr<Mailer> mail_;

    // The handlers, one table a part of the catalogue, each in the part's file.
    struct Call;
    static std::span<const Call> accountCalls();
    static std::span<const Call> scoreCalls();
    static std::span<const Call> backupCalls();
    static std::span<const Call> forumCalls();
    static const Call* find(std::string_view path);
};

}  // namespace svc
