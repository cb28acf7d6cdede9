// The calls' dispatch: the checks every request passes before its handler (in the file of its
// part) runs, and what the parts share: passwords, sessions and the throttles.
#include "Service.h"

#include <arpa/inet.h>
#include <sodium.h>
#include "common/RapidJson.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <span>
#include <thread>

#include "Base64.h"
#include "Calls.h"
#include "Ranks.h"
#include "common/WebCalls.h"

namespace svc {

namespace calls {

// Counts the bytes that do not have the form 10xxxxxx, which is one for each code point of valid
// UTF-8: "é" is 0xC3 0xA9 and counts as 1. On malformed text the number means little, so callers
// check the encoding first. A separate combining accent counts as a character of its own.
size_t utf8Chars(std::string_view s) {
    return static_cast<size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

// Reads the sequence length n from the leading bits, then builds the code point. For "é", 0xC3 >>
// 5 is 6, so n is 2; the mask 0x7f >> 2 = 0x1f leaves 3; the next byte 0xA9 adds 0x29, and 3 << 6
// | 0x29 = 0xE9. An empty text is valid.
bool isUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // n is 0 for a byte that cannot start a character, such as a stray 10xxxxxx. The second
        // test catches a character cut off at the end and must come before the inner loop, which
        // would otherwise read past the text.
        if (!n || i + n > s.size()) return false;
        uint32_t cp = n == 1 ? c : c & (0x7f >> n);
        for (size_t k = 1; k < n; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xc0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3f);
        }
        // The smallest code point that needs n bytes, indexed by n. It refuses overlong forms:
        // 0xC0 0x80 decodes to 0 with n = 2, which is below 0x80. Surrogates and values above
        // 0x10ffff are refused on the next line.
        constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += n;
    }
    return true;
}

// A player id as the game sends it: decimal digits, no sign, not zero.
int64_t parsePid(std::string_view s) {
    // The result 0 stands for "not a player id". 18 digits is the cap because any such number fits
    // in an int64_t. from_chars reads a minus sign, so "-5" is parsed and then refused by v <= 0;
    // "12x" is refused because p stops before the end; "007" is accepted as 7.
    int64_t v = 0;
    if (s.empty() || s.size() > 18) return 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v <= 0) return 0;
    return v;
}

Reply tooMany(std::string_view what, int64_t wait) {
    // The number in the text and retryAfter are the same wait in seconds, for example "too many
    // failed logins; try again in 8 seconds".
    Reply r = Service::error(429, std::string(what) + "; try again in " + std::to_string(wait) +
                                      (wait == 1 ? " second" : " seconds"));
    r.retryAfter = wait;
    return r;
}

}  // namespace calls

using namespace calls;

namespace {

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
    // The limit is in characters, so a text of 20 characters passes a limit of 20 even when it
    // takes up to 80 bytes. Storage or buffers must not be sized from maxChars as if it were
    // bytes.
    if (utf8Chars(s) > static_cast<size_t>(m.maxChars)) {
        std::string why = quotedName(m.name);
        why += " is longer than ";
        why += std::to_string(m.maxChars);
        why += " characters";
        return why;
    }
    // The unsigned type matters: std::isalnum is undefined for negative values, and with a signed
    // char the bytes of a multi-byte character would compare below 0x20 and be refused as control
    // characters.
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
        // The message names the member but never repeats the text, which may be a deciphered
        // password.
        if (!ok) return quotedName(m.name) + " holds a character it may not hold";
    }
    return "";
}

}  // namespace

Service::Service(Store& store, const KeyPair& keys, Config config)
    : store_(store),
      ranks_(std::make_unique<ranks::Index>(store)),
      cipher_(keys),
      config_(std::move(config)) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    // Each part's table names its own calls: one left out of every part is caught at start.
    for (const webcalls::Call* c : webcalls::kCatalogue)
        if (!find(c->path)) throw std::logic_error(std::string("no handler for ") + c->command);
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
        // The flag is set under the mutex so that the mailer cannot test it, find it false and
        // begin to wait just after the notification went out.
        std::lock_guard lock(mail_->mutex);
        mail_->stopping = true;
    }
    mail_->wake.notify_all();
    // mailer() leaves its loop only when the queue is empty, so this waits until the mails already
    // accepted have been tried. It must end before the members the thread uses are destroyed.
    mail_->thread.join();
}

// Writes "status" and "error" in the same places as Out does, so a client can read both replies
// alike. The HTTP status is separate: handlers pass 200 for refusals such as a taken user name,
// and the client has to look at "status" to see them.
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

