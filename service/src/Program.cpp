// Options, the key file and the program's run.
#include "Program.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Admin.h"
#include "AdminStore.h"
#include "Base64.h"
#include "HttpServer.h"

namespace svc {

namespace fs = std::filesystem;

namespace {

// Accepts digits alone, so a sign, a space or an empty string fails. The limit of 15 characters
// keeps stoull from overflowing, and `out` is untouched on failure.
bool toNumber(const std::string& s, unsigned long long& out) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 15)
        return false;
    out = std::stoull(s);
    return true;
}

// A file that cannot be opened gives an empty string, not an error; the caller has to judge the
// contents.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes `text` to `path` with mode 0600, through a temporary file renamed into place.
void writePrivate(const fs::path& path, const std::string& text, bool replace) {
    // The temporary file sits beside the target because rename and link work only within one
    // filesystem. The random part keeps two processes starting together from sharing a name.
    fs::path tmp = path;
    tmp += ".";
    tmp += hexEncode(randomBytes(6));
    tmp += ".tmp";
    // O_EXCL refuses a name that already exists, and the mode is given at creation, so the file is
    // at no moment readable by others.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) throw std::runtime_error("cannot write " + path.string());
    // A short write counts as a failure. The data is synced before the file gets its final name,
    // so a crash should not leave that name on a half-written key file.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        fs::remove(tmp);
        throw std::runtime_error("cannot write " + path.string());
    }
    if (replace) {
        // The rename is atomic: a reader sees the whole old file or the whole new one.
        fs::rename(tmp, path);
    } else {
        // Never replaces a key file another process made first.
        int rc = ::link(tmp.c_str(), path.c_str());
        fs::remove(tmp);
        if (rc != 0 && errno != EEXIST) throw std::runtime_error("cannot write " + path.string());
    }
}

// The options that take a whole number, with their range and their field.
struct IntOption {
    const char* name;
    int min, max;
    int Options::*field;
};
// Adding a row is enough for parseOptions to accept, check and store an option. The bounds must
// fit an int, because the value is cast to one. "--threads 0" is refused, so the default 0 is
// reached only by leaving the option out.
constexpr IntOption kIntOptions[] = {
    {"--threads", 1, 1024, &Options::threads},
    {"--connections", 1, 1024, &Options::connections},
    {"--login-tries", 1, 1000000, &Options::loginTries},
    {"--login-tries-account", 1, 1000000, &Options::loginTriesAccount},
    {"--login-tries-address", 1, 1000000, &Options::loginTriesAddress},
    {"--login-delay-max", 1, 86400, &Options::loginDelayMax},
    {"--reset-interval", 0, 86400, &Options::resetInterval},
    {"--resets-per-hour", 0, 1000000, &Options::resetsPerHour},
    {"--devkeys-per-hour", 0, 1000000, &Options::devkeysPerHour},
    {"--backups-per-minute", 0, 1000000, &Options::backupsPerMinute},
};
// The options that take any other value.
constexpr const char* kOtherOptions[] = {"--data",     "--listen",     "--postgres",  "--outbox",
                                         "--base-url", "--pwhash-ops", "--pwhash-mem"};

// ---- the HTTP layer's options ----

enum class HttpOption { NotMine, Taken, Bad };

