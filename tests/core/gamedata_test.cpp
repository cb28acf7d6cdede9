// gameData on a real settings file: first run, load, save, the credential, purchases, sound.
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "core/CoreFixture.h"
#include "engine/Notification.h"

using Type = eng::SettingsStore::Entry::Type;

namespace {

using GameDataTest = CoreTest;

// The checks run from the object to the sound player to the store, and the store comes last: it
// must still be empty after everything above has been loaded and read.
TEST_F(GameDataTest, FirstRunHasTheDefaultsAndWritesNothing) {
    gameData* d = gameData::getData();
    ASSERT_NE(d, nullptr);
    // The static mydata owns the one instance and getData() hands out a plain pointer to it, so
    // the pointer is good only until the game state is dropped.
    EXPECT_EQ(d, gameData::mydata.get());
    EXPECT_EQ(d, gameData::getData());

    EXPECT_EQ(d->level, 100);
    EXPECT_EQ(d->games, 0);
    EXPECT_EQ(d->score, 500);
    EXPECT_EQ(d->challengescore, 0);
    EXPECT_EQ(d->chgames, 0);
    EXPECT_EQ(d->chTarget, 0);
    EXPECT_EQ(d->bet, 1);
    EXPECT_EQ(d->card, 0);
    EXPECT_EQ(d->gametype, 0);
    EXPECT_EQ(d->theme, 0);
    EXPECT_EQ(d->bonustime, 0);
    EXPECT_EQ(d->nosidegames, 25);
    EXPECT_EQ(d->selectedsidegames, 0);
    EXPECT_EQ(d->musicvol, 0.5f);
    EXPECT_EQ(d->effectvol, 0.5f);
    EXPECT_EQ(d->bonustype, 1);
    EXPECT_EQ(d->referralbonus, 0);
    EXPECT_EQ(d->perReferralBonus, 5);
    EXPECT_EQ(d->nospins, 0);
    EXPECT_EQ(d->hands, 1);
    EXPECT_EQ(d->speed, gameData::kSpeedNormal);
    EXPECT_FALSE(d->doubleup);
    for (bool b : {d->soundeffect, d->music, d->sound, d->giftnoti, d->sidegame, d->bonus,
                   d->ranknoti, d->bForeground})
        EXPECT_TRUE(b);
    EXPECT_FALSE(d->bAppOpenAd);
    for (const std::string* s : {&d->pid, &d->uid, &d->pwd, &d->pname, &d->devid, &d->name,
                                 &d->city, &d->country, &d->referralkey, &d->referraluid})
        EXPECT_EQ(*s, "");

    EXPECT_TRUE(gameSound::bSound && gameSound::bMusic && gameSound::bEffect);
    // The recorder is first touched after getData(), so these are the volumes that loading passed
    // on to the engine. Half is exact in binary, which makes plain equality fit for floats here.
    EXPECT_EQ(recorder().musicVolume, 0.5f);
    EXPECT_EQ(recorder().effectVolume, 0.5f);
    EXPECT_TRUE(store().entries().empty());
}

TEST_F(GameDataTest, ClassWideValuesOfThisBuild) {
    // These are static members, read without getData(), so no store or game state takes part.
    EXPECT_TRUE(gameData::bAdSupported);
    EXPECT_EQ(gameData::DownloadMarket, 1);
    EXPECT_EQ(gameData::inAppMarket, 1);
    // The names are C strings: EXPECT_STREQ compares their characters, where EXPECT_EQ would
    // compare addresses.
    EXPECT_STREQ(gameData::gameName, "zndrl");
    EXPECT_STREQ(gameData::supportID, "214132");
    EXPECT_STREQ(gameData::packageID, "com.qv.zendrelapp");
}

// Every persisted key with a non-default value of its own type.
void storeEveryKey(eng::SettingsStore& s) {
    // Leave hands, speed and doubleup out of this list. The older-store test uses the same keys as
    // a store that lacks those three, and expects their defaults after loading.
    s.setInt("level", 7);
    s.setDouble("games", 12);
    // Too large for a 32-bit int and not exact as a float, so a load that narrows the value on its
    // way to the field is noticed.
    s.setDouble("score", 123456789012.0);
    s.setDouble("challengescore", 3);
    s.setInt("chgames", 4);
    s.setInt("chTarget", 5);
    s.setInt("bet", 20);
    s.setInt("card", 8);
    s.setInt("gametype", 1);
    s.setInt("theme", 2);
    // The half second is lost if the value passes through an integer, and a float near 1.7 billion
    // can only step by 128.
    s.setDouble("bonustime", 1700000000.5);
    s.setBool("soundeffect", false);
    s.setBool("music", false);
    s.setBool("sound", false);
    s.setBool("giftnoti", false);
    s.setBool("sidegame", false);
    s.setInt("nosidegames", 3);
    s.setInt("selectedsidegames", 1);
    // Quarters are exact in binary, so the loaded floats compare equal and the recorder's text for
    // them is a plain 0.25 and 0.75.
    s.setFloat("musicvol", 0.25f);
    s.setFloat("effectvol", 0.75f);
    s.setBool("bonus", false);
    s.setBool("ranknoti", false);
    for (const char* key :
         {"pid", "uid", "pname", "devid", "name", "city", "country", "referralkey", "referraluid"})
        s.setString(key, std::string(key) + "-value");
    s.setInt("bonustype", 0);
    s.setInt("referralbonus", 9);
    s.setInt("perReferralBonus", 6);
}

TEST_F(GameDataTest, LoadReadsEveryKeyWithItsType) {
    // The store has to be filled before the first getData(), because that call creates the object
    // and loads it. Later changes to the store would not reach the fields.
    storeEveryKey(store());
    gameData* d = gameData::getData();
    EXPECT_EQ(d->level, 7);
    EXPECT_EQ(d->games, 12);
    EXPECT_EQ(d->score, 123456789012.0);
    EXPECT_EQ(d->challengescore, 3);
    EXPECT_EQ(d->chgames, 4);
    EXPECT_EQ(d->chTarget, 5);
    EXPECT_EQ(d->bet, 20);
    EXPECT_EQ(d->card, 8);
    EXPECT_EQ(d->gametype, 1);
    EXPECT_EQ(d->theme, 2);
    EXPECT_EQ(d->bonustime, 1700000000.5);
    EXPECT_EQ(d->nosidegames, 3);
    EXPECT_EQ(d->selectedsidegames, 1);
    EXPECT_EQ(d->musicvol, 0.25f);
    EXPECT_EQ(d->effectvol, 0.75f);
    for (bool b :
         {d->soundeffect, d->music, d->sound, d->giftnoti, d->sidegame, d->bonus, d->ranknoti})
        EXPECT_FALSE(b);
    EXPECT_EQ(d->pid, "pid-value");
    EXPECT_EQ(d->uid, "uid-value");
    EXPECT_EQ(d->pname, "pname-value");
    EXPECT_EQ(d->devid, "devid-value");
    EXPECT_EQ(d->name, "name-value");
    EXPECT_EQ(d->city, "city-value");
    EXPECT_EQ(d->country, "country-value");
    EXPECT_EQ(d->referralkey, "referralkey-value");
    EXPECT_EQ(d->referraluid, "referraluid-value");
    EXPECT_EQ(d->bonustype, 0);
    EXPECT_EQ(d->referralbonus, 9);
    EXPECT_EQ(d->perReferralBonus, 6);

    // The sound player follows the switches; the volumes come from the stored values.
    EXPECT_FALSE(gameSound::bSound);
    EXPECT_FALSE(gameSound::bMusic);
    EXPECT_FALSE(gameSound::bEffect);
    const std::vector<std::string> want = {"setBackgroundMusicVolume 0.25",
                                           "setEffectsVolume 0.75"};
    // The whole call list is compared, so this also shows that loading with the switches off
    // starts no music, yet still sets both volumes, music first.
    EXPECT_EQ(recorder().calls, want);
}

// A value stored under another type than the field's is not taken.
TEST_F(GameDataTest, LoadIgnoresValuesOfAnotherType) {
    // Even a lossless conversion is refused: 900 stored as an int leaves score at its default of
    // 500. Changing a field's type therefore makes the values already stored for it unreadable.
    store().setInt("score", 900);        // double field
    store().setDouble("bet", 5);         // int field
    store().setInt("music", 0);          // bool field
    store().setDouble("musicvol", 0.1);  // float field
    store().setInt("uid", 12);           // string field
    // Text is not parsed as a number, so "99" leaves the count at 25.
    store().setString("nosidegames", "99");
    gameData* d = gameData::getData();
    EXPECT_EQ(d->score, 500);
    EXPECT_EQ(d->bet, 1);
    EXPECT_TRUE(d->music);
    EXPECT_EQ(d->musicvol, 0.5f);
    EXPECT_EQ(d->uid, "");
    EXPECT_EQ(d->nosidegames, 25);
}

TEST_F(GameDataTest, SaveWritesExactlyItsKeysWithTheirTypes) {
    gameData* d = gameData::getData();
    d->score = 1234;
    d->bet = 5;
    d->uid = "player";
    d->music = false;  // not save()'s to write
    d->musicvol = 0.1f;
    d->save();

    const std::map<std::string, Type> want = {
        {"level", Type::Int},
        {"games", Type::Double},
        {"score", Type::Double},
        {"challengescore", Type::Double},
        {"chgames", Type::Int},
        {"chTarget", Type::Int},
        {"bet", Type::Int},
        {"card", Type::Int},
        {"gametype", Type::Int},
        {"theme", Type::Int},
        {"sidegame", Type::Bool},
        {"nosidegames", Type::Int},
        {"selectedsidegames", Type::Int},
        {"bonus", Type::Bool},
        {"bonustime", Type::Double},
        {"ranknoti", Type::Bool},
        {"giftnoti", Type::Bool},
        {"pid", Type::String},
        {"uid", Type::String},
        {"devid", Type::String},
        {"name", Type::String},
        {"city", Type::String},
        {"country", Type::String},
        {"pname", Type::String},
        {"referralbonus", Type::Int},
        {"hands", Type::Int},
        {"speed", Type::Int},
        {"doubleup", Type::Bool},
        {"handinplay", Type::String},
        {"doubleupround", Type::String},
    };
    std::map<std::string, Type> got;
    for (const auto& e : store().entries()) got[e.key] = e.type;
    EXPECT_EQ(got, want);
    EXPECT_EQ(store().getDouble("score", 0), 1234);
    EXPECT_EQ(store().getInt("bet", 0), 5);
    EXPECT_EQ(store().getString("uid", ""), "player");

    restart();
    EXPECT_EQ(gameData::getData()->score, 1234);
    EXPECT_TRUE(gameData::getData()->music);
}

// The table settings survive a restart; a value outside their choices reads as the plain game.
TEST_F(GameDataTest, TableSettingsSurviveARestartAndOddValuesReadAsThePlainGame) {
    // Hands keeps 1, 3, 5 and 10 and otherwise reads as 1; speed keeps 0 to 2 and otherwise reads
    // as 0. Each is judged on its own: 11 hands at speed 1 loads as 1 hand, still at speed 1,
    // while 2 hands at speed 3 loses both.
    struct Case {
        int hands, speed;
        bool doubleup;
        int wantHands, wantSpeed;
    } const cases[] = {
        {1, 0, false, 1, 0},  {3, 1, true, 3, 1},   {5, 2, false, 5, 2},
        {10, 0, true, 10, 0}, {2, 3, true, 1, 0},   {0, -1, false, 1, 0},
        {-3, 7, true, 1, 0},  {11, 1, false, 1, 1}, {100, 2, true, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hands << " hands, speed " << c.speed);
        // The store still holds the previous case's values, so each case sets all three fields
        // before it saves.
        restart();
        gameData* d = gameData::getData();
        d->hands = c.hands;
        d->speed = c.speed;
        d->doubleup = c.doubleup;
        d->save();
        // Saving writes the number as it is, even an odd one; the fallback is applied on loading.
        // No case uses -99, so a key that was not written would show.
        EXPECT_EQ(store().getInt("hands", -99), c.hands);
        restart();
        d = gameData::getData();
        EXPECT_EQ(d->hands, c.wantHands);
        EXPECT_EQ(d->speed, c.wantSpeed);
        EXPECT_EQ(d->doubleup, c.doubleup);
    }
}

// Every machine the list offers survives a restart; one this build does not know (a damaged
// store, a later build's) is played as the first instead of a machine that pays nothing.
TEST_F(GameDataTest, AStoredMachineOutsideTheListReadsAsTheFirst) {
    // The edges matter most: 5 is the last machine accepted, 6 the first refused, and -1 lies
    // below the range. Adding a machine to the list moves the upper edge, and the 6 case with it.
    const struct {
        int stored, want;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 5}, {6, 0}, {99, 0}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        restart();
        gameData::getData()->gametype = c.stored;
        gameData::getData()->save();
        restart();
        EXPECT_EQ(gameData::getData()->gametype, c.want);
    }
}

