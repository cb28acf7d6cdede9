// zendrel-service-load: drives running services over loopback HTTP as the game would.
//   bench: one call ("login", "profile" or "myrank") from N concurrent clients; requests a second
//   and
//          latency percentiles.
//   soak:  simulated players sign up, post scores, read ranks and lists, back up, restore and
//          post to the forum for a set time; then every acknowledged write is read back.
// Bounded in time and count; talks to 127.0.0.1 only.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include "common/RapidJson.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Base64.h"
#include "FieldCipher.h"
#include "Ranks.h"
#include "Store.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Args {
    std::string mode;
    std::vector<int> ports;
    std::string keys;
    std::string call = "login";
    int clients = 64;
    int hold = 0;  // hold: idle and slow connections kept open
    int players = 200;
    double seconds = 10;
    double every = 60;            // soak: seconds between two lines of figures
    std::vector<int> watch;       // soak: the services' process ids, for their memory
    std::vector<std::string> db;  // soak: an SQLite file or a PostgreSQL data folder each
    std::string postgres;         // seed: the database, else db[0] is the SQLite file
    int scores = 1'000'000;       // seed
};

// Fills a store with `scores` devices' scores before the service starts (it reads them into
// its rank index at start): whole credits, most players a few thousand, a few millions.
int seed(const Args& a) {
    auto store =
        a.postgres.empty() ? svc::openSqliteStore(a.db.at(0)) : svc::openPostgresStore(a.postgres);
    std::mt19937_64 rng(5);
    std::lognormal_distribution<double> credits(8.0, 1.5);
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const int64_t day = svc::ranks::dayOf(now), week = svc::ranks::weekOf(now);
    constexpr int kRows = 500, kPerTransaction = 50'000;
    for (int done = 0; done < a.scores;) {
        store->transact([&](svc::Connection& c) {
            for (int t = 0; t < kPerTransaction && done < a.scores; t += kRows) {
                std::string sql =
                    "INSERT INTO scores(game, did, pid, name, city, cont, scr, skey, day, day_key, "
                    "week, week_key, backup, updated) VALUES";
                std::vector<svc::Param> params;
                for (int i = 0; i < kRows && done < a.scores; ++i, ++done) {
                    double scr = std::floor(credits(rng));
                    int64_t key = svc::ranks::scoreKey(scr);
                    sql += params.empty() ? "" : ",";
                    sql +=
                        "('zndrl', ?, NULL, 'Player', 'City', 'Country', ?, ?, ?, ?, ?, ?, '', ?)";
                    params.insert(params.end(), {svc::hexEncode(svc::randomBytes(16)), scr, key,
                                                 day, key, week, key, now});
                }
                c.query(sql, params);
            }
        });
    }
    store->transact([&](svc::Connection& c) {
        svc::ranks::rebuild(c, "zndrl");
        // The seeding is not a change the service needs to read back.
        c.query("DELETE FROM rank_changes");
    });
    std::printf("seed: %d scores\n", a.scores);
    return 0;
}

// Every request's latency of the current interval, for the soak's figures as it runs.
struct Interval {
    std::mutex m;
    std::vector<double> ms;
};
Interval* gInterval = nullptr;

struct Stats {
    std::mutex m;
    std::vector<double> ms;
    std::atomic<long> errors{0};
    std::atomic<long> limited{0};
    void add(const std::vector<double>& v) {
        std::lock_guard l(m);
        ms.insert(ms.end(), v.begin(), v.end());
    }
    void print(const char* what, double seconds) {
        std::sort(ms.begin(), ms.end());
        auto pct = [&](double p) {
            return ms.empty() ? 0.0
                              : ms[std::min(ms.size() - 1, static_cast<size_t>(p * ms.size()))];
        };
        std::printf(
            "%s: %zu requests in %.1f s, %.0f requests/s, latency p50 %.2f ms, p90 %.2f ms, p99 "
            "%.2f ms, max %.2f ms, errors %ld\n",
            what, ms.size(), seconds, ms.size() / seconds, pct(0.5), pct(0.9), pct(0.99),
            ms.empty() ? 0.0 : ms.back(), errors.load());
    }
};

std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The first few failures are shown, so a failing run says why.
void report(const std::string& what) {
    static std::atomic<int> shown{0};
    if (shown++ < 5) std::fprintf(stderr, "load: %s\n", what.c_str());
}

