// The operator's console: sign-in, the pages, their forms and the static files.
#include "Admin.h"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "Base64.h"
#include "Html.h"

namespace svc {

namespace {

// The sign-in's counters in the login throttle: no user name holds a control character, so
// no player shares them.
constexpr char kThrottleKey[] = "\x01operator";

// Nothing runs on a console page but the script it loads from here.
constexpr char kPolicy[] =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "form-action 'self'; frame-ancestors 'none'; base-uri 'none'";

constexpr char kScript[] = R"JS(// The console's script: asks before a ban or a deletion.
"use strict";
document.addEventListener("submit", function (event) {
  var ask = event.target.getAttribute("data-confirm");
  if (ask && !window.confirm(ask)) event.preventDefault();
});
)JS";

constexpr char kStyle[] =
    R"CSS(body { font-family: sans-serif; margin: 0; color: #1c1c1c; background: #f4f1ea; }
header { background: #23422f; color: #fff; padding: 0.6em 1em; display: flex; gap: 1.2em;
         align-items: center; }
header a { color: #fff; text-decoration: none; font-weight: bold; }
header a.here { text-decoration: underline; }
header form { margin-left: auto; }
main { padding: 1em; }
h1 { font-size: 1.4em; margin-top: 0; }
table { border-collapse: collapse; background: #fff; margin-bottom: 1.5em; }
th, td { border: 1px solid #c9c2b3; padding: 0.3em 0.6em; text-align: left; vertical-align: top; }
th { background: #e6dfcf; }
tr.off td { color: #8a8a8a; background: #f0eeee; }
td.msg { max-width: 40em; white-space: pre-wrap; }
form.inline { display: inline; margin: 0; }
.problem { color: #a00000; font-weight: bold; }
button { cursor: pointer; }
button.danger { color: #fff; background: #a33; border: 1px solid #822; }
)CSS";

// ---- small helpers ---------------------------------------------------------------------

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string urlDecode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 &&
                   hexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The value of `name` in a form or query ("a=1&b=2"); the first one wins.
std::string field(std::string_view form, std::string_view name) {
    size_t pos = 0;
    while (pos <= form.size()) {
        size_t end = form.find('&', pos);
        if (end == std::string_view::npos) end = form.size();
        std::string_view pair = form.substr(pos, end - pos);
        size_t eq = pair.find('=');
        if (urlDecode(pair.substr(0, eq)) == name)
            return eq == std::string_view::npos ? "" : urlDecode(pair.substr(eq + 1));
        pos = end + 1;
    }
    return "";
}

std::string cookieValue(std::string_view header, std::string_view name) {
    size_t pos = 0;
    while (pos < header.size()) {
        size_t end = header.find(';', pos);
        if (end == std::string_view::npos) end = header.size();
        std::string_view part = header.substr(pos, end - pos);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        size_t eq = part.find('=');
        if (eq != std::string_view::npos && part.substr(0, eq) == name)
            return std::string(part.substr(eq + 1));
        pos = end + 1;
    }
    return "";
}

bool sameSecret(std::string_view a, std::string_view b) {
    return !a.empty() && a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

int64_t toInt(std::string_view s) {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() ? v : 0;
}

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

// Where a form goes back to: a console page, nothing else.
std::string backTo(std::string_view wanted, std::string_view fallback) {
    bool ok = wanted.starts_with("/admin/") && wanted.find("//") == std::string_view::npos &&
              std::all_of(wanted.begin(), wanted.end(), [](char c) {
                  auto u = static_cast<unsigned char>(c);
                  return std::isalnum(u) || std::strchr("/?=&_.-%+", c) != nullptr;
              });
    return std::string(ok ? wanted : fallback);
}

Reply withPolicy(Reply r) {
    r.headers.emplace_back("Content-Security-Policy", kPolicy);
    r.headers.emplace_back("X-Frame-Options", "DENY");
    r.headers.emplace_back("Cache-Control", "no-store");
    r.headers.emplace_back("Referrer-Policy", "no-referrer");
    return r;
}

Reply redirect(std::string location) {
    Reply r = withPolicy(Reply{303, "", "text/plain; charset=utf-8"});
    r.headers.emplace_back("Location", std::move(location));
    return r;
}

struct Tab {
    const char* path;
    const char* title;
};
constexpr Tab kTabs[] = {
    {"/admin/players", "Players"},     {"/admin/messages", "Forum and feedback"},
    {"/admin/scores", "Leaderboards"}, {"/admin/health", "Health"},
    {"/admin/audit", "Audit log"},
};

// A whole console page; `csrf` empty: the signed-out frame, without the tabs.
Reply html(int status, std::string_view here, std::string_view title, std::string_view csrf,
           std::string_view body) {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>" +
        htmlEscape(title) +
        " - Zendrel console</title><link rel=\"stylesheet\" href=\"/admin/admin.css\">"
        "<script src=\"/admin/admin.js\" defer></script></head><body>\n<header><span>Zendrel "
        "console</span>";
    if (!csrf.empty()) {
        for (const Tab& t : kTabs)
            out += std::string("<a href=\"") + t.path + "\"" +
                   (here == t.path ? " class=\"here\"" : "") + ">" + t.title + "</a>";
        out +=
            "<form method=\"post\" action=\"/admin/signout\"><input type=\"hidden\" "
            "name=\"csrf\" value=\"" +
            htmlEscape(csrf) + "\"><button type=\"submit\">Sign out</button></form>";
    }
    out += "</header>\n<main>\n<h1>" + htmlEscape(title) + "</h1>\n";
    out += body;
    out += "\n</main></body></html>\n";
    return withPolicy(Reply{status, std::move(out), "text/html; charset=utf-8"});
}

// A one-button form posting `fields` to `action`, with the session's token and the page to
// come back to; a `confirm` text makes the console's script ask first.
std::string button(std::string_view csrf, std::string_view action, std::string_view back,
                   std::initializer_list<std::pair<const char*, std::string>> fields,
                   std::string_view label, std::string_view confirm = {}) {
    std::string out =
        "<form class=\"inline\" method=\"post\" action=\"" + htmlEscape(action) + "\"";
    if (!confirm.empty()) out += " data-confirm=\"" + htmlEscape(confirm) + "\"";
    out += "><input type=\"hidden\" name=\"csrf\" value=\"" + htmlEscape(csrf) +
           "\"><input type=\"hidden\" name=\"back\" value=\"" + htmlEscape(back) + "\">";
    for (const auto& [k, v] : fields)
        out += std::string("<input type=\"hidden\" name=\"") + k + "\" value=\"" + htmlEscape(v) +
               "\">";
    out += std::string("<button type=\"submit\"") + (confirm.empty() ? "" : " class=\"danger\"") +
           ">" + htmlEscape(label) + "</button></form>";
    return out;
}

// The page a form on it returns to: itself, with its query.
std::string pageUrl(const AdminRequest& r) {
    std::string h(r.path);
    if (!r.query.empty()) h += "?" + std::string(r.query);
    return h;
}

}  // namespace

AdminConsole::AdminConsole(Store& store, Service& service, bool secure)
    : store_(store), service_(service), secure_(secure) {}

bool AdminConsole::handles(std::string_view path) {
    return path == "/admin" || path.starts_with("/admin/");
}

Reply AdminConsole::handle(const AdminRequest& r) {
    try {
        if (r.method == "GET" && r.path == "/admin/admin.js") {
            Reply s{200, kScript, "text/javascript; charset=utf-8"};
            return s;
        }
        if (r.method == "GET" && r.path == "/admin/admin.css") {
            Reply s{200, kStyle, "text/css; charset=utf-8"};
            return s;
        }
        if (r.method != "GET" && r.method != "POST") {
            Reply no = html(405, "", "Not allowed", "", "<p>The console takes GET and POST.</p>");
            no.headers.emplace_back("Allow", "GET, POST");
            return no;
        }
        if (r.path == "/admin/signin")
            return r.method == "POST" ? signIn(r) : signInPage(r, "", 200);
        admin::Session s =
            admin::findSession(store_, cookieValue(r.cookie, kCookie), service_.now());
        if (!s.valid) {
            if (r.method == "GET") return redirect("/admin/signin");
            return html(403, "", "Signed out", "",
                        "<p class=\"problem\">You are not signed in (or the session has ended). "
                        "<a href=\"/admin/signin\">Sign in</a> and try again.</p>");
        }
        return r.method == "POST" ? action(r, s) : page(r, s);
    } catch (const StoreError& e) {
        std::fprintf(stderr, "storage error on the console: %s\n", e.what());
        return html(503, "", "Store not available", "",
                    "<p class=\"problem\">The service's store is not available; try again.</p>");
    }
}

// ---- sign-in ---------------------------------------------------------------------------

Reply AdminConsole::signInPage(const AdminRequest& r, std::string_view problem, int status) {
    // The sign-in form carries a token that must match a cookie of its own (double submit):
    // another site can neither read the cookie nor set it.
    std::string pre = cookieValue(r.cookie, kPreCookie);
    // Anything but the shape randomToken() writes is taken for no cookie at all.
    if (pre.size() != 64 || !std::all_of(pre.begin(), pre.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        }))
        pre = randomToken();
    std::string body;
    if (!problem.empty()) body += "<p class=\"problem\">" + htmlEscape(problem) + "</p>\n";
    body +=
        "<form method=\"post\" action=\"/admin/signin\">"
        "<input type=\"hidden\" name=\"csrf\" value=\"" +
        htmlEscape(pre) +
        "\"><p><label>Operator secret: <input type=\"password\" name=\"secret\" id=\"secret\" "
        "autocomplete=\"current-password\" autofocus required size=\"70\"></label></p>"
        "<p><button type=\"submit\" id=\"signin\">Sign in</button></p></form>\n"
        "<p>The secret is in the file <code>admin-secret</code> of the service's data folder, "
        "written by the first service that started on this store.</p>";
    Reply out = html(status, "", "Sign in", "", body);
    out.headers.emplace_back("Set-Cookie", std::string(kPreCookie) + "=" + pre +
                                               "; Path=/admin/signin; HttpOnly; SameSite=Strict" +
                                               (secure_ ? "; Secure" : ""));
    return out;
}

Reply AdminConsole::signIn(const AdminRequest& r) {
    if (!sameSecret(cookieValue(r.cookie, kPreCookie), field(r.body, "csrf")))
        return signInPage(r, "The form had expired. Sign in again.", 403);
    // The secret cannot be guessed: only the per-address counters hold, so no stranger can
    // lock the operator out.
    constexpr auto kOwn = Service::Counters::OwnAddress;
    if (int64_t wait = service_.loginWait(kThrottleKey, r.client, kOwn)) {
        Reply out = signInPage(r,
                               "Too many failed sign-ins; try again in " + std::to_string(wait) +
                                   (wait == 1 ? " second." : " seconds."),
                               429);
        out.retryAfter = wait;
        return out;
    }
    std::string secret = field(r.body, "secret");
    while (!secret.empty() && (secret.back() == '\n' || secret.back() == ' ')) secret.pop_back();
    if (!admin::secretMatches(store_, secret)) {
        service_.loginFailed(kThrottleKey, r.client, kOwn);
        return signInPage(r, "That is not the operator secret.", 403);
    }
    service_.loginCleared(kThrottleKey, r.client);
    admin::Session s;
    std::string token = admin::startSession(
        store_, {"operator", std::string(r.client), service_.now()}, kSessionSeconds, s);
    Reply out = redirect("/admin/players");
    out.headers.emplace_back("Set-Cookie", std::string(kCookie) + "=" + token +
                                               "; Path=/admin; HttpOnly; SameSite=Strict" +
                                               (secure_ ? "; Secure" : ""));
    out.headers.emplace_back("Set-Cookie", std::string(kPreCookie) +
                                               "=; Path=/admin/signin; Max-Age=0; HttpOnly; "
                                               "SameSite=Strict" +
                                               (secure_ ? "; Secure" : ""));
    return out;
}

// ---- pages -----------------------------------------------------------------------------

Reply AdminConsole::page(const AdminRequest& r, const admin::Session& s) {
    const int64_t now = service_.now();
    const std::string back = pageUrl(r);
    if (r.path == "/admin" || r.path == "/admin/") return redirect("/admin/players");

    if (r.path == "/admin/players") {
        std::string q = field(r.query, "q");
        std::string body =
            "<form method=\"get\" action=\"/admin/players\"><label>User name or display name: "
            "<input type=\"search\" name=\"q\" id=\"q\" value=\"" +
            htmlEscape(q) +
            "\" autofocus></label> <button type=\"submit\">Search</button></form>\n"
            "<p>A ban ends the player's sessions, refuses their logins and posts, and takes "
            "their scores out of the leaderboards and the ranks; an unban puts the scores "
            "back.</p>\n<table id=\"players\"><tr><th>Player</th><th>User name</th><th>Display "
            "name</th><th>Signed up</th><th>Sessions</th><th>Scores</th><th>State</th><th></th></"
            "tr>\n";
        auto players = admin::findPlayers(store_, q, now, 200);
        for (const admin::Player& p : players) {
            std::string pid = std::to_string(p.pid);
            body += std::string("<tr") + (p.banned ? " class=\"off\"" : "") + " data-uid=\"" +
                    htmlEscape(p.uid) + "\"><td>" + pid + "</td><td>" + htmlEscape(p.uid) +
                    "</td><td>" + htmlEscape(p.name) + "</td><td>" + when(p.created) + "</td><td>" +
                    std::to_string(p.sessions) + "</td><td>" + std::to_string(p.scores) +
                    "</td><td>" + (p.banned ? "banned " + when(p.banned) : "active") + "</td><td>";
            body += p.banned ? button(s.csrf, "/admin/players/unban", back, {{"pid", pid}}, "Unban")
                             : button(s.csrf, "/admin/players/ban", back, {{"pid", pid}}, "Ban",
                                      "Ban " + p.uid + "? Their sessions end now.");
            body += "</td></tr>\n";
        }
        body += "</table>\n";
        if (players.empty()) body += "<p>No player matches.</p>";
        return html(200, "/admin/players", "Players", s.csrf, body);
    }

    if (r.path == "/admin/messages") {
        int64_t threadId = toInt(field(r.query, "thread"));
        int64_t type = field(r.query, "type") == "2" ? 2 : 1;
        auto row = [&](const admin::Message& m, bool head) {
            std::string id = std::to_string(m.id);
            std::string out = std::string("<tr") + (m.hidden ? " class=\"off\"" : "") +
                              " data-id=\"" + id + "\"><td>" + id + "</td><td>" + when(m.created) +
                              "</td><td>" + htmlEscape(m.game) + "</td><td>" + htmlEscape(m.name) +
                              " (" + std::to_string(m.pid) + ")</td><td class=\"msg\">" +
                              htmlEscape(m.msg) + "</td><td>";
            if (head)
                out += "<a href=\"/admin/messages?thread=" + id + "\">" +
                       std::to_string(m.replies) + " replies</a>";
            out += std::string("</td><td>") + (m.hidden ? "hidden" : "shown") + "</td><td>";
            out += m.hidden ? button(s.csrf, "/admin/messages/unhide", back, {{"id", id}}, "Show")
                            : button(s.csrf, "/admin/messages/hide", back, {{"id", id}}, "Hide");
            out +=
                " " + button(s.csrf, "/admin/messages/delete",
                             m.thid == 0 ? "/admin/messages?type=" + std::to_string(m.type) : back,
                             {{"id", id}}, "Delete",
                             m.thid == 0 ? "Delete this message and every reply to it?"
                                         : "Delete this message?");
            return out + "</td></tr>\n";
        };
        const std::string head =
            "<table id=\"messages\"><tr><th>Id</th><th>Posted</th><th>Game</th><th>By</th><th>"
            "Message</th><th>Thread</th><th>State</th><th></th></tr>\n";
        std::string body;
        if (threadId) {
            auto all = admin::thread(store_, threadId);
            if (all.empty())
                return html(404, "/admin/messages", "No such thread", s.csrf,
                            "<p><a href=\"/admin/messages\">Back to the threads</a></p>");
            body = "<p><a href=\"/admin/messages?type=" + std::to_string(all[0].type) +
                   "\">Back to the threads</a></p>\n<h2>The thread</h2>\n" + head +
                   row(all[0], false) + "</table>\n<h2>Replies, newest first</h2>\n" + head;
            for (size_t i = 1; i < all.size(); ++i) body += row(all[i], false);
            body += "</table>\n";
            return html(200, "/admin/messages", "Thread " + std::to_string(threadId), s.csrf, body);
        }
        body = std::string("<p>") +
               (type == 1 ? "<b>Forum</b> | <a href=\"/admin/messages?type=2\">Feedback</a>"
                          : "<a href=\"/admin/messages?type=1\">Forum</a> | <b>Feedback</b>") +
               "</p>\n<p>Threads, newest first. A hidden message is no longer sent to the game; "
               "deleting a thread's first message deletes its replies.</p>\n" +
               head;
        for (const admin::Message& m : admin::threads(store_, type, 200)) body += row(m, true);
        body += "</table>\n";
        return html(200, "/admin/messages", type == 1 ? "Forum" : "Feedback", s.csrf, body);
    }

    if (r.path == "/admin/scores") {
        std::string body =
            "<p>The best rows of each report as the game shows them now. A removed score "
            "leaves the list and the ranks; the device's next score counts again.</p>\n";
        auto games = admin::games(store_);
        if (games.empty()) body += "<p>No scores yet.</p>";
        for (const std::string& g : games) {
            for (const char* report : admin::kReports) {
                body += "<h2>" + htmlEscape(g) + ": " + report +
                        "</h2>\n<table class=\"scores\" data-report=\"" + std::string(report) +
                        "\"><tr><th>Rank</th><th>Name</th><th>Player</th><th>Device</th><th>Score</"
                        "th><th></th></tr>\n";
                int rank = 0;
                for (const admin::Score& sc : admin::topRows(store_, g, report, now, 20))
                    body += "<tr><td>" + std::to_string(++rank) + "</td><td>" +
                            htmlEscape(sc.name) + "</td><td>" +
                            (sc.pid ? std::to_string(sc.pid) : "") + "</td><td>" +
                            htmlEscape(sc.did) + "</td><td>" + number(sc.scr) + "</td><td>" +
                            button(s.csrf, "/admin/scores/remove", back,
                                   {{"game", sc.game}, {"did", sc.did}}, "Remove",
                                   "Remove the score " + number(sc.scr) + " of " + sc.name + "?") +
                            "</td></tr>\n";
                body += "</table>\n";
            }
        }
        return html(200, "/admin/scores", "Leaderboards", s.csrf, body);
    }

    if (r.path == "/admin/health") {
        std::string body =
            std::string(
                "<h2>Store</h2>\n<table id=\"store\"><tr><th>Figure</th><th>Value</th></"
                "tr>\n<tr><td>kind</td><td>") +
            (store_.dialect() == Dialect::Postgres ? "PostgreSQL" : "SQLite") +
            "</td></tr>\n<tr><td>reachable</td><td>yes</td></tr>\n";
        for (const admin::Figure& f : admin::storeFigures(store_, now))
            body += "<tr><td>" + htmlEscape(f.name) + "</td><td>" + std::to_string(f.value) +
                    "</td></tr>\n";
        body += "</table>\n<h2>HTTP</h2>\n";
        std::string metrics = metrics_ ? metrics_() : "";
        if (metrics.empty()) {
            body += "<p>This server keeps no request figures.</p>";
        } else {
            body += "<table id=\"metrics\"><tr><th>Series</th><th>Value</th></tr>\n";
            size_t pos = 0;
            while (pos < metrics.size()) {
                size_t end = metrics.find('\n', pos);
                if (end == std::string::npos) end = metrics.size();
                std::string_view line(metrics.data() + pos, end - pos);
                pos = end + 1;
                if (line.empty() || line.front() == '#') continue;
                size_t sp = line.rfind(' ');
                if (sp == std::string_view::npos) continue;
                body += "<tr><td>" + htmlEscape(line.substr(0, sp)) + "</td><td>" +
                        htmlEscape(line.substr(sp + 1)) + "</td></tr>\n";
            }
            body += "</table>\n";
        }
        return html(200, "/admin/health", "Health", s.csrf, body);
    }

    if (r.path == "/admin/audit") {
        std::string body =
            "<p>Every action taken in the console, newest first.</p>\n<table id=\"audit\"><tr><th>"
            "When</th><th>Who</th><th>From</th><th>Action</th><th>On</th><th>Detail</th></tr>\n";
        for (const admin::AuditEntry& e : admin::auditLog(store_, 500))
            body += "<tr><td>" + when(e.at) + "</td><td>" + htmlEscape(e.who) + "</td><td>" +
                    htmlEscape(e.client) + "</td><td>" + htmlEscape(e.action) + "</td><td>" +
                    htmlEscape(e.subject) + "</td><td>" + htmlEscape(e.detail) + "</td></tr>\n";
        body += "</table>\n";
        return html(200, "/admin/audit", "Audit log", s.csrf, body);
    }
    return html(404, "", "Not found", s.csrf, "<p>The console has no such page.</p>");
}

// ---- actions ---------------------------------------------------------------------------

namespace {

// A form that changes something: the path, the page it returns to by default, and the work.
struct Action {
    const char* path;
    const char* fallback;
    bool (*run)(Store&, const admin::Actor&, std::string_view form);
};

constexpr Action kActions[] = {
    {"/admin/players/ban", "/admin/players",
     [](Store& st, const admin::Actor& by, std::string_view f) {
         return admin::ban(st, by, toInt(field(f, "pid")));
     }},
    {"/admin/players/unban", "/admin/players",
     [](Store& st, const admin::Actor& by, std::string_view f) {
         return admin::unban(st, by, toInt(field(f, "pid")));
     }},
    {"/admin/messages/hide", "/admin/messages",
     [](Store& st, const admin::Actor& by, std::string_view f) {
         return admin::hideMessage(st, by, toInt(field(f, "id")), true);
     }},
    {"/admin/messages/unhide", "/admin/messages",
     [](Store& st, const admin::Actor& by, std::string_view f) {
         return admin::hideMessage(st, by, toInt(field(f, "id")), false);
     }},
    {"/admin/messages/delete", "/admin/messages",
     [](Store& st, const admin::Actor& by, std::string_view f) {
         return admin::deleteMessage(st, by, toInt(field(f, "id")));
     }},
    {"/admin/scores/remove", "/admin/scores",
     [](Store& st, const admin::Actor& by, std::string_view f) {
         return admin::removeScore(st, by, field(f, "game"), field(f, "did"));
     }},
};

}  // namespace

Reply AdminConsole::action(const AdminRequest& r, const admin::Session& s) {
    // Every form carries the session's token: a page of another site cannot make one.
    if (!sameSecret(s.csrf, field(r.body, "csrf")))
        return html(403, "", "Refused", s.csrf,
                    "<p class=\"problem\">The form did not come from this console session. Reload "
                    "the page and try again.</p>");
    admin::Actor by{"operator", std::string(r.client), service_.now()};
    if (r.path == "/admin/signout") {
        admin::endSession(store_, by, s.tokenHash);
        Reply out = redirect("/admin/signin");
        out.headers.emplace_back("Set-Cookie", std::string(kCookie) +
                                                   "=; Path=/admin; Max-Age=0; HttpOnly; "
                                                   "SameSite=Strict" +
                                                   (secure_ ? "; Secure" : ""));
        return out;
    }
    for (const Action& a : kActions) {
        if (r.path != a.path) continue;
        a.run(store_, by, r.body);
        // Done, or nothing left to do (a second click, another operator first): the page
        // shows the state either way.
        return redirect(backTo(field(r.body, "back"), a.fallback));
    }
    return html(404, "", "Not found", s.csrf, "<p>The console has no such action.</p>");
}

}  // namespace svc
