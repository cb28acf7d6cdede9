// The SQLite store: one database file in WAL mode, one connection per concurrent request,
// prepared statements cached per connection, writers serialised by BEGIN IMMEDIATE.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <unordered_map>

#include "Store.h"

namespace svc {

namespace {

// One database handle with its own statement cache. SQLITE_OPEN_NOMUTEX turns off SQLite's locking
// on the handle, so only one thread may use a connection at a time.
class SqliteConnection : public Connection {
  public:
    explicit SqliteConnection(const std::string& file) {
        int rc = sqlite3_open_v2(file.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            // A failed open usually still yields a handle, which holds the message and must be
            // closed; it is null only when memory ran out. The text is copied before the close
            // frees it.
            std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError("cannot open " + file + ": " + why);
        }
        sqlite3_busy_timeout(db_, 10000);
        exec("PRAGMA journal_mode=WAL");
        // In WAL mode this syncs at checkpoints, not at each commit: a power cut can lose the
        // latest commits but leaves the file consistent.
        exec("PRAGMA synchronous=NORMAL");
        // SQLite keeps this setting per connection, so it is repeated for each new one.
        exec("PRAGMA foreign_keys=ON");
    }
    ~SqliteConnection() override {
        // sqlite3_close refuses to close a handle that still has unfinalized statements.
        for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    Rows query(std::string_view sql, const std::vector<Param>& params) override {
        sqlite3_stmt* stmt = prepare(sql);
        // Runs on a throw too: a cached statement left unreset would hold its read snapshot open
        // and carry old bindings into its next use. fail() has read the error message by then.
        struct Reset {
            sqlite3_stmt* s;
            ~Reset() {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } reset{stmt};
        for (size_t i = 0; i < params.size(); ++i) {
            int at = static_cast<int>(i + 1);
            const Param& p = params[i];
            if (std::holds_alternative<int64_t>(p))
                sqlite3_bind_int64(stmt, at, std::get<int64_t>(p));
            else if (std::holds_alternative<double>(p))
                sqlite3_bind_double(stmt, at, std::get<double>(p));
            else if (std::holds_alternative<std::string>(p)) {
                const auto& s = std::get<std::string>(p);
                // The explicit length keeps embedded zero bytes, and SQLITE_TRANSIENT makes SQLite
                // copy the text.
                sqlite3_bind_text(stmt, at, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            } else
                sqlite3_bind_null(stmt, at);
        }
        Rows rows;
        for (;;) {
            int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) fail(rc);
            Row row;
            int n = sqlite3_column_count(stmt);
            row.cols.resize(n);
            for (int i = 0; i < n; ++i) {
                // The type is read before sqlite3_column_text, which may convert the value in
                // place. A NULL column keeps the value resize() gave it.
                if (sqlite3_column_type(stmt, i) == SQLITE_NULL) continue;
                if (sqlite3_column_type(stmt, i) == SQLITE_FLOAT) {
                    // Full precision: the text form SQLite gives reals drops digits.
                    char buf[40];
                    // 17 significant digits read back as the same double: 0.1 becomes
                    // 0.10000000000000001.
                    snprintf(buf, sizeof buf, "%.17g", sqlite3_column_double(stmt, i));
                    row.cols[i] = buf;
                    continue;
                }
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                // The byte count is taken after the conversion to text, so it measures that form:
                // integer 42 gives "42" and 2.
                row.cols[i] = std::string(t, sqlite3_column_bytes(stmt, i));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // Takes the write lock at once, so waiting for another writer happens here. A plain BEGIN that
    // reads first can fail with SQLITE_BUSY at its first write, whatever the timeout.
    void begin() override { exec("BEGIN IMMEDIATE"); }
    void commit() override { exec("COMMIT"); }
    void rollback() override {
        // SQLite ends the transaction itself after some errors, such as a full disk; a second
        // ROLLBACK would then fail.
        if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    }

  private:
    // The cache is keyed by the exact SQL text and drops nothing before the connection closes, so
    // values belong in params, not in the text. The cache keeps ownership of the statement.
    sqlite3_stmt* prepare(std::string_view sql) {
        auto key = std::string(sql);
        if (auto it = cache_.find(key); it != cache_.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v3(db_, key.c_str(), static_cast<int>(key.size()),
                                    SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) fail(rc);
        cache_.emplace(std::move(key), stmt);
        return stmt;
    }
    void exec(const char* sql) {
        int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) fail(rc);
    }
    [[noreturn]] void fail(int rc) {
        // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE, 778, gives 10,
        // SQLITE_IOERR.
        int base = rc & 0xff;
        // A file-size limit (EFBIG) is a full disk to us: the write is refused, the
        // transaction rolled back, and the service goes on.
        int sys = sqlite3_system_errno(db_);
        if (base == SQLITE_FULL || (base == SQLITE_IOERR && (sys == ENOSPC || sys == EFBIG)))
            throw StoreError("sqlite: the disk is full");
        // The second argument sets lock conflicts apart from other errors.
        throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_),
                         base == SQLITE_BUSY || base == SQLITE_LOCKED);
    }

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

class SqliteStore : public Store {
  public:
    explicit SqliteStore(std::string file) : file_(std::move(file)) {}
    Dialect dialect() const override { return Dialect::Sqlite; }
    void start() {
        // The database holds names, e-mails and password hashes: the user's alone. SQLite
        // gives its -wal and -shm files the database file's mode; older ones are tightened.
        int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) throw StoreError("cannot open " + file_);
        ::fchmod(fd, 0600);
        ::close(fd);
        // Either file may be absent, so the result of chmod is not checked.
        for (const char* suffix : {"-wal", "-shm"}) ::chmod((file_ + suffix).c_str(), 0600);
        migrate();
    }

  protected:
    std::unique_ptr<Connection> open() override {
        return std::make_unique<SqliteConnection>(file_);
    }

  private:
    std::string file_;
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& file) {
    // If start() throws, the unique_ptr frees the store, so a caller only gets one whose migration
    // has run.
    auto store = std::make_unique<SqliteStore>(file);
    store->start();
    return store;
}

}  // namespace svc