// One of the HTTP layer's limits; `value` gives the option's argument.
template <typename Value>
HttpOption parseHttpOption(const std::string& a, Value&& value, HttpLimits& l, std::string& error) {
    struct Range {
        const char* name;
        unsigned long long lo, hi;
    };
    // A new row here also needs its assignment at the end of the function; without one the option
    // would be accepted and have no effect.
    static constexpr Range kRanges[] = {
        {"--event-loops", 1, 64},
        {"--max-clients", 1, 1'000'000},
        {"--max-clients-per-address", 1, 1'000'000},
        {"--header-bytes", 1024, 65536},
        {"--header-count", 8, 1000},
        {"--body-bytes", 1024, 65536},
        {"--header-timeout", 1, 3600},
        {"--body-timeout", 1, 3600},
        {"--idle-timeout", 1, 3600},
    };
    const Range* r = nullptr;
    for (const Range& x : kRanges)
        if (a == x.name) r = &x;
    const bool ranges = a == "--trusted-proxy" || a == "--metrics-from";
    // Returned before value() is called, since that call moves the caller on to the next argument.
    // parseOptions can then still take the value for an option of its own.
    if (!r && !ranges) return HttpOption::NotMine;
    std::optional<std::string> v = value();
    if (!v) return error = a + " needs a value", HttpOption::Bad;
    if (!r) {
        // Entries are appended, so repeating the option and separating by commas add up: "A,B"
        // followed by "C" gives three ranges.
        std::vector<std::string>& into = a == "--trusted-proxy" ? l.trustedProxies : l.metricsFrom;
        std::stringstream list(*v);
        std::string one;
        while (std::getline(list, one, ',')) {
            if (!validAddressRange(one))
                return error = a + " takes ADDR or ADDR/BITS, not " + one, HttpOption::Bad;
            into.push_back(one);
        }
        return HttpOption::Taken;
    }
    unsigned long long n = 0;
    if (!toNumber(*v, n) || n < r->lo || n > r->hi)
        return error = a + " takes " + std::to_string(r->lo) + " to " + std::to_string(r->hi),
               HttpOption::Bad;
    std::string_view name = r->name;
    // The options are in seconds and the limits in milliseconds: 30 becomes 30000. The range check
    // above keeps n at 3600 or less for the timeouts that use this.
    auto seconds = std::chrono::milliseconds(n * 1000);
    if (name == "--event-loops") l.eventLoops = static_cast<int>(n);
    if (name == "--max-clients") l.maxClients = static_cast<int>(n);
    if (name == "--max-clients-per-address") l.maxClientsPerAddress = static_cast<int>(n);
    if (name == "--header-bytes") l.headerBytes = n;
    if (name == "--header-count") l.headerCount = static_cast<int>(n);
    if (name == "--body-bytes") l.bodyBytes = n;
    if (name == "--header-timeout") l.headerTime = seconds;
    // One option sets two limits: the time for reading a body and the time for writing.
    if (name == "--body-timeout") l.bodyTime = l.writeTime = seconds;
    if (name == "--idle-timeout") l.idleTime = seconds;
    return HttpOption::Taken;
}

}  // namespace

std::string usage() {
    return "usage: zendrel-service --data DIR [--listen ADDR:PORT] [--postgres URL]\n"
           "         [--outbox DIR] [--base-url URL] [--threads N] [--connections N]\n"
           "         [--pwhash-ops N] [--pwhash-mem BYTES]\n"
           "         [--login-tries N] [--login-tries-account N] [--login-tries-address N]\n"
           "         [--login-delay-max SECONDS] [--reset-interval SECONDS]\n"
           "         [--resets-per-hour N] [--devkeys-per-hour N] [--backups-per-minute N]\n"
           "         [--event-loops N] [--max-clients N] [--max-clients-per-address N]\n"
           "         [--header-bytes N] [--header-count N] [--body-bytes N]\n"
           "         [--header-timeout S] [--body-timeout S] [--idle-timeout S]\n"
           "         [--trusted-proxy ADDR[/BITS][,...]]... [--metrics-from ADDR[/BITS][,...]]...\n"
           "       zendrel-service --version\n";
}