// A store written before the table settings existed keeps every value and gets the defaults.
TEST_F(GameDataTest, AnOlderStoreReadsUnchangedWithTheTableSettingsAtTheirDefaults) {
    storeEveryKey(store());
    gameData* d = gameData::getData();
    EXPECT_EQ(d->referralbonus, 9);
    EXPECT_EQ(d->score, 123456789012.0);
    EXPECT_EQ(d->hands, 1);
    EXPECT_EQ(d->speed, gameData::kSpeedNormal);
    EXPECT_FALSE(d->doubleup);
    // This save adds the three table settings beside the older keys. The second load shows that
    // the older values came through the rewrite.
    d->save();
    restart();
    d = gameData::getData();
    EXPECT_EQ(d->referralbonus, 9);
    EXPECT_EQ(d->pname, "pname-value");
    EXPECT_EQ(d->hands, 1);
}

TEST_F(GameDataTest, SaveLeavesTheKeysOfTheSettingsDialogAlone) {
    gameData* d = gameData::getData();
    // As the settings dialog and setSound write them.
    store().setBool("music", false);
    // These writes come after getData(), so the object and the store disagree. If save() wrote
    // these fields, the true and 0.9 set below would replace the stored false, 0.2 and 0.3.
    store().setBool("sound", false);
    store().setFloat("effectvol", 0.2f);
    store().setFloat("musicvol", 0.3f);
    store().setBool("soundeffect", false);
    d->music = d->sound = d->soundeffect = true;
    d->effectvol = d->musicvol = 0.9f;
    d->save();
    // The fallback is the opposite of the expected value, so a key that save() had removed would
    // fail too, not pass by default.
    EXPECT_FALSE(store().getBool("music", true));
    EXPECT_FALSE(store().getBool("sound", true));
    EXPECT_FALSE(store().getBool("soundeffect", true));
    EXPECT_EQ(store().getFloat("effectvol", 0), 0.2f);
    EXPECT_EQ(store().getFloat("musicvol", 0), 0.3f);
}

