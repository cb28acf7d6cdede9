// Settings on SQLite: one table of (key, type, value), WAL journal, prepared statements only.
#include "engine/Settings.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Random.h"

namespace eng {

// ---- statements -------------------------------------------------------------------------

struct SettingsStore::Statements {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* all = nullptr;
    sqlite3_stmt* savepoint = nullptr;
    sqlite3_stmt* release = nullptr;
    sqlite3_stmt* rollbackTo = nullptr;

    // Finalizing a null statement does nothing, so a set that was only partly prepared can be
    // destroyed too.
    ~Statements() {
        for (sqlite3_stmt* s : {get, put, del, all, savepoint, release, rollbackTo})
            sqlite3_finalize(s);
    }

    // The table must exist before this runs, because SQLite resolves table and column names while
    // preparing. Stops at the first failure and returns its code; slots filled until then are
    // freed by the destructor.
    int prepare(sqlite3* db) {
        struct {
            sqlite3_stmt** slot;
            const char* sql;
        } const list[] = {
            {&get, "SELECT type, value FROM settings WHERE key = ?1"},
            {&put,
             "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
             "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
            {&del, "DELETE FROM settings WHERE key = ?1"},
            {&all, "SELECT key, type, value FROM settings ORDER BY key"},
            {&savepoint, "SAVEPOINT batch"},
            {&release, "RELEASE batch"},
            {&rollbackTo, "ROLLBACK TO batch"},
        };
        for (const auto& s : list) {
            int rc = sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.slot, nullptr);
            if (rc != SQLITE_OK) return rc;
        }
        return SQLITE_OK;
    }
};

namespace {

// The value column has no declared type, so SQLite keeps each value in the form it was bound:
// integer, real or blob. The key is a blob, so keys compare byte by byte.
const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key BLOB PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " value"
    ") WITHOUT ROWID";

// Resets a statement on every way out, so the next use starts clean.
struct Reset {
    sqlite3_stmt* st;
    ~Reset() {
        // A SELECT left on a row would keep its read transaction open, and a statement must be
        // reset before new values can be bound.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};

// Keys and strings are byte strings: bound as blobs so every byte survives.
void bindBytes(sqlite3_stmt* st, int index, const std::string& bytes) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the string may go away before the
    // statement runs. An empty string still has a non-null data pointer and is stored as a
    // zero-length blob, not as NULL.
    sqlite3_bind_blob(st, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

std::string columnBytes(sqlite3_stmt* st, int col) {
    // SQLite returns a null pointer for a zero-length blob, so both that and NULL come back as an
    // empty string. The length is asked for after the blob, as it refers to the form fetched last.
    const void* p = sqlite3_column_blob(st, col);
    int n = sqlite3_column_bytes(st, col);
    if (!p || n <= 0) return {};
    return std::string(static_cast<const char*>(p), static_cast<std::size_t>(n));
}

template <class T>
std::string shortestText(T v) {
    // to_chars without a precision writes the fewest digits that read back to the same T, so the
    // type matters: 0.1f gives 0.1, but the same value widened to double gives
    // 0.10000000149011612.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool damagedCode(int rc) {
    // Extended result codes keep the primary code in their low byte: 267, a special case of
    // SQLITE_CORRUPT, masks to 11, which is SQLITE_CORRUPT itself.
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

bool pathExists(const std::string& p) {
    struct stat st {};
    // lstat does not follow links, so a dangling link also counts as a name already taken.
    return ::lstat(p.c_str(), &st) == 0;
}

// The first column of the first row of sql; SQLITE_OK when a row (or none) came back.
int firstColumn(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) out = columnBytes(st, 0);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc;
}

// Empty for a database that is ours (our table, or no table yet); otherwise why it is not.
std::string notOurs(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    // A prepare error is itself returned as the reason, so a database whose table list can't be
    // read is not taken for ours.
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st,
                           nullptr) != SQLITE_OK)
        return sqlite3_errmsg(db);
    bool any = false, ours = false;
    while (sqlite3_step(st) == SQLITE_ROW) {
        any = true;
        if (columnBytes(st, 0) == "settings") ours = true;
    }
    sqlite3_finalize(st);
    if (any && !ours) return "a database of another program";
    if (ours) {
        st = nullptr;
        // Preparing is enough to check that the three columns exist; the statement is never
        // stepped.
        bool layout = sqlite3_prepare_v2(db, "SELECT key, type, value FROM settings LIMIT 0", -1,
                                         &st, nullptr) == SQLITE_OK;
        sqlite3_finalize(st);
        if (!layout) return "a settings table of another layout";
    }
    return {};
}

// A file name as the path of a file: URI, with the characters URIs give meaning escaped.
std::string uriPath(const std::string& file) {
    std::string out;
    // Read as unsigned, so that UTF-8 bytes above 0x7F are not negative and pass through
    // unescaped. Example: "a?b%" becomes "a%3Fb%25".
    for (unsigned char c : file) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20)
            out += format("%%%02X", c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

// Renames the database and its journals to <path>.damaged-<epoch>[-n]; never overwrites.
bool moveAside(const std::string& path, std::string* target, std::string* error) {
    std::string base =
        path + ".damaged-" + std::to_string(static_cast<long long>(wallClock().now()));
    std::string name = base;
    // Tries base, then base-1, base-2 and so on. The -wal name is checked too because the journal
    // is renamed along with the database.
    for (int n = 1; pathExists(name) || pathExists(name + "-wal"); ++n)
        name = base + "-" + std::to_string(n);
    // The database goes first: if this rename fails, nothing has been moved and the caller can
    // still leave the path alone.
    if (::rename(path.c_str(), name.c_str()) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    // A journal left beside a fresh database would be replayed into it.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (pathExists(path + suffix)) ::rename((path + suffix).c_str(), (name + suffix).c_str());
    *target = name;
    return true;
}

}  // namespace

// ---- opening ----------------------------------------------------------------------------

// Only a file SQLite calls corrupt, or a database that is not ours, is moved aside. A store
// that cannot be read is left as it is; one that can be read but not written is shown from a
// copy in memory, so the player sees the saved data and nothing on disk changes.
SettingsStore::SettingsStore(const std::string& path) : path_(path) {
    const Opened first = open(path);
    if (first == Opened::Writable) return;
    // Copied because the second open() below clears lastWhy_, while the messages still need the
    // first reason.
    const std::string why = lastWhy_;
    switch (first) {
        case Opened::Writable:
            return;
        case Opened::CannotWrite:
            if (openReadOnlyCopy(path)) {
                report(format("settings: %s cannot be written (%s); your saved data is shown, "
                              "but nothing will be saved this run",
                              path.c_str(), why.c_str()));
                return;
            }
            // No copy could be made either, so the store starts empty in memory; the message then
            // says "opened" instead of "read".
            [[fallthrough]];
        case Opened::CannotRead:
            openInMemory(format("settings: %s cannot be %s (%s); it is left untouched, and "
                                "nothing will be saved this run",
                                path.c_str(), first == Opened::CannotRead ? "read" : "opened",
                                why.c_str()));
            return;
        case Opened::CannotCreate:
            openInMemory(
                format("settings: cannot write %s (%s); settings are kept in memory for this "
                       "run and will not be saved",
                       path.c_str(), why.c_str()));
            return;
        // The one outcome that goes on to move the file aside.
        case Opened::Damaged:
            break;
    }
    std::string aside, moveError;
    if (!moveAside(path, &aside, &moveError)) {
        openInMemory(
            format("settings: %s is damaged or not ours (%s) and could not be moved "
                   "aside (%s); settings are kept in memory for this run",
                   path.c_str(), why.c_str(), moveError.c_str()));
        return;
    }
    // The path is free now, so this open creates a new file there.
    if (open(path) != Opened::Writable) {
        openInMemory(
            format("settings: %s was damaged or not ours (%s), moved it to %s, but a "
                   "fresh store cannot be created (%s); settings are kept in memory",
                   path.c_str(), why.c_str(), aside.c_str(), lastWhy_.c_str()));
        return;
    }
    // Only logged, not passed to report(): the fresh store does save, so problem_ and problems_
    // stay as they were.
    log("settings: %s was damaged or not ours (%s); moved it to %s and started a fresh store",
        path.c_str(), why.c_str(), aside.c_str());
}

SettingsStore::~SettingsStore() {
    closeDb();
}

void SettingsStore::closeDb() {
    // The statements belong to the connection and go first; sqlite3_close_v2 would otherwise keep
    // the connection alive until the last of them is finalized.
    st_.reset();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    persistent_ = false;
}

bool SettingsStore::exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

SettingsStore::Opened SettingsStore::open(const std::string& file) {
    lastWhy_.clear();
    // Takes the reason as a string by value, so text from sqlite3_errmsg is copied before
    // closeDb() ends the connection that owns it.
    auto fail = [&](Opened how, std::string why) {
        lastWhy_ = std::move(why);
        closeDb();
        return how;
    };

    struct stat info {};
    // Whether the file was there decides later between CannotWrite, which tries to show the saved
    // data, and CannotCreate, where there is none to show.
    bool existed = ::stat(file.c_str(), &info) == 0;
    // A directory at this path, for instance, is treated as damaged and gets moved aside.
    if (existed && !S_ISREG(info.st_mode)) return fail(Opened::Damaged, "not a regular file");
    if (existed && ::access(file.c_str(), R_OK) != 0)
        return fail(Opened::CannotRead, std::strerror(errno));
    // Opening a file we may not write would still make its journal files beside it.
    if (existed && ::access(file.c_str(), W_OK) != 0)
        return fail(Opened::CannotWrite, std::strerror(errno));

    int rc =
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails, and fail() closes it.
        // Without one, only the code can be turned into text.
        std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        if (damagedCode(rc)) return fail(Opened::Damaged, why);
        return fail(existed ? Opened::CannotWrite : Opened::CannotCreate, why);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Waits up to two seconds for a lock held by another connection before giving up with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 2000);

    // Nothing is written before the file is known to be a sound database of ours.
    std::string verdict;
    // SQLite reads the file lazily, so one that is no database at all may open without error and
    // show itself only here. A sound file gives the single row "ok"; otherwise the first row names
    // a problem.
    rc = firstColumn(db_, "PRAGMA quick_check", verdict);
    if (rc != SQLITE_OK) {
        std::string why = sqlite3_errmsg(db_);
        if (damagedCode(rc)) return fail(Opened::Damaged, why);
        return fail(existed ? Opened::CannotWrite : Opened::CannotCreate, why);
    }
    if (verdict != "ok") return fail(Opened::Damaged, "integrity check: " + verdict);
    if (std::string why = notOurs(db_); !why.empty()) return fail(Opened::Damaged, why);

    // WAL survives a killed process; NORMAL skips the fsync per commit that FULL adds.
    // Setting the version is a real commit: a journal we may not write shows up here, once,
    // rather than at every save.
    exec("PRAGMA journal_mode = WAL");
    exec("PRAGMA synchronous = NORMAL");
    // SQLite may fall back to a read-only connection although write access was asked for, and
    // still report success.
    if (sqlite3_db_readonly(db_, "main") == 1)
        return fail(existed ? Opened::CannotWrite : Opened::CannotCreate, "the file is read-only");
    if (!exec(kSchema) || !exec("PRAGMA user_version = 1")) {
        rc = sqlite3_extended_errcode(db_);
        std::string why = sqlite3_errmsg(db_);
        if (damagedCode(rc)) return fail(Opened::Damaged, why);
        return fail(existed ? Opened::CannotWrite : Opened::CannotCreate, why);
    }

    // Comes after the schema, since the statements name the settings table.
    st_ = std::make_unique<Statements>();
    rc = st_->prepare(db_);
    if (rc != SQLITE_OK) return fail(Opened::Damaged, sqlite3_errmsg(db_));
    // Set only here, so the in-memory stores below leave it false.
    persistent_ = true;
    return Opened::Writable;
}

// Read-only, and immutable when even the journal's index cannot be made (a read-only folder),
// then copied into memory: the game works as usual and the file is never touched.
bool SettingsStore::openReadOnlyCopy(const std::string& file) {
    closeDb();
    sqlite3* disk = nullptr;
    bool copied = false;
    // Without a journal the file holds everything, and immutable opens make no files at all.
    struct stat wal {};
    // A non-empty WAL can hold commits that are not in the main file yet, and an immutable open
    // ignores it. With a journal the plain read-only open is therefore tried first, and immutable
    // only if that fails.
    const bool journal = ::stat((file + "-wal").c_str(), &wal) == 0 && wal.st_size > 0;
    const char* const plain = "?mode=ro";
    const char* const immutable = "?mode=ro&immutable=1";
    for (const char* query : {journal ? plain : immutable, journal ? immutable : plain}) {
        // For example "file:/data/settings.db?mode=ro".
        std::string uri = "file:" + uriPath(file) + query;
        if (sqlite3_open_v2(uri.c_str(), &disk, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                            nullptr) == SQLITE_OK &&
            notOurs(disk).empty() && sqlite3_open(":memory:", &db_) == SQLITE_OK) {
            sqlite3_backup* b = sqlite3_backup_init(db_, "main", disk, "main");
            // A page count of -1 copies the whole database in one step; anything but SQLITE_DONE
            // counts as no copy.
            copied = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
            sqlite3_backup_finish(b);
        }
        sqlite3_close_v2(disk);
        disk = nullptr;
        if (copied) break;
        // Drops the in-memory database of a failed try, so the next one starts from nothing.
        closeDb();
    }
    if (!copied) return false;
    st_ = std::make_unique<Statements>();
    // The schema is run for a file that had no table yet; an existing table is left as it is.
    if (!exec(kSchema) || st_->prepare(db_) != SQLITE_OK) {
        closeDb();
        return false;
    }
    return true;
}

void SettingsStore::openInMemory(const std::string& why) {
    closeDb();
    report(why);
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK ||
        !exec(kSchema)) {
        // With neither connection nor statements, getters return their defaults and setters do
        // nothing, so callers need no check of their own.
        closeDb();
        return;
    }
    st_ = std::make_unique<Statements>();
    if (st_->prepare(db_) != SQLITE_OK) closeDb();
}

void SettingsStore::report(const std::string& line) {
    // Passed through "%s" because the line holds paths and SQLite messages, where a percent sign
    // must not be read as a format.
    log("%s", line.c_str());
    // Holds the latest problem only; the counter tells how many there have been.
    problem_ = line;
    ++problems_;
}

// ---- shared store -----------------------------------------------------------------------

namespace {
std::unique_ptr<SettingsStore>& sharedSlot() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}
}  // namespace

SettingsStore& SettingsStore::shared() {
    auto& slot = sharedSlot();
    // Opened at first use, so a store given to setShared() before that keeps the default file from
    // being opened at all.
    if (!slot) slot = std::make_unique<SettingsStore>(dataDirectory() + "/settings.db");
    return *slot;
}

void SettingsStore::setShared(std::unique_ptr<SettingsStore> store) {
    // Destroys the previous store, so references obtained from shared() become invalid. After a
    // null pointer the next shared() opens the default file again.
    sharedSlot() = std::move(store);
}

// ---- reading ----------------------------------------------------------------------------

void SettingsStore::logError(const char* what, const std::string& key) const {
    // sqlite3_errmsg describes the latest call on the connection, so this has to run before any
    // other SQLite call.
    log("settings: could not %s \"%s\" in %s (%s)", what, key.c_str(), path_.c_str(),
        db_ ? sqlite3_errmsg(db_) : "no database");
}

// Leaves st on the row of key when its type is kind; nullptr otherwise (caller resets).
sqlite3_stmt* SettingsStore::lookup(const std::string& key, Kind kind) const {
    if (!st_) return nullptr;
    sqlite3_stmt* st = st_->get;
    bindBytes(st, 1, key);
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        // A value stored as another type reads as absent: after setInt, getBool on the same key
        // returns the default.
        if (sqlite3_column_int(st, 0) != static_cast<int>(kind)) return nullptr;
        // NaN is stored as NULL by SQLite: read it as absent.
        if (kind != Kind::String && sqlite3_column_type(st, 1) == SQLITE_NULL) return nullptr;
        return st;
    }
    // SQLITE_DONE just means that there is no such key, which is no error.
    if (rc != SQLITE_DONE) logError("read", key);
    return nullptr;
}

