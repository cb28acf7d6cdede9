// The bucket tree behind the ranks.
#include "Ranks.h"

#include <algorithm>
#include <bit>
#include <map>
#include <mutex>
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
    std::map<std::tuple<int64_t, int64_t, int, int64_t>, int64_t> delta;
    for (const Change& ch : changes) {
        uint64_t u = unsignedKey(ch.key);
        for (int l = 0; l < kLevels; ++l)
            delta[{ch.kind, ch.period, l, bucketOf(prefixAt(u, l), l)}] += ch.delta;
    }
    std::string sql = "INSERT INTO rank_counts(game, kind, period, level, bucket, n) VALUES";
    std::vector<Param> params;
    for (const auto& [k, d] : delta) {
        if (d == 0) continue;
        sql += params.empty() ? " (?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?)";
        params.insert(params.end(), {game, std::get<0>(k), std::get<1>(k), int64_t{std::get<2>(k)},
                                     std::get<3>(k), d});
    }
    if (params.empty()) return;
    sql +=
        " ON CONFLICT(game, kind, period, level, bucket) DO UPDATE SET n = rank_counts.n + "
        "excluded.n";
    c.query(sql, params);
    // A bucket that lost a score may now count none: it goes, in the same transaction.
    std::string gone = "DELETE FROM rank_counts WHERE game = ? AND n = 0 AND (";
    std::vector<Param> keys{game};
    for (const auto& [k, d] : delta) {
        if (d >= 0) continue;
        gone += keys.size() == 1 ? "" : " OR ";
        gone += "(kind = ? AND period = ? AND level = ? AND bucket = ?)";
        keys.insert(keys.end(),
                    {std::get<0>(k), std::get<1>(k), int64_t{std::get<2>(k)}, std::get<3>(k)});
    }
    if (keys.size() > 1) c.query(gone + ")", keys);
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

// ---- the index in memory ----------------------------------------------------------------

namespace {
// Blocks split above this size; a block is merged into its neighbour below a quarter of it.
constexpr size_t kBlock = 512;
// How long a change number seen missing is waited for, and how long an index may go without
// reading the change log (which keeps kLogSeconds of changes) before it checks that the
// changes it has not read are still there.
constexpr auto kMissingWait = std::chrono::seconds(5);
constexpr auto kStale = std::chrono::seconds(30);
constexpr int64_t kLogSeconds = 120;
// Changes read again after a load from the scores table: a writer of PostgreSQL may commit
// after the load began with a change numbered below the highest one seen.
constexpr int64_t kReplay = 2000;
}  // namespace

size_t Board::blockFor(int64_t key) const {
    auto it = std::upper_bound(heads_.begin(), heads_.end(), key);
    return it == heads_.begin() ? 0 : static_cast<size_t>(it - heads_.begin()) - 1;
}

int64_t Board::before(size_t block) const {
    int64_t sum = 0;
    for (auto i = static_cast<int64_t>(block) - 1; i >= 0; i = (i & (i + 1)) - 1) sum += tree_[i];
    return sum;
}

void Board::reindex() {
    heads_.resize(blocks_.size());
    tree_.assign(blocks_.size(), 0);
    for (size_t i = 0; i < blocks_.size(); ++i) {
        heads_[i] = blocks_[i].front();
        tree_[i] += static_cast<int64_t>(blocks_[i].size());
        size_t parent = i | (i + 1);
        if (parent < tree_.size()) tree_[parent] += tree_[i];
    }
}

void Board::insert(int64_t key) {
    ++size_;
    if (blocks_.empty()) {
        blocks_.push_back({key});
        reindex();
        return;
    }
    size_t b = blockFor(key);
    auto& v = blocks_[b];
    v.insert(std::upper_bound(v.begin(), v.end(), key), key);
    if (v.size() > 2 * kBlock) {
        std::vector<int64_t> upper(v.begin() + kBlock, v.end());
        v.resize(kBlock);
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
        reindex();
        return;
    }
    heads_[b] = v.front();
    for (size_t i = b; i < tree_.size(); i |= i + 1) ++tree_[i];
}

void Board::erase(int64_t key) {
    if (blocks_.empty()) return;
    size_t b = blockFor(key);
    auto& v = blocks_[b];
    auto it = std::lower_bound(v.begin(), v.end(), key);
    if (it == v.end() || *it != key) return;
    --size_;
    v.erase(it);
    if (v.size() < kBlock / 4 && blocks_.size() > 1) {
        // Into the block before it (or the next one into it): the blocks stay in order.
        size_t into = b > 0 ? b - 1 : 0, from = b > 0 ? b : 1;
        auto& dst = blocks_[into];
        dst.insert(dst.end(), blocks_[from].begin(), blocks_[from].end());
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(from));
        if (dst.size() > 2 * kBlock) {
            std::vector<int64_t> upper(dst.begin() + kBlock, dst.end());
            dst.resize(kBlock);
            blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(into) + 1,
                           std::move(upper));
        }
        reindex();
        return;
    }
    if (v.empty()) {
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
        reindex();
        return;
    }
    heads_[b] = v.front();
    for (size_t i = b; i < tree_.size(); i |= i + 1) --tree_[i];
}

