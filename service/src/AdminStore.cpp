// The console's statements, written once for both stores.
#include "AdminStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "Base64.h"
#include "Ranks.h"

namespace svc::admin {

namespace {

// The setting holds the hex SHA-256 of the operator's secret, so the secret cannot be read back
// from the store.
constexpr char kSecretSetting[] = "admin_secret_sha256";

// Writes through the caller's connection, so inside transact the entry and the change it describes
// are kept or rolled back together. Functions that find nothing to change return before they get
// here.
void audit(Connection& c, const Actor& by, std::string_view action, std::string_view subject,
           std::string_view detail = {}) {
    c.query(
        "INSERT INTO audit_log(at, who, client, action, subject, detail) VALUES(?, ?, ?, ?, ?, ?)",
        {by.now, by.who, by.client, std::string(action), std::string(subject),
         std::string(detail)});
}

// The rank-count changes that take a score row out of (delta -1) or into (+1) the lists:
// the row was counted in its own day and week when it was posted.
void countRow(std::vector<ranks::Change>& out, const Row& r, int first, int64_t delta) {
    // Reads five columns in a row from first on: skey, day, day_key, week, week_key. moveScores
    // passes 1 because game comes before them, removeScore passes 0. The all-time list has no
    // period and uses 0.
    out.push_back({ranks::AllTime, 0, r.integer(first), delta});
    out.push_back({ranks::Day, r.integer(first + 1), r.integer(first + 2), delta});
    out.push_back({ranks::Week, r.integer(first + 3), r.integer(first + 4), delta});
}

// Moves every score of `pid` whose hidden mark is `from` to `to`, counting them out or in.
void moveScores(Connection& c, Store& store, int64_t pid, int64_t from, int64_t to) {
    // The hidden mark has three values: 0 is in the lists, 1 is out because of a ban, 2 is removed
    // by the operator. A ban moves 0 to 1 and an unban 1 to 0, so a removed score stays out
    // through both. Must run inside the caller's transaction, since counts and marks have to
    // change together.
    Rows rows = c.query(std::string("SELECT game, skey, day, day_key, week, week_key FROM scores "
                                    "WHERE pid = ? AND hidden = ? ORDER BY game, did") +
                            store.forUpdate(),
                        {pid, from});
    const int64_t delta = to == 0 ? 1 : -1;
    // The inner loop moves i on, one game at a time, which relies on the order by game. Rows of
    // games a, a, b lead to two calls of apply, with 6 and 3 changes.
    for (size_t i = 0; i < rows.size();) {
        std::string game = rows[i].text(0);
        std::vector<ranks::Change> changes;
        for (; i < rows.size() && rows[i].text(0) == game; ++i)
            countRow(changes, rows[i], 1, delta);
        ranks::apply(c, game, changes);
    }
    // Uses the same condition as the select above, so the rows that get the new mark are the ones
    // whose counts were just changed.
    c.query("UPDATE scores SET hidden = ? WHERE pid = ? AND hidden = ?", {to, pid, from});
}

// Makes a "contains" pattern: the search 50%_A becomes %50\%\_a%. The backslash works because the
// query names it in ESCAPE; without it a typed % or _ would match as a wildcard. Only A to Z are
// lowered, other bytes stay as they are. An empty search gives %% and matches any text.
std::string likePattern(std::string_view search) {
    std::string p = "%";
    for (char ch : search) {
        char low = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
        if (low == '%' || low == '_' || low == '\\') p += '\\';
        p += low;
    }
    return p + "%";
}

// The positions follow the column order in kMessageColumns; change both together.
Message messageOf(const Row& r) {
    Message m;
    m.id = r.integer(0);
    m.game = r.text(1);
    m.type = r.integer(2);
    m.thid = r.integer(3);
    m.pid = r.integer(4);
    m.name = r.text(5);
    m.msg = r.text(6);
    m.created = r.integer(7);
    m.hidden = r.integer(8);
    m.replies = r.integer(9);
    return m;
}

// key and period are column names that topRows puts directly into its SQL. They come from this
// table, and a report name from outside is merely compared with name.
struct ReportColumns {
    const char* name;
    ranks::Kind kind;
    const char* key;
    const char* period;  // null: all time
};
constexpr ReportColumns kReportColumns[] = {
    {"all", ranks::AllTime, "skey", nullptr},
    {"daily", ranks::Day, "day_key", "day"},
    {"weekly", ranks::Week, "week_key", "week"},
};

}  // namespace

// ---- the secret --------------------------------------------------------------------------

bool ensureSecret(Store& store, const std::string& file) {
    namespace fs = std::filesystem;
    // An existing secret is left alone and no file is written. The connection is given back at the
    // end of this statement, before the transaction below asks for one.
    Rows have = store.acquire()->query("SELECT 1 FROM settings WHERE name = ?",
                                       {std::string(kSecretSetting)});
    if (!have.empty()) return false;
    const std::string secret = randomToken();
    // Written aside first: the secret is on disk before any process can be asked for it, and
    // renamed into place only by the process whose hash the store kept.
    fs::path tmp = file + "." + hexEncode(randomBytes(6)) + ".tmp";
    // O_EXCL refuses a file that already exists, and mode 0600 lets no other user read the secret.
    // The random part of the name keeps processes that start at the same time apart.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write " + file);
    const std::string text = secret + "\n";
    // A short write counts as a failure. The fsync comes before the hash is stored, so a stored
    // hash does not refer to text that a crash could still lose.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              ::fsync(fd) == 0;
    // close stands on the left so that it runs even when writing has failed; its own error counts
    // as well.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        std::error_code ec;
        fs::remove(tmp, ec);
        throw std::runtime_error("cannot write " + file);
    }
    bool mine = false;
    try {
        // RETURNING gives a row only if the insert took place. When two processes start on the
        // same store, one gets the row and the other an empty result, and so learns that its
        // secret is not the one in use.
        mine = store.transact([&](Connection& c) {
            return !c.query(
                         "INSERT INTO settings(name, value) VALUES(?, ?) ON CONFLICT(name) DO "
                         "NOTHING RETURNING name",
                         {std::string(kSecretSetting), sha256Hex(secret)})
                        .empty();
        });
    } catch (...) {
        std::error_code ec;
        fs::remove(tmp, ec);
        throw;
    }
    std::error_code ec;
    // The winner's file takes its final name, replacing a file left there before. The loser
    // deletes its copy, whose secret would open nothing.
    if (mine)
        fs::rename(tmp, file);
    else
        fs::remove(tmp, ec);
    return mine;
}

