// The catalogue's handlers, the checks every request passes before its handler runs, and
// the password reset pages.
#include "Service.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include "common/RapidJson.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <span>
#include <thread>

#include "Base64.h"
#include "Html.h"
#include "Ranks.h"
#include "common/WebCalls.h"

namespace svc {

namespace {

// ---- members of a request ------------------------------------------------------------

enum class Type { Text, Enc, Int, Number };
enum Flags : unsigned {
    kNone = 0,
    kIdent = 1,      // letters, digits, '_', '-', '.': game codes, device ids, reports
    kMultiline = 2,  // line feeds and tabs allowed (forum messages)
    kBase64 = 4,     // the standard Base64 alphabet only (opaque records)
};

struct Member {
    const char* name;
    Type type;
    int maxChars;  // text: the most characters (after deciphering, for Enc)
    unsigned flags = kNone;
};

// The longest text the game's edit boxes let a player type, and a few of our own.
constexpr int kUid = 10, kPass = 10, kName = 20, kEmail = 64, kCity = 16, kCont = 16;
constexpr int kGame = 32, kPid = 20, kDid = 64, kReport = 16, kRecord = 8192, kMessage = 500,
              kKey = 64;
constexpr size_t kCipherTextMax = 1024;  // an enciphered member's own text, before deciphering
// The fewest characters of a new password (older, shorter ones still log in).
constexpr int kPassMin = 8;
constexpr char kShortPassword[] = "a new password needs at least 8 characters";
constexpr char kLogInAgain[] = "log in again to change the password or the e-mail address";
constexpr char kBanned[] = "this account is banned";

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

size_t utf8Chars(std::string_view s) {
    return static_cast<size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

// A member's name in quotes, for error texts.
std::string quotedName(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    out += name;
    out += '"';
    return out;
}

// The reason a text breaks its member's rules, or "" when it keeps them.
std::string textFault(const Member& m, std::string_view s) {
    if (utf8Chars(s) > static_cast<size_t>(m.maxChars)) {
        std::string why = quotedName(m.name);
        why += " is longer than ";
        why += std::to_string(m.maxChars);
        why += " characters";
        return why;
    }
    for (unsigned char c : s) {
        bool ok;
        if (m.flags & kIdent)
            ok = std::isalnum(c) || c == '_' || c == '-' || c == '.';
        else if (m.flags & kBase64)
            ok = std::isalnum(c) || c == '+' || c == '/' || c == '=';
        else if (m.flags & kMultiline)
            ok = c >= 0x20 || c == '\n' || c == '\t';
        else
            ok = c >= 0x20 && c != 0x7f;
        if (!ok) return quotedName(m.name) + " holds a character it may not hold";
    }
    return "";
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A player id as the game sends it: decimal digits, no sign, not zero.
int64_t parsePid(std::string_view s) {
    int64_t v = 0;
    if (s.empty() || s.size() > 18) return 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v <= 0) return 0;
    return v;
}

std::string shortest(double v) {
    char buf[40];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : "0";
}

// ---- replies ---------------------------------------------------------------------------

// A success reply under construction: "status" and "error" first, then the call's members.
class Out {
  public:
    Out() : w_(sb_) {
        w_.StartObject();
        str("status", "success");
        str("error", "");
    }
    Out& str(const char* k, std::string_view v) {
        w_.Key(k);
        w_.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
        return *this;
    }
    Out& num(const char* k, int64_t v) {
        w_.Key(k);
        w_.Int64(v);
        return *this;
    }
    rapidjson::Writer<rapidjson::StringBuffer>& raw() { return w_; }
    Reply done() {
        w_.EndObject();
        return Reply{200, sb_.GetString()};
    }

  private:
    rapidjson::StringBuffer sb_;
    rapidjson::Writer<rapidjson::StringBuffer> w_;
};

Reply page(int status, std::string_view title, std::string_view bodyHtml) {
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                       htmlEscape(title) + "</title></head><body><h1>" + htmlEscape(title) +
                       "</h1>\n" + std::string(bodyHtml) + "\n</body></html>\n";
    return Reply{status, std::move(html), "text/html; charset=utf-8"};
}

bool validPassword(std::string_view p) {
    size_t n = utf8Chars(p);
    if (n < static_cast<size_t>(kPassMin) || n > static_cast<size_t>(kPass)) return false;
    return std::none_of(p.begin(), p.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

bool isUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (!n || i + n > s.size()) return false;
        uint32_t cp = n == 1 ? c : c & (0x7f >> n);
        for (size_t k = 1; k < n; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xc0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3f);
        }
        constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += n;
    }
    return true;
}

}  // namespace

// ---- the parsed request -----------------------------------------------------------------

struct Service::Args {
    std::span<const Member> members;
    std::vector<std::string> texts;
    std::vector<int64_t> ints;
    std::vector<double> numbers;