int64_t Board::below(int64_t key) const {
    auto it = std::lower_bound(heads_.begin(), heads_.end(), key);
    if (it == heads_.begin()) return 0;
    size_t b = static_cast<size_t>(it - heads_.begin()) - 1;
    const auto& v = blocks_[b];
    return before(b) + (std::lower_bound(v.begin(), v.end(), key) - v.begin());
}

int64_t Board::above(int64_t key) const {
    if (blocks_.empty()) return 0;
    size_t b = blockFor(key);
    const auto& v = blocks_[b];
    int64_t atMost = before(b) + (std::upper_bound(v.begin(), v.end(), key) - v.begin());
    if (heads_[b] > key) atMost = 0;  // every key is above
    return size_ - atMost;
}

namespace {
// A device id of 32 lowercase hex digits as its two halves.
std::optional<std::pair<uint64_t, uint64_t>> packed(const std::string& did) {
    if (did.size() != 32) return std::nullopt;
    uint64_t half[2] = {0, 0};
    for (size_t i = 0; i < 32; ++i) {
        char c = did[i];
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0) return std::nullopt;
        half[i / 16] = half[i / 16] << 4 | static_cast<uint64_t>(v);
    }
    return std::pair{half[0], half[1]};
}
}  // namespace

const Index::Entry* Index::Game::find(const std::string& did) const {
    if (auto p = packed(did)) {
        auto it = devices.find({p->first, p->second});
        return it == devices.end() ? nullptr : &it->second;
    }
    auto it = otherDevices.find(did);
    return it == otherDevices.end() ? nullptr : &it->second;
}

Index::Entry& Index::Game::at(const std::string& did) {
    if (auto p = packed(did)) return devices[{p->first, p->second}];
    return otherDevices[did];
}

void Index::Game::forget(const std::string& did) {
    if (auto p = packed(did))
        devices.erase({p->first, p->second});
    else
        otherDevices.erase(did);
}

Index::Index(Store& store) : store_(store) {
    auto lease = store_.acquire();
    reload(*lease);
}

void Index::drop(std::map<int64_t, Board>& boards, int64_t period, int64_t key) {
    auto it = boards.find(period);
    if (it == boards.end()) return;
    it->second.erase(key);
    if (it->second.size() == 0) boards.erase(it);
}

void Index::set(std::map<std::string, Game>& games, const std::string& game, const std::string& did,
                const Entry& e) {
    Game& g = games[game];
    Entry& old = g.at(did);
    if (old.seq > e.seq && e.seq != 0) return;  // a later change of this device came first
    if (old.live) {
        g.all.erase(old.key);
        drop(g.days, old.day, old.dayKey);
        drop(g.weeks, old.week, old.weekKey);
    }
    old = e;
    if (e.live) {
        g.all.insert(e.key);
        g.days[e.day].insert(e.dayKey);
        g.weeks[e.week].insert(e.weekKey);
    } else if (e.seq == 0) {
        g.forget(did);
    }
}

void Index::reload(Connection& c) {
    Rows top = c.query("SELECT COALESCE(MAX(seq), 0) FROM rank_changes");
    int64_t last = top.empty() ? 0 : top[0].integer(0);
    std::map<std::string, Game> games;  // built aside, the lock held only to swap it in
    // Read in pages along the primary key, so a million scores never sit in memory as rows.
    std::string game, did;
    for (bool first = true;; first = false) {
        Rows rows = c.query(
            "SELECT game, did, skey, day, day_key, week, week_key FROM scores WHERE hidden = 0 "
            "AND (? = 1 OR game > ? OR (game = ? AND did > ?)) ORDER BY game, did LIMIT 20000",
            {int64_t{first}, game, game, did});
        if (rows.empty()) break;
        for (const Row& r : rows)
            set(games, r.text(0), r.text(1),
                {r.integer(2), r.integer(4), r.integer(6), 0, static_cast<int32_t>(r.integer(3)),
                 static_cast<int32_t>(r.integer(5)), true});
        game = rows.back().text(0);
        did = rows.back().text(1);
    }
    std::unique_lock lock(mutex_);
    std::swap(games, games_);
    last_ = std::max<int64_t>(0, last - kReplay);
    missing_.clear();
    lastRead_ = std::chrono::steady_clock::now();
    commitsSeen_ = ~0ull;  // the replay is read at the next refresh
}