bool Service::hashes(std::string_view path) {
    static constexpr std::string_view kHashing[] = {webcalls::kLogin.path, webcalls::kAccount.path,
                                                    webcalls::kUpdateProfile.path, "/reset"};
    return std::find(std::begin(kHashing), std::end(kHashing), path) != std::end(kHashing);
}

std::string addressGroup(std::string_view address) {
    in6_addr a{};
    const std::string text(address);
    if (address.find(':') == std::string_view::npos || inet_pton(AF_INET6, text.c_str(), &a) != 1)
        return text;
    std::memset(a.s6_addr + 8, 0, 8);
    char out[INET6_ADDRSTRLEN];
    inet_ntop(AF_INET6, &a, out, sizeof out);
    return std::string(out) + "/64";
}

bool validEmail(std::string_view email) {
    size_t at = email.find('@');
    if (at == 0 || at == email.npos || at + 1 == email.size() ||
        email.find('@', at + 1) != email.npos)
        return false;
    return std::none_of(email.begin(), email.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f || c == '<' || c == '>' || c == ',';
    });
}

const Service::Call* Service::find(std::string_view path) {
    for (auto part : {accountCalls(), scoreCalls(), backupCalls(), forumCalls()})
        for (const Call& c : part)
            if (path == c.api->path) return &c;
    return nullptr;
}

bool Service::knows(std::string_view path) const {
    return find(path) != nullptr;
}

Reply Service::call(std::string_view path, std::string_view body, std::string_view authorization,
                    std::string_view client) {
    const Call* call = find(path);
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
    // The result is a NUL-terminated text that holds the salt and the cost settings beside the
    // hash. Verification reads them from there, so changing opsLimit or memLimit later leaves
    // stored hashes usable.
    char out[crypto_pwhash_STRBYTES];
    // Waits for a free slot. Nothing between acquire and release can throw, and it has to stay so,
    // or a slot would be lost for good; that is why the result is tested only after the release.
    hashing_->acquire();
    int rc = crypto_pwhash_str(out, password.data(), password.size(), config_.opsLimit,
                               config_.memLimit);
    hashing_->release();
    ++hashes_;
    if (rc != 0) throw StoreError("password hashing ran out of memory", true);
    return out;
}

bool Service::verifyPassword(const std::string& hash, std::string_view password) {
    // Shares its slots with hashPassword, so logins and new passwords together stay under one
    // limit. A false result covers a wrong password as well as a verification that could not run.
    hashing_->acquire();
    int rc = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size());
    hashing_->release();
    ++hashes_;
    return rc == 0;
}

namespace {

// The hash of a bearer token as the sessions table keeps it; empty when the header holds none.
std::string bearerHash(std::string_view authorization) {
    constexpr std::string_view kBearer = "Bearer ";
    if (!authorization.starts_with(kBearer)) return {};
    std::string_view token = authorization.substr(kBearer.size());
    if (token.size() != 64 || !std::all_of(token.begin(), token.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c));
        }))
        return {};
    return sha256Hex(token);
}

}  // namespace

Service::Session Service::session(std::string_view authorization) {
    std::string hash = bearerHash(authorization);
    if (hash.empty()) return {};
    Rows r = store_.acquire()->query(
        "SELECT pid, created FROM sessions WHERE token_hash = ? AND expires > ?", {hash, now()});
    if (r.empty()) return {};
    return {r[0].integer(0), r[0].integer(1), std::move(hash)};
}

int Service::checkToken(std::string_view authorization, int64_t pid) {
    // The result doubles as an HTTP status: 0 means go on, 401 that there is no valid session, 403
    // that the session belongs to another player. Callers pass a pid that parsePid accepted, so it
    // is never 0.
    int64_t owner = tokenOwner(authorization);
    if (!owner) return 401;
    return owner == pid ? 0 : 403;
}

int64_t Service::ownPlayer(const Context& ctx, Reply& refusal) {
    const int64_t pid = parsePid(ctx.args.text("pid"));
    if (!pid) {
        refusal = error(400, "\"pid\" is not a player id");
        return 0;
    }
    if (int refused = checkToken(ctx.authorization, pid)) {
        refusal =
            error(refused, refused == 401 ? "log in first" : "this is another player's account");
        return 0;
    }
    return pid;
}

// ---- throttles -------------------------------------------------------------------------
//
// Kept in the store, so every process on one PostgreSQL database counts the same hits. A
// row is a scope and a subject (an address, an account): a rate limit keeps its hits in the
// window that ends at `until`; a login counter keeps its failures, the time the next try may
// come (`until`) and the last failure (`seen`).