// One client connection with the catalogue's calls.
class Player {
  public:
    Player(int port, const svc::FieldCipher& cipher, std::vector<double>& lat)
        : http_("127.0.0.1", port), cipher_(cipher), lat_(lat) {
        http_.set_keep_alive(true);
        http_.set_tcp_nodelay(true);
        http_.set_read_timeout(30);
    }

    // The reply's members, or an empty document on any failure; `status` is the HTTP code.
    bool call(const std::string& path, const std::string& body, rapidjson::Document& doc,
              int* status = nullptr) {
        httplib::Headers h;
        if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
        auto t0 = Clock::now();
        auto res = http_.Post(path.c_str(), h, body, "application/json");
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        lat_.push_back(ms);
        if (gInterval) {
            std::lock_guard l(gInterval->m);
            gInterval->ms.push_back(ms);
        }
        if (status) *status = res ? res->status : 0;
        if (!res) {
            report(path + ": " + httplib::to_string(res.error()));
            return false;
        }
        doc.Parse(res->body.c_str());
        bool ok = res->status == 200 && doc.IsObject() && doc.HasMember("status") &&
                  doc["status"] == "success";
        if (!ok && res->status != 429)
            report(path + ": HTTP " + std::to_string(res->status) + " " + res->body.substr(0, 120));
        return ok;
    }
    std::string enc(const std::string& s) const { return quote(cipher_.encrypt(s)); }

    bool signup(const std::string& u, const std::string& p) {
        rapidjson::Document d;
        return call("/users.svc/Rest/account1",
                    "{\"name\":" + enc(u) + ",\"email\":" + enc(u + "@example.org") +
                        ",\"uid\":" + enc(u) + ",\"pass\":" + enc(p) + ",\"type\":1}",
                    d);
    }
    bool login(const std::string& u, const std::string& p) {
        rapidjson::Document d;
        if (!call("/users.svc/Rest/valid1", "{\"uid\":" + enc(u) + ",\"pass\":" + enc(p) + "}", d))
            return false;
        if (!d.HasMember("valid") || d["valid"] != "yes") return false;
        pid = d["pid"].GetString();
        token = d["token"].GetString();
        return true;
    }

    std::string pid, token;

  private:
    httplib::Client http_;
    const svc::FieldCipher& cipher_;
    std::vector<double>& lat_;
};

int bench(const Args& a, const svc::FieldCipher& cipher) {
    Stats stats;
    std::vector<std::vector<double>> setupLat(a.clients);
    std::vector<std::unique_ptr<Player>> players;
    std::vector<std::vector<double>> lat(a.clients);
    std::string run = svc::hexEncode(svc::randomBytes(3));
    for (int i = 0; i < a.clients; ++i) {
        players.push_back(std::make_unique<Player>(a.ports[i % a.ports.size()], cipher, lat[i]));
        std::string u = "b" + run + std::to_string(i);
        if (!players[i]->signup(u, "Tulip4pw") || !players[i]->login(u, "Tulip4pw")) {
            std::fprintf(stderr, "load: cannot set up account %s\n", u.c_str());
            return 1;
        }
        lat[i].clear();
    }
    // A device with a score, for "myrank".
    std::string did;
    {
        rapidjson::Document d;
        if (!players[0]->call("/Score.svc/Rest/devid", R"({"game":"zndrl"})", d)) return 1;
        did = d["devid"].GetString();
        if (!players[0]->call("/Score.svc/Rest/backup",
                              "{\"game\":\"zndrl\",\"did\":\"" + did +
                                  "\",\"name\":\"b\",\"city\":\"c\",\"cont\":\"k\",\"data\":\"\","
                                  "\"scr\":1234}",
                              d))
            return 1;
        lat[0].clear();
    }
    auto end = Clock::now() + std::chrono::duration<double>(a.seconds);
    auto t0 = Clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < a.clients; ++i)
        threads.emplace_back([&, i] {
            Player& p = *players[i];
            std::string u = "b" + run + std::to_string(i);
            std::string path, body;
            if (a.call == "login") {
                path = "/users.svc/Rest/valid1";
                body = "{\"uid\":" + p.enc(u) + ",\"pass\":" + p.enc("Tulip4pw") + "}";
            } else if (a.call == "profile") {
                path = "/users.svc/Rest/profile1";
                body = "{\"pid\":\"" + p.pid + "\"}";
            } else {
                path = "/Score.svc/Rest/myrank";
                body = "{\"game\":\"zndrl\",\"devID\":\"" + did +
                       "\",\"asc\":0,\"ahead\":2,\"report\":\"all\"}";
            }
            while (Clock::now() < end) {
                rapidjson::Document d;
                bool ok = p.call(path, body, d) && (a.call != "login" || d["valid"] == "yes");
                if (!ok) ++stats.errors;
            }
        });
    for (auto& t : threads) t.join();
    double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    for (auto& v : lat) stats.add(v);
    stats.print(a.call.c_str(), secs);
    return stats.errors ? 1 : 0;
}

