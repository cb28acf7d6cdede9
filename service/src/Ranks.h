// Ranks as indexed counts. Every posted score is also counted in a tree of buckets: level l
// holds the number of scores whose ordered 64-bit key starts with the same l + 1 bytes. The
// number of scores above (or below) a key is then the sum of at most 255 sibling buckets on
// each of the eight levels: a few hundred index rows at most, whatever the number of players.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Store.h"

namespace svc::ranks {

// Which list a count belongs to; `period` is 0 for AllTime, else the day or week number.
enum Kind : int64_t { AllTime = 0, Day = 1, Week = 2 };

// Order-preserving map of a finite double to a signed 64-bit key (-0 and 0 are one key).
int64_t scoreKey(double score);

int64_t dayOf(int64_t epochSeconds);   // UTC day number
int64_t weekOf(int64_t epochSeconds);  // weeks starting on Monday, UTC

// One score entering (+1) or leaving (-1) a list.
struct Change {
    Kind kind;
    int64_t period;
    int64_t key;
    int64_t delta;
};

// Applies the changes to the buckets in one statement, and deletes the buckets whose count
// reaches 0 in the same transaction, so the table holds only buckets of live scores. Buckets that
// two changes move both ways (a new score sharing its first bytes with the old one) are not touched
// at all, and the rest are written in one fixed order, so concurrent writers never deadlock.
void apply(Connection& c, const std::string& game, const std::vector<Change>& changes);

// How many counted keys are strictly above `key` (or strictly below, when `ascending`).
int64_t better(Connection& c, const std::string& game, Kind kind, int64_t period, int64_t key,
               bool ascending);

// Recomputes every bucket of `game` from the scores table (bulk loads and repairs).
void rebuild(Connection& c, const std::string& game);

// A sorted multiset of keys that counts the keys above or below any key in O(log n): sorted
// blocks of at most a few hundred keys, and a Fenwick tree of the blocks' sizes.
class Board {
  public:
    void insert(int64_t key);
    void erase(int64_t key);           // one copy, if there is one
    int64_t above(int64_t key) const;  // keys strictly greater
    int64_t below(int64_t key) const;  // keys strictly smaller
    int64_t size() const { return size_; }

  private:
    size_t blockFor(int64_t key) const;  // the last block whose first key is <= key
    int64_t before(size_t block) const;  // keys in the blocks ahead of `block`
    void reindex();
    std::vector<std::vector<int64_t>> blocks_;
    std::vector<int64_t> heads_;  // each block's first key
    std::vector<int64_t> tree_;   // Fenwick tree over the blocks' sizes
    int64_t size_ = 0;
};

// The ranks of every board in memory: each device's live score and the boards it counts in.
// It is made from the scores table and follows the store's change log (`rank_changes`, which
// triggers on the scores table fill in every writer's transaction), read before every answer:
// a commit of any process on the database is counted at the next request. The store stays the
// truth: the index can be thrown away and made again at any time.
class Index {
  public:
    explicit Index(Store& store);
    // Reads the changes committed since the last call (or, after a long quiet spell, the whole
    // table again). Call it before `rank`.
    void refresh(Connection& c);
    // 1 + the count of better scores on the device's board of `period`, or none when the
    // device has no live score there.
    std::optional<int64_t> rank(const std::string& game, const std::string& did, Kind kind,
                                int64_t period, bool ascending) const;

  private:
    struct Entry {
        int64_t key = 0, dayKey = 0, weekKey = 0;
        int64_t seq = 0;  // of the change that set it; 0 when read from the scores table
        int32_t day = 0, week = 0;
        bool live = false;
    };
    // The service's device ids are 32 hex digits: kept as their 16 bytes. Any other id (an
    // older client's) is kept as it stands.
    struct Did {
        uint64_t hi = 0, lo = 0;
        bool operator==(const Did&) const = default;
    };
    struct DidHash {
        size_t operator()(const Did& d) const { return d.hi ^ (d.lo * 0x9e3779b97f4a7c15ull); }
    };
    struct Game {
        std::unordered_map<Did, Entry, DidHash> devices;
        std::unordered_map<std::string, Entry> otherDevices;
        const Entry* find(const std::string& did) const;
        Entry& at(const std::string& did);
        void forget(const std::string& did);
        Board all;
        std::map<int64_t, Board> days, weeks;
    };
    void reload(Connection& c);
    static void set(std::map<std::string, Game>& games, const std::string& game,
                    const std::string& did, const Entry& e);
    static void drop(std::map<int64_t, Board>& boards, int64_t period, int64_t key);

    Store& store_;
    mutable std::shared_mutex mutex_;
    std::map<std::string, Game> games_;
    int64_t last_ = 0;  // the highest change read
    // Changes numbered below `last_` not seen yet: a PostgreSQL writer may commit after a
    // later number is visible. Each is waited for a few seconds, then taken as rolled back.
    std::map<int64_t, std::chrono::steady_clock::time_point> missing_;
    std::chrono::steady_clock::time_point lastRead_{};
    uint64_t commitsSeen_ = ~0ull;
};

// Deletes the change log's rows older than the time an index may go without reading it, and
// the buckets of days and weeks that no call reads any more (`now`: the service's clock).
void prune(Connection& c, Dialect dialect, int64_t now);

}  // namespace svc::ranks
