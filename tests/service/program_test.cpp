// The zendrel-service program itself: its listening line, its key file, SIGTERM, its options,
// and several processes sharing one PostgreSQL database.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "Base64.h"
#include "FieldCipher.h"
#include "Program.h"
#include "ServiceTestSupport.h"

namespace fs = std::filesystem;
using namespace svctest;

namespace {

// A file that is missing or cannot be opened gives an empty string, not an error, so callers that
// need the file must check for that.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Cheap password hashing for every service started here, so that creating an account or logging in
// takes little time. OptionsAreChecked shows the defaults these replace: 2 passes and 64 MiB.
const std::vector<std::string> kFast = {"--pwhash-ops", "1", "--pwhash-mem", "8192"};

// `a` is taken by value, so the caller's list is left alone and the options of `b` come last.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(Program, ListensMakesItsKeysOnceAndEndsOnSigterm) {
    TempDir dir;
    std::string data = (dir.path / "data").string();
    // Port 0 lets the kernel pick a free port, which the test learns from the listening line.
    // Tests running side by side therefore do not collide.
    Child first(with({"--data", data, "--listen", "127.0.0.1:0"}, kFast));
    ASSERT_GT(first.port, 0) << first.line;
    fs::path keys = fs::path(data) / "fieldkeys.conf";
    ASSERT_TRUE(fs::exists(keys));
    struct stat st {};
    stat(keys.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600);
    auto pair = svc::KeyPair::parseConf(slurp(keys));
    ASSERT_TRUE(pair);
    // 64 key bytes in Base64: 22 groups of 4 characters.
    EXPECT_EQ(pair->modulus.size(), 88u);
    EXPECT_TRUE(fs::exists(fs::path(data) / "service.db"));

    httplib::Client c("127.0.0.1", first.port);
    auto res = c.Post("/Score.svc/Rest/devid", R"({"game":"zndrl"})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->body.find("\"devid\""), std::string::npos);
    // SIGTERM must lead to an orderly exit. Dying from the signal itself would give 128 + 15 =
    // 143.
    EXPECT_EQ(first.stop(), 0);

    // A second start keeps the pair and the data.
    Child second(with({"--data", data, "--listen", "127.0.0.1:0"}, kFast));
    ASSERT_GT(second.port, 0);
    // The file is read again after the second start and compared with the pair parsed during the
    // first, so a start that made new keys would show here.
    EXPECT_EQ(svc::KeyPair::parseConf(slurp(keys))->modulus, pair->modulus);
    EXPECT_EQ(second.stop(), 0);
}

TEST(Program, MigrationsRunOnceAndKeepTheData) {
    TempDir dir;
    std::string file = (dir.path / "service.db").string();
    {
        auto store = svc::openSqliteStore(file);
        store->transact([](svc::Connection& c) {
            c.query("INSERT INTO referrals(game, rkey, created) VALUES('zndrl', 'k', 1)");
        });
    }
    auto store = svc::openSqliteStore(file);
    auto lease = store->acquire();
    EXPECT_EQ(lease->query("SELECT COUNT(*), MAX(version) FROM schema_version")[0].text(0), "6");
    EXPECT_EQ(lease->query("SELECT rkey FROM referrals")[0].text(0), "k");
    EXPECT_EQ(lease->query("PRAGMA journal_mode")[0].text(0), "wal");
}

