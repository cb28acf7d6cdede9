/*
 * Overlays a fixed table of play goals with the progress stored for each as JSON text, counts
 * events against it and pays the bonus of a goal that is reached. Both the list and the counting
 * start from a default record and read its stored text through readStored. The list then shows the
 * default's goal, text and bonus, while counting works on the record as stored and writes it back.
 * Nothing is kept here between calls, so each call decodes the stored text anew.
 */
#include "game/achievements/achievementTargets.h"

#include <climits>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "game/core/gameData.h"
#include "game/formats/JSONX.h"
#include "game/formats/JsonReader.h"

namespace {

struct TargetDefault {
    int id;
    const char* msg;
    int goal;
    int bonus;
};

// List order. There are no targets 2, 6 and 11.
constexpr TargetDefault kDefaultTargets[] = {
    {1, "500 Games Played", 500, 2000}, {3, "300 Gift Opened", 300, 1500},
    {4, "300 Pair Hand", 300, 2000},    {8, "50 Straight", 50, 2000},
    {7, "40 Flush", 40, 3000},          {9, "50 Straight Flush", 50, 5000},
    {5, "50 4 Of A Kind", 50, 3000},    {12, "30 Full House", 30, 5000},
    {13, "250 Two Pair", 250, 6000},    {14, "100 Jack Or Better", 100, 10000},
    {10, "1 Royal Flush", 1, 50000},
};

// What decoding gives for a member that is missing.
constexpr int kMissingId = 1, kMissingGoal = 200, kMissingScr = 0, kMissingBonus = 400;

eng::RefPtr<target> makeTarget(const TargetDefault& d) {
    auto t = eng::make<target>();
    t->id = d.id;
    t->msg = eng::makeString(d.msg);
    t->target = d.goal;
    t->bonus = d.bonus;
    return t;
}

// The stored progress of a default target. Stored text that is not a JSON object counts as
// never stored: decoding it would put a foreign goal and bonus into the record.
eng::RefPtr<target> readStored(const target& def) {
    // The default's scr is 0 and its isachieved false, so decoding this text gives a target with
    // no progress.
    const std::string encoded = achievementTargets::encodeTarget(&def)->str();
    const std::string stored = gameData::getData()->getTargetString(def.id, encoded)->str();
    const JsonReader json(stored);
    if (!json.valid() || !json.isObject()) {
        eng::log("achievement record %d is not a JSON object, using the default", def.id);
        return achievementTargets::decodeTarget(encoded);
    }
    return achievementTargets::decodeTarget(stored);
}

}  // namespace

eng::RefPtr<eng::Array> achievementTargets::getDefaultTargets() {
    auto list = eng::make<eng::Array>();
    for (const TargetDefault& d : kDefaultTargets) list->add(makeTarget(d));
    return list;
}

eng::RefPtr<target> achievementTargets::getDefaultTarget(int id) {
    for (const TargetDefault& d : kDefaultTargets)
        if (d.id == id) return makeTarget(d);
    // Reached for an id the table skips, such as 6; advanceTarget then returns before it writes
    // anything.
    return nullptr;
}

eng::RefPtr<eng::String> achievementTargets::encodeTarget(const target* t) {
    // The empty object decodes to the kMissing values: id 1, goal 200, bonus 400.
    if (!t) return eng::makeString("{}");
    JSONX json;
    json.addInt("id", t->id);
    json.addInt("target", t->target);
    json.addInt("scr", t->scr);
    json.addInt("bonus", t->bonus);
    json.addBool("isachieved", t->isachieved);
    json.add("msg", t->msg ? t->msg->str() : std::string());
    return eng::makeString(json.getJSON());
}

eng::RefPtr<target> achievementTargets::decodeTarget(const std::string& text) {
    JsonReader json(text);
    auto t = eng::make<target>();
    t->id = json.readInt("id", kMissingId);
    t->target = json.readInt("target", kMissingGoal);
    t->scr = json.readInt("scr", kMissingScr);
    t->bonus = json.readInt("bonus", kMissingBonus);
    t->isachieved = json.readBool("isachieved", false);
    t->msg = eng::makeString(json.readString("msg"));
    return t;
}

eng::RefPtr<eng::Array> achievementTargets::getTargets() {
    auto list = eng::make<eng::Array>();
    for (const TargetDefault& d : kDefaultTargets) {
        auto def = makeTarget(d);
        auto t = readStored(*def);
        // The stored goal has to be compared before the next line replaces it. A record ticked at
        // a goal of 300 loses its tick when the default is 500, but keeps its scr.
        if (t->target != def->target) t->isachieved = false;
        t->target = def->target;
        t->msg = def->msg;
        t->bonus = def->bonus;
        list->add(t);
    }
    return list;
}

eng::RefPtr<target> achievementTargets::advanceTarget(int id, bool& unlocked) {
    unlocked = false;
    auto def = getDefaultTarget(id);
    if (!def) return nullptr;
    auto t = readStored(*def);
    if (t->isachieved) return nullptr;
    // The goal and bonus compared and paid are the stored ones; a count past the goal
    // never unlocks. A hostile count at the top of the range stays there.
    if (t->scr < INT_MAX) t->scr += 1;
    if (t->scr == t->target) t->isachieved = true;
    // Keyed by the id asked for, not by t->id, which is 1 when the stored text lacks one.
    gameData::getData()->setTargetString(encodeTarget(t.get())->str(), id);
    unlocked = t->isachieved;
    return t;
}

eng::RefPtr<target> achievementTargets::advanceAndPay(int id, gameData& data) {
    // Opened before the count so that the record and the payment are committed together; the early
    // return below has written nothing that would need a commit.
    eng::SettingsStore::Batch batch(eng::SettingsStore::shared());
    bool unlocked = false;
    eng::RefPtr<target> t = advanceTarget(id, unlocked);
    if (!t) return nullptr;
    if (unlocked) data.payCredits(t->bonus, gameData::Save::Now);
    batch.commit();
    // nullptr also stands for an event that was counted and stored without reaching the goal.
    return unlocked ? t : nullptr;
}
