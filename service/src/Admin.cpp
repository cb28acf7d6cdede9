// The operator's console: its table of routes, the sign-in, the forms and the static files;
// the pages are in AdminPages.cpp.
#include "Admin.h"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "AdminPages.h"
#include "Base64.h"
#include "Html.h"

namespace svc {

using namespace console;

namespace {

// The sign-in's counters in the login throttle: no user name holds a control character, so
// no player shares them.
constexpr char kThrottleKey[] = "\x01operator";

// Nothing runs on a console page but the script it loads from here.
constexpr char kPolicy[] =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "form-action 'self'; frame-ancestors 'none'; base-uri 'none'";

// The listener sits on the document, so one handler serves the forms of every console page. It
// acts on forms that button() gave a data-confirm text; other forms go out without a question. The
// server is not told of the answer: action() handles the form in the same way either way.
constexpr char kScript[] = R"JS(// The console's script: asks before a ban or a deletion.
"use strict";
document.addEventListener("submit", function (event) {
  var ask = event.target.getAttribute("data-confirm");
  if (ask && !window.confirm(ask)) event.preventDefault();
});
)JS";

// The class names here are the ones that html(), button() and page() write into their markup, so a
// rename has to be made on both sides. Styling belongs in this sheet, because the policy's
// style-src 'self' makes browsers ignore inline style attributes.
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
    // A character that is no hex digit gives -1, which urlDecode tests for before it combines two
    // digits.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes form encoding in a single pass: "a+b%2Fc" becomes "a b/c", and "%252F" becomes "%2F",
// not "/". A percent sign without two hex digits after it is kept as it stands, so "100%" comes
// through unchanged and no input is an error.
std::string urlDecode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 &&
                   hexDigit(s[i + 2]) >= 0) {
            // For "%2F" this is 2 * 16 + 15 = 47, the code of '/'.
            out += static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
            // Skips the two digits; the loop's own step passes the percent sign.
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Splits a header such as "a=1; b=2" at the semicolons and drops the spaces before each name. The
// name has to match in full, which keeps kCookie apart from kPreCookie although one begins with
// the other. The value comes back undecoded, and a missing cookie gives "".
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

// Two empty strings do not match. Both cookieValue and field give "" for something absent, so a
// request with neither cookie nor token would otherwise pass. The lengths are compared first
// because sodium_memcmp reads the same number of bytes from both sides; its time does not depend
// on where they differ.
bool sameSecret(std::string_view a, std::string_view b) {
    return !a.empty() && a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Where a form goes back to: a console page, nothing else.
std::string backTo(std::string_view wanted, std::string_view fallback) {
    bool ok = wanted.starts_with("/admin/") && wanted.find("//") == std::string_view::npos &&
              std::all_of(wanted.begin(), wanted.end(), [](char c) {
                  // isalnum is undefined for negative values, and a plain char above 127 can be
                  // negative.
                  auto u = static_cast<unsigned char>(c);
                  return std::isalnum(u) || std::strchr("/?=&_.-%+", c) != nullptr;
              });
    return std::string(ok ? wanted : fallback);
}

// Pages and redirects both pass through here. The no-store header matters because pages hold
// player data and the session's form token, which should not be left in a cache. X-Frame-Options
// says again what frame-ancestors says, for browsers that do not know the latter.
Reply withPolicy(Reply r) {
    r.headers.emplace_back("Content-Security-Policy", kPolicy);
    r.headers.emplace_back("X-Frame-Options", "DENY");
    r.headers.emplace_back("Cache-Control", "no-store");
    r.headers.emplace_back("Referrer-Policy", "no-referrer");
    return r;
}

// Status 303 makes the browser fetch the next page with GET, so a reload after a form does not
// post the form again. The location is written into the header as given; callers pass a fixed path
// or the result of backTo.
Reply redirect(std::string location) {
    Reply r = withPolicy(Reply{303, "", "text/plain; charset=utf-8"});
    r.headers.emplace_back("Location", std::move(location));
    return r;
}

// html() compares its argument here with path to mark the current tab, so page() must pass exactly
// the text in this table. Both members go into the markup unescaped, which suits constants but not
// text from a request.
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

}  // namespace

namespace console {

// The value of `name` in a form or query ("a=1&b=2"); the first one wins.
std::string field(std::string_view form, std::string_view name) {
    // The form is split at '&' and '=' before anything is decoded, so a value that holds an
    // encoded "%26" or "%3D" stays in one piece. A missing field and an empty one both give "",
    // and callers cannot tell them apart.
    size_t pos = 0;
    while (pos <= form.size()) {
        size_t end = form.find('&', pos);
        if (end == std::string_view::npos) end = form.size();
        std::string_view pair = form.substr(pos, end - pos);
        size_t eq = pair.find('=');
        // Without '=' the position is npos, so the whole pair is taken as the name and its value
        // is empty.
        if (urlDecode(pair.substr(0, eq)) == name)
            return eq == std::string_view::npos ? "" : urlDecode(pair.substr(eq + 1));
        // After the last pair this goes one past the form's size, which ends the loop.
        pos = end + 1;
    }
    return "";
}

// The whole text must be a number that fits: "12" gives 12, while "", "12x", " 12" and an
// overflowing value give 0. Page code can therefore take 0 as "no id given".
int64_t toInt(std::string_view s) {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() ? v : 0;
}

std::string pageUrl(const AdminRequest& r) {
    std::string h(r.path);
    if (!r.query.empty()) {
        h += '?';
        h += r.query;
    }
    return h;
}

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

}  // namespace console

AdminConsole::AdminConsole(Store& store, Service& service, bool secure)
    : store_(store), service_(service), secure_(secure) {}

// The slash in the second test matters: "/administrator" is not taken for a console path.
bool AdminConsole::handles(std::string_view path) {
    return path == "/admin" || path.starts_with("/admin/");
}

// Open: anyone (the static files and the sign-in); Page: a console session; Form: a session
// and the session's token in the form, so a page of another site cannot post one.
enum class AdminConsole::Access { Open, Page, Form };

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