// Compares hashes, since the store has nothing else. With no secret stored yet, or an empty one
// given, the answer is false.
bool secretMatches(Store& store, std::string_view secret) {
    Rows r = store.acquire()->query("SELECT value FROM settings WHERE name = ?",
                                    {std::string(kSecretSetting)});
    if (r.empty() || secret.empty()) return false;
    const std::string want = r[0].text(0), got = sha256Hex(secret);
    return want.size() == got.size() && sodium_memcmp(want.data(), got.data(), want.size()) == 0;
}

// ---- sessions ----------------------------------------------------------------------------

std::string startSession(Store& store, const Actor& by, int64_t lifetime, Session& out) {
    // The raw token exists only in the return value, meant for the cookie; the row holds its hash,
    // so reading the table does not yield a usable cookie. The form token is a separate random
    // value and is stored as it is, because pages have to write it out.
    std::string token = randomToken();
    out.valid = true;
    out.tokenHash = sha256Hex(token);
    out.csrf = randomToken();
    store.transact([&](Connection& c) {
        // Expired sessions are cleared away at each sign-in. Until then they are harmless, since
        // findSession checks the time itself.
        c.query("DELETE FROM admin_sessions WHERE expires <= ?", {by.now});
        c.query(
            "INSERT INTO admin_sessions(token_hash, csrf, client, created, expires) "
            "VALUES(?, ?, ?, ?, ?)",
            {out.tokenHash, out.csrf, by.client, by.now, by.now + lifetime});
        // The first 8 characters of the hash are enough to match a sign-in with its sign-out in
        // the log, without recording the token.
        audit(c, by, "sign-in", "console", out.tokenHash.substr(0, 8));
    });
    return token;
}

