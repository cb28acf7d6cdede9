// The bucket tree behind the ranks.
#include "Ranks.h"

#include <bit>
#include <map>
#include <tuple>

namespace svc::ranks {

namespace {
// One level for each byte of the key; the last level holds whole keys.
constexpr int kLevels = 8;
constexpr uint64_t kFlip = 1ull << 63;

// Flipping the top bit makes unsigned order match signed order: -1 becomes 0x7fffffffffffffff and
// 0 becomes 0x8000000000000000, just above it.
uint64_t unsignedKey(int64_t key) {
    return static_cast<uint64_t>(key) ^ kFlip;
}

// The stored bucket id of the key's prefix at `level`; order-preserving within a level.
int64_t bucketOf(uint64_t prefix, int level) {
    // Shorter prefixes have at most 56 bits and fit a signed column as they are. The last level
    // uses all 64, so the top bit is flipped back and the id is the key itself.
    return level == kLevels - 1 ? static_cast<int64_t>(prefix ^ kFlip)
                                : static_cast<int64_t>(prefix);
}
uint64_t prefixAt(uint64_t u, int level) {
    // Level 0 shifts by 56 and keeps the top byte; level 7 shifts by 0.
    return u >> (8 * (kLevels - 1 - level));
}
}  // namespace

int64_t scoreKey(double score) {
    if (score == 0) score = 0;  // one key for -0 and 0
    uint64_t bits = std::bit_cast<uint64_t>(score);
    // The bits of negative doubles sort backwards, so they are inverted; the others get the top
    // bit, which puts them above. In the result 1.0 keeps its own bits, 0x3ff0000000000000, and
    // -1.0 gives the negative key 0xc00fffffffffffff.
    uint64_t u = (bits & kFlip) ? ~bits : (bits | kFlip);
    return static_cast<int64_t>(u ^ kFlip);
}

int64_t dayOf(int64_t t) {
    // Rounds down, where plain division would round towards zero: -1 and -86400 are both day -1,
    // and -86401 is day -2.
    return t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
}
int64_t weekOf(int64_t t) {
    // Adding 3 starts the weeks on Monday: day 3, a Sunday, gives 6 / 7 = 0, and day 4 gives 7 / 7
    // = 1.
    int64_t d = dayOf(t) + 3;  // day 0 was a Thursday
    return d >= 0 ? d / 7 : -((-d + 6) / 7);
}

void apply(Connection& c, const std::string& game, const std::vector<Change>& changes) {
    // The map adds up changes to the same bucket, and its sorted keys give the fixed write order.
    std::map<std::tuple<int64_t, int64_t, int, int64_t>, int64_t> delta;
    for (const Change& ch : changes) {
        uint64_t u = unsignedKey(ch.key);
        for (int l = 0; l < kLevels; ++l)
            delta[{ch.kind, ch.period, l, bucketOf(prefixAt(u, l), l)}] += ch.delta;
    }
    std::string sql = "INSERT INTO rank_counts(game, kind, period, level, bucket, n) VALUES";
    std::vector<Param> params;
    for (const auto& [k, d] : delta) {
        // When a score moves from key 5 to key 6, levels 0 to 6 cancel out and only two buckets of
        // level 7 are written.
        if (d == 0) continue;
        sql += params.empty() ? " (?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?)";
        params.insert(params.end(), {game, std::get<0>(k), std::get<1>(k), int64_t{std::get<2>(k)},
                                     std::get<3>(k), d});
    }
    // Without rows the statement would end after VALUES and be a syntax error.
    if (params.empty()) return;
    sql +=
        " ON CONFLICT(game, kind, period, level, bucket) DO UPDATE SET n = rank_counts.n + "
        "excluded.n";
    c.query(sql, params);
}

int64_t better(Connection& c, const std::string& game, Kind kind, int64_t period, int64_t key,
               bool ascending) {
    uint64_t u = unsignedKey(key);
    int64_t total = 0;
    for (int l = 0; l < kLevels; ++l) {
        uint64_t mine = prefixAt(u, l);
        // The parent's prefix followed by byte 00, and below by ff: under parent 0x80 the siblings
        // run from 0x8000 to 0x80ff.
        uint64_t first = l == 0 ? 0 : prefixAt(u, l - 1) << 8;
        uint64_t last = l == 0 ? 255 : first | 0xff;
        // Siblings: the buckets under the same parent, on the better side of mine.
        int64_t lo = ascending ? bucketOf(first, l) : bucketOf(mine, l);
        int64_t hi = ascending ? bucketOf(mine, l) : bucketOf(last, l);
        // Both forms leave out the key's own bucket, whose scores are told apart one level further
        // down. At the last level it holds the equal keys, so ties are not counted.
        const char* sql =
            ascending
                ? "SELECT COALESCE(SUM(n), 0) FROM rank_counts WHERE game = ? AND kind = ? AND "
                  "period = ? AND level = ? AND bucket >= ? AND bucket < ?"
                : "SELECT COALESCE(SUM(n), 0) FROM rank_counts WHERE game = ? AND kind = ? AND "
                  "period = ? AND level = ? AND bucket > ? AND bucket <= ?";
        // The own bucket is already the outermost on the better side, so there is nothing to sum.
        if (lo == hi) continue;
        Rows r = c.query(sql, {game, int64_t{kind}, period, int64_t{l}, lo, hi});
        if (!r.empty()) total += r[0].integer(0);
    }
    return total;
}

// Opens no transaction itself: between the DELETE and the last INSERT the counts are incomplete,
// so the caller's transaction has to cover the call.
void rebuild(Connection& c, const std::string& game) {
    c.query("DELETE FROM rank_counts WHERE game = ?", {game});
    std::map<std::tuple<int64_t, int64_t, int, int64_t>, int64_t> n;
    Rows rows = c.query(
        "SELECT skey, day, day_key, week, week_key FROM scores WHERE game = ? AND hidden = 0",
        {game});
    for (const Row& r : rows) {
        // A visible score counts in three lists on eight levels, 24 increments in all.
        const std::tuple<Kind, int64_t, int64_t> entries[] = {{AllTime, 0, r.integer(0)},
                                                              {Day, r.integer(1), r.integer(2)},
                                                              {Week, r.integer(3), r.integer(4)}};
        for (auto [kind, period, key] : entries) {
            uint64_t u = unsignedKey(key);
            for (int l = 0; l < kLevels; ++l) ++n[{kind, period, l, bucketOf(prefixAt(u, l), l)}];
        }
    }
    // A plain INSERT is enough, since the game's old rows are gone and the map holds each bucket
    // once.
    for (const auto& [k, v] : n)
        c.query(
            "INSERT INTO rank_counts(game, kind, period, level, bucket, n) VALUES(?, ?, ?, ?, ?, "
            "?)",
            {game, std::get<0>(k), std::get<1>(k), int64_t{std::get<2>(k)}, std::get<3>(k), v});
}

}  // namespace svc::ranks