bool SettingsStore::getBool(const std::string& key, bool def) const {
    if (!st_) return def;
    // Declared before lookup() so that the statement is reset even when lookup() returns nullptr
    // while standing on a row. The reset happens after the return value has been read from the
    // column. The other getters work the same way.
    Reset r{st_->get};
    sqlite3_stmt* st = lookup(key, Kind::Bool);
    return st ? sqlite3_column_int64(st, 1) != 0 : def;
}

int SettingsStore::getInt(const std::string& key, int def) const {
    if (!st_) return def;
    Reset r{st_->get};
    sqlite3_stmt* st = lookup(key, Kind::Int);
    return st ? static_cast<int>(sqlite3_column_int64(st, 1)) : def;
}

float SettingsStore::getFloat(const std::string& key, float def) const {
    if (!st_) return def;
    Reset r{st_->get};
    sqlite3_stmt* st = lookup(key, Kind::Float);
    // SQLite holds reals as doubles, and a float survives the way there and back unchanged.
    return st ? static_cast<float>(sqlite3_column_double(st, 1)) : def;
}

double SettingsStore::getDouble(const std::string& key, double def) const {
    if (!st_) return def;
    Reset r{st_->get};
    sqlite3_stmt* st = lookup(key, Kind::Double);
    return st ? sqlite3_column_double(st, 1) : def;
}