TEST(Program, OptionsAreChecked) {
    std::string why;
    EXPECT_FALSE(svc::parseOptions({}, why));
    EXPECT_NE(why, "");
    // The other options in these calls are well formed, so the refusal has to come from the last
    // one: an address without a port, an unknown name, a zero where at least 1 is needed.
    EXPECT_FALSE(svc::parseOptions({"--data", "/tmp/x", "--listen", "nowhere"}, why));
    EXPECT_FALSE(svc::parseOptions({"--data", "/tmp/x", "--bogus"}, why));
    EXPECT_FALSE(svc::parseOptions({"--data", "/tmp/x", "--pwhash-ops", "0"}, why));
    auto o = svc::parseOptions({"--data", "/tmp/x", "--listen", "0.0.0.0:9000"}, why);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->listenHost, "0.0.0.0");
    EXPECT_EQ(o->listenPort, 9000);
    // Not given on the command line, so it is derived from the data folder.
    EXPECT_EQ(o->outboxDir, "/tmp/x/outbox");
    EXPECT_EQ(o->opsLimit, 2u);  // libsodium's interactive level unless told otherwise
    EXPECT_EQ(o->memLimit, 64u * 1024 * 1024);
    EXPECT_EQ(o->connections, 32);

    // Every documented number option is taken, in its range only.
    const std::pair<const char*, int svc::Options::*> numbers[] = {
        {"--threads", &svc::Options::threads},
        {"--connections", &svc::Options::connections},
        {"--login-tries", &svc::Options::loginTries},
        {"--login-tries-account", &svc::Options::loginTriesAccount},
        {"--login-tries-address", &svc::Options::loginTriesAddress},
        {"--login-delay-max", &svc::Options::loginDelayMax},
        {"--reset-interval", &svc::Options::resetInterval},
        {"--resets-per-hour", &svc::Options::resetsPerHour},
        {"--devkeys-per-hour", &svc::Options::devkeysPerHour},
        {"--backups-per-minute", &svc::Options::backupsPerMinute},
    };
    // The pointer to member ties each option to the field it must fill. 7 lies in the range of
    // every option listed, -1 below and 2000000 above; the last call ends the list where the value
    // should be. The usage text has to name the option as well.
    for (const auto& [name, field] : numbers) {
        auto set = svc::parseOptions({"--data", "/tmp/x", name, "7"}, why);
        ASSERT_TRUE(set) << name << ": " << why;
        EXPECT_EQ((*set).*field, 7) << name;
        EXPECT_NE(svc::usage().find(name), std::string::npos) << name;
        EXPECT_FALSE(svc::parseOptions({"--data", "/tmp/x", name, "-1"}, why)) << name;
        EXPECT_FALSE(svc::parseOptions({"--data", "/tmp/x", name, "2000000"}, why)) << name;
        EXPECT_FALSE(svc::parseOptions({"--data", "/tmp/x", name}, why)) << name;
    }
    // Zero is refused for this option, and the reason states the range word for word, so changing
    // the bounds or the wording means changing this line.
    EXPECT_FALSE(svc::parseOptions({"--data", "/tmp/x", "--connections", "0"}, why));
    EXPECT_EQ(why, "--connections takes 1 to 1024");
}

TEST(Program, ItsFolderAndFilesAreTheUsersAlone) {
    TempDir dir;
    fs::path data = dir.path / "data";
    // A folder another start (or an older version) left readable by everyone.
    fs::create_directories(data / "outbox");
    // Opening the store creates the database file; the store is dropped at the end of the
    // statement, before the service starts on the same folder.
    svc::openSqliteStore((data / "service.db").string());
    std::ofstream(data / "outbox" / "1-old.eml") << "To: <a@example.org>\r\n";
    std::ofstream(data / "fieldkeys.conf.note") << "left over\n";
    // The modes are set explicitly, so the starting point does not depend on the umask of whoever
    // runs the test.
    for (const fs::path& p : {data, data / "outbox"}) fs::permissions(p, fs::perms(0755));
    for (const fs::path& p :
         {data / "service.db", data / "outbox" / "1-old.eml", data / "fieldkeys.conf.note"})
        fs::permissions(p, fs::perms(0644));
    Child child(with({"--data", data.string(), "--listen", "127.0.0.1:0"}, kFast));
    ASSERT_GT(child.port, 0) << child.line;
    httplib::Client c("127.0.0.1", child.port);
    // One call goes through the running service before the modes are read, so they are checked on
    // a database in use.
    ASSERT_EQ(c.Post("/Score.svc/Rest/devid", R"({"game":"zndrl"})", "application/json")->status,
              200);
    // The mask takes in the setuid, setgid and sticky bits too, so a stray one fails the
    // comparison. A missing file gives -1, which matches no expected mode.
    auto mode = [](const fs::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    };
    EXPECT_EQ(mode(data), 0700);
    EXPECT_EQ(mode(data / "outbox"), 0700);
    // These checks must come before stop(): SQLite removes the -wal and -shm files when the last
    // connection closes in good order. The note and the old mail were put there by the test, so a
    // start has to tighten files it did not create itself.
    for (const char* file : {"service.db", "service.db-wal", "service.db-shm", "fieldkeys.conf",
                             "fieldkeys.conf.note", "outbox/1-old.eml"})
        EXPECT_EQ(mode(data / file), 0600) << file;
    EXPECT_EQ(child.stop(), 0);

    // A first start makes them so.
    fs::path fresh = dir.path / "fresh";
    // This folder does not exist yet, so its mode comes from the service alone.
    Child first(with({"--data", fresh.string(), "--listen", "127.0.0.1:0"}, kFast));
    ASSERT_GT(first.port, 0) << first.line;
    EXPECT_EQ(mode(fresh), 0700);
    for (const char* file : {"service.db", "service.db-wal", "service.db-shm", "fieldkeys.conf"})
        EXPECT_EQ(mode(fresh / file), 0600) << file;
    EXPECT_EQ(first.stop(), 0);
}