void Index::refresh(Connection& c) {
    const auto now = std::chrono::steady_clock::now();
    const uint64_t commits = store_.commits();
    int64_t from, gapLo = 0, gapHi = -1;
    bool quiet;
    {
        std::shared_lock lock(mutex_);
        // One SQLite service is the file's only writer: nothing changed since its last commit.
        if (store_.dialect() == Dialect::Sqlite && commits == commitsSeen_ && missing_.empty())
            return;
        from = last_;
        quiet = now - lastRead_ > kStale;
        if (!missing_.empty()) gapLo = missing_.begin()->first, gapHi = missing_.rbegin()->first;
    }
    if (quiet) {
        // After a long spell without a read, the changes it needs may be pruned already.
        Rows first = c.query("SELECT MIN(seq) FROM rank_changes");
        if (!first.empty() && !first[0].isNull(0) && first[0].integer(0) > from + 1) {
            reload(c);
            std::shared_lock lock(mutex_);
            from = last_;
            gapHi = -1;
        }
    }
    const char* cols =
        "SELECT seq, game, did, skey, day, day_key, week, week_key, hidden FROM rank_changes ";
    Rows rows = c.query(std::string(cols) + "WHERE seq > ? ORDER BY seq", {from});
    if (gapHi >= gapLo) {
        Rows late =
            c.query(std::string(cols) + "WHERE seq >= ? AND seq <= ? ORDER BY seq", {gapLo, gapHi});
        rows.insert(rows.begin(), late.begin(), late.end());
    }
    std::unique_lock lock(mutex_);
    for (const Row& r : rows) {
        int64_t seq = r.integer(0);
        if (seq <= last_ && !missing_.erase(seq)) continue;  // read already
        if (seq - last_ <= kReplay)
            for (int64_t s = last_ + 1; s < seq; ++s) missing_.emplace(s, now);
        last_ = std::max(last_, seq);
        bool live = !r.isNull(3) && r.integer(8) == 0;
        set(games_, r.text(1), r.text(2),
            {r.integer(3), r.integer(5), r.integer(7), seq, static_cast<int32_t>(r.integer(4)),
             static_cast<int32_t>(r.integer(6)), live});
    }
    std::erase_if(missing_, [&](const auto& m) { return now - m.second > kMissingWait; });
    lastRead_ = now;
    commitsSeen_ = commits;
}

std::optional<int64_t> Index::rank(const std::string& game, const std::string& did, Kind kind,
                                   int64_t period, bool ascending) const {
    std::shared_lock lock(mutex_);
    auto g = games_.find(game);
    if (g == games_.end()) return std::nullopt;
    const Entry* found = g->second.find(did);
    if (!found || !found->live) return std::nullopt;
    const Entry& e = *found;
    const Board* board = &g->second.all;
    int64_t key = e.key;
    if (kind != AllTime) {
        const auto& boards = kind == Day ? g->second.days : g->second.weeks;
        if ((kind == Day ? e.day : e.week) != period) return std::nullopt;
        auto b = boards.find(period);
        if (b == boards.end()) return std::nullopt;
        board = &b->second;
        key = kind == Day ? e.dayKey : e.weekKey;
    }
    return 1 + (ascending ? board->below(key) : board->above(key));
}

void prune(Connection& c, Dialect dialect, int64_t now) {
    const char* dbNow = dialect == Dialect::Postgres ? "CAST(EXTRACT(EPOCH FROM now()) AS BIGINT)"
                                                     : "CAST(strftime('%s', 'now') AS INTEGER)";
    // The first row young enough to keep (the log is in time order); the newest row always
    // stays, so an index can tell whether the changes it has not read yet are still here.
    Rows keep = c.query(std::string("SELECT seq FROM rank_changes WHERE at >= ") + dbNow +
                            " - ? ORDER BY seq LIMIT 1",
                        {kLogSeconds});
    if (keep.empty()) keep = c.query("SELECT MAX(seq) FROM rank_changes");
    if (!keep.empty() && !keep[0].isNull(0))
        c.query("DELETE FROM rank_changes WHERE seq < ?", {keep[0].integer(0)});
    // No call reads a day or week before the last: their buckets go (one is kept for a clock
    // a little behind another process's).
    std::vector<Param> old;
    for (int64_t v : {int64_t{Day}, dayOf(now) - 1, int64_t{Week}, weekOf(now) - 1})
        old.emplace_back(v);
    c.query("DELETE FROM rank_counts WHERE (kind = ? AND period < ?) OR (kind = ? AND period < ?)",
            old);
}

}  // namespace svc::ranks
