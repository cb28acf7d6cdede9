// The test harness: temporary folders, the throwaway PostgreSQL cluster, the service on a
// thread of this process, and the catalogue client.
#include "ServiceTestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

namespace svctest {

namespace {

// Gives each test its own service to call, over either store. OnBoth::SetUp picks the store; for
// PostgreSQL it first gets a connection string from freshPostgresUrl, which starts one shared
// cluster on first use and makes a new schema per call. Harness::start then builds store, cipher,
// service and HTTP server in that order, and the destructor takes them down in reverse. Requests
// go over HTTP through post, or straight into the service through from, and both return an Answer.
// The account and score helpers build JSON bodies on top of post, so start must have succeeded
// before they are used.
constexpr char kPgBin[] = "/usr/lib/postgresql/15/bin";

// Binding with port 0 lets the kernel choose, and getsockname reads the choice back. The socket is
// closed before returning, so another process can take the port before the caller does.
int freePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// PostgreSQL refuses to run as root: as root the cluster belongs to the postgres user.
std::string asOwner(const std::string& cmd) {
    return geteuid() == 0 ? "runuser -u postgres -- " + cmd : cmd;
}

// The constructor leaves up false and a reason in error when a step fails, so callers test up
// before using url. The schemas counter is changed under the lock in freshPostgresUrl.
struct Cluster {
    std::string dir;
    int port = 0;
    std::string error;
    bool up = false;
    int schemas = 0;

