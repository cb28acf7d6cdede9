// Ranks at a million scores: "myrank" and "topscores" through the service's own request path
// (checks, store, JSON reply) on SQLite, with the 50th and 99th percentiles as counters; and
// "players ahead" (topscores, cat 2) on boards of 10^3 to 10^6 scores, which must stay flat.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Base64.h"
#include "Ranks.h"
#include "Service.h"
#include "Store.h"

namespace {

constexpr int kScores = 1'000'000;
constexpr int64_t kNow = 1'800'000'000;

struct Board {
    std::filesystem::path dir;
    std::unique_ptr<svc::Store> store;
    std::unique_ptr<svc::Service> service;
    std::vector<std::string> dids;

    explicit Board(int scores) {
        char tmpl[] = "/tmp/zendrel-rankbench-XXXXXX";
        dir = mkdtemp(tmpl);
        store = svc::openSqliteStore((dir / "service.db").string());
        // Credits are whole numbers; most players hold a few thousand, a few hold millions.
        std::mt19937_64 rng(5);
        std::lognormal_distribution<double> credits(8.0, 1.5);
        int64_t day = svc::ranks::dayOf(kNow), week = svc::ranks::weekOf(kNow);
        store->transact([&](svc::Connection& c) {
            const int every = std::max(1, scores / 1000);
            for (int i = 0; i < scores; ++i) {
                std::string did = svc::hexEncode(svc::randomBytes(16));
                double scr = std::floor(credits(rng));
                int64_t key = svc::ranks::scoreKey(scr);
                c.query(
                    "INSERT INTO scores(game, did, pid, name, city, cont, scr, skey, day, day_key, "
                    "week, week_key, backup, updated) "
                    "VALUES('zndrl', ?, NULL, 'Player', 'City', 'Country', ?, ?, ?, ?, ?, ?, '', "
                    "?)",
                    {did, scr, key, day, key, week, key, kNow});
                if (i % every == 0) dids.push_back(did);
            }
            svc::ranks::rebuild(c, "zndrl");
        });
        svc::Config config;
        config.opsLimit = 1;
        config.memLimit = 8192;
        config.outboxDir = (dir / "outbox").string();
        config.now = [] { return kNow; };
        service = std::make_unique<svc::Service>(*store, svc::KeyPair::generate(), config);
    }
    ~Board() {
        service.reset();
        store.reset();
        std::filesystem::remove_all(dir);
    }
};

Board& board(int scores = kScores) {
    static std::map<int, std::unique_ptr<Board>> boards;
    auto& b = boards[scores];
    if (!b) b = std::make_unique<Board>(scores);
    return *b;
}

template <typename Body>
void measure(benchmark::State& state, const char* path, Body body, int scores = kScores) {
    Board& b = board(scores);
    std::vector<double> us;
    size_t i = 0;
    for (auto _ : state) {
        std::string req = body(b.dids[i++ % b.dids.size()]);
        auto t0 = std::chrono::steady_clock::now();
        svc::Reply r = b.service->call(path, req, "");
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count());
        if (r.status != 200) state.SkipWithError("the call failed");
    }
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

void BM_MyRankOfAMillion(benchmark::State& state) {
    measure(state, "/Score.svc/Rest/myrank", [&](const std::string& did) {
        return "{\"game\":\"zndrl\",\"devID\":\"" + did +
               "\",\"asc\":" + std::to_string(state.range(0)) + ",\"ahead\":2,\"report\":\"all\"}";
    });
}
BENCHMARK(BM_MyRankOfAMillion)->Arg(0)->Arg(1)->Iterations(5000);

// A device's rank on boards of 10^3 and 10^6 scores: the index makes it as cheap on either.
void BM_MyRankAt(benchmark::State& state) {
    measure(
        state, "/Score.svc/Rest/myrank",
        [&](const std::string& did) {
            return "{\"game\":\"zndrl\",\"devID\":\"" + did +
                   "\",\"asc\":0,\"ahead\":2,\"report\":\"all\"}";
        },
        static_cast<int>(state.range(0)));
}
BENCHMARK(BM_MyRankAt)->Arg(1'000)->Arg(1'000'000)->Iterations(20000);

void BM_TopScoresOfAMillion(benchmark::State& state) {
    const char* reports[] = {"all", "daily", "weekly"};
    measure(state, "/Score.svc/Rest/topscores", [&](const std::string& did) {
        return std::string("{\"game\":\"zndrl\",\"report\":\"") + reports[state.range(0)] +
               "\",\"did\":\"" + did +
               "\",\"count\":10,\"asc\":0,\"cat\":" + std::to_string(state.range(1)) + "}";
    });
}
BENCHMARK(BM_TopScoresOfAMillion)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({0, 2})
    ->Iterations(5000);

// The players just ahead of a player (the nearest nine above, then the player), on a board of
// state.range(0) scores; asc 0 and 1. Whole credits tie often: thousands share a score.
void BM_PlayersAhead(benchmark::State& state) {
    const int scores = static_cast<int>(state.range(0));
    measure(
        state, "/Score.svc/Rest/topscores",
        [&](const std::string& did) {
            return "{\"game\":\"zndrl\",\"report\":\"all\",\"did\":\"" + did +
                   "\",\"count\":10,\"asc\":" + std::to_string(state.range(1)) + ",\"cat\":2}";
        },
        scores);
}
BENCHMARK(BM_PlayersAhead)
    ->ArgsProduct({{1'000, 10'000, 100'000, 1'000'000}, {0, 1}})
    ->Iterations(5000);

}  // namespace

BENCHMARK_MAIN();