    size_t at(std::string_view name) const {
        for (size_t i = 0; i < members.size(); ++i)
            if (name == members[i].name) return i;
        std::abort();  // a handler asked for a member its table does not list
    }
    const std::string& text(std::string_view n) const { return texts[at(n)]; }
    int64_t integer(std::string_view n) const { return ints[at(n)]; }
    double number(std::string_view n) const { return numbers[at(n)]; }
};

struct Service::Context {
    Args args;
    std::string_view authorization;
    std::string_view client;
};

struct Service::Call {
    const webcalls::Call* api;  // the path and command
    std::span<const Member> members;
    Reply (Service::*handler)(Context&);
};

namespace {

// A handler's members as the catalogue lists them: the same names, kinds and order.
consteval std::span<const Member> agreed(const webcalls::Call& api, std::span<const Member> mine) {
    if (api.members.size() != mine.size()) throw "the handler's members differ from the catalogue";
    for (std::size_t i = 0; i < mine.size(); ++i)
        if (std::string_view(api.members[i].name) != mine[i].name ||
            static_cast<int>(api.members[i].kind) != static_cast<int>(mine[i].type))
            throw "the handler's members differ from the catalogue";
    return mine;
}

}  // namespace

const Service::Call Service::kCalls[] = {
    {&webcalls::kLogin, agreed(webcalls::kLogin, kLogin), &Service::login},
    {&webcalls::kPwdReset, agreed(webcalls::kPwdReset, kPwdReset), &Service::pwdreset},
    {&webcalls::kAccount, agreed(webcalls::kAccount, kAccount), &Service::account},
    {&webcalls::kProfile, agreed(webcalls::kProfile, kProfile), &Service::profile},
    {&webcalls::kUpdateProfile, agreed(webcalls::kUpdateProfile, kUpdateProfile),
     &Service::updateprofile},
    {&webcalls::kDevKey, agreed(webcalls::kDevKey, kDevKey), &Service::devkey},
    {&webcalls::kMyRank, agreed(webcalls::kMyRank, kMyRank), &Service::myrank},
    {&webcalls::kTopScores, agreed(webcalls::kTopScores, kTopScores), &Service::topscores},
    {&webcalls::kBackup, agreed(webcalls::kBackup, kBackup), &Service::backup},
    {&webcalls::kActivate, agreed(webcalls::kActivate, kActivate), &Service::activate},
    {&webcalls::kRestore, agreed(webcalls::kRestore, kRestore), &Service::restore},
    {&webcalls::kMessages, agreed(webcalls::kMessages, kMessages), &Service::messages},
    {&webcalls::kMessagePost, agreed(webcalls::kMessagePost, kMessagePost), &Service::messagepost},
    {&webcalls::kReferralBonus, agreed(webcalls::kReferralBonus, kReferral),
     &Service::referralbonus},
    {&webcalls::kLogout, agreed(webcalls::kLogout, {}), &Service::logout},
};

// The reset mails waiting for the mailer thread.
struct Service::Mailer {
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<std::string> queue;  // e-mail addresses as typed
    bool busy = false, stopping = false;
    std::thread thread;
};

Service::Service(Store& store, const KeyPair& keys, Config config)
    : store_(store),
      ranks_(std::make_unique<ranks::Index>(store)),
      cipher_(keys),
      config_(std::move(config)) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    if (!config_.now)
        config_.now = [] {
            return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count());
        };
    unsigned slots = std::max(2u, std::thread::hardware_concurrency() / 2);
    hashing_ = std::make_unique<std::counting_semaphore<>>(slots);
    dummyHash_ = hashPassword(hexEncode(randomBytes(8)));
    mail_ = std::make_unique<Mailer>();
    mail_->thread = std::thread([this] { mailer(); });
}

Service::~Service() {
    {
        std::lock_guard lock(mail_->mutex);
        mail_->stopping = true;
    }
    mail_->wake.notify_all();
    mail_->thread.join();
}

Reply Service::error(int status, std::string_view reason) {
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    w.StartObject();
    w.Key("status");
    w.String("error");
    w.Key("error");
    w.String(reason.data(), static_cast<rapidjson::SizeType>(reason.size()));
    w.EndObject();
    return Reply{status, sb.GetString()};
}

