// The service's storage: one small interface over SQL, with an SQLite and a PostgreSQL
// implementation. Statements are written once with "?" placeholders; each store binds them
// its own way. Every write runs inside a transaction (Store::transact).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace svc {

// A statement parameter: an integer, a real, a text or SQL NULL.
using Param = std::variant<std::nullptr_t, int64_t, double, std::string>;

// One result row; a NULL column is an empty optional. Columns come back as text.
struct Row {
    std::vector<std::optional<std::string>> cols;
    std::string text(size_t i) const { return i < cols.size() && cols[i] ? *cols[i] : ""; }
    int64_t integer(size_t i) const;
    double real(size_t i) const;
    bool isNull(size_t i) const { return i >= cols.size() || !cols[i]; }
};
using Rows = std::vector<Row>;

// Any storage failure. `retry` marks a conflict between concurrent writers that a fresh
// attempt of the whole transaction can resolve (busy file, serialization failure, deadlock).
struct StoreError : std::runtime_error {
    bool retry = false;
    StoreError(const std::string& what, bool retryable = false)
        : std::runtime_error(what), retry(retryable) {}
};

enum class Dialect { Sqlite, Postgres };

// One open connection, used by one thread at a time.
class Connection {
  public:
    virtual ~Connection() = default;
    virtual Rows query(std::string_view sql, const std::vector<Param>& params = {}) = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
};

// A store hands out connections from its pool. The store owns every connection; a Lease
// borrows one for the length of a request and gives it back when destroyed.
class Store {
  public:
    class Lease {
      public:
        Lease(Store& store, std::unique_ptr<Connection> c) : store_(&store), conn_(std::move(c)) {}
        Lease(Lease&&) = default;
        Lease& operator=(Lease&&) = default;
        ~Lease() {
            if (conn_) store_->release(std::move(conn_));
        }
        Connection* operator->() { return conn_.get(); }
        Connection& operator*() { return *conn_; }
        // A connection left in a bad state is closed rather than returned to the pool.
        void discard() {
            if (conn_) store_->release(nullptr);
            conn_.reset();
        }

      private:
        Store* store_;
        std::unique_ptr<Connection> conn_;
    };

    virtual ~Store() = default;
    virtual Dialect dialect() const = 0;
    // Waits while `maxConnections` connections are lent out.
    Lease acquire();
    void setMaxConnections(int n);

    // Runs `work` in one transaction, retrying a few times on a writer conflict; nothing is
    // half-written: any exception rolls the whole transaction back.
    template <typename F>
    auto transact(F&& work) -> decltype(work(std::declval<Connection&>()));

    // Transactions committed through this store object since it was opened.
    uint64_t commits() const { return commits_.load(std::memory_order_acquire); }

    // "" or " FOR UPDATE": locks the rows a read names until the transaction ends.
    const char* forUpdate() const { return dialect() == Dialect::Postgres ? " FOR UPDATE" : ""; }

  protected:
    virtual std::unique_ptr<Connection> open() = 0;
    void migrate();

  private:
    void release(std::unique_ptr<Connection> c);
    std::atomic<uint64_t> commits_{0};
    struct Pool;
    std::shared_ptr<Pool> pool_ = makePool();
    static std::shared_ptr<Pool> makePool();
};

// Factories. Both apply the schema migrations before they return and throw StoreError when
// the database cannot be opened.
std::unique_ptr<Store> openSqliteStore(const std::string& file);
std::unique_ptr<Store> openPostgresStore(const std::string& url);

template <typename F>
auto Store::transact(F&& work) -> decltype(work(std::declval<Connection&>())) {
    for (int attempt = 0;; ++attempt) {
        Lease lease = acquire();
        try {
            lease->begin();
            if constexpr (std::is_void_v<decltype(work(*lease))>) {
                work(*lease);
                lease->commit();
                commits_.fetch_add(1, std::memory_order_release);
                return;
            } else {
                auto result = work(*lease);
                lease->commit();
                commits_.fetch_add(1, std::memory_order_release);
                return result;
            }
        } catch (const StoreError& e) {
            try {
                lease->rollback();
            } catch (...) {
                lease.discard();
            }
            if (!e.retry || attempt >= 8) throw;
        } catch (...) {
            try {
                lease->rollback();
            } catch (...) {
                lease.discard();
            }
            throw;
        }
    }
}

}  // namespace svc