std::string SettingsStore::getString(const std::string& key, const std::string& def) const {
    if (!st_) return def;
    Reset r{st_->get};
    sqlite3_stmt* st = lookup(key, Kind::String);
    // The bytes are copied into the result before the reset makes SQLite's pointer invalid.
    return st ? columnBytes(st, 1) : def;
}

bool SettingsStore::has(const std::string& key) const {
    if (!st_) return false;
    Reset r{st_->get};
    bindBytes(st_->get, 1, key);
    // Looks at neither type nor value, so it can be true where a getter still returns its default,
    // as for a key of another type or a stored NaN.
    return sqlite3_step(st_->get) == SQLITE_ROW;
}

std::vector<SettingsStore::Entry> SettingsStore::entries() const {
    std::vector<Entry> out;
    if (!st_) return out;
    sqlite3_stmt* st = st_->all;
    Reset r{st};
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // Starts out as a string entry, so the String case below only fills in the text.
        Entry e{columnBytes(st, 0), Entry::Type::String, {}};
        switch (static_cast<Kind>(sqlite3_column_int(st, 1))) {
            case Kind::Bool:
                e.type = Entry::Type::Bool;
                e.integer = sqlite3_column_int64(st, 2) ? 1 : 0;
                e.text = e.integer ? "true" : "false";
                break;
            case Kind::Int:
                e.type = Entry::Type::Int;
                e.integer = sqlite3_column_int64(st, 2);
                e.text = std::to_string(e.integer);
                break;
            case Kind::Float:
                e.type = Entry::Type::Float;
                e.number = static_cast<float>(sqlite3_column_double(st, 2));
                // Formatted as float, not as the wider number field, to keep the text short: 0.1
                // rather than all the digits of its double.
                e.text = shortestText(static_cast<float>(e.number));
                break;
            case Kind::Double:
                e.type = Entry::Type::Double;
                e.number = sqlite3_column_double(st, 2);
                e.text = shortestText(e.number);
                break;
            case Kind::String:
                e.text = columnBytes(st, 2);
                break;
            default:
                continue;  // a type this build does not know
        }
        out.push_back(std::move(e));
    }
    // An error midway is logged, and the entries read so far are still returned.
    if (rc != SQLITE_DONE) logError("list", "*");
    return out;
}