// Bytes of every file the settings store may have written.
std::string settingsBytes(const testing_support::TempDir& dir) {
    std::string all;
    // The side files are read as well, since a value just written may still be in the write-ahead
    // log and not yet in the main file.
    for (const char* suffix : {"", "-wal", "-journal"})
        all += testing_support::readFile(dir.file(std::string("settings.db") + suffix));
    return all;
}

TEST_F(GameDataTest, PasswordGoesToTheProtectedStoreOnly) {
    gameData* d = gameData::getData();
    d->pwd = "s3cr3t-Pa55";
    d->uid = "player";
    d->save();
    EXPECT_FALSE(store().has("pwd"));
    // Searching the raw bytes also finds the password under another key or in leftover file space,
    // which a lookup by key would miss.
    EXPECT_EQ(settingsBytes(dir).find("s3cr3t-Pa55"), std::string::npos);
    EXPECT_EQ(eng::ProtectedStore::shared().get("pwd"), "s3cr3t-Pa55");
    // Only the first part of the password is searched for, so a shortened copy in a log line is
    // caught as well.
    for (const auto& line : logs.lines) EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;

    restart();
    EXPECT_EQ(gameData::getData()->pwd, "s3cr3t-Pa55");

    // Logging out empties the slot everywhere.
    gameData::getData()->pwd.clear();
    // Saving an empty password removes the entry instead of storing an empty one, which is why
    // has() is false below and not just get() empty.
    gameData::getData()->save();
    restart();
    EXPECT_EQ(gameData::getData()->pwd, "");
    EXPECT_FALSE(eng::ProtectedStore::shared().has("pwd"));
}

