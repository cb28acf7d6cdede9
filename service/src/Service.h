// The catalogue's calls: each path has one handler in a table, fed a request body that has
// been checked against the call's member table (names, types, lengths) before it runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <semaphore>
#include <string>
#include <string_view>

#include "FieldCipher.h"
#include "Store.h"

namespace svc {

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
    // Wall clock in whole seconds since the epoch; tests replace it.
    std::function<int64_t()> now;
};

// What the HTTP layer sends back.
struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

// Owns its cipher and configuration; borrows the store, which outlives it. Every method may
// be called from many threads at once.
class Service {
  public:
    // The service uses the store for every request and keeps nothing else between them.
    Service(Store& store, const KeyPair& keys, Config config);

    // A catalogue call: POST of `body` to `path`; `authorization` is the header's value.
    Reply call(std::string_view path, std::string_view body, std::string_view authorization,
               std::string_view client = {});
    bool knows(std::string_view path) const;

    // The reset link's page and its form.
    Reply resetPage(std::string_view token, std::string_view client = {});
    Reply resetSubmit(std::string_view token, std::string_view password,
                      std::string_view client = {});

    // Where the reset links point; set once before the first request.
    void setBaseUrl(std::string url) { config_.baseUrl = std::move(url); }
    const FieldCipher& cipher() const { return cipher_; }
    int64_t now() const { return config_.now(); }
    static Reply error(int status, std::string_view reason);
    // Whether the store answers a trivial query (the health check).
    bool healthy();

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

    std::string hashPassword(std::string_view password);
    bool verifyPassword(const std::string& hash, std::string_view password);
    // The player a bearer token names (0: none, or expired).
    int64_t tokenOwner(std::string_view authorization);
    // 0 when the token names `pid`; else the refusal's HTTP status (401 or 403).
    int checkToken(std::string_view authorization, int64_t pid);
    void writeResetMail(const std::string& email, const std::string& uid, const std::string& token);

    Store& store_;
    FieldCipher cipher_;
    Config config_;
    std::string dummyHash_;  // verified against when the user is unknown, to cost the same
    std::unique_ptr<std::counting_semaphore<>> hashing_;  // bounds the memory Argon2id takes

    struct Call;
    static const Call kCalls[];
};

}  // namespace svc
