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

// ---- templates -------------------------------------------------------------------------

constexpr HtmlTemplate kFrame =
    "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
    "<title>{{title}} - Zendrel console</title><link rel=\"stylesheet\" "
    "href=\"/admin/admin.css\"><script src=\"/admin/admin.js\" defer></script></head><body>\n"
    "<header><span>Zendrel console</span>{{tabs}}</header>\n<main>\n<h1>{{title}}</h1>\n"
    "{{body}}\n</main></body></html>\n";
constexpr HtmlTemplate kTab = "<a href=\"{{path}}\"{{here}}>{{title}}</a>";
constexpr HtmlTemplate kHere = " class=\"here\"";
constexpr HtmlTemplate kSignOut =
    "<form method=\"post\" action=\"/admin/signout\"><input type=\"hidden\" name=\"csrf\" "
    "value=\"{{csrf}}\"><button type=\"submit\">Sign out</button></form>";

constexpr HtmlTemplate kButton =
    "<form class=\"inline\" method=\"post\" action=\"{{action}}\"{{confirm}}><input "
    "type=\"hidden\" name=\"csrf\" value=\"{{csrf}}\"><input type=\"hidden\" name=\"back\" "
    "value=\"{{back}}\">{{fields}}<button type=\"submit\"{{danger}}>{{label}}</button></form>";
constexpr HtmlTemplate kConfirm = " data-confirm=\"{{text}}\"";
constexpr HtmlTemplate kDanger = " class=\"danger\"";
constexpr HtmlTemplate kHidden = "<input type=\"hidden\" name=\"{{name}}\" value=\"{{value}}\">";
constexpr HtmlTemplate kOff = " class=\"off\"";

constexpr HtmlTemplate kNotAllowed = "<p>The console takes GET and POST.</p>";
constexpr HtmlTemplate kSignedOut =
    "<p class=\"problem\">You are not signed in (or the session has ended). "
    "<a href=\"/admin/signin\">Sign in</a> and try again.</p>";
constexpr HtmlTemplate kStoreDown =
    "<p class=\"problem\">The service's store is not available; try again.</p>";
constexpr HtmlTemplate kRefused =
    "<p class=\"problem\">The form did not come from this console session. Reload the page and "
    "try again.</p>";
constexpr HtmlTemplate kNoPage = "<p>The console has no such page.</p>";
constexpr HtmlTemplate kNoAction = "<p>The console has no such action.</p>";

constexpr HtmlTemplate kProblem = "<p class=\"problem\">{{text}}</p>\n";
constexpr HtmlTemplate kSignInForm =
    "<form method=\"post\" action=\"/admin/signin\"><input type=\"hidden\" name=\"csrf\" "
    "value=\"{{csrf}}\"><p><label>Operator secret: <input type=\"password\" name=\"secret\" "
    "id=\"secret\" autocomplete=\"current-password\" autofocus required size=\"70\"></label></p>"
    "<p><button type=\"submit\" id=\"signin\">Sign in</button></p></form>\n"
    "<p>The secret is in the file <code>admin-secret</code> of the service's data folder, "
    "written by the first service that started on this store.</p>";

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

// A whole console page; `csrf` empty: the signed-out frame, without the tabs.
Reply html(int status, std::string_view here, std::string_view title, std::string_view csrf,
           const Html& body) {
    Html tabs;
    if (!csrf.empty()) {
        const Html here_ = kHere();
        for (const Tab& t : kTabs)
            tabs += kTab(
                {{"path", t.path}, {"here", here == t.path ? here_ : Html()}, {"title", t.title}});
        tabs += kSignOut({{"csrf", csrf}});
    }
    Html out = kFrame({{"title", title}, {"tabs", tabs}, {"body", body}});
    return withPolicy(Reply{status, out.take(), "text/html; charset=utf-8"});
}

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

// The page a form on it returns to: itself, with its query.
std::string pageUrl(const AdminRequest& r) {
    std::string h(r.path);
    if (!r.query.empty()) {
        h += '?';
        h += r.query;
    }
    return h;
}

}  // namespace

AdminConsole::AdminConsole(Store& store, Service& service, bool secure)
    : store_(store), service_(service), secure_(secure) {}

bool AdminConsole::handles(std::string_view path) {
    return path == "/admin" || path.starts_with("/admin/");
}

// Open: anyone (the static files and the sign-in); Page: a console session; Form: a session
// and the session's token in the form, so a page of another site cannot post one.
enum class AdminConsole::Access { Open, Page, Form };

struct AdminConsole::Visit {
    const AdminRequest& r;
    const admin::Session* s;  // null on an open route
    const Route& route;
};

struct AdminConsole::Route {
    const char* method;
    const char* path;
    Access access;
    Reply (AdminConsole::*handler)(const Visit&);
    // A form that changes the store (handler `change`): the change, and the page it returns
    // to unless the form names one of its own.
    bool (*change)(Store&, const admin::Actor&, std::string_view form) = nullptr;
    const char* fallback = nullptr;
};

