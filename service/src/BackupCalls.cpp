// The backup calls: a device's score and record, the record tied to the player, and its
// restore.
#include "Ranks.h"

#include "Calls.h"

namespace svc {

using namespace calls;

namespace {

constexpr Member kBackup[] = {{"game", Type::Text, kGame, kIdent},
                              {"did", Type::Text, kDid, kIdent},
                              {"name", Type::Text, kName},
                              {"city", Type::Text, kCity},
                              {"cont", Type::Text, kCont},
                              {"data", Type::Text, kRecord, kBase64},
                              {"scr", Type::Number, 0}};
constexpr Member kActivate[] = {{"game", Type::Text, kGame, kIdent},
                                {"did", Type::Text, kDid, kIdent},
                                {"pid", Type::Text, kPid}};
constexpr Member kRestore[] = {{"game", Type::Text, kGame, kIdent}, {"pid", Type::Text, kPid}};

}  // namespace

std::span<const Service::Call> Service::backupCalls() {
    static constexpr Call kCalls[] = {
        {&webcalls::kBackup, agreed(webcalls::kBackup, kBackup), &Service::backup},
        {&webcalls::kActivate, agreed(webcalls::kActivate, kActivate), &Service::activate},
        {&webcalls::kRestore, agreed(webcalls::kRestore, kRestore), &Service::restore},
    };
    return kCalls;
}

Reply Service::backup(Context& ctx) {
    if (int64_t wait = hitFrom("backup", ctx.client, config_.backupsPerMinute, 60))
        return tooMany("too many backups from this address", wait);
    const Args& a = ctx.args;
    const std::string &game = a.text("game"), &did = a.text("did");
    double scr = a.number("scr");
    int64_t key = ranks::scoreKey(scr);
    int64_t t = now(), day = ranks::dayOf(t), week = ranks::weekOf(t);
    bool known = store_.transact([&](Connection& c) {
        // The device's row is the lock: two first posts of one device at once count it once.
        if (c.query(std::string("SELECT 1 FROM devices WHERE did = ? AND game = ?") +
                        store_.forUpdate(),
                    {did, game})
                .empty())
            return false;
        Rows old = c.query(std::string("SELECT skey, day, day_key, week, week_key, hidden FROM "
                                       "scores WHERE game = ? AND did = ?") +
                               store_.forUpdate(),
                           {game, did});
        std::vector<ranks::Change> changes;
        // A banned player's score stays out of the lists and the counts; one the operator
        // removed was counted out then, and the next score counts again.
        const int64_t hidden = old.empty() ? 0 : old[0].integer(5);
        if (hidden == 1) {
            c.query(
                "UPDATE scores SET name = ?, city = ?, cont = ?, scr = ?, skey = ?, day = ?, "
                "day_key = ?, week = ?, week_key = ?, updated = ?, "
                "backup = CASE WHEN ? = '' THEN backup ELSE ? END WHERE game = ? AND did = ?",
                {a.text("name"), a.text("city"), a.text("cont"), scr, key, day, key, week, key, t,
                 a.text("data"), a.text("data"), game, did});
            return true;
        }
        if (!old.empty() && hidden == 0) {
            const Row& o = old[0];
            changes.push_back({ranks::AllTime, 0, o.integer(0), -1});
            if (o.integer(1) == day) changes.push_back({ranks::Day, day, o.integer(2), -1});
            if (o.integer(3) == week) changes.push_back({ranks::Week, week, o.integer(4), -1});
        }
        changes.push_back({ranks::AllTime, 0, key, 1});
        changes.push_back({ranks::Day, day, key, 1});
        changes.push_back({ranks::Week, week, key, 1});
        ranks::apply(c, game, changes);
        // An empty record (a new device announcing itself) keeps the record stored before.
        c.query(
            "INSERT INTO scores(game, did, pid, name, city, cont, scr, skey, day, day_key, week, "
            "week_key, backup, updated) "
            "VALUES(?, ?, NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(game, did) DO UPDATE "
            "SET "
            "name = excluded.name, city = excluded.city, cont = excluded.cont, scr = excluded.scr, "
            "skey = excluded.skey, day = excluded.day, day_key = excluded.day_key, week = "
            "excluded.week, "
            "week_key = excluded.week_key, updated = excluded.updated, hidden = 0, "
            "backup = CASE WHEN excluded.backup = '' THEN scores.backup ELSE excluded.backup END",
            {game, did, a.text("name"), a.text("city"), a.text("cont"), scr, key, day, key, week,
             key, a.text("data"), t});
        return true;
    });
    if (!known) return error(200, "unknown device");
    // The rank indexes' change log keeps two minutes of changes, the buckets the current day
    // and week and the ones before: trimmed now and then.
    if (backups_.fetch_add(1) % 1024 == 1023)
        store_.transact([&](Connection& c) { ranks::prune(c, store_.dialect(), t); });
    return Out().done();
}

Reply Service::activate(Context& ctx) {
    const Args& a = ctx.args;
    Reply refusal;
    const int64_t pid = ownPlayer(ctx, refusal);
    if (!pid) return refusal;
    const std::string &game = a.text("game"), &did = a.text("did");
    int outcome = store_.transact([&](Connection& c) {
        Rows r = c.query(std::string("SELECT pid, backup FROM scores WHERE game = ? AND did = ?") +
                             store_.forUpdate(),
                         {game, did});
        if (r.empty()) return 1;
        if (!r[0].isNull(0) && r[0].integer(0) != pid) return 2;
        c.query("UPDATE scores SET pid = ? WHERE game = ? AND did = ?", {pid, game, did});
        if (!r[0].text(1).empty())
            c.query(
                "INSERT INTO backups(game, pid, did, data, updated) VALUES(?, ?, ?, ?, ?) "
                "ON CONFLICT(game, pid) DO UPDATE SET did = excluded.did, data = excluded.data, "
                "updated = excluded.updated",
                {game, pid, did, r[0].text(1), now()});
        return 0;
    });
    if (outcome == 1) return error(200, "no backup from this device");
    if (outcome == 2) return error(403, "this device's backup belongs to another player");
    return Out().done();
}

Reply Service::restore(Context& ctx) {
    const Args& a = ctx.args;
    Reply refusal;
    const int64_t pid = ownPlayer(ctx, refusal);
    if (!pid) return refusal;
    Rows r = store_.acquire()->query("SELECT data FROM backups WHERE game = ? AND pid = ?",
                                     {a.text("game"), pid});
    if (r.empty()) return error(200, "no backup for this player");
    return Out().str("backup", r[0].text(0)).done();
}

}  // namespace svc