// A raw loopback connection; -1 when it cannot be made.
int connectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void raiseFiles() {
    rlimit l{};
    getrlimit(RLIMIT_NOFILE, &l);
    l.rlim_cur = l.rlim_max;
    setrlimit(RLIMIT_NOFILE, &l);
}

// Holds `a.hold` connections open, half idle and half slow (a header byte every 2 s), opening
// a new one whenever the service closes one, while the bench runs on other connections.
int hold(const Args& a, const svc::FieldCipher& cipher,
         int (*work)(const Args&, const svc::FieldCipher&)) {
    raiseFiles();
    const int port = a.ports[0];
    std::vector<int> fds(static_cast<size_t>(a.hold), -1);
    std::atomic<long> failed{0};
    auto open = [&](size_t i) {
        fds[i] = connectTo(port);
        if (fds[i] < 0) ++failed;
        if (fds[i] >= 0 && i % 2)
            ::send(fds[i], "GET /healthz HTTP/1.1\r\nX-Slow: ", 31, MSG_NOSIGNAL);
    };
    for (size_t i = 0; i < fds.size(); ++i) open(i);
    std::atomic<bool> done{false};
    std::atomic<long> reopened{0};
    std::atomic<long> minOpen{a.hold};
    std::thread keeper([&] {
        auto nextDrip = Clock::now();
        while (!done) {
            bool drip = Clock::now() >= nextDrip;
            if (drip) nextDrip = Clock::now() + std::chrono::seconds(2);
            long open_ = 0;
            for (size_t i = 0; i < fds.size() && !done; ++i) {
                char c;
                ssize_t n = fds[i] < 0 ? 0 : ::recv(fds[i], &c, 1, MSG_DONTWAIT);
                if (fds[i] < 0 || n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) ||
                    n > 0) {
                    if (fds[i] >= 0) ::close(fds[i]);
                    open(i);
                    ++reopened;
                }
                if (fds[i] >= 0) ++open_;
                if (drip && i % 2 && fds[i] >= 0) ::send(fds[i], "a", 1, MSG_NOSIGNAL);
            }
            if (open_ < minOpen) minOpen = open_;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    int rc = work(a, cipher);
    done = true;
    keeper.join();
    std::printf(
        "held %d idle and slow connections (at least %ld open at each check), %ld "
        "reopened after the service closed them\n",
        a.hold, minOpen.load(), reopened.load());
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
    return rc;
}

// Clients sending endless header lines (each connection at most 16 MB), for the memory
// figure; the service's resident size is read from outside.
int flood(const Args& a) {
    auto end = Clock::now() + std::chrono::duration<double>(a.seconds);
    std::atomic<long> sent{0}, connections{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < a.clients; ++i)
        threads.emplace_back([&] {
            std::string line = "X-Flood: " + std::string(990, 'a') + "\r\n";
            while (Clock::now() < end) {
                int fd = connectTo(a.ports[0]);
                if (fd < 0) continue;
                ++connections;
                timeval tv{1, 0};
                setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
                ::send(fd, "GET /healthz HTTP/1.1\r\n", 23, MSG_NOSIGNAL);
                for (long n = 0; n < 16'000'000 && Clock::now() < end;) {
                    ssize_t k = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
                    if (k <= 0) break;
                    n += k;
                    sent += k;
                }
                ::close(fd);
            }
        });
    for (auto& t : threads) t.join();
    std::printf("flood: %d clients, %ld connections, %.1f MB of header lines sent\n", a.clients,
                connections.load(), sent / 1e6);
    return 0;
}

// What a soak player had acknowledged.
struct Acked {
    std::string did, pid, token;
    double score = 0;
    bool scored = false;
    std::string record;  // the last backup record that was also activated
    std::vector<std::string> messages;
};

// Bytes under a path: a file, or everything in a folder.
uintmax_t bytesOf(const std::filesystem::path& p) {
    std::error_code ec;
    if (!std::filesystem::is_directory(p, ec)) {
        auto n = std::filesystem::file_size(p, ec);
        return ec ? 0 : n;
    }
    uintmax_t sum = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(p, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) sum += it->file_size(ec);
    return sum;
}

// Resident memory of a process in MB, from /proc.
double residentMb(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}

// One line of the soak's figures: the interval's requests and latency, the services' memory,
// the database's size and its write-ahead log's (SQLite's -wal file, PostgreSQL's pg_wal).
void printInterval(const Args& a, int n, double seconds) {
    std::vector<double> ms;
    {
        std::lock_guard l(gInterval->m);
        ms.swap(gInterval->ms);
    }
    std::sort(ms.begin(), ms.end());
    auto pct = [&](double p) {
        return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(p * ms.size()))];
    };
    double mem = 0;
    for (int pid : a.watch) mem += residentMb(pid);
    double dbMb = 0, walMb = 0;
    for (const std::string& d : a.db) {
        std::filesystem::path p(d);
        bool folder = std::filesystem::is_directory(p);
        double wal = bytesOf(folder ? p / "pg_wal" : std::filesystem::path(d + "-wal")) / 1e6;
        dbMb += bytesOf(p) / 1e6 - (folder ? wal : 0);
        walMb += wal;
    }
    std::printf(
        "soak: interval %d (%.0f s): %zu requests, %.0f requests/s, p50 %.2f ms, p99 %.2f ms, "
        "memory %.1f MB, database %.1f MB, WAL %.1f MB\n",
        n, seconds, ms.size(), ms.size() / seconds, pct(0.5), pct(0.99), mem, dbMb, walMb);
    std::fflush(stdout);
}

