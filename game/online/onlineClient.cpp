/*
 * Builds the score service's web requests and applies the answers to the shared game state. Each
 * request function fills a webRequest body and sends it, returning nothing; the answer comes
 * separately as a webReply, which storeDeviceKey or passRankOn reads. A rank that arrives leads to
 * an upload: passRankOn announces it, then posts the current score with a fresh backupRecord.
 * restoreRecord is the way back, checking the amounts through readAmount before it changes the
 * state. backgroundWork sends its requests and keeps a flag for each awaited answer, which its
 * owner must clear.
 */
#include "game/online/onlineClient.h"

#include <cmath>
#include <cstdlib>

#include "engine/Notification.h"
#include "game/core/gameData.h"
#include "game/formats/JSONX.h"
#include "game/formats/JsonReader.h"
#include "game/formats/base64.h"
#include "game/formats/webReply.h"
#include "game/formats/webRequest.h"
#include "game/names/notificationNames.h"

namespace onlineClient {

namespace {

constexpr double kLargestExact = 9007199254740992.0;  // 2^53

// A finite, non-negative number member, or a decimal text of one (older records).
bool readAmount(const JsonReader& json, const char* name, double& out) {
    const rapidjson::Value* v = JsonReader::member(json.root(), name);
    if (!v) return false;
    double d = 0;
    if (v->IsNumber()) {
        d = v->GetDouble();
    } else if (v->IsString()) {
        const char* s = v->GetString();
        char* end = nullptr;
        d = std::strtod(s, &end);
        // strtod leaves end at the first character it could not use: at the start for an empty
        // text, at the x for "12x". Both are refused, so a partly numeric text does not pass as a
        // number.
        if (end == s || *end != '\0') return false;
    } else {
        return false;
    }
    // The amounts are whole numbers a double holds exactly up to 2^53: anything larger is not a
    // record of ours.
    if (!std::isfinite(d) || d < 0 || d > kLargestExact) return false;
    // Written only after every check, so on failure the caller's starting value stays.
    out = d;
    return true;
}

}  // namespace

bool storeDeviceKey(const webReply& reply) {
    if (!reply.succeeded()) return false;
    gameData* data = gameData::getData();
    data->devid = reply.text("devid");
    data->save();
    return true;
}

void getDevKey(const std::string& game) {
    webRequest body(webcalls::kDevKey);
    body.add("game", game);
    body.send();
}

void getMyRank(const std::string& game, const std::string& devID, const std::string& report,
               int asc) {
    webRequest body(webcalls::kMyRank);
    body.add("game", game);
    body.add("devID", devID);
    body.addInt("asc", asc);
    body.addInt("ahead", 2);
    body.add("report", report);
    body.send();
}

void getTopScorer(const std::string& game, int count, int asc, const std::string& report,
                  const std::string& did, int cat) {
    webRequest body(webcalls::kTopScores);
    body.add("game", game);
    body.add("report", report);
    body.add("did", did);
    body.addInt("count", count);
    body.addInt("asc", asc);
    body.addInt("cat", cat);
    body.send();
}

void backupdata(const std::string& game, const std::string& did, const std::string& name,
                const std::string& city, const std::string& cont, double scr,
                const std::string& record) {
    webRequest body(webcalls::kBackup);
    body.add("game", game);
    body.add("did", did);
    body.add("name", name);
    body.add("city", city);
    body.add("cont", cont);
    body.add("data", base64::base64_encode(reinterpret_cast<const unsigned char*>(record.data()),
                                           static_cast<unsigned int>(record.size())));
    body.addfloat("scr", scr);
    body.send();
}

void activateBackup(const std::string& game, const std::string& did, const std::string& pid) {
    webRequest body(webcalls::kActivate);
    body.add("game", game);
    body.add("did", did);
    body.add("pid", pid);
    body.send();
}

void restoreScore(const std::string& game, const std::string& pid) {
    webRequest body(webcalls::kRestore);
    body.add("game", game);
    body.add("pid", pid);
    body.send();
}

void postScore(double scr, const std::string& record) {
    const gameData* data = gameData::getData();
    backupdata(gameData::gameName, data->devid, data->name, data->city, data->country, scr, record);
}

std::string backupRecord() {
    const gameData* data = gameData::getData();
    JSONX record;
    record.addfloat("score", data->score);
    record.addfloat("gamecount", data->games);
    record.add("sound", "1");
    return record.getJSON();
}

bool restoreRecord(const std::string& record) {
    JsonReader json(record);
    double credits = 0, games = 0;
    // A record must hold the credits; one without a play count (or a sound switch) is from
    // an older version and restores with the defaults.
    if (!json.isObject() || !readAmount(json, "score", credits)) return false;
    // An absent count is allowed and leaves games at 0, but one that is present and unreadable
    // refuses the whole record. So {"score":"250"} restores 250 credits and 0 games, while adding
    // "gamecount":"x" restores nothing.
    if (JsonReader::member(json.root(), "gamecount") && !readAmount(json, "gamecount", games))
        return false;
    gameData* data = gameData::getData();
    // The first change to the state: both amounts are already checked, so a refused record leaves
    // everything as it was. The count must be set before restoreCredits, which does the saving.
    data->games = games;
    // Only the text "0" means off; a record without the member counts as on.
    const bool soundOn = json.readString("sound", "1") != "0";
    // Saved with the play count; every screen that shows the credits hears of them.
    data->restoreCredits(credits, gameData::Save::Now);
    if (soundOn != data->sound) data->setSound(soundOn);
    return true;
}

void passRankOn(const webReply& reply) {
    const std::string rank = reply.text("rank");
    // Without a rank nothing is announced, and no score is sent either.
    if (rank.empty()) return;
    eng::NotificationCenter::shared().post(notificationNames::kRankUpdate, eng::makeString(rank));
    postScore(gameData::getData()->score, backupRecord());
}

bool backgroundWork::needsDeviceKey() {
    return gameData::getData()->devid.empty();
}

void backgroundWork::askDeviceKey() {
    // Set before sending, so that an answer handled during the send would clear the flag rather
    // than be overwritten by it.
    devKeyPending_ = true;
    getDevKey(gameData::gameName);
}

void backgroundWork::askRank() {
    rankPending_ = true;
    getMyRank(gameData::gameName, gameData::getData()->devid, "all", 0);
}

}  // namespace onlineClient
