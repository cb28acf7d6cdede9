// The PostgreSQL store: libpq connections opened as requests need them; statements written
// with "?" are sent with numbered parameters. The process keeps nothing between requests but
// its rank index, which follows the database's change log, so any number of service processes
// can share one database.
#include <libpq-fe.h>

#include <cstdio>
#include <string>

#include "Store.h"

namespace svc {

namespace {

std::string numbered(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    for (char c : sql) {
        if (c == '?') {
            out += '$';
            out += std::to_string(++n);
        } else {
            out += c;
        }
    }
    return out;
}

class PgConnection : public Connection {
  public:
    explicit PgConnection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            // The text is copied before PQfinish because libpq frees it with the connection. The
            // destructor does not run when a constructor throws, so the handle has to be released
            // here.
            std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            conn_ = nullptr;
            throw StoreError("cannot connect to PostgreSQL: " + why);
        }
        // By default libpq prints server notices to stderr; the empty processor drops them.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
    }
    ~PgConnection() override { PQfinish(conn_); }

    Rows query(std::string_view sql, const std::vector<Param>& params) override {
        std::string text = numbered(sql);
        // `values` owns the texts and `ptrs` points into them. It gets its full size at once,
        // since growing later could move the strings and leave the pointers dangling.
        std::vector<std::string> values(params.size());
        std::vector<const char*> ptrs(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            const Param& p = params[i];
            if (std::holds_alternative<int64_t>(p))
                values[i] = std::to_string(std::get<int64_t>(p));
            else if (std::holds_alternative<double>(p)) {
                char buf[40];
                // Seventeen significant digits bring any finite double back unchanged: 0.1 is sent
                // as 0.10000000000000001.
                snprintf(buf, sizeof buf, "%.17g", std::get<double>(p));
                values[i] = buf;
            } else if (std::holds_alternative<std::string>(p))
                values[i] = std::get<std::string>(p);
            else
                continue;
            // A parameter that is no integer, double or string skips this line, and its null
            // pointer is sent as SQL NULL.
            ptrs[i] = values[i].c_str();
        }
        // The null type list lets the server infer the parameter types; the final 0 asks for
        // results as text.
        PGresult* res = PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), nullptr,
                                     ptrs.data(), nullptr, nullptr, 0);
        // Frees the result on return and on throw alike; PQclear accepts null.
        struct Clear {
            PGresult* r;
            ~Clear() { PQclear(r); }
        } clear{res};
        ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
        if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
            const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
            std::string code = state ? state : "";
            // The primary message only: the detail line may quote the values of a row.
            const char* primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
            std::string why = primary                            ? primary
                              : PQstatus(conn_) != CONNECTION_OK ? "the connection failed"
                                                                 : "the statement failed";
            if (!code.empty()) why += " (" + code + ")";
            // Read before PQreset, which may bring the status back to OK and hide that the
            // connection was lost.
            bool broken = PQstatus(conn_) != CONNECTION_OK;
            if (broken) PQreset(conn_);
            // The flag is true for a serialization failure (40001), a deadlock (40P01) and a lost
            // connection, and false for other errors such as a constraint violation.
            throw StoreError("postgres: " + why, code == "40001" || code == "40P01" || broken);
        }
        Rows rows;
        int nr = PQntuples(res), nc = PQnfields(res);
        rows.resize(nr);
        // A NULL leaves its column as resize() made it. The explicit length keeps an empty string
        // distinct from NULL.
        for (int r = 0; r < nr; ++r) {
            rows[r].cols.resize(nc);
            for (int c = 0; c < nc; ++c)
                if (!PQgetisnull(res, r, c))
                    rows[r].cols[c] = std::string(PQgetvalue(res, r, c), PQgetlength(res, r, c));
        }
        return rows;
    }

    void begin() override { query("BEGIN", {}); }
    void commit() override { query("COMMIT", {}); }
    void rollback() override {
        // After a failed statement the transaction is still open in an error state and needs the
        // ROLLBACK. After a reset the new connection is idle, and nothing is sent.
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE) query("ROLLBACK", {});
    }

  private:
    PGconn* conn_;
};

class PgStore : public Store {
  public:
    explicit PgStore(std::string url) : url_(std::move(url)) {}
    Dialect dialect() const override { return Dialect::Postgres; }
    void start() { migrate(); }

  protected:
    std::unique_ptr<Connection> open() override { return std::make_unique<PgConnection>(url_); }

  private:
    std::string url_;
};

}  // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& url) {
    auto store = std::make_unique<PgStore>(url);
    store->start();
    return store;
}

}  // namespace svc