TEST(Program, AFileSizeLimitRefusesTheWriteAndTheServiceLives) {
    TempDir dir;
    std::string data = (dir.path / "data").string();
    // Far below what a few dozen 8 KiB backups write, above what the start needs.
    Child child(with({"--data", data, "--listen", "127.0.0.1:0", "--devkeys-per-hour", "0",
                      "--backups-per-minute", "0"},
                     kFast),
                true, 768 * 1024);
    ASSERT_GT(child.port, 0) << child.line;
    httplib::Client c("127.0.0.1", child.port);
    // 6000 bytes become 8000 Base64 characters. 300 rounds would send 2.4 million characters,
    // about three times the limit of 786432 bytes per file, so the loop is expected to end by a
    // refusal and not by its count.
    std::string record = svc::base64Encode(std::string(6000, 'r'));
    int acknowledged = 0, refused = 0;
    for (int i = 0; i < 300 && !refused; ++i) {
        // A new device id for each round makes each backup a separate entry, so the number of
        // entries in the score list can be compared with the number of acknowledged backups.
        auto key = c.Post("/Score.svc/Rest/devid", R"({"game":"zndrl"})", "application/json");
        // No reply at all means that the connection broke, as it would if SIGXFSZ had ended the
        // service.
        ASSERT_TRUE(key) << "the service died at backup " << i;
        rapidjson::Document d;
        d.Parse(key->body.c_str());
        // Making a device id can itself be the write that hits the limit. That counts as the one
        // refusal, and no backup is sent for this round.
        if (key->status != 200) {
            EXPECT_EQ(key->status, 503) << key->body;
            ++refused;
            break;
        }
        auto res = c.Post("/Score.svc/Rest/backup",
                          R"({"game":"zndrl","did":")" + std::string(d["devid"].GetString()) +
                              R"(","name":"n","city":"c","cont":"k","data":")" + record +
                              R"(","scr":)" + std::to_string(i) + "}",
                          "application/json");
        ASSERT_TRUE(res) << "the service died at backup " << i;
        if (res->status == 200) {
            ++acknowledged;
        } else {
            EXPECT_EQ(res->status, 503) << res->body;
            EXPECT_NE(res->body.find(R"("status":"error")"), std::string::npos);
            ++refused;
        }
    }
    // The loop stops at the first refusal, so 0 here would mean that the limit was never reached
    // and the test proved nothing.
    EXPECT_EQ(refused, 1);
    EXPECT_GT(acknowledged, 0);
    // Still serving, and every acknowledged score is there, nothing of the refused one.
    auto top = c.Post("/Score.svc/Rest/topscores",
                      R"({"game":"zndrl","report":"all","did":"","count":100,"asc":0,"cat":1})",
                      "application/json");
    ASSERT_TRUE(top);
    EXPECT_EQ(top->status, 200);
    rapidjson::Document list;
    list.Parse(top->body.c_str());
    ASSERT_TRUE(list.IsObject() && list.HasMember("list")) << top->body;
    // The request asks for at most 100 entries: 85 acknowledged backups must give 85, and 130 must
    // give 100. One entry more would be a trace of the refused write.
    EXPECT_EQ(static_cast<int>(list["list"].Size()), std::min(acknowledged, 100));
    // Any exit code of the service's own is accepted after the failed write; only an end by signal
    // is not, such as 128 + 25 = 153 for SIGXFSZ.
    int code = child.stop();
    EXPECT_LT(code, 128) << "ended by signal " << code - 128;
}