    Cluster() {
        if (!fs::exists(std::string(kPgBin) + "/initdb")) {
            error = "PostgreSQL is not installed (no " + std::string(kPgBin) + "/initdb)";
            return;
        }
        char tmpl[] = "/tmp/zendrel-pg-XXXXXX";
        if (!mkdtemp(tmpl)) {
            error = "no temporary folder";
            return;
        }
        dir = tmpl;
        // mkdtemp makes the folder for its creator alone, so as root it has to be handed to
        // postgres before initdb can write there.
        if (geteuid() == 0) {
            passwd* pw = getpwnam("postgres");
            if (!pw || chown(dir.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
                error = "no postgres system user to run the cluster as";
                return;
            }
        }
        std::string init = asOwner(std::string(kPgBin) + "/initdb -D " + dir +
                                   "/data -A trust -U postgres -E UTF8 --locale=C --no-sync >" +
                                   dir + "/initdb.log 2>&1");
        if (std::system(init.c_str()) != 0) {
            error = "initdb failed; see " + dir + "/initdb.log";
            return;
        }
        // A fresh port is drawn on each attempt because the last one may have been taken since
        // freePort released it.
        for (int attempt = 0; attempt < 5 && !up; ++attempt) {
            port = freePort();
            // With -w, pg_ctl returns success only once the server is ready, so a zero exit status
            // is enough to set up. The socket goes into the cluster's own folder through -k, and
            // fsync can be off because the data is thrown away.
            std::string start =
                asOwner(std::string(kPgBin) + "/pg_ctl -D " + dir + "/data -l " + dir +
                        "/server.log -w -t 30 -o \"-p " + std::to_string(port) + " -k " + dir +
                        " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=300\" "
                        "start >/dev/null 2>&1");
            up = std::system(start.c_str()) == 0;
        }
        if (!up) error = "the cluster did not start; see " + dir + "/server.log";
    }
    ~Cluster() {
        if (up) {
            // The server must be down before its files are removed. Immediate mode skips the clean
            // shutdown, which costs nothing as the data folder is deleted next.
            std::string stop = asOwner(std::string(kPgBin) + "/pg_ctl -D " + dir +
                                       "/data -m immediate -w stop >/dev/null 2>&1");
            (void)std::system(stop.c_str());
        }
        if (!dir.empty()) fs::remove_all(dir);
    }
    std::string url(const std::string& schema) const {
        std::string u =
            "host=127.0.0.1 port=" + std::to_string(port) + " user=postgres dbname=postgres";
        // The search path travels in the connection string, so each connection opened with it
        // resolves unqualified table names in that schema. Schema t4242_1 adds
        // options='-csearch_path=t4242_1'.
        if (!schema.empty()) u += " options='-csearch_path=" + schema + "'";
        return u;
    }
};

Cluster& cluster() {
    // Built on the first call and destroyed at normal exit, so a run that asks for no PostgreSQL
    // starts none. A failed start is kept too: later calls report the same error without trying
    // again.
    static Cluster c;
    return c;
}

}  // namespace

std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

TempDir::TempDir() {
    char tmpl[] = "/tmp/zendrel-svc-XXXXXX";
    path = mkdtemp(tmpl);
}
TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
}

std::string freshPostgresUrl(std::string& whyNot) {
    static std::mutex m;
    std::lock_guard lock(m);
    Cluster& c = cluster();
    if (!c.up) {
        whyNot = c.error;
        return "";
    }
    // Process id and counter make the name unique within the cluster: the third call in process
    // 4242 gives t4242_3. Only lower-case letters, digits and underscores occur, so the name needs
    // no quoting in the SQL.
    std::string schema = "t" + std::to_string(getpid()) + "_" + std::to_string(++c.schemas);
    PGconn* conn = PQconnectdb(c.url("").c_str());
    PGresult* r = PQexec(conn, ("CREATE SCHEMA " + schema).c_str());
    // A failed connection ends up here as well, since libpq reports a null result as a fatal
    // error.
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    PQfinish(conn);
    if (!ok) {
        whyNot = "cannot create a schema in the test cluster";
        return "";
    }
    return c.url(schema);
}

// A missing member, a member that is not a string and a reply that is not a JSON object all give
// "", so a test cannot tell them apart by this alone.
std::string Answer::str(const char* member) const {
    if (!doc.IsObject()) return "";
    auto it = doc.FindMember(member);
    return it != doc.MemberEnd() && it->value.IsString() ? it->value.GetString() : "";
}

bool Harness::start(Backend b, const std::string& postgresUrl) {
    backend = b;
    if (b == Backend::Postgres) {
        pgUrl = postgresUrl;
        if (pgUrl.empty()) return false;
        store = svc::openPostgresStore(pgUrl);
    } else {
        store = svc::openSqliteStore((dir.path / "service.db").string());
    }
    svc::KeyPair keys = svc::KeyPair::generate();
    // The insert keeps a pair that is already there, and the read in the same transaction returns
    // the winner, which replaces the one just generated. Any matching name other than
    // cipher_modulus is taken as the exponent.
    if (b == Backend::Postgres) {
        // Several services on one database share the pair kept in it.
        keys = store->transact([&](svc::Connection& c) {
            c.query(
                "INSERT INTO settings(name, value) VALUES('cipher_modulus', ?), "
                "('cipher_exponent', ?) ON CONFLICT(name) DO NOTHING",
                {keys.modulus, keys.exponent});
            svc::KeyPair k;
            for (const auto& row :
                 c.query("SELECT name, value FROM settings WHERE name LIKE 'cipher_%'"))
                (row.text(0) == "cipher_modulus" ? k.modulus : k.exponent) = row.text(1);
            return k;
        });
    }
    cipher = std::make_unique<svc::FieldCipher>(keys);
    this->keys = keys;
    config.opsLimit = 1;
    config.memLimit = 8192;
    outbox = (dir.path / "outbox").string();
    config.outboxDir = outbox;
    // The service reads time from the atomic clock, so advance on the test's thread is seen by the
    // server's thread.
    config.now = [this] { return clock.load(); };
    service = std::make_unique<svc::Service>(*store, keys, config);
    log = std::fopen((dir.path / "requests.log").c_str(), "w");
    admin = std::make_unique<svc::AdminConsole>(*store, *service, false);
    http = std::make_unique<svc::HttpServer>(*service, limits, log);
    http->setAdmin(admin.get());
    // Port 0 again means any free port. Binding comes before setBaseUrl because links need the
    // real port, and before the thread starts so the client has a port to connect to.
    port = http->bind("127.0.0.1", 0);
    if (port <= 0) return false;
    service->setBaseUrl("http://127.0.0.1:" + std::to_string(port));
    thread = std::thread([this] { http->run(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_read_timeout(20);
    return true;
}

// The server is stopped and its thread joined before anything it uses is freed. Each object then
// goes before those it was given, and the log closes after the server that held it. The folder, as
// the first member declared, is removed last.
Harness::~Harness() {
    if (http) http->stop();
    if (thread.joinable()) thread.join();
    client.reset();
    http.reset();
    admin.reset();
    service.reset();
    store.reset();
    if (log) std::fclose(log);
}

Answer Harness::post(const std::string& path, const std::string& body, const std::string& token) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    auto res = client->Post(path.c_str(), headers, body, "application/json");
    Answer a;
    // With no reply at all, http stays 0 and ok() is false. A body that is not JSON is still kept
    // in body.
    if (!res) return a;
    a.http = res->status;
    a.body = res->body;
    a.doc.Parse(a.body.c_str());
    return a;
}

// Tries 200 times, 10 ms apart, rereading the whole file. The text is returned even if the needle
// never came, so the caller must check for it.
std::string Harness::waitLog(const std::string& needle) {
    std::string text;
    // The line is written just after the reply has gone out.
    for (int i = 0; i < 200; ++i) {
        std::ifstream in(dir.path / "requests.log");
        std::stringstream ss;
        ss << in.rdbuf();
        text = ss.str();
        if (text.find(needle) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
}

httplib::Result Harness::get(const std::string& pathAndQuery) {
    return client->Get(pathAndQuery.c_str());
}

httplib::Result Harness::postForm(const std::string& path, const httplib::Params& form) {
    return client->Post(path.c_str(), form);
}

namespace {
// Makes a JSON string literal by escaping quotes and backslashes only, so the text must hold no
// control characters.
std::string q(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}
}  // namespace

Answer Harness::signup(const std::string& uid, const std::string& pass, const std::string& name,
                       const std::string& email) {
    return post("/users.svc/Rest/account1",
                "{\"name\":" + q(enc(name)) + ",\"email\":" + q(enc(email)) +
                    ",\"uid\":" + q(enc(uid)) + ",\"pass\":" + q(enc(pass)) + ",\"type\":1}");
}

Answer Harness::login(const std::string& uid, const std::string& pass) {
    return post("/users.svc/Rest/valid1", loginBody(uid, pass));
}

std::string Harness::loginBody(const std::string& uid, const std::string& pass) const {
    return "{\"uid\":" + q(enc(uid)) + ",\"pass\":" + q(enc(pass)) + "}";
}

Answer Harness::from(const std::string& clientAddress, const std::string& path,
                     const std::string& body, const std::string& token) {
    // Runs on the caller's thread without a socket, which lets a test choose the client address
    // freely.
    svc::Reply r = service->call(path, body, token.empty() ? "" : "Bearer " + token, clientAddress);
    lastRetryAfter = r.retryAfter;
    Answer a;
    a.http = r.status;
    a.body = r.body;
    a.doc.Parse(a.body.c_str());
    return a;
}

std::pair<std::string, std::string> Harness::player(const std::string& uid, const std::string& pass,
                                                    const std::string& name,
                                                    const std::string& email) {
    // EXPECT is used because ASSERT cannot return from a function with a result. After a failure
    // the caller goes on with empty strings.
    EXPECT_TRUE(signup(uid, pass, name, email).ok());
    Answer a = login(uid, pass);
    EXPECT_EQ(a.str("valid"), "yes") << a.body;
    return {a.str("pid"), a.str("token")};
}

std::string Harness::devkey() {
    Answer a = post("/Score.svc/Rest/devid", R"({"game":"zndrl"})");
    EXPECT_TRUE(a.ok()) << a.body;
    return a.str("devid");
}

Answer Harness::backup(const std::string& did, double scr, const std::string& data,
                       const std::string& name) {
    char num[40];
    snprintf(num, sizeof num, "%.17g", scr);
    return backupAs(did, num, data, name);
}

Answer Harness::backupAs(const std::string& did, const std::string& scrJson,
                         const std::string& data, const std::string& name) {
    return post("/Score.svc/Rest/backup", "{\"game\":\"zndrl\",\"did\":" + q(did) +
                                              ",\"name\":" + q(name) +
                                              ",\"city\":\"c\",\"cont\":\"k\",\"data\":" + q(data) +
                                              ",\"scr\":" + scrJson + "}");
}

Child::Child(const std::vector<std::string>& args, bool wait, rlim_t fileLimit) {
    int out[2];
    if (pipe(out) != 0) return;
    pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that dies takes its service along
        if (fileLimit > 0) {
            rlimit lim{fileLimit, fileLimit};
            setrlimit(RLIMIT_FSIZE, &lim);
        }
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

void Child::waitReady() {
    char c;
    while (fd_ >= 0 && read(fd_, &c, 1) == 1 && c != '\n') line += c;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (line.rfind("listening on 127.0.0.1:", 0) == 0) port = std::stoi(line.substr(23));
}

int Child::stop() {
    if (pid <= 0) return -1;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void OnBoth::SetUp() {
    if (GetParam() == Backend::Postgres) {
        std::string why;
        std::string url = freshPostgresUrl(why);
        // GTEST_SKIP returns from SetUp and the test body is not run, so h is not used unstarted.
        if (url.empty()) GTEST_SKIP() << "skipped: " << why;
        ASSERT_TRUE(h.start(Backend::Postgres, url));
    } else {
        ASSERT_TRUE(h.start(Backend::Sqlite));
    }
}

}  // namespace svctest