// The environment is read first and the command line after it, so --pwhash-ops and --pwhash-mem
// win over the variables. A variable that is not a number is an error even when an option would
// override it.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    if (const char* v = std::getenv("ZENDREL_PWHASH_OPSLIMIT")) {
        if (!toNumber(v, o.opsLimit))
            return error = "ZENDREL_PWHASH_OPSLIMIT is not a number", std::nullopt;
    }
    if (const char* v = std::getenv("ZENDREL_PWHASH_MEMLIMIT")) {
        unsigned long long m = 0;
        if (!toNumber(v, m)) return error = "ZENDREL_PWHASH_MEMLIMIT is not a number", std::nullopt;
        o.memLimit = m;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves `i` past it, so it may be called only once for an
        // option. It does not look at what it takes: in "--data --listen" the folder is named
        // "--listen".
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        std::optional<std::string> v;
        // The HTTP layer's limits.
        if (auto r = parseHttpOption(a, value, o.http, error); r != HttpOption::NotMine) {
            if (r == HttpOption::Bad) return std::nullopt;
            continue;
        }

        // The empty error tells help apart from a mistake: runProgram then prints the usage alone
        // and returns 0.
        if (a == "--help" || a == "-h") return error = "", std::nullopt;
        const IntOption* number = nullptr;
        for (const IntOption& io : kIntOptions)
            if (a == io.name) number = &io;
        // Names are checked before a value is taken, so a misspelt last option is reported as
        // unknown and not as lacking a value.
        if (!number && std::find(std::begin(kOtherOptions), std::end(kOtherOptions), a) ==
                           std::end(kOtherOptions))
            return error = "unknown option " + a, std::nullopt;
        if (!(v = value())) return error = a + " needs a value", std::nullopt;
        unsigned long long n = 0;
        if (number) {
            if (!toNumber(*v, n) || n < static_cast<unsigned long long>(number->min) ||
                n > static_cast<unsigned long long>(number->max))
                return error = a + " takes " + std::to_string(number->min) + " to " +
                               std::to_string(number->max),
                       std::nullopt;
            // The member pointer from the table picks the field: for "--connections 8" this sets
            // o.connections to 8.
            o.*(number->field) = static_cast<int>(n);
            continue;
        }
        if (a == "--data") o.dataDir = *v;
        if (a == "--postgres") o.postgresUrl = *v;
        if (a == "--outbox") o.outboxDir = *v;
        if (a == "--base-url") {
            o.baseUrl = *v;
            while (!o.baseUrl.empty() && o.baseUrl.back() == '/') o.baseUrl.pop_back();
        }
        if (a == "--listen") {
            // The last colon separates the port, so a host may contain colons itself: "::1:8080"
            // gives host "::1" and port 8080. Port 0 passes too.
            size_t colon = v->rfind(':');
            unsigned long long port = 0;
            if (colon == std::string::npos || !toNumber(v->substr(colon + 1), port) || port > 65535)
                return error = "--listen takes ADDR:PORT", std::nullopt;
            o.listenHost = v->substr(0, colon);
            o.listenPort = static_cast<int>(port);
        }
        if (a == "--pwhash-ops") {
            if (!toNumber(*v, n)) return error = "--pwhash-ops takes a number", std::nullopt;
            o.opsLimit = n;
        }
        if (a == "--pwhash-mem") {
            if (!toNumber(*v, n))
                return error = "--pwhash-mem takes a number of bytes", std::nullopt;
            o.memLimit = n;
        }
    }
    // The checks that concern the final values wait until the loop has ended, because options may
    // come in any order.
    if (o.dataDir.empty()) return error = "--data DIR is required", std::nullopt;
    // Covers values from the environment and from the command line alike, so a bad limit stops the
    // program at start and not at the first password hash.
    if (o.opsLimit < crypto_pwhash_OPSLIMIT_MIN || o.memLimit < crypto_pwhash_MEMLIMIT_MIN)
        return error = "the password hash limits are below libsodium's minimum", std::nullopt;
    if (o.outboxDir.empty()) o.outboxDir = (fs::path(o.dataDir) / "outbox").string();
    // --threads is an option of this parser and not of parseHttpOption, so its value is copied
    // over here. A 0 is passed on and settled in runProgram.
    o.http.threads = o.threads;
    return o;
}

// A PostgreSQL URL takes precedence. The data folder is needed even then, since loadKeys writes
// the key file there.
std::unique_ptr<Store> openStore(const Options& o) {
    if (!o.postgresUrl.empty()) return openPostgresStore(o.postgresUrl);
    return openSqliteStore((fs::path(o.dataDir) / "service.db").string());
}

void makePrivate(const Options& o) {
    auto tighten = [](const fs::path& dir) {
        // An existing folder is no error here, so the same path serves the first start and later
        // ones.
        fs::create_directories(dir);
        fs::permissions(dir, fs::perms::owner_all);
        for (auto it = fs::recursive_directory_iterator(dir);
             it != fs::recursive_directory_iterator(); ++it) {
            // symlink_status looks at the link itself, so a link is neither folder nor regular
            // file here and is passed over. The iterator enters a folder only on the next ++,
            // after its mode was set, so a folder the owner could not read before can be walked.
            fs::file_status st = it->symlink_status();
            if (fs::is_directory(st))
                fs::permissions(it->path(), fs::perms::owner_all);
            else if (fs::is_regular_file(st))
                fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write);
        }
    };
    tighten(o.dataDir);
    // The outbox may lie outside the data folder, so it is walked separately; with the default
    // place it is simply visited twice.
    tighten(o.outboxDir);
}