namespace {

constexpr int64_t kForgetSeconds = 86400;  // a counter quiet this long starts again from 0

// The wait after `failures` failures when `free` go by: 1 s, doubling, at most `most`.
int64_t delayAfter(int64_t failures, int64_t free, int64_t most) {
    // With free = 3 and most = 60, failures 1 and 2 wait 0 s, failure 3 waits 1 s, failure 4 waits
    // 2 s, and failure 9 would wait 64 s but is cut to 60. Capping the doublings at 30 keeps the
    // shift within 64 bits however many failures there are.
    if (failures < free) return 0;
    int64_t doublings = std::min<int64_t>(failures - free, 30);
    return std::min<int64_t>(int64_t{1} << doublings, most);
}

std::string pairKey(std::string_view uidKey, std::string_view client) {
    // The separator keeps pairs apart: without it "ab" with "c" and "a" with "bc" would share one
    // counter.
    std::string k(uidKey);
    k += '\n';  // a user name holds no control character
    k += client;
    return k;
}

}  // namespace

int64_t Service::hitFrom(const char* scope, std::string_view address, int64_t limit,
                         int64_t window) {
    return hit(scope, addressGroup(address), limit, window);
}

// Returns 0 when the hit is allowed, else the seconds left. With limit 3 and window 3600, a first
// hit at 1000 sets until to 4600; hits two and three pass; a fourth at 1010 returns 3590. Refused
// hits are counted but do not move until, and a hit at 4600 opens a new window. A limit or window
// of 0 or less switches the throttle off.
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
    // At least 1, because callers read 0 as allowed.
    return std::max<int64_t>(1, r[0].integer(1) - t);
}

int64_t Service::loginWait(std::string_view uidKey, std::string_view address, Counters which) {
    const std::string client = addressGroup(address);
    // A client held to its own address's counters asks for no account-wide row.
    const std::string account = which == Counters::All ? std::string(uidKey) : std::string();
    Rows r = store_.acquire()->query(
        "SELECT MAX(until) FROM throttles WHERE seen > ? AND ((scope = 'login-pair' AND subject = "
        "?) OR (scope = 'login-account' AND subject = ? AND ? <> '') OR (scope = "
        "'login-address' AND subject = ?))",
        {now() - kForgetSeconds, pairKey(uidKey, client), account, account, client});
    int64_t until = r.empty() ? 0 : r[0].integer(0);
    return until > now() ? until - now() : 0;
}

void Service::loginFailed(std::string_view uidKey, std::string_view address, Counters which) {
    int64_t t = now();
    const std::string client = addressGroup(address);
    const std::pair<const char*, std::string> counters[] = {
        {"login-pair", pairKey(uidKey, client)},
        {"login-address", client},
        {"login-account", std::string(uidKey)},
    };
    const int64_t free[] = {config_.loginTriesPair, config_.loginTriesAddress,
                            config_.loginTriesAccount};
    // The account-wide counter comes last, so the operator's sign-in can leave it out.
    const size_t used = which == Counters::All ? 3 : 2;
    store_.transact([&](Connection& c) {
        c.query("DELETE FROM throttles WHERE seen <= ?", {t - kForgetSeconds});
        for (size_t i = 0; i < used; ++i) {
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

void Service::loginSucceeded(Connection& c, std::string_view uidKey, std::string_view address) {
    // The owner has shown the password: the account's counters start again. The address's
    // does not, or an attacker's own account would wipe it between guesses.
    c.query(
        "DELETE FROM throttles WHERE (scope = 'login-pair' AND subject = ?) OR "
        "(scope = 'login-account' AND subject = ?)",
        {pairKey(uidKey, addressGroup(address)), std::string(uidKey)});
}

bool Service::knownClient(std::string_view uidKey, std::string_view authorization) {
    std::string hash = bearerHash(authorization);
    if (hash.empty()) return false;
    // Expired sessions count too: the host keeps its last token until it logs in again.
    return !store_.acquire()
                ->query(
                    "SELECT 1 FROM sessions s JOIN players p ON p.pid = s.pid "
                    "WHERE s.token_hash = ? AND p.uid_key = ?",
                    {hash, std::string(uidKey)})
                .empty();
}

// The same clearing in a transaction of its own, for a caller that has none open.
void Service::loginCleared(std::string_view uidKey, std::string_view client) {
    store_.transact([&](Connection& c) { loginSucceeded(c, uidKey, client); });
}

}  // namespace svc
