// The score calls: a device's key, its rank, and the lists of top scores.
#include <algorithm>
#include <charconv>

#include "Base64.h"
#include "Ranks.h"

#include "Calls.h"

namespace svc {

using namespace calls;

namespace {

constexpr Member kDevKey[] = {{"game", Type::Text, kGame, kIdent}};
constexpr Member kMyRank[] = {{"game", Type::Text, kGame, kIdent},
                              {"devID", Type::Text, kDid, kIdent},
                              {"asc", Type::Int, 0},
                              {"ahead", Type::Int, 0},
                              {"report", Type::Text, kReport, kIdent}};
constexpr Member kTopScores[] = {{"game", Type::Text, kGame, kIdent},
                                 {"report", Type::Text, kReport, kIdent},
                                 {"did", Type::Text, kDid, kIdent},
                                 {"count", Type::Int, 0},
                                 {"asc", Type::Int, 0},
                                 {"cat", Type::Int, 0}};

std::string shortest(double v) {
    char buf[40];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : "0";
}

// One row per report: the bucket kind, and the columns of the scores table it reads.
struct Report {
    const char* name;
    ranks::Kind kind;
    const char* keyColumn;
    const char* periodColumn;  // null for the all-time report
};
constexpr Report kReports[] = {
    {"all", ranks::AllTime, "skey", nullptr},
    {"daily", ranks::Day, "day_key", "day"},
    {"weekly", ranks::Week, "week_key", "week"},
};

const Report* findReport(std::string_view name) {
    for (const Report& r : kReports)
        if (name == r.name) return &r;
    return nullptr;
}

int64_t periodOf(const Report& r, int64_t now) {
    return r.kind == ranks::Day    ? ranks::dayOf(now)
           : r.kind == ranks::Week ? ranks::weekOf(now)
                                   : 0;
}

}  // namespace

std::span<const Service::Call> Service::scoreCalls() {
    static constexpr Call kCalls[] = {
        {&webcalls::kDevKey, agreed(webcalls::kDevKey, kDevKey), &Service::devkey},
        {&webcalls::kMyRank, agreed(webcalls::kMyRank, kMyRank), &Service::myrank},
        {&webcalls::kTopScores, agreed(webcalls::kTopScores, kTopScores), &Service::topscores},
    };
    return kCalls;
}

Reply Service::devkey(Context& ctx) {
    if (int64_t wait = hitFrom("devkey", ctx.client, config_.devkeysPerHour, 3600))
        return tooMany("too many new devices from this address", wait);
    std::string did = hexEncode(randomBytes(16));
    store_.transact([&](Connection& c) {
        c.query("INSERT INTO devices(did, game, created) VALUES(?, ?, ?)",
                {did, ctx.args.text("game"), now()});
    });
    return Out().str("devid", did).done();
}

Reply Service::myrank(Context& ctx) {
    const Args& a = ctx.args;
    const Report* report = findReport(a.text("report"));
    if (!report) return error(400, "unknown report");
    ranks_->refresh(*store_.acquire());
    auto rank = ranks_->rank(a.text("game"), a.text("devID"), report->kind,
                             periodOf(*report, now()), a.integer("asc") != 0);
    return Out().str("rank", rank ? std::to_string(*rank) : "").done();
}

Reply Service::topscores(Context& ctx) {
    const Args& a = ctx.args;
    const Report* report = findReport(a.text("report"));
    if (!report) return error(400, "unknown report");
    int64_t count = a.integer("count"), cat = a.integer("cat");
    bool asc = a.integer("asc") != 0;
    if (count < 1 || count > 100) return error(400, "\"count\" must be 1 to 100");
    if (cat != 1 && cat != 2) return error(400, "\"cat\" must be 1 or 2");
    const std::string& game = a.text("game");
    int64_t period = periodOf(*report, now());
    std::string key = report->keyColumn;
    std::string where =
        std::string("game = ? AND hidden = 0") +
        (report->periodColumn ? std::string(" AND ") + report->periodColumn + " = ?" : "");
    auto params = [&](std::vector<Param> more) {
        std::vector<Param> p;
        p.emplace_back(game);
        if (report->periodColumn) p.emplace_back(period);
        for (Param& m : more) p.push_back(std::move(m));
        return p;
    };

    auto lease = store_.acquire();
    Rows mine = lease->query("SELECT " + key + " FROM scores WHERE " + where + " AND did = ?",
                             params({a.text("did")}));
    std::string rank;
    if (!mine.empty()) {
        ranks_->refresh(*lease);
        auto r = ranks_->rank(game, a.text("did"), report->kind, period, asc);
        if (r) rank = std::to_string(*r);
    }

    const std::string cols = "SELECT name, pid, city, cont, scr FROM scores WHERE " + where;
    Rows list;
    if (cat == 2 && !mine.empty()) {
        // The players just ahead, nearest last, then the player's own row. Both directions
        // follow the index (score, device) one way or the other, with no sort of equal scores.
        int64_t k = mine[0].integer(0);
        list = lease->query(cols + " AND " + key + (asc ? " < ?" : " > ?") + " ORDER BY " + key +
                                (asc ? " DESC, did DESC" : " ASC, did ASC") + " LIMIT ?",
                            params({k, count - 1}));
        std::reverse(list.begin(), list.end());
        Rows me = lease->query(cols + " AND did = ?", params({a.text("did")}));
        list.insert(list.end(), me.begin(), me.end());
    } else {
        list = lease->query(cols + " ORDER BY " + key + (asc ? " ASC" : " DESC") + ", did LIMIT ?",
                            params({count}));
    }

    Out out;
    out.str("rank", rank);
    auto& w = out.raw();
    w.Key("list");
    w.StartArray();
    for (const Row& r : list) {
        w.StartObject();
        const std::pair<const char*, std::string> fields[] = {{"name", r.text(0)},
                                                              {"pid", r.text(1)},
                                                              {"city", r.text(2)},
                                                              {"cont", r.text(3)},
                                                              {"scr", shortest(r.real(4))}};
        for (const auto& [k, v] : fields) {
            w.Key(k);
            w.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
        }
        w.EndObject();
    }
    w.EndArray();
    return out.done();
}

}  // namespace svc