Session findSession(Store& store, std::string_view token, int64_t now) {
    Session s;
    // Tokens are 64 characters long, so a missing or cut cookie is turned away without a query.
    if (token.size() != 64) return s;
    std::string hash = sha256Hex(token);
    // A session ends at the very second in expires: at that time this no longer finds it, and the
    // clean-up in startSession deletes it.
    Rows r = store.acquire()->query(
        "SELECT csrf FROM admin_sessions WHERE token_hash = ? AND expires > ?", {hash, now});
    if (r.empty()) return s;
    s.valid = true;
    s.tokenHash = std::move(hash);
    s.csrf = r[0].text(0);
    return s;
}

// The sign-out is logged even if the row was already gone.
void endSession(Store& store, const Actor& by, const std::string& tokenHash) {
    store.transact([&](Connection& c) {
        c.query("DELETE FROM admin_sessions WHERE token_hash = ?", {tokenHash});
        audit(c, by, "sign-out", "console", tokenHash.substr(0, 8));
    });
}

// ---- players -----------------------------------------------------------------------------

std::vector<Player> findPlayers(Store& store, std::string_view search, int64_t now, int limit) {
    // Values are bound in the order of the question marks in the text, so now, used in the session
    // count, comes first. The score count includes hidden scores. The highest pid comes first.
    Rows rows = store.acquire()->query(
        "SELECT p.pid, p.uid, p.name, p.created, p.banned, "
        "(SELECT COUNT(*) FROM sessions s WHERE s.pid = p.pid AND s.expires > ?), "
        "(SELECT COUNT(*) FROM scores c WHERE c.pid = p.pid) "
        "FROM players p WHERE p.uid_key LIKE ? ESCAPE '\\' OR LOWER(p.name) LIKE ? ESCAPE '\\' "
        "ORDER BY p.pid DESC LIMIT ?",
        {now, likePattern(search), likePattern(search), int64_t{limit}});
    std::vector<Player> out;
    for (const Row& r : rows)
        out.push_back({r.integer(0), r.text(1), r.text(2), r.integer(3), r.integer(4), r.integer(5),
                       r.integer(6)});
    return out;
}

// Everything happens in one transaction: the mark, the end of sessions and pending resets, the
// scores and the log entry. The player's row is read with the store's forUpdate clause before it
// is judged, and a player who is unknown or already banned gives false with nothing changed or
// logged.
bool ban(Store& store, const Actor& by, int64_t pid) {
    return store.transact([&](Connection& c) {
        Rows p = c.query(
            std::string("SELECT uid, banned FROM players WHERE pid = ?") + store.forUpdate(),
            {pid});
        if (p.empty() || p[0].integer(1) != 0) return false;
        // 0 in this column means not banned, so a clock at 0 is raised to 1.
        c.query("UPDATE players SET banned = ? WHERE pid = ?", {std::max<int64_t>(by.now, 1), pid});
        // RETURNING gives one row for each deleted session, which supplies the number for the log.
        Rows ended = c.query("DELETE FROM sessions WHERE pid = ? RETURNING pid", {pid});
        c.query("DELETE FROM resets WHERE pid = ?", {pid});
        moveScores(c, store, pid, 0, 1);
        audit(c, by, "ban", "player " + std::to_string(pid),
              p[0].text(0) + "; " + std::to_string(ended.size()) + " sessions ended");
        return true;
    });
}

// Undoes the mark and returns the scores the ban took out. The deleted sessions and resets are not
// restored, so the player has to log in again.
bool unban(Store& store, const Actor& by, int64_t pid) {
    return store.transact([&](Connection& c) {
        Rows p = c.query(
            std::string("SELECT uid, banned FROM players WHERE pid = ?") + store.forUpdate(),
            {pid});
        if (p.empty() || p[0].integer(1) == 0) return false;
        c.query("UPDATE players SET banned = 0 WHERE pid = ?", {pid});
        moveScores(c, store, pid, 1, 0);
        audit(c, by, "unban", "player " + std::to_string(pid), p[0].text(0));
        return true;
    });
}

// ---- messages ----------------------------------------------------------------------------

