// The game state's keys, types, defaults and save order as one table, walked by load() and save().
#include "game/core/gameData.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Notification.h"
#include "engine/ProtectedStore.h"
#include "engine/Settings.h"
#include "game/core/gameSound.h"
#include "game/formats/webRequest.h"
#include "game/names/notificationNames.h"
#include "game/table/machines.h"

namespace {

using Member = std::variant<bool gameData::*, int gameData::*, float gameData::*,
                            double gameData::*, std::string gameData::*>;

enum class Where { Settings, Protected };

struct Field {
    const char* key;
    Member member;
    double def;    // numbers and bools (1 = true); every string defaults to empty
    int saveSlot;  // position in save(), -1 when save() leaves the key alone
    Where where = Where::Settings;
};

constexpr int kNotSaved = -1;

// In the order load() reads them.
constexpr Field kFields[] = {
    {"level", &gameData::level, 100, 0},
    {"games", &gameData::games, 0, 1},
    {"score", &gameData::score, 500, 2},
    {"challengescore", &gameData::challengescore, 0, 3},
    {"chgames", &gameData::chgames, 0, 4},
    {"chTarget", &gameData::chTarget, 0, 5},
    {"bet", &gameData::bet, 1, 6},
    {"card", &gameData::card, 0, 7},
    {"gametype", &gameData::gametype, 0, 8},
    {"theme", &gameData::theme, 0, 9},
    {"bonustime", &gameData::bonustime, 0, 14},
    {"soundeffect", &gameData::soundeffect, 1, kNotSaved},
    {"music", &gameData::music, 1, kNotSaved},
    {"sound", &gameData::sound, 1, kNotSaved},
    {"giftnoti", &gameData::giftnoti, 1, 16},
    {"sidegame", &gameData::sidegame, 1, 10},
    {"nosidegames", &gameData::nosidegames, 25, 11},
    {"selectedsidegames", &gameData::selectedsidegames, 0, 12},
    {"musicvol", &gameData::musicvol, 0.5, kNotSaved},
    {"effectvol", &gameData::effectvol, 0.5, kNotSaved},
    {"bonus", &gameData::bonus, 1, 13},
    {"ranknoti", &gameData::ranknoti, 1, 15},
    {"pid", &gameData::pid, 0, 17},
    {"uid", &gameData::uid, 0, 18},
    {"pwd", &gameData::pwd, 0, 19, Where::Protected},
    {"pname", &gameData::pname, 0, 24},
    {"devid", &gameData::devid, 0, 20},
    {"name", &gameData::name, 0, 21},
    {"city", &gameData::city, 0, 22},
    {"country", &gameData::country, 0, 23},
    {"referralkey", &gameData::referralkey, 0, kNotSaved},
    {"referraluid", &gameData::referraluid, 0, kNotSaved},
    {"bonustype", &gameData::bonustype, 1, kNotSaved},
    {"referralbonus", &gameData::referralbonus, 0, 25},
    {"perReferralBonus", &gameData::perReferralBonus, 5, kNotSaved},
    // Appended slots: a store written before these settings existed reads unchanged.
    {"hands", &gameData::hands, 1, 26},
    {"speed", &gameData::speed, 0, 27},
    {"doubleup", &gameData::doubleup, 0, 28},
    {"handinplay", &gameData::handinplay, 0, 29},
    {"doubleupround", &gameData::doubleupround, 0, 30},
};

// Int settings with a fixed set of choices; the first choice is the default.
struct Choices {
    int gameData::*member;
    const int* first;
    std::size_t count;
};
constexpr Choices kChoiceFields[] = {
    {&gameData::hands, std::data(gameData::kHandChoices), std::size(gameData::kHandChoices)},
    {&gameData::speed, std::data(gameData::kSpeedChoices), std::size(gameData::kSpeedChoices)},
};

// The sound player's switches and the volumes are applied once these fields are read.
constexpr std::string_view kSoundReadyAfter = "country";

constexpr std::size_t countSaved() {
    std::size_t n = 0;
    for (const Field& f : kFields) n += f.saveSlot != kNotSaved;
    return n;
}

// Table indices in save() order; fails to compile unless the slots are 0..n-1 once each.
constexpr auto kSaveOrder = [] {
    std::array<std::size_t, countSaved()> order{};
    std::array<bool, countSaved()> seen{};
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        int slot = kFields[i].saveSlot;
        if (slot == kNotSaved) continue;
        if (slot < 0 || static_cast<std::size_t>(slot) >= order.size() || seen[slot])
            throw "save slots must be unique and dense";
        seen[slot] = true;
        order[slot] = i;
    }
    return order;
}();