TEST_F(GameDataTest, ClearPasswordOfAnOlderBuildIsReadThenMovedAtTheNextSave) {
    // With nothing in the protected store, loading falls back to the clear copy in the settings.
    store().setString("pwd", "legacy");
    gameData* d = gameData::getData();
    EXPECT_EQ(d->pwd, "legacy");
    EXPECT_TRUE(store().has("pwd")) << "loading alone moves nothing";

    // The save writes the password to the protected store and drops the clear copy, so the load
    // after the restart can only find it in the new place.
    d->save();
    EXPECT_FALSE(store().has("pwd"));
    EXPECT_EQ(eng::ProtectedStore::shared().get("pwd"), "legacy");
    restart();
    EXPECT_EQ(gameData::getData()->pwd, "legacy");
}

TEST_F(GameDataTest, ClearPasswordStaysWhenTheProtectedStoreCannotBeWritten) {
    store().setString("pwd", "legacy");
    // An ordinary file cannot have anything beneath it, so the path plainfile/credentials can be
    // neither opened nor created. This fails whatever rights the tests run with, unlike a
    // read-only directory.
    testing_support::writeFile(dir.file("plainfile"), "x");
    // Put in place before getData(), so that loading and saving both meet the broken store.
    eng::ProtectedStore::setShared(
        std::make_unique<eng::ProtectedStore>(dir.file("plainfile/credentials")));
    gameData* d = gameData::getData();
    d->save();
    EXPECT_EQ(store().getString("pwd", ""), "legacy") << "the only copy must not be dropped";
    // A second save guards against a failed first attempt being remembered as done, which would
    // let this one delete the password.
    d->save();
    EXPECT_EQ(store().getString("pwd", ""), "legacy") << "nor at a later save";
}