bool Service::knows(std::string_view path) const {
    return std::any_of(std::begin(kCalls), std::end(kCalls),
                       [&](const Call& c) { return path == c.api->path; });
}

Reply Service::call(std::string_view path, std::string_view body, std::string_view authorization,
                    std::string_view client) {
    const Call* call = nullptr;
    for (const Call& c : kCalls)
        if (path == c.api->path) call = &c;
    if (!call) return error(404, "unknown path");
    if (body.empty()) return error(400, "the request has no body");
    if (body.size() > 64 * 1024) return error(413, "the request body is larger than 64 KiB");

    rapidjson::Document doc;
    // Iterative: deep nesting cannot exhaust the stack. UTF-8 is checked while parsing, and
    // numbers are read exactly (a score must keep every bit).
    const rapidjson::ParseResult parsed =
        rapidjsonfix::parseExactNumbers<rapidjson::kParseIterativeFlag |
                                        rapidjson::kParseValidateEncodingFlag>(doc, body.data(),
                                                                               body.size());
    if (parsed.IsError()) return error(400, "the body is not JSON");
    if (!doc.IsObject()) return error(400, "the body is not a JSON object");

    Context ctx;
    ctx.authorization = authorization;
    ctx.client = client;
    Args& a = ctx.args;
    a.members = call->members;
    a.texts.resize(a.members.size());
    a.ints.resize(a.members.size());
    a.numbers.resize(a.members.size());
    for (size_t i = 0; i < a.members.size(); ++i) {
        const Member& m = a.members[i];
        auto it = doc.FindMember(m.name);
        const std::string quoted = quotedName(m.name);
        if (it == doc.MemberEnd()) return error(400, "the member " + quoted + " is missing");
        const rapidjson::Value& v = it->value;
        switch (m.type) {
            case Type::Text:
            case Type::Enc: {
                if (!v.IsString()) return error(400, quoted + " must be a text");
                std::string_view s(v.GetString(), v.GetStringLength());
                if (m.type == Type::Enc) {
                    if (s.size() > kCipherTextMax) return error(400, quoted + " is too long");
                    auto plain = cipher_.decrypt(s);
                    if (!plain) return error(400, quoted + " is not a valid cipher text");
                    if (!isUtf8(*plain)) return error(400, quoted + " is not valid UTF-8");
                    a.texts[i] = std::move(*plain);
                } else {
                    a.texts[i] = std::string(s);
                }
                if (std::string fault = textFault(m, a.texts[i]); !fault.empty())
                    return error(400, fault);
                break;
            }
            case Type::Int:
                if (!v.IsInt()) return error(400, quoted + " must be an integer");
                a.ints[i] = v.GetInt();
                break;
            case Type::Number:
                if (!v.IsNumber() || !std::isfinite(v.GetDouble()))
                    return error(400, quoted + " must be a finite number");
                a.numbers[i] = v.GetDouble();
                break;
        }
    }
    try {
        return (this->*call->handler)(ctx);
    } catch (const StoreError& e) {
        std::fprintf(stderr, "storage error on %s: %s\n", call->api->command, e.what());
        return error(503, "the service's storage is not available");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failure on %s: %s\n", call->api->command, e.what());
        return error(500, "the service failed");
    }
}

// ---- passwords and tokens --------------------------------------------------------------

std::string Service::hashPassword(std::string_view password) {
    char out[crypto_pwhash_STRBYTES];
    hashing_->acquire();
    int rc = crypto_pwhash_str(out, password.data(), password.size(), config_.opsLimit,
                               config_.memLimit);
    hashing_->release();
    ++hashes_;
    if (rc != 0) throw StoreError("password hashing ran out of memory", true);
    return out;
}

bool Service::verifyPassword(const std::string& hash, std::string_view password) {
    hashing_->acquire();
    int rc = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size());
    hashing_->release();
    ++hashes_;
    return rc == 0;
}

Service::Session Service::session(std::string_view authorization) {
    constexpr std::string_view kBearer = "Bearer ";
    if (!authorization.starts_with(kBearer)) return {};
    std::string_view token = authorization.substr(kBearer.size());
    if (token.size() != 64 || !std::all_of(token.begin(), token.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c));
        }))
        return {};
    std::string hash = sha256Hex(token);
    Rows r = store_.acquire()->query(
        "SELECT pid, created FROM sessions WHERE token_hash = ? AND expires > ?", {hash, now()});
    if (r.empty()) return {};
    return {r[0].integer(0), r[0].integer(1), std::move(hash)};
}