// ---- writing ----------------------------------------------------------------------------

void SettingsStore::finishWrite(sqlite3_stmt* st, const char* what, const std::string& key) {
    // The reset runs at the end of the function, after writeFailed() has read the error message of
    // the failed step.
    Reset r{st};
    if (sqlite3_step(st) != SQLITE_DONE) writeFailed(what, key);
}

// A failed write (a full disk) keeps every earlier save; it is told once, not at every save.
void SettingsStore::writeFailed(const char* what, const std::string& key) {
    // Counts every failure but reports only the first; a later successful write doesn't start the
    // count again.
    if (writeFailures_++ > 0) return;
    report(format("settings: could not %s \"%s\" in %s (%s); earlier saves are kept, but "
                  "changes from now on may not be saved",
                  what, key.c_str(), path_.c_str(), db_ ? sqlite3_errmsg(db_) : "no database"));
}

void SettingsStore::setNumber(const std::string& key, Kind kind, long long i, double d) {
    // Only one of i and d is stored, chosen by kind; callers pass 0 for the other. Without a
    // database the value is dropped silently.
    if (!st_) return;
    sqlite3_stmt* st = st_->put;
    bindBytes(st, 1, key);
    sqlite3_bind_int(st, 2, static_cast<int>(kind));
    if (kind == Kind::Float || kind == Kind::Double)
        sqlite3_bind_double(st, 3, d);
    else
        sqlite3_bind_int64(st, 3, i);
    finishWrite(st, "store", key);
}

