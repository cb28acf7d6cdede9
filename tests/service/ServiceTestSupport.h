// A real service on 127.0.0.1 (a free port) over SQLite in a temporary folder or over a
// throwaway PostgreSQL cluster, a manual clock, and an HTTP client that speaks the catalogue.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/resource.h>
#include <sys/types.h>
#include "common/RapidJson.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Admin.h"
#include "FieldCipher.h"
#include "HttpServer.h"
#include "Service.h"
#include "Store.h"

namespace svctest {

// prefix followed by n ("p" and 3 give "p3").
inline std::string numbered(const char* prefix, int n) {
    std::string out = prefix;
    out += std::to_string(n);
    return out;
}

enum class Backend { Sqlite, Postgres };

std::string backendName(const ::testing::TestParamInfo<Backend>& info);

// A temporary folder removed with its contents.
struct TempDir {
    TempDir();
    ~TempDir();
    std::filesystem::path path;
};

// The PostgreSQL cluster of this test run, started on first use and stopped at exit; each
// call gives a connection string to a fresh, empty schema. Empty when PostgreSQL is not
// installed (the caller skips with that message).
std::string freshPostgresUrl(std::string& whyNot);

// One JSON reply.
struct Answer {
    int http = 0;
    std::string body;
    rapidjson::Document doc;
    std::string str(const char* member) const;
    bool ok() const { return http == 200 && str("status") == "success"; }
};

// A running service and a client for it.
class Harness {
  public:
    // PostgreSQL needs the URL of a fresh schema (freshPostgresUrl).
    bool start(Backend backend, const std::string& postgresUrl = "");
    ~Harness();

    Answer post(const std::string& path, const std::string& body, const std::string& token = "");
    // The same call made on the service directly, as from the client address `client`.
    Answer from(const std::string& client, const std::string& path, const std::string& body,
                const std::string& token = "");
    httplib::Result get(const std::string& pathAndQuery);
    httplib::Result postForm(const std::string& path, const httplib::Params& form);

    std::string enc(const std::string& text) const { return cipher->encrypt(text); }
    std::string dec(const std::string& text) const {
        return cipher->decrypt(text).value_or("<forged>");
    }

    // The account calls as the game makes them.
    Answer signup(const std::string& uid, const std::string& pass, const std::string& name = "",
                  const std::string& email = "");
    Answer login(const std::string& uid, const std::string& pass);
    std::string loginBody(const std::string& uid, const std::string& pass) const;
    // A login on the service directly, from `client`; the HTTP status of a refusal is in http.
    Answer loginFrom(const std::string& client, const std::string& uid, const std::string& pass) {
        return from(client, "/users.svc/Rest/valid1", loginBody(uid, pass));
    }
    // Signs up and logs in; the player's pid and token.
    std::pair<std::string, std::string> player(const std::string& uid,
                                               const std::string& pass = "Tulip4pw",
                                               const std::string& name = "",
                                               const std::string& email = "");
    std::string devkey();
    Answer backup(const std::string& did, double scr, const std::string& data = "",
                  const std::string& name = "n");
    // The same with the score written as it stands in the JSON ("-0.0", "1e3").
    Answer backupAs(const std::string& did, const std::string& scrJson,
                    const std::string& data = "", const std::string& name = "n");

    // The request log once it holds `needle` (or after two seconds).
    std::string waitLog(const std::string& needle);

    void advance(int64_t seconds) { clock += seconds; }

    TempDir dir;
    std::atomic<int64_t> clock{1'800'000'000};  // Friday 2027-01-15, 08:00 UTC
    std::unique_ptr<svc::Store> store;
    std::unique_ptr<svc::FieldCipher> cipher;
    svc::KeyPair keys;
    svc::Config config;          // as the service was started with
    int64_t lastRetryAfter = 0;  // of the last reply `from` gave
    std::unique_ptr<svc::Service> service;
    std::unique_ptr<svc::AdminConsole> admin;  // served at /admin
    std::unique_ptr<svc::HttpServer> http;
    svc::HttpLimits limits{.threads = 16};  // set before start()
    std::thread thread;
    int port = 0;
    std::string outbox;
    std::FILE* log = nullptr;
    std::unique_ptr<httplib::Client> client;
    Backend backend = Backend::Sqlite;
    std::string pgUrl;
};

// The zendrel-service program started as a child process, its stdout read up to the
// listening line; stopped with SIGTERM when destroyed.
struct Child {
    pid_t pid = -1;
    int port = 0;
    std::string line;
    // `fileLimit` above 0: the child's RLIMIT_FSIZE, in bytes. `wait`: read up to the line.
    explicit Child(const std::vector<std::string>& args, bool wait = true, rlim_t fileLimit = 0);
    void waitReady();
    int fd_ = -1;
    int stop();  // its exit status, or 128 + the signal that ended it
    ~Child() {
        if (pid > 0) stop();
    }
};

// A fixture over both stores.
class OnBoth : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override;
    Harness h;
};

}  // namespace svctest
