// The console's pages: players, forum and feedback, leaderboards, health, the audit log, each
// a template of its own filled with the store's rows.
#include <charconv>
#include <ctime>

#include "AdminPages.h"
#include "AdminStore.h"

namespace svc {

using namespace console;

namespace {

std::string when(int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
    return buf;
}

std::string number(double v) {
    char buf[40];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : "0";
}

constexpr HtmlTemplate kButton =
    "<form class=\"inline\" method=\"post\" action=\"{{action}}\"{{confirm}}><input "
    "type=\"hidden\" name=\"csrf\" value=\"{{csrf}}\"><input type=\"hidden\" name=\"back\" "
    "value=\"{{back}}\">{{fields}}<button type=\"submit\"{{danger}}>{{label}}</button></form>";
constexpr HtmlTemplate kConfirm = " data-confirm=\"{{text}}\"";
constexpr HtmlTemplate kDanger = " class=\"danger\"";
constexpr HtmlTemplate kHidden = "<input type=\"hidden\" name=\"{{name}}\" value=\"{{value}}\">";
constexpr HtmlTemplate kOff = " class=\"off\"";

constexpr HtmlTemplate kPlayers =
    "<form method=\"get\" action=\"/admin/players\"><label>User name or display name: "
    "<input type=\"search\" name=\"q\" id=\"q\" value=\"{{q}}\" autofocus></label> <button "
    "type=\"submit\">Search</button></form>\n"
    "<p>A ban ends the player's sessions, refuses their logins and posts, and takes their scores "
    "out of the leaderboards and the ranks; an unban puts the scores back.</p>\n<table "
    "id=\"players\"><tr><th>Player</th><th>User name</th><th>Display name</th><th>Signed "
    "up</th><th>Sessions</th><th>Scores</th><th>State</th><th></th></tr>\n{{rows}}</table>\n"
    "{{none}}";
constexpr HtmlTemplate kPlayer =
    "<tr{{off}} data-uid=\"{{uid}}\"><td>{{pid}}</td><td>{{uid}}</td><td>{{name}}</td><td>"
    "{{created}}</td><td>{{sessions}}</td><td>{{scores}}</td><td>{{state}}</td><td>{{button}}"
    "</td></tr>\n";
constexpr HtmlTemplate kNoPlayer = "<p>No player matches.</p>";

constexpr HtmlTemplate kMessageTable =
    "<table id=\"messages\"><tr><th>Id</th><th>Posted</th><th>Game</th><th>By</th><th>"
    "Message</th><th>Thread</th><th>State</th><th></th></tr>\n{{rows}}</table>\n";
constexpr HtmlTemplate kMessage =
    "<tr{{off}} data-id=\"{{id}}\"><td>{{id}}</td><td>{{posted}}</td><td>{{game}}</td><td>"
    "{{name}} ({{pid}})</td><td class=\"msg\">{{msg}}</td><td>{{replies}}</td><td>{{state}}"
    "</td><td>{{show}} {{delete}}</td></tr>\n";
constexpr HtmlTemplate kReplies = "<a href=\"/admin/messages?thread={{id}}\">{{n}} replies</a>";
constexpr HtmlTemplate kNoThread = "<p><a href=\"/admin/messages\">Back to the threads</a></p>";
constexpr HtmlTemplate kThread =
    "<p><a href=\"/admin/messages?type={{type}}\">Back to the threads</a></p>\n<h2>The "
    "thread</h2>\n{{head}}<h2>Replies, newest first</h2>\n{{replies}}";
constexpr HtmlTemplate kForum =
    "<p><b>Forum</b> | <a href=\"/admin/messages?type=2\">Feedback</a></p>\n";
constexpr HtmlTemplate kFeedback =
    "<p><a href=\"/admin/messages?type=1\">Forum</a> | <b>Feedback</b></p>\n";
constexpr HtmlTemplate kThreads =
    "{{kinds}}<p>Threads, newest first. A hidden message is no longer sent to the game; "
    "deleting a thread's first message deletes its replies.</p>\n{{table}}";

constexpr HtmlTemplate kScores =
    "<p>The best rows of each report as the game shows them now. A removed score leaves the "
    "list and the ranks; the device's next score counts again.</p>\n{{none}}{{reports}}";
constexpr HtmlTemplate kNoScores = "<p>No scores yet.</p>";
constexpr HtmlTemplate kReport =
    "<h2>{{game}}: {{report}}</h2>\n<table class=\"scores\" data-report=\"{{report}}\"><tr>"
    "<th>Rank</th><th>Name</th><th>Player</th><th>Device</th><th>Score</th><th></th></tr>\n"
    "{{rows}}</table>\n";
constexpr HtmlTemplate kScore =
    "<tr><td>{{rank}}</td><td>{{name}}</td><td>{{pid}}</td><td>{{did}}</td><td>{{scr}}</td>"
    "<td>{{button}}</td></tr>\n";

constexpr HtmlTemplate kHealth =
    "<h2>Store</h2>\n<table id=\"store\"><tr><th>Figure</th><th>Value</th></tr>\n<tr><td>kind"
    "</td><td>{{kind}}</td></tr>\n<tr><td>reachable</td><td>yes</td></tr>\n{{figures}}</table>\n"
    "<h2>HTTP</h2>\n{{metrics}}";
constexpr HtmlTemplate kFigure = "<tr><td>{{name}}</td><td>{{value}}</td></tr>\n";
constexpr HtmlTemplate kNoMetrics = "<p>This server keeps no request figures.</p>";
constexpr HtmlTemplate kMetrics =
    "<table id=\"metrics\"><tr><th>Series</th><th>Value</th></tr>\n{{rows}}</table>\n";

constexpr HtmlTemplate kAudit =
    "<p>Every action taken in the console, newest first.</p>\n<table id=\"audit\"><tr><th>"
    "When</th><th>Who</th><th>From</th><th>Action</th><th>On</th><th>Detail</th></tr>\n"
    "{{rows}}</table>\n";
constexpr HtmlTemplate kAuditEntry =
    "<tr><td>{{at}}</td><td>{{who}}</td><td>{{client}}</td><td>{{action}}</td><td>{{subject}}"
    "</td><td>{{detail}}</td></tr>\n";

// A one-button form posting `fields` to `action`, with the session's token and the page to
// come back to; a `confirm` text makes the console's script ask first.
Html button(std::string_view csrf, std::string_view action, std::string_view back,
            std::initializer_list<std::pair<const char*, std::string>> fields,
            std::string_view label, std::string_view confirm = {}) {
    Html hidden;
    for (const auto& [k, v] : fields) hidden += kHidden({{"name", k}, {"value", v}});
    return kButton({{"action", action},
                    {"confirm", confirm.empty() ? Html() : kConfirm({{"text", confirm}})},
                    {"csrf", csrf},
                    {"back", back},
                    {"fields", hidden},
                    {"danger", confirm.empty() ? Html() : kDanger()},
                    {"label", label}});
}

}  // namespace

Reply AdminConsole::players(const Visit& v) {
    const std::string back = pageUrl(v.r);
    const std::string& csrf = v.s->csrf;
    std::string q = field(v.r.query, "q");
    auto found = admin::findPlayers(store_, q, service_.now(), 200);
    Html rows;
    const Html off = kOff();
    for (const admin::Player& p : found) {
        std::string pid = std::to_string(p.pid);
        rows +=
            kPlayer({{"off", p.banned ? off : Html()},
                     {"uid", p.uid},
                     {"pid", pid},
                     {"name", p.name},
                     {"created", when(p.created)},
                     {"sessions", std::to_string(p.sessions)},
                     {"scores", std::to_string(p.scores)},
                     {"state", p.banned ? "banned " + when(p.banned) : "active"},
                     {"button",
                      p.banned ? button(csrf, "/admin/players/unban", back, {{"pid", pid}}, "Unban")
                               : button(csrf, "/admin/players/ban", back, {{"pid", pid}}, "Ban",
                                        "Ban " + p.uid + "? Their sessions end now.")}});
    }
    Html body =
        kPlayers({{"q", q}, {"rows", rows}, {"none", found.empty() ? kNoPlayer() : Html()}});
    return html(200, "/admin/players", "Players", csrf, body);
}

Reply AdminConsole::messages(const Visit& v) {
    const std::string back = pageUrl(v.r);
    const std::string& csrf = v.s->csrf;
    int64_t threadId = toInt(field(v.r.query, "thread"));
    int64_t type = field(v.r.query, "type") == "2" ? 2 : 1;
    const Html off = kOff();
    auto row = [&](const admin::Message& m, bool head) {
        std::string id = std::to_string(m.id);
        return kMessage(
            {{"off", m.hidden ? off : Html()},
             {"id", id},
             {"posted", when(m.created)},
             {"game", m.game},
             {"name", m.name},
             {"pid", std::to_string(m.pid)},
             {"msg", m.msg},
             {"replies", head ? kReplies({{"id", id}, {"n", std::to_string(m.replies)}}) : Html()},
             {"state", m.hidden ? "hidden" : "shown"},
             {"show", m.hidden ? button(csrf, "/admin/messages/unhide", back, {{"id", id}}, "Show")
                               : button(csrf, "/admin/messages/hide", back, {{"id", id}}, "Hide")},
             {"delete",
              button(csrf, "/admin/messages/delete",
                     m.thid == 0 ? "/admin/messages?type=" + std::to_string(m.type) : back,
                     {{"id", id}}, "Delete",
                     m.thid == 0 ? "Delete this message and every reply to it?"
                                 : "Delete this message?")}});
    };
    if (threadId) {
        auto all = admin::thread(store_, threadId);
        if (all.empty()) return html(404, "/admin/messages", "No such thread", csrf, kNoThread());
        Html replies;
        for (size_t i = 1; i < all.size(); ++i) replies += row(all[i], false);
        Html body = kThread({{"type", std::to_string(all[0].type)},
                             {"head", kMessageTable({{"rows", row(all[0], false)}})},
                             {"replies", kMessageTable({{"rows", replies}})}});
        return html(200, "/admin/messages", "Thread " + std::to_string(threadId), csrf, body);
    }
    Html rows;
    for (const admin::Message& m : admin::threads(store_, type, 200)) rows += row(m, true);
    Html body = kThreads({{"kinds", type == 1 ? kForum() : kFeedback()},
                          {"table", kMessageTable({{"rows", rows}})}});
    return html(200, "/admin/messages", type == 1 ? "Forum" : "Feedback", csrf, body);
}

Reply AdminConsole::scores(const Visit& v) {
    const std::string back = pageUrl(v.r);
    const std::string& csrf = v.s->csrf;
    auto games = admin::games(store_);
    Html reports;
    for (const std::string& g : games) {
        for (const char* report : admin::kReports) {
            Html rows;
            int rank = 0;
            for (const admin::Score& sc : admin::topRows(store_, g, report, service_.now(), 20))
                rows += kScore({{"rank", std::to_string(++rank)},
                                {"name", sc.name},
                                {"pid", sc.pid ? std::to_string(sc.pid) : ""},
                                {"did", sc.did},
                                {"scr", number(sc.scr)},
                                {"button", button(csrf, "/admin/scores/remove", back,
                                                  {{"game", sc.game}, {"did", sc.did}}, "Remove",
                                                  "Remove the score " + number(sc.scr) + " of " +
                                                      sc.name + "?")}});
            reports += kReport({{"game", g}, {"report", report}, {"rows", rows}});
        }
    }
    Html body = kScores({{"none", games.empty() ? kNoScores() : Html()}, {"reports", reports}});
    return html(200, "/admin/scores", "Leaderboards", csrf, body);
}

Reply AdminConsole::health(const Visit& v) {
    Html figures;
    for (const admin::Figure& f : admin::storeFigures(store_, service_.now()))
        figures += kFigure({{"name", f.name}, {"value", std::to_string(f.value)}});
    std::string text = metrics_ ? metrics_() : "";
    Html metrics;
    if (text.empty()) {
        metrics = kNoMetrics();
    } else {
        Html rows;
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            std::string_view line(text.data() + pos, end - pos);
            pos = end + 1;
            if (line.empty() || line.front() == '#') continue;
            size_t sp = line.rfind(' ');
            if (sp == std::string_view::npos) continue;
            rows += kFigure({{"name", line.substr(0, sp)}, {"value", line.substr(sp + 1)}});
        }
        metrics = kMetrics({{"rows", rows}});
    }
    Html body = kHealth({{"kind", store_.dialect() == Dialect::Postgres ? "PostgreSQL" : "SQLite"},
                         {"figures", figures},
                         {"metrics", metrics}});
    return html(200, "/admin/health", "Health", v.s->csrf, body);
}

Reply AdminConsole::audit(const Visit& v) {
    Html rows;
    for (const admin::AuditEntry& e : admin::auditLog(store_, 500))
        rows += kAuditEntry({{"at", when(e.at)},
                             {"who", e.who},
                             {"client", e.client},
                             {"action", e.action},
                             {"subject", e.subject},
                             {"detail", e.detail}});
    return html(200, "/admin/audit", "Audit log", v.s->csrf, kAudit({{"rows", rows}}));
}

}  // namespace svc