void SettingsStore::setBool(const std::string& key, bool value) {
    setNumber(key, Kind::Bool, value ? 1 : 0, 0);
}
void SettingsStore::setInt(const std::string& key, int value) {
    setNumber(key, Kind::Int, value, 0);
}
void SettingsStore::setFloat(const std::string& key, float value) {
    setNumber(key, Kind::Float, 0, value);
}
void SettingsStore::setDouble(const std::string& key, double value) {
    setNumber(key, Kind::Double, 0, value);
}

void SettingsStore::setString(const std::string& key, const std::string& value) {
    if (!st_) return;
    sqlite3_stmt* st = st_->put;
    bindBytes(st, 1, key);
    sqlite3_bind_int(st, 2, static_cast<int>(Kind::String));
    bindBytes(st, 3, value);
    finishWrite(st, "store", key);
}

void SettingsStore::remove(const std::string& key) {
    if (!st_) return;
    bindBytes(st_->del, 1, key);
    // Removing a key that does not exist also ends in SQLITE_DONE, so it is not a failure.
    finishWrite(st_->del, "remove", key);
}

// ---- batches ----------------------------------------------------------------------------

// Savepoints nest, and the outermost one is the transaction.
SettingsStore::Batch::Batch(SettingsStore& store) : store_(store) {
    if (!store_.st_) return;
    Reset r{store_.st_->savepoint};
    // Every savepoint has the same name, and SQLite matches the most recent one, so nested batches
    // must end in the reverse order of their start. Changes of a committed inner batch are still
    // undone if the outer one rolls back.
    open_ = sqlite3_step(store_.st_->savepoint) == SQLITE_DONE;
    if (!open_) store_.writeFailed("begin a batch at", "batch");
}