TEST(Program, TheHttpLimitsAreOptions) {
    std::string why;
    auto o = svc::parseOptions({"--data",
                                "/tmp/x",
                                "--threads",
                                "12",
                                "--event-loops",
                                "3",
                                "--max-clients",
                                "500",
                                "--max-clients-per-address",
                                "20",
                                "--header-bytes",
                                "4096",
                                "--header-count",
                                "32",
                                "--body-bytes",
                                "2048",
                                "--header-timeout",
                                "4",
                                "--body-timeout",
                                "6",
                                "--idle-timeout",
                                "2",
                                "--trusted-proxy",
                                "10.0.0.1,192.168.0.0/16",
                                "--trusted-proxy",
                                "::1"},
                               why);
    ASSERT_TRUE(o) << why;
    const svc::HttpLimits& l = o->http;
    EXPECT_EQ(l.threads, 12);
    EXPECT_EQ(l.eventLoops, 3);
    EXPECT_EQ(l.maxClients, 500);
    EXPECT_EQ(l.maxClientsPerAddress, 20);
    EXPECT_EQ(l.headerBytes, 4096u);
    EXPECT_EQ(l.headerCount, 32);
    EXPECT_EQ(l.bodyBytes, 2048u);
    // The three timeouts are given on the command line in whole seconds.
    EXPECT_EQ(l.headerTime, std::chrono::seconds(4));
    EXPECT_EQ(l.bodyTime, std::chrono::seconds(6));
    EXPECT_EQ(l.idleTime, std::chrono::seconds(2));
    // The option adds to the list each time it appears, and each value may hold several entries
    // separated by commas, so two uses give three entries in the order they were written.
    EXPECT_EQ(l.trustedProxies, (std::vector<std::string>{"10.0.0.1", "192.168.0.0/16", "::1"}));
    const std::vector<std::vector<std::string>> bad = {
        {"--max-clients", "0"},  {"--header-bytes", "100"},  {"--body-bytes", "1000000"},
        {"--idle-timeout", "x"}, {"--trusted-proxy", "a.b"}, {"--trusted-proxy", "1.2.3.4/33"},
        {"--event-loops"},
    };
    // Each bad option follows a valid --data, so it alone can cause the refusal, and the reason
    // must name it. The cases are values below and above a range, text that is no number or
    // address, a prefix longer than IPv4's 32 bits, and a missing value.
    for (const auto& b : bad) {
        std::vector<std::string> args = {"--data", "/tmp/x"};
        args.insert(args.end(), b.begin(), b.end());
        EXPECT_FALSE(svc::parseOptions(args, why)) << b[0];
        EXPECT_NE(why.find(b[0]), std::string::npos) << why;
    }
}

TEST(Postgres, SeveralProcessesShareOneDatabase) {
    std::string why;
    std::string url = freshPostgresUrl(why);
    if (url.empty()) GTEST_SKIP() << "skipped: " << why;
    // Each process gets its own data folder, so the database is all they share, and equal key
    // files can only have come through it.
    TempDir a, b;
    Child one(
        with({"--data", a.path.string(), "--postgres", url, "--listen", "127.0.0.1:0"}, kFast));
    Child two(
        with({"--data", b.path.string(), "--postgres", url, "--listen", "127.0.0.1:0"}, kFast));
    ASSERT_GT(one.port, 0) << one.line;
    ASSERT_GT(two.port, 0) << two.line;
    // Both hold the pair kept in the database.
    std::string keys = slurp(a.path / "fieldkeys.conf");
    // slurp() gives an empty string for a missing file, and two missing files would pass the
    // comparison below.
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys, slurp(b.path / "fieldkeys.conf"));
    // With the service's own pair the test can encrypt fields as a client does.
    svc::FieldCipher cipher(*svc::KeyPair::parseConf(keys));

    httplib::Client c1("127.0.0.1", one.port), c2("127.0.0.1", two.port);
    // The text fields go out encrypted, even the empty email, while `type` stays a plain number.
    // Each call uses fresh nonces, so two bodies for the same user differ in their bytes, and the
    // service has to compare the decrypted name.
    auto body = [&](const std::string& uid) {
        return "{\"name\":\"" + cipher.encrypt("Eve") + "\",\"email\":\"" + cipher.encrypt("") +
               "\",\"uid\":\"" + cipher.encrypt(uid) + "\",\"pass\":\"" +
               cipher.encrypt("Tulip4pw") + "\",\"type\":1}";
    };
    ASSERT_EQ(c1.Post("/users.svc/Rest/account1", body("eve"), "application/json")->status, 200);
    // The user name is taken on the other process too.
    EXPECT_NE(c2.Post("/users.svc/Rest/account1", body("eve"), "application/json")
                  ->body.find("\"status\":\"error\""),
              std::string::npos);
    // The account was made through the first process, so this login works only if the second one
    // finds it in the database.
    auto login = c2.Post("/users.svc/Rest/valid1",
                         "{\"uid\":\"" + cipher.encrypt("eve") + "\",\"pass\":\"" +
                             cipher.encrypt("Tulip4pw") + "\"}",
                         "application/json");
    rapidjson::Document d;
    d.Parse(login->body.c_str());
    // An ASSERT, because the token and pid read next are there only after a successful login.
    ASSERT_STREQ(d["valid"].GetString(), "yes");
    // A token from one process is good on the other.
    auto profile =
        c1.Post("/users.svc/Rest/profile1",
                {{"Authorization", std::string("Bearer ") + d["token"].GetString()}},
                std::string("{\"pid\":\"") + d["pid"].GetString() + "\"}", "application/json");
    EXPECT_EQ(profile->status, 200);
    EXPECT_EQ(one.stop(), 0);
    EXPECT_EQ(two.stop(), 0);
}
