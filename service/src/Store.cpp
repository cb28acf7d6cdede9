// The connection pool shared by both stores, and the versioned schema migrations.
#include "Store.h"

#include <charconv>
#include <condition_variable>
#include <mutex>

namespace svc {

// Lends database connections out up to a limit and brings a database's tables up to the newest
// schema step. One mutex guards the idle list, the count of leases and the limit: acquire() counts
// a slot, then reuses an idle connection or opens one, and the Lease's destructor leads back to
// release(), which frees the slot and wakes a waiter. A connection is either idle or counted in
// lent, not both. migrate() runs through transact(), so it borrows from this same pool; the rows
// it reads are turned into numbers by the Row conversions, which yield 0 where nothing can be
// parsed.
struct Store::Pool {
    std::mutex mutex;
    std::condition_variable freed;
    std::vector<std::unique_ptr<Connection>> idle;
    int lent = 0;
    int max = 32;
};

// Pool is complete only in this file, so the header's default member initialiser has to go through
// this function. The shared_ptr takes its deleter here, which lets the header destroy a pool whose
// type it cannot see.
std::shared_ptr<Store::Pool> Store::makePool() {
    return std::make_shared<Pool>();
}

// NULL and a missing column arrive as empty text and give 0, so callers that must tell them from a
// stored 0 use isNull().
int64_t Row::integer(size_t i) const {
    std::string t = text(i);
    int64_t v = 0;
    // from_chars does not throw and leaves v untouched when it fails, so non-numeric or
    // out-of-range text stays 0. It stops at the first character that does not fit: "12.7" gives
    // 12.
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

double Row::real(size_t i) const {
    std::string t = text(i);
    try {
        // stod throws on text without a number and on values out of range, so "abc" and "1e999"
        // both end up as 0.0 through the catch. Empty text is the ordinary NULL case and skips the
        // exception.
        return t.empty() ? 0.0 : std::stod(t);
    } catch (...) {
        return 0.0;
    }
}

// Blocks without a time limit until a slot is free. The Lease returned owns that slot, and its
// destructor gives it back.
Store::Lease Store::acquire() {
    {
        std::unique_lock lock(pool_->mutex);
        // The predicate is checked again after each wake-up, since a wake-up can be spurious or
        // another thread may have taken the slot first. With max at 32, a 33rd caller sleeps here
        // until a lease ends.
        pool_->freed.wait(lock, [&] { return pool_->lent < pool_->max; });
        // The slot is counted before the lock is dropped, so threads that are still opening
        // connections cannot together go past max.
        ++pool_->lent;
        if (!pool_->idle.empty()) {
            // Taking from the back reuses the connection returned last.
            auto c = std::move(pool_->idle.back());
            pool_->idle.pop_back();
            return Lease(*this, std::move(c));
        }
    }
    // open() runs outside the lock, so a slow connect does not hold up threads that return or
    // borrow other connections.
    try {
        return Lease(*this, open());
    } catch (...) {
        // No Lease exists yet to give the slot back. Without this call a failed open would leave
        // lent one too high for good, and enough failures would block acquire() for ever.
        release(nullptr);
        throw;
    }
}

void Store::setMaxConnections(int n) {
    std::lock_guard lock(pool_->mutex);
    // A limit of 0 or less becomes 1, because with 0 the wait in acquire() could not end. Lowering
    // the limit closes nothing: with 10 lent and a new limit of 4, new callers wait until 3 are
    // lent.
    pool_->max = n > 0 ? n : 1;
}

// Takes back a slot counted by acquire(), so it must be called once per slot. A null connection
// frees the slot alone: that is how a failed open and Lease::discard() use it.
void Store::release(std::unique_ptr<Connection> c) {
    {
        std::lock_guard lock(pool_->mutex);
        --pool_->lent;
        if (c) pool_->idle.push_back(std::move(c));
    }
    // One slot was freed, so waking one waiter is enough. The lock is already released, so the
    // woken thread does not run straight into it.
    pool_->freed.notify_one();
}

namespace {

struct Migration {
    int version;
    // The statements of both stores, with the dialect's words in braces (see kWords).
    const char* both;
    // Then the statements only one store has (a trigger is written differently in each).
    const char* sqlite = "";
    const char* postgres = "";
};

// The words the two dialects write differently: a placeholder in a step, and each store's.
struct Word {
    std::string_view placeholder;
    const char* sqlite;
    const char* postgres;
};
constexpr Word kWords[] = {
    // The auto-numbered key.
    {"{key}", "INTEGER PRIMARY KEY AUTOINCREMENT", "BIGSERIAL PRIMARY KEY"},
};

// Each step runs once, in order, in one transaction with its version number. Never edit a
// step that has shipped: add the next one.
constexpr Migration kMigrations[] = {
    {1,
     R"(CREATE TABLE players(pid {key}, uid TEXT NOT NULL,
          uid_key TEXT NOT NULL UNIQUE, name TEXT NOT NULL, email TEXT NOT NULL,
          email_key TEXT NOT NULL, city TEXT NOT NULL, cont TEXT NOT NULL,
          pwhash TEXT NOT NULL, created BIGINT NOT NULL);
        CREATE INDEX players_email ON players(email_key);
        CREATE TABLE sessions(token_hash TEXT PRIMARY KEY, pid BIGINT NOT NULL,
          expires BIGINT NOT NULL);
        CREATE INDEX sessions_pid ON sessions(pid);
        CREATE TABLE resets(token_hash TEXT PRIMARY KEY, pid BIGINT NOT NULL,
          expires BIGINT NOT NULL);
        CREATE TABLE settings(name TEXT PRIMARY KEY, value TEXT NOT NULL);)"},
    {2,
     R"(CREATE TABLE devices(did TEXT PRIMARY KEY, game TEXT NOT NULL, created BIGINT NOT NULL);
        CREATE TABLE scores(game TEXT NOT NULL, did TEXT NOT NULL, pid BIGINT,
          name TEXT NOT NULL, city TEXT NOT NULL, cont TEXT NOT NULL,
          scr DOUBLE PRECISION NOT NULL, skey BIGINT NOT NULL,
          day BIGINT NOT NULL, day_key BIGINT NOT NULL,
          week BIGINT NOT NULL, week_key BIGINT NOT NULL,
          backup TEXT NOT NULL, updated BIGINT NOT NULL, PRIMARY KEY(game, did));
        CREATE INDEX scores_all ON scores(game, skey);
        CREATE INDEX scores_day ON scores(game, day, day_key);
        CREATE INDEX scores_week ON scores(game, week, week_key);
        CREATE TABLE rank_counts(game TEXT NOT NULL, kind INTEGER NOT NULL,
          period BIGINT NOT NULL, level INTEGER NOT NULL, bucket BIGINT NOT NULL,
          n BIGINT NOT NULL, PRIMARY KEY(game, kind, period, level, bucket));
        CREATE TABLE backups(game TEXT NOT NULL, pid BIGINT NOT NULL, did TEXT NOT NULL,
          data TEXT NOT NULL, updated BIGINT NOT NULL, PRIMARY KEY(game, pid));
        CREATE TABLE messages(id {key}, game TEXT NOT NULL,
          type INTEGER NOT NULL, thid BIGINT NOT NULL, pid BIGINT NOT NULL,
          name TEXT NOT NULL, msg TEXT NOT NULL, created BIGINT NOT NULL);
        CREATE INDEX messages_list ON messages(game, type, thid, id);
        CREATE INDEX messages_rate ON messages(pid, created);
        CREATE TABLE referrals(game TEXT NOT NULL, rkey TEXT NOT NULL, created BIGINT NOT NULL,
          PRIMARY KEY(game, rkey));)"},
    // When a session began (a password or e-mail change needs a recent one; sessions of
    // before have 0), and the throttles' counters: a row per scope and subject.
    {3,
     R"(ALTER TABLE sessions ADD COLUMN created BIGINT NOT NULL DEFAULT 0;
        CREATE TABLE throttles(scope TEXT NOT NULL, subject TEXT NOT NULL, hits BIGINT NOT NULL,
          until BIGINT NOT NULL, seen BIGINT NOT NULL, PRIMARY KEY(scope, subject));
        CREATE INDEX throttles_seen ON throttles(seen);)"},
    // The score indexes end in the device, so a list ordered by score and then device is read
    // in index order: equal scores (whole credits tie often) no longer need a sort each call.
    {4,
     R"(DROP INDEX scores_all;
        CREATE INDEX scores_all ON scores(game, skey, did);
        DROP INDEX scores_day;
        CREATE INDEX scores_day ON scores(game, day, day_key, did);
        DROP INDEX scores_week;
        CREATE INDEX scores_week ON scores(game, week, week_key, did);)"},
    // The operator's console: banned players (the time of the ban, 0 for none), hidden
    // messages, scores out of the lists (1: the player is banned, 2: removed by the operator),
    // the console's sessions and the audit log of every action taken in it.
    {5,
     R"(ALTER TABLE players ADD COLUMN banned BIGINT NOT NULL DEFAULT 0;
        ALTER TABLE messages ADD COLUMN hidden BIGINT NOT NULL DEFAULT 0;
        ALTER TABLE scores ADD COLUMN hidden INTEGER NOT NULL DEFAULT 0;
        CREATE INDEX scores_pid ON scores(pid);
        CREATE TABLE admin_sessions(token_hash TEXT PRIMARY KEY, csrf TEXT NOT NULL,
          client TEXT NOT NULL, created BIGINT NOT NULL, expires BIGINT NOT NULL);
        CREATE TABLE audit_log(id {key}, at BIGINT NOT NULL,
          who TEXT NOT NULL, client TEXT NOT NULL, action TEXT NOT NULL, subject TEXT NOT NULL,
          detail TEXT NOT NULL);)"},
    // Rank buckets that count nothing are deleted as they empty (and the ones a store has
    // already go here); every change of a score is logged, by triggers, in the same
    // transaction, so each service process's rank index follows every writer's commits.
    {6,
     R"(DELETE FROM rank_counts WHERE n = 0;
        CREATE TABLE rank_changes(seq {key}, game TEXT NOT NULL,
          did TEXT NOT NULL, skey BIGINT, day BIGINT, day_key BIGINT, week BIGINT,
          week_key BIGINT, hidden INTEGER, at BIGINT NOT NULL);)",
     R"(
        CREATE TRIGGER scores_added AFTER INSERT ON scores BEGIN
          INSERT INTO rank_changes(game, did, skey, day, day_key, week, week_key, hidden, at)
          VALUES(NEW.game, NEW.did, NEW.skey, NEW.day, NEW.day_key, NEW.week, NEW.week_key,
                 NEW.hidden, CAST(strftime('%s', 'now') AS INTEGER));
        END;
        CREATE TRIGGER scores_changed AFTER UPDATE OF skey, day, day_key, week, week_key, hidden
          ON scores BEGIN
          INSERT INTO rank_changes(game, did, skey, day, day_key, week, week_key, hidden, at)
          VALUES(NEW.game, NEW.did, NEW.skey, NEW.day, NEW.day_key, NEW.week, NEW.week_key,
                 NEW.hidden, CAST(strftime('%s', 'now') AS INTEGER));
        END;
        CREATE TRIGGER scores_removed AFTER DELETE ON scores BEGIN
          INSERT INTO rank_changes(game, did, at)
          VALUES(OLD.game, OLD.did, CAST(strftime('%s', 'now') AS INTEGER));
        END;)",
     R"(
        CREATE FUNCTION scores_logged() RETURNS trigger LANGUAGE plpgsql AS $$
        BEGIN
          IF TG_OP = 'DELETE' THEN
            INSERT INTO rank_changes(game, did, at)
            VALUES(OLD.game, OLD.did, CAST(EXTRACT(EPOCH FROM now()) AS BIGINT));
          ELSE
            INSERT INTO rank_changes(game, did, skey, day, day_key, week, week_key, hidden, at)
            VALUES(NEW.game, NEW.did, NEW.skey, NEW.day, NEW.day_key, NEW.week, NEW.week_key,
                   NEW.hidden, CAST(EXTRACT(EPOCH FROM now()) AS BIGINT));
          END IF;
          RETURN NULL;
        END $$;
        CREATE TRIGGER scores_logged AFTER INSERT OR DELETE
          OR UPDATE OF skey, day, day_key, week, week_key, hidden ON scores
          FOR EACH ROW EXECUTE FUNCTION scores_logged();)"},
};