namespace {
// messageOf reads these columns by position. The reply count includes hidden replies.
constexpr char kMessageColumns[] =
    "SELECT m.id, m.game, m.type, m.thid, m.pid, m.name, m.msg, m.created, m.hidden, "
    "(SELECT COUNT(*) FROM messages r WHERE r.thid = m.id) FROM messages m ";
}

std::vector<Message> threads(Store& store, int64_t type, int limit) {
    Rows rows = store.acquire()->query(std::string(kMessageColumns) +
                                           "WHERE m.type = ? AND m.thid = 0 ORDER BY m.id DESC "
                                           "LIMIT ?",
                                       {type, int64_t{limit}});
    std::vector<Message> out;
    for (const Row& r : rows) out.push_back(messageOf(r));
    return out;
}

std::vector<Message> thread(Store& store, int64_t id) {
    // Both queries use one connection. The first accepts only a message that starts a thread, so
    // an unknown id or that of a reply gives an empty list; otherwise the first element is the
    // opening message.
    auto lease = store.acquire();
    std::vector<Message> out;
    for (const Row& r :
         lease->query(std::string(kMessageColumns) + "WHERE m.id = ? AND m.thid = 0", {id}))
        out.push_back(messageOf(r));
    if (out.empty()) return out;
    for (const Row& r :
         lease->query(std::string(kMessageColumns) + "WHERE m.thid = ? ORDER BY m.id DESC", {id}))
        out.push_back(messageOf(r));
    return out;
}

bool hideMessage(Store& store, const Actor& by, int64_t id, bool hide) {
    return store.transact([&](Connection& c) {
        // The condition on hidden makes the test and the change one statement. A second click
        // finds no row to change, so it gives false, adds no log entry and keeps the time of the
        // first hiding. That time is at least 1, as 0 means shown.
        Rows r = c.query("UPDATE messages SET hidden = ? WHERE id = ? AND hidden " +
                             std::string(hide ? "= 0" : "<> 0") + " RETURNING pid",
                         {hide ? std::max<int64_t>(by.now, 1) : int64_t{0}, id});
        if (r.empty()) return false;
        audit(c, by, hide ? "hide" : "unhide", "message " + std::to_string(id),
              "by player " + r[0].text(0));
        return true;
    });
}

bool deleteMessage(Store& store, const Actor& by, int64_t id) {
    return store.transact([&](Connection& c) {
        // RETURNING hands back the text as the row goes, which is the last chance to copy it into
        // the log.
        Rows r = c.query("DELETE FROM messages WHERE id = ? RETURNING pid, thid, msg", {id});
        if (r.empty()) return false;
        std::string detail = "by player " + r[0].text(0);
        // A thid of 0 means this message opened a thread; its replies would otherwise be left
        // pointing at a message that is gone.
        if (r[0].integer(1) == 0) {
            Rows replies = c.query("DELETE FROM messages WHERE thid = ? RETURNING id", {id});
            detail += "; " + std::to_string(replies.size()) + " replies deleted with it";
        }
        // What was said stays in the audit log, cut short.
        std::string said = r[0].text(2).substr(0, 200);
        audit(c, by, "delete", "message " + std::to_string(id), detail + ": " + said);
        return true;
    });
}

// ---- leaderboards ------------------------------------------------------------------------

std::vector<std::string> games(Store& store) {
    // A game whose scores are all hidden does not appear, and the list stops at 100 names.
    std::vector<std::string> out;
    for (const Row& r : store.acquire()->query(
             "SELECT DISTINCT game FROM scores WHERE hidden = 0 ORDER BY game LIMIT 100"))
        out.push_back(r.text(0));
    return out;
}