int soak(const Args& a, const svc::FieldCipher& cipher) {
    Stats stats;
    std::vector<Acked> acked(a.players);
    std::vector<std::vector<double>> lat(a.players);
    std::string run = svc::hexEncode(svc::randomBytes(3));
    std::atomic<long> lost{0};
    auto t0 = Clock::now();
    auto end = t0 + std::chrono::duration<double>(a.seconds);
    Interval interval;
    gInterval = &interval;
    std::thread reporter([&] {
        int n = 0;
        const Clock::time_point stop = std::chrono::time_point_cast<Clock::duration>(end);
        for (Clock::time_point at = t0;;) {
            Clock::time_point next =
                std::min(stop, at + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(a.every)));
            std::this_thread::sleep_until(next);
            printInterval(a, ++n, std::chrono::duration<double>(next - at).count());
            at = next;
            if (at >= stop) break;
        }
    });
    std::vector<std::thread> threads;
    for (int i = 0; i < a.players; ++i)
        threads.emplace_back([&, i] {
            Player p(a.ports[i % a.ports.size()], cipher, lat[i]);
            Acked& me = acked[i];
            std::mt19937 rng(static_cast<unsigned>(i * 7919 + 1));
            std::string u = "s" + run + std::to_string(i);
            rapidjson::Document d;
            if (!p.signup(u, "Tulip4pw") || !p.login(u, "Tulip4pw") ||
                !p.call("/Score.svc/Rest/devid", R"({"game":"zndrl"})", d)) {
                ++stats.errors;
                return;
            }
            me.did = d["devid"].GetString();
            me.pid = p.pid;
            me.token = p.token;
            std::vector<Clock::time_point> posts;
            int n = 0;
            while (Clock::now() < end) {
                int status = 0;
                switch (rng() % 9) {
                    case 0:
                    case 1: {  // post a score with its record, then bind it
                        double score = static_cast<double>(rng() % 1000000);
                        std::string record = svc::base64Encode(
                            "{\"score\":" + std::to_string(static_cast<long>(score)) +
                            ".0,\"gamecount\":" + std::to_string(n++) + ".0,\"sound\":\"1\"}");
                        char num[32];
                        std::snprintf(num, sizeof num, "%.1f", score);
                        bool ok = p.call("/Score.svc/Rest/backup",
                                         "{\"game\":\"zndrl\",\"did\":\"" + me.did +
                                             "\",\"name\":" + quote(u) +
                                             ",\"city\":\"Bern\",\"cont\":\"CH\",\"data\":\"" +
                                             record + "\",\"scr\":" + num + "}",
                                         d);
                        if (!ok) {
                            ++stats.errors;
                            break;
                        }
                        me.score = score;
                        me.scored = true;
                        if (p.call("/Score.svc/Rest/activate",
                                   "{\"game\":\"zndrl\",\"did\":\"" + me.did + "\",\"pid\":\"" +
                                       p.pid + "\"}",
                                   d))
                            me.record = record;
                        else
                            ++stats.errors;
                        break;
                    }
                    case 2:
                        if (!p.call("/Score.svc/Rest/myrank",
                                    "{\"game\":\"zndrl\",\"devID\":\"" + me.did +
                                        "\",\"asc\":0,\"ahead\":2,\"report\":\"all\"}",
                                    d))
                            ++stats.errors;
                        break;
                    case 3: {
                        const char* reports[] = {"daily", "weekly", "all"};
                        if (!p.call("/Score.svc/Rest/topscores",
                                    std::string("{\"game\":\"zndrl\",\"report\":\"") +
                                        reports[rng() % 3] + "\",\"did\":\"" + me.did +
                                        "\",\"count\":10,\"asc\":0,\"cat\":" +
                                        std::to_string(1 + rng() % 2) + "}",
                                    d))
                            ++stats.errors;
                        break;
                    }
                    case 4: {  // restore reads back the last bound record
                        if (me.record.empty()) break;
                        if (!p.call("/Score.svc/Rest/restore",
                                    "{\"game\":\"zndrl\",\"pid\":\"" + p.pid + "\"}", d))
                            ++stats.errors;
                        else if (d["backup"] != me.record.c_str())
                            ++lost;
                        break;
                    }
                    case 5: {  // a forum post, within the ten a minute
                        auto now = Clock::now();
                        std::erase_if(posts,
                                      [&](auto t) { return now - t > std::chrono::seconds(61); });
                        if (posts.size() >= 10) break;
                        std::string msg = u + " says " + std::to_string(n++) + " \xc3\xa9";
                        if (p.call("/Message.svc/Rest/message",
                                   "{\"game\":\"zndrl\",\"pid\":\"" + p.pid +
                                       "\",\"message\":" + quote(msg) + ",\"type\":1,\"thid\":0}",
                                   d, &status)) {
                            me.messages.push_back(msg);
                            posts.push_back(now);
                        } else if (status == 429) {
                            ++stats.limited;
                        } else {
                            ++stats.errors;
                        }
                        break;
                    }
                    case 6:
                        if (!p.call(
                                "/Message.svc/Rest/messages",
                                "{\"game\":\"zndrl\",\"type\":1,\"thid\":0,\"pid\":0,\"index\":" +
                                    std::to_string(rng() % 50) + ",\"count\":10}",
                                d))
                            ++stats.errors;
                        break;
                    case 8:  // a login again, as a game started anew makes
                        if (!p.login(u, "Tulip4pw")) ++stats.errors;
                        me.token = p.token;
                        break;
                    default:
                        if (!p.call("/users.svc/Rest/profile1", "{\"pid\":\"" + p.pid + "\"}", d))
                            ++stats.errors;
                }
            }
        });
    for (auto& t : threads) t.join();
    reporter.join();
    gInterval = nullptr;
    double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    for (auto& v : lat) stats.add(v);
    stats.print("soak", secs);

    // Read every acknowledged write back.
    std::vector<double> checkLat;
    Player reader(a.ports[0], cipher, checkLat);
    rapidjson::Document d;
    std::vector<double> scores;
    for (const Acked& x : acked)
        if (x.scored) scores.push_back(x.score);
    long checked = 0;
    for (const Acked& x : acked) {
        if (!x.scored) continue;
        long above =
            std::count_if(scores.begin(), scores.end(), [&](double s) { return s > x.score; });
        if (!reader.call("/Score.svc/Rest/myrank",
                         "{\"game\":\"zndrl\",\"devID\":\"" + x.did +
                             "\",\"asc\":0,\"ahead\":2,\"report\":\"all\"}",
                         d) ||
            d["rank"] != std::to_string(above + 1).c_str()) {
            std::fprintf(stderr, "soak: device %s has rank %s, expected %ld\n", x.did.c_str(),
                         d.IsObject() && d.HasMember("rank") ? d["rank"].GetString() : "?",
                         above + 1);
            ++lost;
        }
        ++checked;
    }
    std::set<std::string> forum;
    for (int index = 0;; index += 50) {
        if (!reader.call("/Message.svc/Rest/messages",
                         "{\"game\":\"zndrl\",\"type\":1,\"thid\":0,\"pid\":0,\"index\":" +
                             std::to_string(index) + ",\"count\":50}",
                         d))
            break;
        const auto& items = d["itemlist"];
        for (const auto& it : items.GetArray()) forum.insert(it["msg"].GetString());
        if (items.Size() < 50) break;
    }
    long messages = 0;
    for (const Acked& x : acked)
        for (const std::string& m : x.messages) {
            ++messages;
            if (!forum.count(m)) ++lost;
        }
    long records = 0;
    for (const Acked& x : acked) {
        if (x.record.empty()) continue;
        ++records;
        reader.token = x.token;
        if (!reader.call("/Score.svc/Rest/restore",
                         "{\"game\":\"zndrl\",\"pid\":\"" + x.pid + "\"}", d) ||
            d["backup"] != x.record.c_str())
            ++lost;
    }
    std::printf(
        "soak: checked %ld scores and ranks, %ld backup records, %ld forum messages; %ld lost, %ld "
        "posts refused by the rate limit\n",
        checked, records, messages, lost.load(), stats.limited.load());
    return lost || stats.errors ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    std::vector<std::string> v(argv + 1, argv + argc);
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
        if (v[i] == "--ports") {
            std::stringstream ss(v[i + 1]);
            std::string p;
            while (std::getline(ss, p, ',')) a.ports.push_back(std::stoi(p));
        } else if (v[i] == "--keys")
            a.keys = v[i + 1];
        else if (v[i] == "--call")
            a.call = v[i + 1];
        else if (v[i] == "--clients")
            a.clients = std::clamp(std::stoi(v[i + 1]), 1, 2000);
        else if (v[i] == "--hold")
            a.hold = std::clamp(std::stoi(v[i + 1]), 0, 100000);
        else if (v[i] == "--players")
            a.players = std::clamp(std::stoi(v[i + 1]), 1, 2000);
        else if (v[i] == "--seconds")
            a.seconds = std::clamp(std::stod(v[i + 1]), 1.0, 3600.0);
        else if (v[i] == "--mode")
            a.mode = v[i + 1];
        else if (v[i] == "--postgres")
            a.postgres = v[i + 1];
        else if (v[i] == "--scores")
            a.scores = std::clamp(std::stoi(v[i + 1]), 1, 10'000'000);
        else if (v[i] == "--every")
            a.every = std::clamp(std::stod(v[i + 1]), 1.0, 3600.0);
        else if (v[i] == "--watch" || v[i] == "--db") {
            std::stringstream list(v[i + 1]);
            std::string item;
            while (std::getline(list, item, ','))
                if (!item.empty()) {
                    if (v[i] == "--db")
                        a.db.push_back(item);
                    else
                        a.watch.push_back(std::stoi(item));
                }
        }
    }
    std::ifstream in(a.keys);
    std::stringstream ss;
    ss << in.rdbuf();
    auto keys = svc::KeyPair::parseConf(ss.str());
    const bool knownCall = a.call == "login" || a.call == "profile" || a.call == "myrank";
    if (a.mode == "flood" && !a.ports.empty()) return flood(a);
    if (a.mode == "seed" && (!a.db.empty() || !a.postgres.empty())) return seed(a);
    if ((a.mode != "bench" && a.mode != "soak") || a.ports.empty() || !keys || !knownCall) {
        std::fprintf(
            stderr,
            "usage: zendrel-service-load --mode bench|soak --ports P[,P...] --keys "
            "DIR/fieldkeys.conf\n"
            "       [--call login|profile|myrank] [--clients N] [--players N] [--seconds S]\n"
            "       [--hold N]  (bench: N idle and slow connections held meanwhile)\n"
            "       [--every S] [--watch PID[,PID...]] [--db PATH[,PATH...]]  (soak: figures\n"
            "       every S seconds, with the memory of the processes and the database's size)\n"
            "       zendrel-service-load --mode seed --db FILE|--postgres URL [--scores N]\n");
        return 2;
    }
    svc::FieldCipher cipher(*keys);
    if (a.mode == "bench" && a.hold > 0) return hold(a, cipher, bench);
    return a.mode == "bench" ? bench(a, cipher) : soak(a, cipher);
}