// The statements of a step, split at each ";" that ends one: not those inside a trigger's
// BEGIN ... END or a function's $$ ... $$.
std::vector<std::string_view> statements(std::string_view all) {
    std::vector<std::string_view> out;
    size_t start = 0, pos = 0;
    while (start < all.size()) {
        size_t end = all.find(';', pos);
        if (end == std::string_view::npos) end = all.size();
        std::string_view stmt = all.substr(start, end - start);
        size_t dollars = 0;
        for (size_t at = stmt.find("$$"); at != std::string_view::npos;
             at = stmt.find("$$", at + 2))
            ++dollars;
        size_t last = stmt.find_last_not_of(" \n\t");
        bool inBlock =
            dollars == 0 && stmt.find(" BEGIN\n") != std::string_view::npos &&
            (last == std::string_view::npos || last < 2 || stmt.substr(last - 2, 3) != "END");
        if (end < all.size() && (dollars % 2 == 1 || inBlock)) {
            pos = end + 1;
            continue;
        }
        if (last != std::string_view::npos) out.push_back(stmt);
        start = pos = end + 1;
    }
    return out;
}

// A step's statements in one store's words.
std::string inDialect(const Migration& m, Dialect d) {
    const bool pg = d == Dialect::Postgres;
    std::string all = m.both;
    all += pg ? m.postgres : m.sqlite;
    for (const Word& w : kWords)
        for (size_t at = all.find(w.placeholder); at != std::string::npos;
             at = all.find(w.placeholder, at))
            all.replace(at, w.placeholder.size(), pg ? w.postgres : w.sqlite);
    return all;
}

}  // namespace

void Store::migrate() {
    transact([&](Connection& c) {
        // Several processes may start at once against one PostgreSQL database: one migrates,
        // the others wait for it and then find nothing left to do.
        if (dialect() == Dialect::Postgres) c.query("SELECT pg_advisory_xact_lock(74110001)");
        c.query("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
        Rows r = c.query("SELECT COALESCE(MAX(version), 0) FROM schema_version");
        int64_t have = r.empty() ? 0 : r[0].integer(0);
        for (const Migration& m : kMigrations) {
            if (m.version <= have) continue;
            const std::string all = inDialect(m, dialect());
            // One statement at a time: both stores take a single statement per query.
            for (std::string_view stmt : statements(all)) c.query(stmt);
            c.query("INSERT INTO schema_version(version) VALUES(?)", {int64_t{m.version}});
        }
    });
}

}  // namespace svc