int Service::checkToken(std::string_view authorization, int64_t pid) {
    int64_t owner = tokenOwner(authorization);
    if (!owner) return 401;
    return owner == pid ? 0 : 403;
}

// ---- throttles -------------------------------------------------------------------------
//
// Kept in the store, so every process on one PostgreSQL database counts the same hits. A
// row is a scope and a subject (an address, an account): a rate limit keeps its hits in the
// window that ends at `until`; a login counter keeps its failures, the time the next try may
// come (`until`) and the last failure (`seen`).

namespace {

constexpr int64_t kForgetSeconds = 86400;  // a counter quiet this long starts again from 0

Reply tooMany(std::string_view what, int64_t wait) {
    Reply r = Service::error(429, std::string(what) + "; try again in " + std::to_string(wait) +
                                      (wait == 1 ? " second" : " seconds"));
    r.retryAfter = wait;
    return r;
}

// The wait after `failures` failures when `free` go by: 1 s, doubling, at most `most`.
int64_t delayAfter(int64_t failures, int64_t free, int64_t most) {
    if (failures < free) return 0;
    int64_t doublings = std::min<int64_t>(failures - free, 30);
    return std::min<int64_t>(int64_t{1} << doublings, most);
}

std::string pairKey(std::string_view uidKey, std::string_view client) {
    std::string k(uidKey);
    k += '\n';  // a user name holds no control character
    k += client;
    return k;
}

}  // namespace

int64_t Service::hit(const char* scope, std::string_view subject, int64_t limit, int64_t window) {
    if (limit <= 0 || window <= 0) return 0;
    int64_t t = now();
    Rows r = store_.transact([&](Connection& c) {
        // A new window starts when the last has ended; the count and the check are one step.
        Rows hits = c.query(
            "INSERT INTO throttles(scope, subject, hits, until, seen) VALUES(?, ?, 1, ?, ?) "
            "ON CONFLICT(scope, subject) DO UPDATE SET "
            "hits = CASE WHEN throttles.until <= excluded.seen THEN 1 ELSE throttles.hits + 1 END, "
            "until = CASE WHEN throttles.until <= excluded.seen THEN excluded.until "
            "ELSE throttles.until END, seen = excluded.seen RETURNING hits, until",
            {std::string(scope), std::string(subject), t + window, t});
        // Once a window, counters quiet for a day go.
        if (!hits.empty() && hits[0].integer(0) == 1)
            c.query("DELETE FROM throttles WHERE seen <= ?", {t - kForgetSeconds});
        return hits;
    });
    if (r.empty() || r[0].integer(0) <= limit) return 0;
    return std::max<int64_t>(1, r[0].integer(1) - t);
}

int64_t Service::loginWait(std::string_view uidKey, std::string_view client) {
    Rows r = store_.acquire()->query(
        "SELECT MAX(until) FROM throttles WHERE seen > ? AND ((scope = 'login-pair' AND subject = "
        "?) OR (scope = 'login-account' AND subject = ?) OR (scope = 'login-address' AND "
        "subject = ?))",
        {now() - kForgetSeconds, pairKey(uidKey, client), std::string(uidKey),
         std::string(client)});
    int64_t until = r.empty() ? 0 : r[0].integer(0);
    return until > now() ? until - now() : 0;
}

void Service::loginFailed(std::string_view uidKey, std::string_view client) {
    int64_t t = now();
    const std::pair<const char*, std::string> counters[] = {
        {"login-pair", pairKey(uidKey, client)},
        {"login-account", std::string(uidKey)},
        {"login-address", std::string(client)},
    };
    const int64_t free[] = {config_.loginTriesPair, config_.loginTriesAccount,
                            config_.loginTriesAddress};
    store_.transact([&](Connection& c) {
        c.query("DELETE FROM throttles WHERE seen <= ?", {t - kForgetSeconds});
        for (size_t i = 0; i < std::size(counters); ++i) {
            Rows r = c.query(
                "INSERT INTO throttles(scope, subject, hits, until, seen) VALUES(?, ?, 1, 0, ?) "
                "ON CONFLICT(scope, subject) DO UPDATE SET hits = throttles.hits + 1, "
                "seen = excluded.seen RETURNING hits",
                {std::string(counters[i].first), counters[i].second, t});
            int64_t failures = r.empty() ? 1 : r[0].integer(0);
            int64_t wait = delayAfter(failures, free[i], config_.loginDelayMax);
            if (wait > 0)
                c.query("UPDATE throttles SET until = ? WHERE scope = ? AND subject = ?",
                        {t + wait, std::string(counters[i].first), counters[i].second});
        }
    });
}