KeyPair loadKeys(Store& store, const std::string& dataDir) {
    fs::path file = fs::path(dataDir) / "fieldkeys.conf";
    if (store.dialect() == Dialect::Postgres) {
        KeyPair fresh = KeyPair::generate();
        // Several processes may start at once, each with a fresh pair. The first insert stays, the
        // others do nothing, and the SELECT gives them all the stored pair. Using `fresh` directly
        // would leave processes with different keys on one database.
        KeyPair keys = store.transact([&](Connection& c) {
            c.query(
                "INSERT INTO settings(name, value) VALUES('cipher_modulus', ?), "
                "('cipher_exponent', ?) "
                "ON CONFLICT(name) DO NOTHING",
                {fresh.modulus, fresh.exponent});
            Rows r = c.query(
                "SELECT name, value FROM settings WHERE name IN ('cipher_modulus', "
                "'cipher_exponent')");
            KeyPair k;
            // The SELECT has no fixed row order, so the name decides which half a row fills. A
            // missing row leaves its half unset for the valid() check below.
            for (const Row& row : r)
                (row.text(0) == "cipher_modulus" ? k.modulus : k.exponent) = row.text(1);
            return k;
        });
        if (!keys.valid()) throw std::runtime_error("the database holds a damaged key pair");
        // The database decides, so the local copy is overwritten at each start, even if it held
        // another pair.
        writePrivate(file, keys.toConf(), true);
        return keys;
    }
    if (!fs::exists(file)) writePrivate(file, KeyPair::generate().toConf(), false);
    // Read back even when a pair was just written: if another process made the file first,
    // writePrivate left that one in place, and its pair is the one to use.
    auto keys = KeyPair::parseConf(readFile(file));
    if (!keys) throw std::runtime_error(file.string() + " does not hold a valid key pair");
    return *keys;
}

int runProgram(const std::vector<std::string>& args) {
    std::string why;
    auto opts = parseOptions(args, why);
    if (!opts) {
        std::fprintf(stderr, "%s%s", why.empty() ? "" : ("zendrel-service: " + why + "\n").c_str(),
                     usage().c_str());
        return why.empty() ? 0 : 2;
    }
    // Signals are taken by one thread with sigwait; every other thread blocks them.
    sigset_t sigs;
    sigemptyset(&sigs);
    sigaddset(&sigs, SIGTERM);
    sigaddset(&sigs, SIGINT);
    pthread_sigmask(SIG_BLOCK, &sigs, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // A file-size limit refuses the write (EFBIG, answered like a full disk) instead of
    // ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // Whatever the service makes from now on is the user's alone.
    ::umask(077);
    try {
        makePrivate(*opts);
        auto store = openStore(*opts);
        store->setMaxConnections(opts->connections);
        KeyPair keys = loadKeys(*store, opts->dataDir);
        Config config;
        config.opsLimit = opts->opsLimit;
        config.memLimit = opts->memLimit;
        config.outboxDir = opts->outboxDir;
        config.loginTriesPair = opts->loginTries;
        config.loginTriesAccount = opts->loginTriesAccount;
        config.loginTriesAddress = opts->loginTriesAddress;
        config.loginDelayMax = opts->loginDelayMax;
        config.resetInterval = opts->resetInterval;
        config.resetsPerHour = opts->resetsPerHour;
        config.devkeysPerHour = opts->devkeysPerHour;
        config.backupsPerMinute = opts->backupsPerMinute;
        // The operator's secret: made by the first process on this store; the file is named,
        // never its contents.
        const std::string secretFile = (fs::path(opts->dataDir) / "admin-secret").string();
        if (admin::ensureSecret(*store, secretFile))
            std::fprintf(stderr, "zendrel-service: the operator's secret is in %s\n",
                         secretFile.c_str());
        Service service(*store, keys, config);
        AdminConsole console(*store, service, opts->baseUrl.starts_with("https://"));
        // Every client connection is a file: the limit must hold them and the database's.
        std::string filesWarning;
        raiseOpenFilesLimit(static_cast<long>(opts->http.maxClients) + opts->connections + 64,
                            filesWarning);
        if (!filesWarning.empty())
            std::fprintf(stderr, "zendrel-service: %s\n", filesWarning.c_str());
        HttpServer http(service, opts->http, stderr);
        http.setAdmin(&console);
        int port = http.bind(opts->listenHost, opts->listenPort);
        if (port < 0) {
            std::fprintf(stderr, "zendrel-service: cannot listen on %s:%d\n",
                         opts->listenHost.c_str(), opts->listenPort);
            return 1;
        }
        service.setBaseUrl(opts->baseUrl.empty()
                               ? "http://" + opts->listenHost + ":" + std::to_string(port)
                               : opts->baseUrl);
        std::atomic<bool> ended{false};
        std::thread waiter([&] {
            int sig = 0;
            sigwait(&sigs, &sig);
            // A signal can come before run() has started listening, when stop() would do
            // nothing: wait until it listens (or has ended on its own), then stop it once.
            while (!ended && !http.running())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!ended) http.stop();
        });
        std::printf("listening on %s:%d\n", opts->listenHost.c_str(), port);
        std::fflush(stdout);
        bool ok = http.run();
        ended = true;
        if (waiter.joinable()) {
            // run() may end on its own (a socket error): wake the waiter so it can end.
            if (!ok) pthread_kill(waiter.native_handle(), SIGTERM);
            waiter.join();
        }
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zendrel-service: %s\n", e.what());
        return 1;
    }
}

}  // namespace svc
