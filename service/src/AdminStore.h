// What the operator's console reads and changes in the store. Every change is one transaction
// that also writes its row of the audit log (who, from where, what, on what, when).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Store.h"

namespace svc::admin {

// Who takes an action: the one operator, from a client address, in one console session.
struct Actor {
    std::string who = "operator";
    std::string client;
    int64_t now = 0;
};

// ---- the operator's secret ---------------------------------------------------------------

// The store keeps the secret's hash alone. When it has none, a fresh secret is written to
// `file` (mode 0600) and its hash put in the store in one insert-if-absent, so of several
// processes starting at once on one database exactly one makes it. True when this process
// made it; false when the store had one already (the file is then left as it is).
bool ensureSecret(Store& store, const std::string& file);
bool secretMatches(Store& store, std::string_view secret);

// ---- console sessions --------------------------------------------------------------------

struct Session {
    bool valid = false;
    std::string tokenHash;
    std::string csrf;  // the token every form of the session carries
};
// A new session: its cookie token (only its hash is stored) and the audit row of the sign-in.
std::string startSession(Store& store, const Actor& by, int64_t lifetime, Session& out);
Session findSession(Store& store, std::string_view token, int64_t now);
void endSession(Store& store, const Actor& by, const std::string& tokenHash);

// ---- players -----------------------------------------------------------------------------

struct Player {
    int64_t pid = 0;
    std::string uid, name;
    int64_t created = 0, banned = 0, sessions = 0, scores = 0;
};
// Players whose user name or display name holds `search` (any case), newest first.
std::vector<Player> findPlayers(Store& store, std::string_view search, int64_t now, int limit);
// A ban ends the player's sessions and reset links and takes their scores out of the lists
// and the rank counts; an unban puts the scores back. False: no such player, or nothing to do.
bool ban(Store& store, const Actor& by, int64_t pid);
bool unban(Store& store, const Actor& by, int64_t pid);

// ---- forum and feedback --------------------------------------------------------------------

struct Message {
    int64_t id = 0;
    std::string game;
    int64_t type = 0, thid = 0, pid = 0;
    std::string name, msg;
    int64_t created = 0, hidden = 0, replies = 0;
};
// The threads of one kind (1 forum, 2 feedback), newest first, with their replies' count.
std::vector<Message> threads(Store& store, int64_t type, int limit);
// One thread: its first message, then its replies, newest first.
std::vector<Message> thread(Store& store, int64_t id);
bool hideMessage(Store& store, const Actor& by, int64_t id, bool hide);
// Deleting a thread's first message deletes its replies too.
bool deleteMessage(Store& store, const Actor& by, int64_t id);

// ---- leaderboards ------------------------------------------------------------------------

struct Score {
    std::string game, did, name;
    int64_t pid = 0;  // 0: a device no player has claimed
    double scr = 0;
};
constexpr const char* kReports[] = {"all", "daily", "weekly"};
std::vector<std::string> games(Store& store);
// The best `limit` rows of a report in the lists now (the day and week that `now` falls in).
std::vector<Score> topRows(Store& store, const std::string& game, std::string_view report,
                           int64_t now, int limit);
bool removeScore(Store& store, const Actor& by, const std::string& game, const std::string& did);

// ---- health and audit ----------------------------------------------------------------------

struct Figure {
    std::string name;
    int64_t value = 0;
};
// The store's own figures (rows of each kind, the schema version); throws StoreError when
// the store cannot be reached.
std::vector<Figure> storeFigures(Store& store, int64_t now);

struct AuditEntry {
    int64_t id = 0, at = 0;
    std::string who, client, action, subject, detail;
};
std::vector<AuditEntry> auditLog(Store& store, int limit);

}  // namespace svc::admin