// The value of the table's default for a member of type T.
template <class T>
T defaultOf(const Field& f) {
    if constexpr (std::is_same_v<T, std::string>)
        return {};
    else if constexpr (std::is_same_v<T, bool>)
        return f.def != 0;
    else
        return static_cast<T>(f.def);
}

template <class T>
T read(const eng::SettingsStore& s, const char* key, const T& def) {
    if constexpr (std::is_same_v<T, bool>) return s.getBool(key, def);
    if constexpr (std::is_same_v<T, int>) return s.getInt(key, def);
    if constexpr (std::is_same_v<T, float>) return s.getFloat(key, def);
    if constexpr (std::is_same_v<T, double>) return s.getDouble(key, def);
    if constexpr (std::is_same_v<T, std::string>) return s.getString(key, def);
}

template <class T>
void write(eng::SettingsStore& s, const char* key, const T& v) {
    if constexpr (std::is_same_v<T, bool>) s.setBool(key, v);
    if constexpr (std::is_same_v<T, int>) s.setInt(key, v);
    if constexpr (std::is_same_v<T, float>) s.setFloat(key, v);
    if constexpr (std::is_same_v<T, double>) s.setDouble(key, v);
    if constexpr (std::is_same_v<T, std::string>) s.setString(key, v);
}

template <class T>
using MemberType = std::remove_reference_t<decltype(std::declval<gameData&>().*std::declval<T>())>;

// A credential found in clear (written by an older build) wins until the next save moves it.
std::string readProtected(const eng::SettingsStore& s, const char* key) {
    std::string kept = eng::ProtectedStore::shared().get(key);
    return s.has(key) ? s.getString(key, kept) : kept;
}

void writeProtected(eng::SettingsStore& s, const char* key, const std::string& value) {
    eng::ProtectedStore& vault = eng::ProtectedStore::shared();
    bool stored = value.empty() ? vault.remove(key) : vault.set(key, value);
    // The clear copy goes only once the protected one is safely written.
    if (stored && s.has(key)) s.remove(key);
}

}  // namespace

gameData::gameData() {
    for (const Field& f : kFields)
        std::visit([&](auto m) { this->*m = defaultOf<MemberType<decltype(m)>>(f); }, f.member);
    nospins = 0;
}

gameData* gameData::getData() {
    if (!mydata) {
        mydata = eng::make<gameData>();
        mydata->load();
        mydata->observe();
    }
    return mydata.get();
}

void gameData::resetClassValues() {
    if (mydata) eng::NotificationCenter::shared().removeAllObservers(mydata.get());
    mydata = nullptr;
    bAdSupported = true;
    DownloadMarket = 1;
    inAppMarket = 1;
}

// The instance lives for the run, so its observations are never removed (the centre may be
// gone by the time statics are destroyed at exit).
void gameData::observe() {
    auto& centre = eng::NotificationCenter::shared();
    centre.addObserver(this, notificationNames::kDataReceived,
                       [this](eng::Ref* o) { dataRecieved(o); });
    centre.addObserver(this, notificationNames::kAssignInApp,
                       [this](eng::Ref* o) { inAppRecieved(o); });
    centre.addObserver(this, notificationNames::kHttpResponse,
                       [this](eng::Ref* o) { appSettingsParse(o); });
}

void gameData::load() {
    bForeground = true;
    bAppOpenAd = false;
    const eng::SettingsStore& store = eng::SettingsStore::shared();
    for (const Field& f : kFields) {
        std::visit(
            [&](auto m) {
                using T = MemberType<decltype(m)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    if (f.where == Where::Protected) {
                        this->*m = readProtected(store, f.key);
                        return;
                    }
                }
                this->*m = read<T>(store, f.key, defaultOf<T>(f));
            },
            f.member);
        if (f.key == kSoundReadyAfter) applySoundSwitches();
    }
    keepTableSettingsInRange();
}

