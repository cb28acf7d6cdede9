// Cost of persisting settings: a batch of 30 typed sets, and a full gameData::save().
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/ProtectedStore.h"
#include "engine/Settings.h"
#include "game/core/gameData.h"

#include "engine/Notification.h"

namespace {

// The next getData() loads afresh from the scratch folder.
void dropGameState() {
    // Nothing to drop until the game state has been made. Observers are removed by the object's
    // address, so this has to come before the reset: afterwards a notification could reach a
    // destroyed object.
    if (!gameData::mydata) return;
    eng::NotificationCenter::shared().removeAllObservers(gameData::mydata.get());
    gameData::mydata.reset();
}

// Plays and records nothing, so a long run does not grow a call record.
class SilentAudio : public eng::AudioEngine {
  public:
    void playBackgroundMusic(const std::string&, bool) override {}
    void stopBackgroundMusic() override {}
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    // The answers are fixed: nothing is ever playing, and the volumes read 1 whatever was set.
    bool isBackgroundMusicPlaying() const override { return false; }
    void setBackgroundMusicVolume(float) override {}
    float backgroundMusicVolume() const override { return 1; }
    // Each effect gets the same 0, so no handle tells one from another.
    unsigned playEffect(const std::string&, bool, float, float, float) override { return 0; }
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void stopAllEffects() override {}
    void setEffectsVolume(float) override {}
    float effectsVolume() const override { return 1; }
};

// A scratch data directory with fresh shared stores for the length of one benchmark.
class ScratchData {
  public:
    // The data directory is set before the shared stores and the game state are dropped, so
    // whatever is made afresh afterwards starts from the scratch folder and not from an earlier
    // benchmark's data.
    ScratchData() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zendrel-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data()) ? pattern : std::string(".");
        eng::setLogQuiet(true);
        eng::setDataDirectory(dir_);
        eng::SettingsStore::setShared(nullptr);
        eng::ProtectedStore::setShared(nullptr);
        dropGameState();
        // The running engine is ended before the factory changes, so that the next one made is the
        // silent one.
        eng::endAudio();
        eng::setAudioFactory([] { return std::make_unique<SilentAudio>(); });
    }
    // The game state and the stores are let go before the data directory is cleared, so a later
    // benchmark does not go on using stores that belong to the deleted folder.
    ~ScratchData() {
        eng::endAudio();
        eng::setAudioFactory(nullptr);
        dropGameState();
        eng::SettingsStore::setShared(nullptr);
        eng::ProtectedStore::setShared(nullptr);
        eng::setDataDirectory("");
        eng::setLogQuiet(false);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

  private:
    std::string dir_;
};

void BM_SettingsBatchOf30TypedSets(benchmark::State& state) {
    ScratchData scratch;
    eng::SettingsStore& store = eng::SettingsStore::shared();
    int round = 0;
    for (auto _ : state) {
        // A new batch for each iteration, committed inside the loop, so the time covers the commit
        // as well as the 6 x 5 = 30 sets.
        eng::SettingsStore::Batch batch(store);
        for (int i = 0; i < 6; ++i) {
            std::string k = std::to_string(i);
            // All but the floats depend on the round, so most sets bring a changed value: b1 is
            // false in round 0 and true in round 1, while f1 stays 0.5.
            store.setBool("b" + k, (round + i) % 2 == 0);
            store.setInt("i" + k, round + i);
            store.setFloat("f" + k, 0.5f * static_cast<float>(i));
            store.setDouble("d" + k, 1000.0 * round + i);
            store.setString("s" + k, "player-" + std::to_string(round));
        }
        batch.commit();
        ++round;
    }
    state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(BM_SettingsBatchOf30TypedSets);

void BM_SettingsSingleSet(benchmark::State& state) {
    ScratchData scratch;
    eng::SettingsStore& store = eng::SettingsStore::shared();
    int round = 0;
    // One set with no batch around it, to stand beside the batched figure. The value rises each
    // time, so no set repeats the one before.
    for (auto _ : state) store.setInt("score", ++round);
}
BENCHMARK(BM_SettingsSingleSet);

void BM_GameDataSaveEveryKey(benchmark::State& state) {
    ScratchData scratch;
    // Must follow the scratch object, which has just dropped the old game state. The pointer is
    // borrowed and is good only until that object's destructor resets the state.
    gameData* d = gameData::getData();
    d->uid = "player";
    d->pwd = "credential";
    d->pid = "12345";
    d->name = d->city = d->country = d->pname = d->devid = "text";
    for (auto _ : state) {
        d->score += 1;  // a hand changes the credits; the credential stays as it is
        d->games += 1;
        d->save();
    }
}
BENCHMARK(BM_GameDataSaveEveryKey);

void BM_GameDataLoad(benchmark::State& state) {
    ScratchData scratch;
    // Saved once first, so that the loads read stored values and not an empty folder. This also
    // makes the game data before timing begins, leaving load() as the work in the loop.
    gameData::getData()->save();
    for (auto _ : state) gameData::getData()->load();
}
BENCHMARK(BM_GameDataLoad);

}  // namespace