std::vector<Score> topRows(Store& store, const std::string& game, std::string_view report,
                           int64_t now, int limit) {
    const ReportColumns* rc = nullptr;
    for (const ReportColumns& r : kReportColumns)
        if (report == r.name) rc = &r;
    if (!rc) return {};
    // For "weekly" the text adds "AND week = ?" and orders by week_key; for "all" there is no
    // period and skey is used. Ordering by did after the key gives equal scores a fixed order from
    // one showing to the next.
    std::string sql = std::string(
                          "SELECT game, did, name, pid, scr FROM scores WHERE game = ? "
                          "AND hidden = 0") +
                      (rc->period ? std::string(" AND ") + rc->period + " = ?" : "") +
                      " ORDER BY " + rc->key + " DESC, did LIMIT ?";
    std::vector<Param> p{game};
    // Follows the question marks: game, then the period if the report has one, then the limit. A
    // row from an earlier day or week drops out because its period differs from the current one.
    if (rc->period) p.push_back(rc->kind == ranks::Day ? ranks::dayOf(now) : ranks::weekOf(now));
    p.push_back(int64_t{limit});
    std::vector<Score> out;
    for (const Row& r : store.acquire()->query(sql, p))
        out.push_back({r.text(0), r.text(1), r.text(2), r.integer(3), r.real(4)});
    return out;
}

bool removeScore(Store& store, const Actor& by, const std::string& game, const std::string& did) {
    return store.transact([&](Connection& c) {
        Rows r = c.query(std::string("SELECT skey, day, day_key, week, week_key, hidden, scr, name "
                                     "FROM scores WHERE game = ? AND did = ?") +
                             store.forUpdate(),
                         {game, did});
        if (r.empty() || r[0].integer(5) == 2) return false;
        // A score hidden by a ban has already been taken out of the rank counts, and counting it
        // out again would subtract it twice. It still gets mark 2 below, so a later unban does not
        // bring it back.
        if (r[0].integer(5) == 0) {
            std::vector<ranks::Change> changes;
            countRow(changes, r[0], 0, -1);
            ranks::apply(c, game, changes);
        }
        c.query("UPDATE scores SET hidden = 2 WHERE game = ? AND did = ?", {game, did});
        audit(c, by, "remove score", game + " device " + did, r[0].text(7) + ": " + r[0].text(6));
        return true;
    });
}

// ---- health and audit ----------------------------------------------------------------------

std::vector<Figure> storeFigures(Store& store, int64_t now) {
    auto lease = store.acquire();
    const std::pair<const char*, std::string> kinds[] = {
        {"players", "SELECT COUNT(*) FROM players"},
        {"players banned", "SELECT COUNT(*) FROM players WHERE banned <> 0"},
        {"player sessions", "SELECT COUNT(*) FROM sessions WHERE expires > ?"},
        {"console sessions", "SELECT COUNT(*) FROM admin_sessions WHERE expires > ?"},
        {"messages", "SELECT COUNT(*) FROM messages"},
        {"messages hidden", "SELECT COUNT(*) FROM messages WHERE hidden <> 0"},
        {"scores", "SELECT COUNT(*) FROM scores"},
        {"scores out of the lists", "SELECT COUNT(*) FROM scores WHERE hidden <> 0"},
        {"backups", "SELECT COUNT(*) FROM backups"},
        {"throttle counters", "SELECT COUNT(*) FROM throttles"},
        {"audit log rows", "SELECT COUNT(*) FROM audit_log"},
        {"schema version", "SELECT MAX(version) FROM schema_version"},
    };
    std::vector<Figure> out;
    for (const auto& [name, sql] : kinds) {
        std::vector<Param> p;
        // The session counts are the queries with a placeholder, and each has just one, for the
        // time. A new query may use now in one place, or none.
        if (sql.find('?') != std::string::npos) p.push_back(now);
        Rows r = lease->query(sql, p);
        out.push_back({name, r.empty() ? 0 : r[0].integer(0)});
    }
    return out;
}

// Ordered by id and not by time, so entries made within the same second still come in the order of
// their ids.
std::vector<AuditEntry> auditLog(Store& store, int limit) {
    std::vector<AuditEntry> out;
    for (const Row& r : store.acquire()->query(
             "SELECT id, at, who, client, action, subject, detail FROM audit_log ORDER BY id DESC "
             "LIMIT ?",
             {int64_t{limit}}))
        out.push_back(
            {r.integer(0), r.integer(1), r.text(2), r.text(3), r.text(4), r.text(5), r.text(6)});
    return out;
}

}  // namespace svc::admin