void Service::loginSucceeded(Connection& c, std::string_view uidKey, std::string_view client) {
    // The owner has shown the password: the account's counters start again. The address's
    // does not, or an attacker's own account would wipe it between guesses.
    c.query(
        "DELETE FROM throttles WHERE (scope = 'login-pair' AND subject = ?) OR "
        "(scope = 'login-account' AND subject = ?)",
        {pairKey(uidKey, client), std::string(uidKey)});
}

void Service::loginCleared(std::string_view uidKey, std::string_view client) {
    store_.transact([&](Connection& c) { loginSucceeded(c, uidKey, client); });
}

// ---- accounts --------------------------------------------------------------------------

Reply Service::login(Context& ctx) {
    const std::string& uid = ctx.args.text("uid");
    const std::string& pass = ctx.args.text("pass");
    const std::string uidKey = lowerAscii(uid);
    // A throttled try costs no hash; unknown user names are counted like known ones, so the
    // throttle names no accounts either.
    if (int64_t wait = loginWait(uidKey, ctx.client))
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
        c.query("DELETE FROM sessions WHERE pid = ? AND expires <= ?", {pid, now()});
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
    if (!a.text("email").empty() && a.text("email").find('@') == std::string::npos)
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
    if (!a.text("email").empty() && a.text("email").find('@') == std::string::npos)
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
    bool within = hit("reset-client", ctx.client, config_.resetsPerHour, 3600) == 0;
    if (within && !email.empty()) {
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
    if (!ok)
        return page(400, "Link not valid",
                    "<p>This link is not valid or has expired. Ask the game for a new one.</p>");
    std::string form =
        "<form method=\"post\" action=\"/reset\">\n"
        "<input type=\"hidden\" name=\"token\" value=\"" +
        htmlEscape(token) +
        "\">\n"
        "<label>New password (8 to 10 characters): "
        "<input type=\"password\" name=\"password\" minlength=\"8\" maxlength=\"10\" "
        "required></label>\n"
        "<button type=\"submit\">Set password</button>\n</form>";
    return page(200, "Set a new Zendrel password", form);
}

Reply Service::resetSubmit(std::string_view token, std::string_view password, std::string_view) {
    const Reply notValid =
        page(400, "Link not valid",
             "<p>This link is not valid or has expired. Ask the game for a new one.</p>");
    // The link first: a made-up token costs one look-up, never a hash.
    if (token.size() != 64 ||
        store_.acquire()
            ->query("SELECT 1 FROM resets WHERE token_hash = ? AND expires > ?",
                    {sha256Hex(token), now()})
            .empty())
        return notValid;
    if (!isUtf8(password) || !validPassword(password))
        return page(400, "Password not set",
                    "<p>A new password has 8 to 10 characters. Go back and try again.</p>");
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
    return page(200, "Password set",
                "<p>Your new password is set. Log in with it in the game.</p>");
}

// ---- leaderboards ----------------------------------------------------------------------

namespace {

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

Reply Service::devkey(Context& ctx) {
    if (int64_t wait = hit("devkey", ctx.client, config_.devkeysPerHour, 3600))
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
        std::vector<Param> p{game};
        if (report->periodColumn) p.push_back(period);
        p.insert(p.end(), more.begin(), more.end());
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

// ---- backup and restore ----------------------------------------------------------------

Reply Service::backup(Context& ctx) {
    if (int64_t wait = hit("backup", ctx.client, config_.backupsPerMinute, 60))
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
    int64_t pid = parsePid(a.text("pid"));
    if (!pid) return error(400, "\"pid\" is not a player id");
    if (int refused = checkToken(ctx.authorization, pid))
        return error(refused, refused == 401 ? "log in first" : "this is another player's account");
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
    int64_t pid = parsePid(a.text("pid"));
    if (!pid) return error(400, "\"pid\" is not a player id");
    if (int refused = checkToken(ctx.authorization, pid))
        return error(refused, refused == 401 ? "log in first" : "this is another player's account");
    Rows r = store_.acquire()->query("SELECT data FROM backups WHERE game = ? AND pid = ?",
                                     {a.text("game"), pid});
    if (r.empty()) return error(200, "no backup for this player");
    return Out().str("backup", r[0].text(0)).done();
}

// ---- forum and feedback ----------------------------------------------------------------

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