const AdminConsole::Route AdminConsole::kRoutes[] = {
    {"GET", "/admin/admin.js", Access::Open, &AdminConsole::script},
    {"GET", "/admin/admin.css", Access::Open, &AdminConsole::style},
    {"GET", "/admin/signin", Access::Open, &AdminConsole::signInForm},
    {"POST", "/admin/signin", Access::Open, &AdminConsole::signIn},
    {"GET", "/admin", Access::Page, &AdminConsole::home},
    {"GET", "/admin/", Access::Page, &AdminConsole::home},
    {"GET", "/admin/players", Access::Page, &AdminConsole::players},
    {"GET", "/admin/messages", Access::Page, &AdminConsole::messages},
    {"GET", "/admin/scores", Access::Page, &AdminConsole::scores},
    {"GET", "/admin/health", Access::Page, &AdminConsole::health},
    {"GET", "/admin/audit", Access::Page, &AdminConsole::audit},
    {"POST", "/admin/signout", Access::Form, &AdminConsole::signOut},
    {"POST", "/admin/players/ban", Access::Form, &AdminConsole::change,
     [](Store& st, const admin::Actor& by, std::string_view f) {
         return admin::ban(st, by, toInt(field(f, "pid")));
     },
     "/admin/players"},
    {"POST", "/admin/players/unban", Access::Form, &AdminConsole::change,
     [](Store& st, const admin::Actor& by, std::string_view f) {
         return admin::unban(st, by, toInt(field(f, "pid")));
     },
     "/admin/players"},
    {"POST", "/admin/messages/hide", Access::Form, &AdminConsole::change,
     [](Store& st, const admin::Actor& by, std::string_view f) {
         return admin::hideMessage(st, by, toInt(field(f, "id")), true);
     },
     "/admin/messages"},
    {"POST", "/admin/messages/unhide", Access::Form, &AdminConsole::change,
     [](Store& st, const admin::Actor& by, std::string_view f) {
         return admin::hideMessage(st, by, toInt(field(f, "id")), false);
     },
     "/admin/messages"},
    {"POST", "/admin/messages/delete", Access::Form, &AdminConsole::change,
     [](Store& st, const admin::Actor& by, std::string_view f) {
         return admin::deleteMessage(st, by, toInt(field(f, "id")));
     },
     "/admin/messages"},
    {"POST", "/admin/scores/remove", Access::Form, &AdminConsole::change,
     [](Store& st, const admin::Actor& by, std::string_view f) {
         return admin::removeScore(st, by, field(f, "game"), field(f, "did"));
     },
     "/admin/scores"},
};

Reply AdminConsole::handle(const AdminRequest& r) {
    try {
        const Route* route = nullptr;
        for (const Route& x : kRoutes)
            if (r.method == x.method && r.path == x.path) route = &x;
        if (route && route->access == Access::Open)
            return (this->*route->handler)({r, nullptr, *route});
        if (r.method != "GET" && r.method != "POST") {
            Reply no = html(405, "", "Not allowed", "", kNotAllowed());
            no.headers.emplace_back("Allow", "GET, POST");
            return no;
        }
        admin::Session s =
            admin::findSession(store_, cookieValue(r.cookie, kCookie), service_.now());
        if (!s.valid) {
            if (r.method == "GET") return redirect("/admin/signin");
            return html(403, "", "Signed out", "", kSignedOut());
        }
        // Every form carries the session's token: a page of another site cannot make one.
        if (r.method == "POST" && !sameSecret(s.csrf, field(r.body, "csrf")))
            return html(403, "", "Refused", s.csrf, kRefused());
        if (!route)
            return html(404, "", "Not found", s.csrf, r.method == "POST" ? kNoAction() : kNoPage());
        return (this->*route->handler)({r, &s, *route});
    } catch (const StoreError& e) {
        std::fprintf(stderr, "storage error on the console: %s\n", e.what());
        return html(503, "", "Store not available", "", kStoreDown());
    }
}

Reply AdminConsole::script(const Visit&) {
    return Reply{200, kScript, "text/javascript; charset=utf-8"};
}

Reply AdminConsole::style(const Visit&) {
    return Reply{200, kStyle, "text/css; charset=utf-8"};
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
    Html body;
    if (!problem.empty()) body += kProblem({{"text", problem}});
    body += kSignInForm({{"csrf", pre}});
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

Reply AdminConsole::signInForm(const Visit& v) {
    return signInPage(v.r, "", 200);
}

Reply AdminConsole::signIn(const Visit& v) {
    return signIn(v.r);
}

// ---- pages -----------------------------------------------------------------------------

Reply AdminConsole::home(const Visit&) {
    return redirect("/admin/players");
}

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

// ---- forms -----------------------------------------------------------------------------

Reply AdminConsole::signOut(const Visit& v) {
    admin::endSession(store_, {"operator", std::string(v.r.client), service_.now()},
                      v.s->tokenHash);
    Reply out = redirect("/admin/signin");
    out.headers.emplace_back("Set-Cookie", std::string(kCookie) +
                                               "=; Path=/admin; Max-Age=0; HttpOnly; "
                                               "SameSite=Strict" +
                                               (secure_ ? "; Secure" : ""));
    return out;
}

Reply AdminConsole::change(const Visit& v) {
    v.route.change(store_, {"operator", std::string(v.r.client), service_.now()}, v.r.body);
    // Done, or nothing left to do (a second click, another operator first): the page shows
    // the state either way.
    return redirect(backTo(field(v.r.body, "back"), v.route.fallback));
}

}  // namespace svc