// ---- notifications ----------------------------------------------------------------------

struct Posted {
    Posted() {
        scope.observe("inapprecieved", [this](eng::Ref* o) {
            auto* s = dynamic_cast<eng::String*>(o);
            texts.push_back(s ? s->str() : "<none>");
        });
    }
    eng::ObserverScope scope{this};
    std::vector<std::string> texts;
};

TEST_F(GameDataTest, ObservesItsThreeNotificationsUntilDropped) {
    gameData* d = gameData::getData();
    auto& centre = eng::NotificationCenter::shared();
    for (const char* name : {"datarecieved", "assigninapp", "httpresponse"})
        EXPECT_TRUE(centre.isObserving(d, name)) << name;
    testing_support::dropGameState();
    // A handler left behind would be called on a destroyed object at the next post, so dropping
    // the state must also end the observing.
    EXPECT_EQ(centre.observerCount("assigninapp"), 0u);
    EXPECT_EQ(gameData::mydata, nullptr);
}

TEST_F(GameDataTest, PurchasedSideGamesAreAddedSavedAndAnnounced) {
    // The two clamped cases overflow at different points: 99999999999 is already too big for an
    // int when it is read, while 2147483647 fits and only the sum with 2147483000 goes over.
    // Either way the count stops at INT_MAX, and the announcement carries the text as it was
    // posted, not the amount added.
    struct Case {
        const char* text;
        int start;
        int want;
        bool announced;
    } const cases[] = {
        {"2500", 25, 2525, true},
        {"5", 0, 5, true},
        {"abc", 25, 25, false},  // not a number: adds nothing, and is no purchase to announce
        {"-5", 25, 25, false},
        {"0", 25, 25, false},
        {"99999999999", 10, INT_MAX, true},  // clamped, never wraps
        {"2147483647", 2147483000, INT_MAX, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        restart();
        // Removed after the restart and before the load, or a count saved by an earlier case would
        // still be there and the has() check for a refused purchase would fail.
        store().remove("nosidegames");
        gameData* d = gameData::getData();
        d->nosidegames = c.start;
        Posted posted;
        logs.lines.clear();
        eng::NotificationCenter::shared().post("assigninapp", eng::makeString(c.text));
        EXPECT_EQ(d->nosidegames, c.want);
        if (c.announced) {
            EXPECT_EQ(posted.texts, std::vector<std::string>{c.text});
            // The test does not call save(), so the handler itself has to store the new count.
            EXPECT_EQ(store().getInt("nosidegames", -1), c.want);
            ASSERT_FALSE(logs.lines.empty());
            // rfind with position 0 can match only at the start, so this asks whether the line
            // begins with the prefix.
            EXPECT_EQ(logs.lines[0].rfind("Side Games Purchased: ", 0), 0u) << logs.lines[0];
        } else {
            EXPECT_TRUE(posted.texts.empty());
            EXPECT_FALSE(store().has("nosidegames"));
            // A refused purchase is not silent: it leaves exactly one log line.
            ASSERT_EQ(logs.lines.size(), 1u);
        }
    }
}

TEST_F(GameDataTest, PurchaseLogsTheCountAsTheHostSays) {
    // Called for its effect: creating the object registers the observer, and without it the post
    // below would reach nobody.
    gameData::getData();
    eng::NotificationCenter::shared().post("assigninapp", eng::makeString("2500"));
    ASSERT_FALSE(logs.lines.empty());
    EXPECT_EQ(logs.lines[0], "Side Games Purchased: 2500");
}

TEST_F(GameDataTest, NotificationsWithoutAnObjectChangeNothing) {
    gameData* d = gameData::getData();
    Posted posted;
    logs.lines.clear();
    auto& centre = eng::NotificationCenter::shared();
    centre.post("assigninapp");
    centre.post("datarecieved");
    // This one does carry an object, and still nothing is changed, stored or logged.
    centre.post("httpresponse", eng::makeString("{\"command\":\"x\"}"));
    EXPECT_EQ(d->nosidegames, 25);
    EXPECT_TRUE(posted.texts.empty());
    EXPECT_TRUE(logs.lines.empty());
    EXPECT_TRUE(store().entries().empty());

    // A posted text may be an account field: its length is logged, never the text.
    centre.post("datarecieved", eng::makeString("pass=hunter2"));
    // "pass=" is 5 characters and "hunter2" is 7, which gives the 12 bytes logged.
    EXPECT_EQ(logs.lines, std::vector<std::string>{"NETWORK data: 12 bytes"});
}

// ---- sound switch -----------------------------------------------------------------------

TEST_F(GameDataTest, SoundOffShutsTheAudioDownAndOnRestartsItAtHalfVolume) {
    for (bool musicOn : {true, false}) {
        SCOPED_TRACE(musicOn);
        restart();
        // restart() leaves the audio engine alone. Ending it here gives the second pass a new
        // recorder, without the volumes and music of the first.
        eng::endAudio();
        store().setFloat("musicvol", 0.2f);
        store().setFloat("effectvol", 0.3f);
        store().setBool("music", musicOn);
        gameData* d = gameData::getData();
        EXPECT_EQ(recorder().effectVolume, 0.3f);

        d->setSound(false);
        EXPECT_FALSE(eng::audioRunning());
        EXPECT_FALSE(gameSound::bSound);
        EXPECT_FALSE(store().getBool("sound", true));

        d->setSound(true);
        EXPECT_TRUE(gameSound::bSound);
        EXPECT_TRUE(store().getBool("sound", false));
        // Fetched again after the switch, because turning the sound off ended the engine that the
        // earlier recorder() call returned.
        eng::RecordingAudio& audio = recorder();
        // Half volume applies to the engine only. The fields and the stored setting keep 0.2 and
        // 0.3, as checked below, so a later load uses the player's own volumes again.
        EXPECT_EQ(audio.effectVolume, 0.5f);
        EXPECT_EQ(audio.musicVolume, 0.5f);
        // Turning the sound on starts the music only when the separate music switch is on;
        // otherwise the engine runs with no file loaded.
        EXPECT_EQ(audio.musicPlaying, musicOn);
        EXPECT_EQ(audio.musicFile, musicOn ? "sfx/bggame.mp3" : "");
        EXPECT_EQ(audio.musicLoop, musicOn);
        EXPECT_EQ(d->musicvol, 0.2f);
        EXPECT_EQ(d->effectvol, 0.3f);
        EXPECT_EQ(store().getFloat("effectvol", 0), 0.3f);
    }
}

TEST_F(GameDataTest, SoundOffStopsWhatIsPlaying) {
    gameData* d = gameData::getData();
    gameSound::playMusic(1);
    gameSound::playEffect("menu");
    // The pointer is good only until setSound(false) ends the engine, so it is used before that
    // call and not after.
    eng::RecordingAudio* before = eng::RecordingAudio::current();
    ASSERT_TRUE(before->musicPlaying);
    d->setSound(false);
    // Asked through current(), since recorder() would start a new engine and hide the shutdown.
    EXPECT_EQ(eng::RecordingAudio::current(), nullptr);
    gameSound::playEffect("menu");
    gameSound::playMusic(1);
    EXPECT_FALSE(eng::audioRunning()) << "nothing plays, so nothing re-creates the engine";
}

// ---- achievement records ------------------------------------------------------------------

TEST_F(GameDataTest, TargetStringsFallBackToTheDefaultUntilStored) {
    gameData* d = gameData::getData();
    EXPECT_EQ(d->getTargetString(7, "default")->str(), "default");
    // The text comes first and the number second here, the reverse of getTargetString(). The
    // record is written at once under "target" plus the number, without a save().
    d->setTargetString("{\"id\":7,\"done\":3}", 7);
    EXPECT_EQ(store().getString("target7", ""), "{\"id\":7,\"done\":3}");
    EXPECT_EQ(d->getTargetString(7, "default")->str(), "{\"id\":7,\"done\":3}");
    EXPECT_EQ(d->getTargetString(8, "other")->str(), "other");
    // Each call returns a new string object, so callers do not share one. Both results live until
    // the end of the statement, so their addresses cannot coincide by reuse.
    EXPECT_NE(d->getTargetString(7, "").get(), d->getTargetString(7, "").get());
    restart();
    EXPECT_EQ(gameData::getData()->getTargetString(7, "")->str(), "{\"id\":7,\"done\":3}");
}

}  // namespace