void gameData::keepTableSettingsInRange() {
    for (const Choices& c : kChoiceFields) {
        const int* last = c.first + c.count;
        if (std::find(c.first, last, this->*c.member) == last) this->*c.member = *c.first;
    }
    // A machine this build does not know (a damaged store, a later build's) would pay nothing
    // and show no tick in the list: it is played as the first.
    if (!machines::machineOf(gametype)) gametype = 0;
}

void gameData::applySoundSwitches() {
    gameSound::bMusic = music;
    gameSound::bSound = sound;
    gameSound::bEffect = soundeffect;
    eng::audio().setBackgroundMusicVolume(musicvol);
    eng::audio().setEffectsVolume(effectvol);
}

void gameData::save() {
    eng::SettingsStore& store = eng::SettingsStore::shared();
    eng::SettingsStore::Batch batch(store);
    for (std::size_t index : kSaveOrder) {
        const Field& f = kFields[index];
        std::visit(
            [&](auto m) {
                using T = MemberType<decltype(m)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    if (f.where == Where::Protected) {
                        writeProtected(store, f.key, this->*m);
                        return;
                    }
                }
                write<T>(store, f.key, this->*m);
            },
            f.member);
    }
    batch.commit();
}

void gameData::addSideGames(int count) {
    if (count <= 0) return;
    const long long total = static_cast<long long>(nosidegames) + count;
    nosidegames = static_cast<int>(total > INT_MAX ? INT_MAX : total);
}

void gameData::takeCredits(double stake, Save when) {
    score -= stake;
    announceCredits(CreditsChange::Stake, when);
}

void gameData::payCredits(double win, Save when, CreditsChange kind) {
    score += win;
    announceCredits(kind, when);
}

void gameData::restoreCredits(double credits, Save when) {
    score = credits;
    announceCredits(CreditsChange::Restore, when);
}

void gameData::announceCredits(CreditsChange kind, Save when) {
    if (when == Save::Now) save();
    // Held by the announcement only: a later plain "scoreupdate" reads None.
    const CreditsChange before = creditsChange_;
    creditsChange_ = kind;
    eng::NotificationCenter::shared().post(notificationNames::kScoreUpdate);
    creditsChange_ = before;
}

void gameData::setSound(bool on) {
    sound = on;
    gameSound::bSound = on;
    eng::SettingsStore::shared().setBool("sound", on);
    if (!on) {
        eng::endAudio();
        return;
    }
    // The stored volumes are not used here: switching sound on always starts at half.
    eng::audio().setEffectsVolume(0.5f);
    eng::audio().setBackgroundMusicVolume(0.5f);
    if (music) gameSound::playMusic(1);
}

eng::RefPtr<eng::String> gameData::getTargetString(int code, const std::string& defaultText) {
    return eng::makeString(
        eng::SettingsStore::shared().getString(eng::format("target%d", code), defaultText));
}

void gameData::setTargetString(const std::string& text, int code) {
    eng::SettingsStore::shared().setString(eng::format("target%d", code), text);
}

void gameData::getReferralBonus(const std::string& game, const std::string& key) {
    webRequest request(webcalls::kReferralBonus);
    request.add("game", game);
    request.add("key", key);
    request.send();
}

void gameData::dataRecieved(eng::Ref* object) {
    // Posted texts may carry reply or account fields: only the length is logged.
    if (auto* text = dynamic_cast<eng::String*>(object))
        eng::log("NETWORK data: %zu bytes", text->str().size());
}

void gameData::inAppRecieved(eng::Ref* object) {
    auto* text = dynamic_cast<eng::String*>(object);
    if (!text) return;
    int count = text->intValue();
    // Nothing was bought: no save, and no "inapprecieved" that screens would show as a purchase.
    if (count <= 0) {
        eng::log("Side Games Purchased: ignored count \"%s\"", text->c_str());
        return;
    }
    eng::log("Side Games Purchased: %d", count);
    addSideGames(count);
    save();
    eng::NotificationCenter::shared().post(notificationNames::kInAppReceived,
                                           eng::makeString(text->str()));
}

// Each service screen handles its own replies.
void gameData::appSettingsParse(eng::Ref* /*object*/) {}