void SettingsStore::Batch::commit() {
    if (!open_) return;
    // Cleared before the release, so the destructor does not roll back as well and a second
    // commit() does nothing.
    open_ = false;
    Reset r{store_.st_->release};
    if (sqlite3_step(store_.st_->release) == SQLITE_DONE) return;
    store_.writeFailed("commit a batch at", "batch");
    // A failed commit leaves the transaction open: undo it rather than keep half of it.
    Reset r2{store_.st_->rollbackTo};
    // ROLLBACK TO undoes the changes but leaves the savepoint itself in place, so it must still be
    // released to end the transaction. The release statement has just failed and is reset before
    // it is stepped again.
    if (sqlite3_step(store_.st_->rollbackTo) == SQLITE_DONE) {
        sqlite3_reset(store_.st_->release);
        sqlite3_step(store_.st_->release);
    }
}

SettingsStore::Batch::~Batch() {
    // A batch that goes out of scope without commit(), as on an early return or an exception, is
    // rolled back below.
    if (!open_) return;
    {
        // The inner block resets the rollback statement before the release runs.
        Reset r{store_.st_->rollbackTo};
        sqlite3_step(store_.st_->rollbackTo);
    }
    Reset r{store_.st_->release};
    // Removes the savepoint that the rollback left in place; for the outermost batch this ends the
    // transaction.
    sqlite3_step(store_.st_->release);
}

}  // namespace eng
