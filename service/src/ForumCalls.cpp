// The forum and feedback calls: the messages of a thread, a new post, and a referral's
// credit.

#include "Calls.h"

namespace svc {

using namespace calls;

namespace {

constexpr Member kMessages[] = {{"game", Type::Text, kGame, kIdent},
                                {"type", Type::Int, 0},
                                {"thid", Type::Int, 0},
                                {"pid", Type::Int, 0},
                                {"index", Type::Int, 0},
                                {"count", Type::Int, 0}};
constexpr Member kMessagePost[] = {{"game", Type::Text, kGame, kIdent},
                                   {"pid", Type::Text, kPid},
                                   {"message", Type::Text, kMessage, kMultiline},
                                   {"type", Type::Int, 0},
                                   {"thid", Type::Int, 0}};
constexpr Member kReferral[] = {{"game", Type::Text, kGame, kIdent}, {"key", Type::Text, kKey}};

}  // namespace

std::span<const Service::Call> Service::forumCalls() {
    static constexpr Call kCalls[] = {
        {&webcalls::kMessages, agreed(webcalls::kMessages, kMessages), &Service::messages},
        {&webcalls::kMessagePost, agreed(webcalls::kMessagePost, kMessagePost),
         &Service::messagepost},
        {&webcalls::kReferralBonus, agreed(webcalls::kReferralBonus, kReferral),
         &Service::referralbonus},
    };
    return kCalls;
}

Reply Service::messages(Context& ctx) {
    const Args& a = ctx.args;
    int64_t type = a.integer("type"), thid = a.integer("thid"), index = a.integer("index"),
            count = a.integer("count");
    if (type != 1 && type != 2) return error(400, "\"type\" must be 1 (forum) or 2 (feedback)");
    if (thid < 0 || index < 0) return error(400, "\"thid\" and \"index\" may not be negative");
    if (count < 1 || count > 50) return error(400, "\"count\" must be 1 to 50");
    std::string sql =
        "SELECT name, msg, pid, thid, id FROM messages WHERE game = ? AND type = ? AND thid = ? "
        "AND hidden = 0";
    std::vector<Param> p{a.text("game"), type, thid};
    if (type == 2) {
        // Feedback goes to the support team; a player reads back only their own.
        int64_t owner = tokenOwner(ctx.authorization);
        if (!owner) return error(401, "log in first");
        if (a.integer("pid") != 0 && a.integer("pid") != owner)
            return error(403, "this is another player's feedback");
        sql += " AND pid = ?";
        p.push_back(owner);
    }
    sql += " ORDER BY id DESC LIMIT ? OFFSET ?";
    p.push_back(count);
    p.push_back(index);
    Rows rows = store_.acquire()->query(sql, p);
    Out out;
    auto& w = out.raw();
    w.Key("itemlist");
    w.StartArray();
    for (const Row& r : rows) {
        w.StartObject();
        for (auto [k, i] : {std::pair{"name", 0}, {"msg", 1}, {"pid", 2}}) {
            std::string v = r.text(i);
            w.Key(k);
            w.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
        }
        w.Key("thid");
        w.Int64(r.integer(3));
        w.Key("id");
        w.Int64(r.integer(4));
        w.EndObject();
    }
    w.EndArray();
    return out.done();
}

Reply Service::messagepost(Context& ctx) {
    const Args& a = ctx.args;
    int64_t pid = parsePid(a.text("pid"));
    if (!pid) return error(400, "\"pid\" is not a player id");
    int64_t type = a.integer("type"), thid = a.integer("thid");
    if (type != 1 && type != 2) return error(400, "\"type\" must be 1 (forum) or 2 (feedback)");
    if (thid < 0) return error(400, "\"thid\" may not be negative");
    const std::string& msg = a.text("message");
    if (msg.find_first_not_of(" \n\t") == std::string::npos)
        return error(400, "the message is empty");
    if (int refused = checkToken(ctx.authorization, pid))
        return error(refused, refused == 401 ? "log in first" : "this is another player's account");
    const std::string& game = a.text("game");
    enum { Posted, Limited, NoThread, NoPlayer, Banned };
    int64_t t = now();
    int outcome = store_.transact([&](Connection& c) {
        // The player's row is the lock that makes the count and the insert one step.
        Rows p = c.query(
            std::string("SELECT name, uid, banned FROM players WHERE pid = ?") + store_.forUpdate(),
            {pid});
        if (p.empty()) return int{NoPlayer};
        if (p[0].integer(2) != 0) return int{Banned};
        Rows n =
            c.query("SELECT COUNT(*) FROM messages WHERE pid = ? AND created > ?", {pid, t - 60});
        if (!n.empty() && n[0].integer(0) >= config_.postsPerMinute) return int{Limited};
        if (thid &&
            c.query("SELECT 1 FROM messages WHERE id = ? AND game = ? AND type = ? AND thid = 0 "
                    "AND hidden = 0",
                    {thid, game, type})
                .empty())
            return int{NoThread};
        std::string name = p[0].text(0).empty() ? p[0].text(1) : p[0].text(0);
        c.query(
            "INSERT INTO messages(game, type, thid, pid, name, msg, created) VALUES(?, ?, ?, ?, ?, "
            "?, ?)",
            {game, type, thid, pid, name, msg, t});
        return int{Posted};
    });
    if (outcome == Limited)
        return error(429,
                     "at most " + std::to_string(config_.postsPerMinute) + " messages a minute");
    if (outcome == NoThread) return error(200, "unknown thread");
    if (outcome == NoPlayer) return error(200, "unknown player");
    if (outcome == Banned) return error(403, kBanned);
    return Out().done();
}

Reply Service::referralbonus(Context& ctx) {
    const Args& a = ctx.args;
    if (a.text("key").empty()) return error(400, "\"key\" is empty");
    bool credited = store_.transact([&](Connection& c) {
        return !c.query(
                     "INSERT INTO referrals(game, rkey, created) VALUES(?, ?, ?) "
                     "ON CONFLICT(game, rkey) DO NOTHING RETURNING rkey",
                     {a.text("game"), a.text("key"), now()})
                    .empty();
    });
    if (!credited) return error(200, "this referral key has been credited already");
    return Out().done();
}

}  // namespace svc
