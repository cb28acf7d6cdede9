// The account calls: sign-up, login and logout, the profile, and the password reset (its
// mailer and the reset link's pages).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "Base64.h"
#include "Html.h"

#include "Calls.h"

namespace svc {

using namespace calls;

namespace {

constexpr Member kLogin[] = {{"uid", Type::Enc, kUid}, {"pass", Type::Enc, kPass}};
constexpr Member kPwdReset[] = {{"email", Type::Enc, kEmail}};
constexpr Member kAccount[] = {{"name", Type::Enc, kName},
                               {"email", Type::Enc, kEmail},
                               {"uid", Type::Enc, kUid},
                               {"pass", Type::Enc, kPass},
                               {"type", Type::Int, 0}};
constexpr Member kProfile[] = {{"pid", Type::Text, kPid}};
constexpr Member kUpdateProfile[] = {{"name", Type::Enc, kName},  {"email", Type::Enc, kEmail},
                                     {"pid", Type::Text, kPid},   {"pass", Type::Enc, kPass},
                                     {"city", Type::Text, kCity}, {"cont", Type::Text, kCont}};

// The fewest characters of a new password (older, shorter ones still log in).
constexpr int kPassMin = 8;
constexpr char kShortPassword[] = "a new password needs at least 8 characters";
constexpr char kLogInAgain[] = "log in again to change the password or the e-mail address";

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The reset link's pages.
constexpr HtmlTemplate kPage =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>{{title}}</title></head><body>"
    "<h1>{{title}}</h1>\n{{body}}\n</body></html>\n";
constexpr HtmlTemplate kNotValid =
    "<p>This link is not valid or has expired. Ask the game for a new one.</p>";
constexpr HtmlTemplate kResetForm =
    "<form method=\"post\" action=\"/reset\">\n<input type=\"hidden\" name=\"token\" "
    "value=\"{{token}}\">\n<label>New password (8 to 10 characters): <input type=\"password\" "
    "name=\"password\" minlength=\"8\" maxlength=\"10\" required></label>\n<button "
    "type=\"submit\">Set password</button>\n</form>";
constexpr HtmlTemplate kNotSet =
    "<p>A new password has 8 to 10 characters. Go back and try again.</p>";
constexpr HtmlTemplate kSet = "<p>Your new password is set. Log in with it in the game.</p>";

Reply page(int status, std::string_view title, const Html& body) {
    return Reply{status, kPage({{"title", title}, {"body", body}}).take(),
                 "text/html; charset=utf-8"};
}

bool validPassword(std::string_view p) {
    size_t n = utf8Chars(p);
    if (n < static_cast<size_t>(kPassMin) || n > static_cast<size_t>(kPass)) return false;
    return std::none_of(p.begin(), p.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

}  // namespace

std::span<const Service::Call> Service::accountCalls() {
    static constexpr Call kCalls[] = {
        {&webcalls::kLogin, agreed(webcalls::kLogin, kLogin), &Service::login},
        {&webcalls::kPwdReset, agreed(webcalls::kPwdReset, kPwdReset), &Service::pwdreset},
        {&webcalls::kAccount, agreed(webcalls::kAccount, kAccount), &Service::account},
        {&webcalls::kProfile, agreed(webcalls::kProfile, kProfile), &Service::profile},
        {&webcalls::kUpdateProfile, agreed(webcalls::kUpdateProfile, kUpdateProfile),
         &Service::updateprofile},
        {&webcalls::kLogout, agreed(webcalls::kLogout, {}), &Service::logout},
    };
    return kCalls;
}

Reply Service::login(Context& ctx) {
    const std::string& uid = ctx.args.text("uid");
    const std::string& pass = ctx.args.text("pass");
    const std::string uidKey = lowerAscii(uid);
    // A throttled try costs no hash; unknown user names are counted like known ones, so the
    // throttle names no accounts either. A client that has logged in to this account before
    // (it still sends that session's token) is not held back by failures from elsewhere.
    const Counters which = !uid.empty() && knownClient(uidKey, ctx.authorization)
                               ? Counters::OwnAddress
                               : Counters::All;
    if (int64_t wait = loginWait(uidKey, ctx.client, which))
        return tooMany("too many failed logins", wait);
    Rows r;
    if (!uid.empty())
        r = store_.acquire()->query("SELECT pid, pwhash, banned FROM players WHERE uid_key = ?",
                                    {uidKey});
    // An unknown user costs one verification too, so the time taken names no accounts.
    bool ok =
        verifyPassword(r.empty() ? dummyHash_ : r[0].text(1), pass) && !r.empty() && !pass.empty();
    if (!ok) {
        loginFailed(uidKey, ctx.client);
        return Out().str("pid", "").str("valid", "no").done();
    }
    int64_t pid = r[0].integer(0);
    // Told only to whoever knows the password, so it names no account to a guesser.
    if (r[0].integer(2) != 0) return error(403, kBanned);
    std::string token = randomToken();
    bool started = store_.transact([&](Connection& c) {
        // The player's row is the lock against a ban taken while the password was checked.
        Rows p = c.query(
            std::string("SELECT banned FROM players WHERE pid = ?") + store_.forUpdate(), {pid});
        if (p.empty() || p[0].integer(0) != 0) return false;
        loginSucceeded(c, uidKey, ctx.client);
        // An expired session is kept for one more lifetime: its token still names a client
        // the account knows (see knownClient).
        c.query("DELETE FROM sessions WHERE pid = ? AND expires <= ?",
                {pid, now() - config_.tokenSeconds});
        c.query("INSERT INTO sessions(token_hash, pid, expires, created) VALUES(?, ?, ?, ?)",
                {sha256Hex(token), pid, now() + config_.tokenSeconds, now()});
        return true;
    });
    if (!started) return error(403, kBanned);
    return Out().str("pid", std::to_string(pid)).str("valid", "yes").str("token", token).done();
}

Reply Service::account(Context& ctx) {
    const Args& a = ctx.args;
    if (a.text("uid").empty() || a.text("pass").empty())
        return error(200, "a user name and a password are needed");
    if (!validPassword(a.text("pass"))) return error(200, kShortPassword);
    if (!a.text("email").empty() && !validEmail(a.text("email")))
        return error(200, "the e-mail address is not valid");
    std::string hash = hashPassword(a.text("pass"));
    bool created = store_.transact([&](Connection& c) {
        Rows r = c.query(
            "INSERT INTO players(uid, uid_key, name, email, email_key, city, cont, pwhash, "
            "created) "
            "VALUES(?, ?, ?, ?, ?, '', '', ?, ?) ON CONFLICT(uid_key) DO NOTHING RETURNING pid",
            {a.text("uid"), lowerAscii(a.text("uid")), a.text("name"), a.text("email"),
             lowerAscii(a.text("email")), hash, now()});
        return !r.empty();
    });
    if (!created) return error(200, "this user name is taken");
    return Out().done();
}

Reply Service::profile(Context& ctx) {
    int64_t pid = parsePid(ctx.args.text("pid"));
    if (!pid) return error(400, "\"pid\" is not a player id");
    if (int refused = checkToken(ctx.authorization, pid))
        return error(refused, refused == 401 ? "log in first" : "this is another player's account");
    Rows r =
        store_.acquire()->query("SELECT name, email, city, cont FROM players WHERE pid = ?", {pid});
    if (r.empty()) return error(200, "unknown player");
    return Out()
        .str("city", r[0].text(2))
        .str("cont", r[0].text(3))
        .str("name", cipher_.encrypt(r[0].text(0)))
        .str("email", cipher_.encrypt(r[0].text(1)))
        .str("pass", cipher_.encrypt(""))
        .done();
}

Reply Service::updateprofile(Context& ctx) {
    const Args& a = ctx.args;
    int64_t pid = parsePid(a.text("pid"));
    if (!pid) return error(400, "\"pid\" is not a player id");
    Session me = session(ctx.authorization);
    if (!me.pid) return error(401, "log in first");
    if (me.pid != pid) return error(403, "this is another player's account");
    if (!a.text("email").empty() && !validEmail(a.text("email")))
        return error(200, "the e-mail address is not valid");
    // The profile reply never gives the password back, so an empty box keeps the old one.
    const std::string& pass = a.text("pass");
    if (!pass.empty() && !validPassword(pass)) return error(200, kShortPassword);
    const bool fresh = me.created > now() - config_.freshSessionSeconds;
    // A new password asks for a recent login before the hash is paid for.
    if (!pass.empty() && !fresh) return error(401, kLogInAgain);
    std::string hash = pass.empty() ? "" : hashPassword(pass);
    enum { Updated, NoPlayer, Stale };
    int outcome = store_.transact([&](Connection& c) {
        Rows old = c.query(
            std::string("SELECT email FROM players WHERE pid = ?") + store_.forUpdate(), {pid});
        if (old.empty()) return int{NoPlayer};
        // The password and the e-mail (where reset links go) take the account: changing
        // either needs a recent login, and ends every other session.
        bool guarded = !hash.empty() || old[0].text(0) != a.text("email");
        if (guarded && !fresh) return int{Stale};
        c.query(
            "UPDATE players SET name = ?, email = ?, email_key = ?, city = ?, cont = ?, "
            "pwhash = CASE WHEN ? = '' THEN pwhash ELSE ? END WHERE pid = ?",
            {a.text("name"), a.text("email"), lowerAscii(a.text("email")), a.text("city"),
             a.text("cont"), hash, hash, pid});
        if (guarded) {
            c.query("DELETE FROM sessions WHERE pid = ? AND token_hash <> ?", {pid, me.tokenHash});
            c.query("DELETE FROM resets WHERE pid = ?", {pid});
        }
        return int{Updated};
    });
    if (outcome == NoPlayer) return error(200, "unknown player");
    if (outcome == Stale) return error(401, kLogInAgain);
    return Out().done();
}

Reply Service::logout(Context& ctx) {
    Session me = session(ctx.authorization);
    if (!me.pid) return error(401, "log in first");
    store_.transact([&](Connection& c) {
        c.query("DELETE FROM sessions WHERE token_hash = ?", {me.tokenHash});
    });
    return Out().done();
}

Reply Service::pwdreset(Context& ctx) {
    const std::string& email = ctx.args.text("email");
    // The request does the same work whatever the address: one count for the client, then
    // the address goes to the mailer. Looking it up, its own limit and the mail happen
    // there, so neither the answer nor its time tells whether the address is known. A
    // throttled request is answered as an unknown address is, and nothing is sent.
    bool within = hitFrom("reset-client", ctx.client, config_.resetsPerHour, 3600) == 0;
    // A malformed address is answered as an unknown one is: nothing goes to the mailer.
    if (within && validEmail(email)) {
        std::lock_guard lock(mail_->mutex);
        // A full queue (the mailer cannot keep up) drops the request like a throttle does.
        if (mail_->queue.size() < 1024) mail_->queue.push_back(email);
    }
    mail_->wake.notify_one();
    return Out().done();
}

void Service::settleMail() {
    std::unique_lock lock(mail_->mutex);
    mail_->idle.wait(lock, [&] { return mail_->queue.empty() && !mail_->busy; });
}

void Service::mailer() {
    std::unique_lock lock(mail_->mutex);
    for (;;) {
        mail_->wake.wait(lock, [&] { return mail_->stopping || !mail_->queue.empty(); });
        if (mail_->queue.empty()) break;  // stopping, and every mail written
        std::string email = std::move(mail_->queue.front());
        mail_->queue.pop_front();
        mail_->busy = true;
        lock.unlock();
        try {
            sendResets(email);
        } catch (const std::exception& e) {
            // The address is never logged.
            std::fprintf(stderr, "failure on pwdreset: %s\n", e.what());
        }
        lock.lock();
        mail_->busy = false;
        if (mail_->queue.empty()) mail_->idle.notify_all();
    }
    mail_->idle.notify_all();
}

void Service::sendResets(const std::string& email) {
    const std::string key = lowerAscii(email);
    Rows players =
        store_.acquire()->query("SELECT pid, uid, email FROM players WHERE email_key = ?", {key});
    if (players.empty()) return;
    if (hit("reset-mail", key, 1, config_.resetInterval)) return;
    for (const Row& p : players) {
        // An address stored before addresses were checked goes into no mail header.
        if (!validEmail(p.text(2))) continue;
        std::string token = randomToken();
        store_.transact([&](Connection& c) {
            c.query("DELETE FROM resets WHERE expires <= ?", {now()});
            c.query("INSERT INTO resets(token_hash, pid, expires) VALUES(?, ?, ?)",
                    {sha256Hex(token), p.integer(0), now() + config_.resetSeconds});
        });
        writeResetMail(p.text(2), p.text(1), token);
    }
}

void Service::writeResetMail(const std::string& email, const std::string& uid,
                             const std::string& token) {
    namespace fs = std::filesystem;
    // The outbox holds live reset links: the user's alone.
    if (fs::create_directories(config_.outboxDir))
        fs::permissions(config_.outboxDir, fs::perms::owner_all);
    std::string link = config_.baseUrl + "/reset?token=" + token;
    std::time_t t = static_cast<std::time_t>(now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char date[64];
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    std::string id = hexEncode(randomBytes(12));
    std::string mail =
        "From: Zendrel <no-reply@zendrel.invalid>\r\n"
        "To: <" +
        email +
        ">\r\n"
        "Subject: Your Zendrel password\r\n"
        "Date: " +
        date +
        "\r\n"
        "Message-ID: <" +
        id +
        "@zendrel.invalid>\r\n"
        "MIME-Version: 1.0\r\n"
        "Content-Type: text/plain; charset=utf-8\r\n"
        "Content-Transfer-Encoding: 8bit\r\n"
        "\r\n"
        "Hello " +
        uid +
        ",\r\n"
        "\r\n"
        "To set a new password for your Zendrel account, open this link within one hour:\r\n"
        "\r\n" +
        link +
        "\r\n"
        "\r\n"
        "If you did not ask for a new password, ignore this mail.\r\n";
    // Written aside and renamed, so a reader of the outbox never sees half a mail.
    fs::path dir(config_.outboxDir);
    fs::path tmp = dir / ("." + id + ".tmp");
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw StoreError("cannot write into the outbox");
    // A full disk or a file-size limit leaves no half mail behind.
    bool ok = ::write(fd, mail.data(), mail.size()) == static_cast<ssize_t>(mail.size());
    ok = ::close(fd) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(tmp, dir / (std::to_string(t) + "-" + id + ".eml"), ec);
    if (!ok || ec) {
        fs::remove(tmp, ec);
        throw StoreError("cannot write into the outbox");
    }
}

Reply Service::resetPage(std::string_view token, std::string_view) {
    bool ok = token.size() == 64;
    if (ok) {
        Rows r =
            store_.acquire()->query("SELECT pid FROM resets WHERE token_hash = ? AND expires > ?",
                                    {sha256Hex(token), now()});
        ok = !r.empty();
    }
    if (!ok) return page(400, "Link not valid", kNotValid());
    return page(200, "Set a new Zendrel password", kResetForm({{"token", token}}));
}

Reply Service::resetSubmit(std::string_view token, std::string_view password, std::string_view) {
    const Reply notValid = page(400, "Link not valid", kNotValid());
    // The link first: a made-up token costs one look-up, never a hash.
    if (token.size() != 64 ||
        store_.acquire()
            ->query("SELECT 1 FROM resets WHERE token_hash = ? AND expires > ?",
                    {sha256Hex(token), now()})
            .empty())
        return notValid;
    if (!isUtf8(password) || !validPassword(password))
        return page(400, "Password not set", kNotSet());
    std::string hash = hashPassword(password);
    bool done = store_.transact([&](Connection& c) {
        Rows r = c.query("DELETE FROM resets WHERE token_hash = ? AND expires > ? RETURNING pid",
                         {sha256Hex(token), now()});
        if (r.empty()) return false;
        int64_t pid = r[0].integer(0);
        c.query("UPDATE players SET pwhash = ? WHERE pid = ?", {hash, pid});
        // A new password ends every session and every other reset link of the account.
        c.query("DELETE FROM sessions WHERE pid = ?", {pid});
        c.query("DELETE FROM resets WHERE pid = ?", {pid});
        return true;
    });
    if (!done) return notValid;
    return page(200, "Password set", kSet());
}

}  // namespace svc
