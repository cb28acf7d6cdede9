// The zendrel-service program itself: its listening line, its key file, SIGTERM, its options,
// and several processes sharing one PostgreSQL database.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "FieldCipher.h"
#include "Program.h"
#include "ServiceTestSupport.h"

namespace fs = std::filesystem;
using namespace svctest;

namespace {

// The program started as a child, its stdout read up to the listening line.
struct Child {
    pid_t pid = -1;
    int port = 0;
    std::string line;

    explicit Child(const std::vector<std::string>& args, bool wait = true) {
        int out[2];
        if (pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that dies takes its service along
            dup2(out[1], 1);
            close(out[0]);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 2);
            std::vector<char*> argv{const_cast<char*>(ZENDREL_BIN_DIR "/zendrel-service")};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        fd_ = out[0];
        if (wait) waitReady();
    }
    // Reads stdout up to the listening line.
    void waitReady() {
        char c;
        while (fd_ >= 0 && read(fd_, &c, 1) == 1 && c != '\n') line += c;
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        if (line.rfind("listening on 127.0.0.1:", 0) == 0) port = std::stoi(line.substr(23));
    }
    int fd_ = -1;
    int stop() {
        if (pid <= 0) return -1;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    ~Child() {
        if (pid > 0) stop();
    }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const std::vector<std::string> kFast = {"--pwhash-ops", "1", "--pwhash-mem", "8192"};

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(Program, ListensMakesItsKeysOnceAndEndsOnSigterm) {
    TempDir dir;
    std::string data = (dir.path / "data").string();
    Child first(with({"--data", data, "--listen", "127.0.0.1:0"}, kFast));
    ASSERT_GT(first.port, 0) << first.line;
    fs::path keys = fs::path(data) / "fieldkeys.conf";
    ASSERT_TRUE(fs::exists(keys));
    struct stat st {};
    stat(keys.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600);
    auto pair = svc::KeyPair::parseConf(slurp(keys));
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->modulus.size(), 88u);
    EXPECT_TRUE(fs::exists(fs::path(data) / "service.db"));

    httplib::Client c("127.0.0.1", first.port);
    auto res = c.Post("/Score.svc/Rest/devid", R"({"game":"zndrl"})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->body.find("\"devid\""), std::string::npos);
    EXPECT_EQ(first.stop(), 0);

    // A second start keeps the pair and the data.
    Child second(with({"--data", data, "--listen", "127.0.0.1:0"}, kFast));
    ASSERT_GT(second.port, 0);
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
    EXPECT_EQ(lease->query("SELECT COUNT(*), MAX(version) FROM schema_version")[0].text(0), "3");
    EXPECT_EQ(lease->query("SELECT rkey FROM referrals")[0].text(0), "k");
    EXPECT_EQ(lease->query("PRAGMA journal_mode")[0].text(0), "wal");
}

TEST(Program, OptionsAreChecked) {
    std::string why;
    EXPECT_FALSE(svc::parseOptions({}, why));
    EXPECT_NE(why, "");
    EXPECT_FALSE(svc::parseOptions({"--data", "/tmp/x", "--listen", "nowhere"}, why));
    EXPECT_FALSE(svc::parseOptions({"--data", "/tmp/x", "--bogus"}, why));
    EXPECT_FALSE(svc::parseOptions({"--data", "/tmp/x", "--pwhash-ops", "0"}, why));
    auto o = svc::parseOptions({"--data", "/tmp/x", "--listen", "0.0.0.0:9000"}, why);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->listenHost, "0.0.0.0");
    EXPECT_EQ(o->listenPort, 9000);
    EXPECT_EQ(o->outboxDir, "/tmp/x/outbox");
    EXPECT_EQ(o->opsLimit, 2u);  // libsodium's interactive level unless told otherwise
    EXPECT_EQ(o->memLimit, 64u * 1024 * 1024);
}

TEST(Postgres, SeveralProcessesShareOneDatabase) {
    std::string why;
    std::string url = freshPostgresUrl(why);
    if (url.empty()) GTEST_SKIP() << "skipped: " << why;
    TempDir a, b;
    Child one(
        with({"--data", a.path.string(), "--postgres", url, "--listen", "127.0.0.1:0"}, kFast));
    Child two(
        with({"--data", b.path.string(), "--postgres", url, "--listen", "127.0.0.1:0"}, kFast));
    ASSERT_GT(one.port, 0) << one.line;
    ASSERT_GT(two.port, 0) << two.line;
    // Both hold the pair kept in the database.
    std::string keys = slurp(a.path / "fieldkeys.conf");
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys, slurp(b.path / "fieldkeys.conf"));
    svc::FieldCipher cipher(*svc::KeyPair::parseConf(keys));

    httplib::Client c1("127.0.0.1", one.port), c2("127.0.0.1", two.port);
    auto body = [&](const std::string& uid) {
        return "{\"name\":\"" + cipher.encrypt("Eve") + "\",\"email\":\"" + cipher.encrypt("") +
               "\",\"uid\":\"" + cipher.encrypt(uid) + "\",\"pass\":\"" + cipher.encrypt("pw") +
               "\",\"type\":1}";
    };
    ASSERT_EQ(c1.Post("/users.svc/Rest/account1", body("eve"), "application/json")->status, 200);
    // The user name is taken on the other process too.
    EXPECT_NE(c2.Post("/users.svc/Rest/account1", body("eve"), "application/json")
                  ->body.find("\"status\":\"error\""),
              std::string::npos);
    auto login = c2.Post(
        "/users.svc/Rest/valid1",
        "{\"uid\":\"" + cipher.encrypt("eve") + "\",\"pass\":\"" + cipher.encrypt("pw") + "\"}",
        "application/json");
    rapidjson::Document d;
    d.Parse(login->body.c_str());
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
