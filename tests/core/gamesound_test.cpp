// gameSound through the recording audio engine, and the audio engine's own lifecycle.
#include <string>
#include <vector>

#include "core/CoreFixture.h"

namespace {

using GameSoundTest = CoreTest;

// Name lookup is exact and case-sensitive: "menu" plays sfx/menu_option.wav, but "Menu", like the
// empty name, falls back to sfx/hold.wav. "positive" and "click1" have no file of their own
// either.
TEST_F(GameSoundTest, EffectNamesPlayTheirFilesAndUnknownNamesTheHoldSound) {
    struct Case {
        const char* name;
        const char* file;
    } const cases[] = {
        {"hold", "sfx/hold.wav"},        {"menu", "sfx/menu_option.wav"},
        {"coinfall", "sfx/coinso2.wav"}, {"bonus", "sfx/bonus_hole.wav"},
        {"cashreg", "sfx/cashreg.wav"},  {"positive", "sfx/hold.wav"},
        {"click1", "sfx/hold.wav"},      {"", "sfx/hold.wav"},
        {"Menu", "sfx/hold.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ending the engine drops its record, so the count of one below covers this case's effect
        // alone.
        eng::endAudio();
        gameSound::playEffect(c.name);
        const auto& effects = recorder().effects;
        // Fatal on purpose: effects[0] is read next and must exist.
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects[0].file, c.file);
        EXPECT_FALSE(effects[0].loop);
        EXPECT_EQ(effects[0].pitch, 1.0f);
        EXPECT_EQ(effects[0].pan, 0.0f);
        EXPECT_EQ(effects[0].gain, 1.0f);
    }
}

// Only the exact value 1 selects the title music; 0, 2 and -1 share the fallback. The engine is
// kept between cases, so going from 1 to 0 also shows that a new track replaces the running one.
TEST_F(GameSoundTest, TrackOneIsTheTitleMusicAndEveryOtherNumberTheGameMusic) {
    struct Case {
        int track;
        const char* file;
    } const cases[] = {{1, "sfx/bggame.mp3"},
                       {0, "sfx/gamescreen.mp3"},
                       {2, "sfx/gamescreen.mp3"},
                       {-1, "sfx/gamescreen.mp3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        gameSound::playMusic(c.track);
        EXPECT_EQ(recorder().musicFile, c.file);
        EXPECT_TRUE(recorder().musicLoop);
        EXPECT_TRUE(recorder().isBackgroundMusicPlaying());
    }
}

// bSound overrides the other two: {false, true, true} plays nothing. With bSound on, bEffect and
// bMusic each gate their own kind, so {true, true, false} gives music without effects.
TEST_F(GameSoundTest, SwitchesGateEffectsAndMusicSeparately) {
    struct Case {
        bool sound, music, effect;
        bool effectPlays, musicPlays;
    } const cases[] = {
        {true, true, true, true, true},      {true, true, false, false, true},
        {true, false, true, true, false},    {false, true, true, false, false},
        {false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sound << c.music << c.effect);
        // Without this, music or effects from the previous case would still be on record and count
        // as played.
        eng::endAudio();
        gameSound::bSound = c.sound;
        gameSound::bMusic = c.music;
        gameSound::bEffect = c.effect;
        gameSound::playEffect("menu");
        gameSound::playMusic(1);
        // Read before recorder() is touched. When everything is switched off there may be no
        // engine at all, and the && below then counts the case as silent without asking for a
        // recorder.
        bool running = eng::audioRunning();
        EXPECT_EQ(running && !recorder().effects.empty(), c.effectPlays);
        EXPECT_EQ(running && recorder().musicPlaying, c.musicPlays);
    }
}

TEST_F(GameSoundTest, StoredEffectsSwitchOffSilencesEffectsButNotMusic) {
    // Stored before getData() is called, so the setting is already off when the game data is first
    // asked for here.
    store().setBool("soundeffect", false);
    gameData* d = gameData::getData();
    EXPECT_TRUE(d->sound);
    gameSound::playEffect("hold");
    gameSound::playMusic(1);
    EXPECT_TRUE(recorder().effects.empty());
    EXPECT_EQ(recorder().musicFile, "sfx/bggame.mp3");
}

TEST_F(GameSoundTest, NewDictReplacesTheEffectDictionary) {
    EXPECT_EQ(gameSound::dict, nullptr);
    gameSound::newDict();
    // This extra reference keeps the first dictionary alive past its replacement. Its address
    // therefore cannot be reused by the second one, and a final count of 1 means that only this
    // pointer still holds it.
    eng::RefPtr<eng::Dictionary> first = gameSound::dict;
    ASSERT_NE(first, nullptr);
    gameSound::newDict();
    EXPECT_NE(gameSound::dict, first);
    EXPECT_EQ(first->referenceCount(), 1) << "the old one is released by the player";
    // dict is shared state that outlives the test, and the test itself expects to find it null at
    // the start.
    gameSound::dict = nullptr;
}

// ---- the audio engine slot ----------------------------------------------------------------

TEST_F(GameSoundTest, EndAudioStopsEverythingAndTheNextUseCreatesAFreshEngine) {
    // This reference dies with the engine at endAudio() and must not be used after it. The volume
    // of 0.2 is there to show that nothing carries over to the next engine.
    eng::RecordingAudio& first = recorder();
    first.setEffectsVolume(0.2f);
    first.playBackgroundMusic("sfx/bggame.mp3", true);
    std::vector<std::string> seen;
    // A factory that keeps a copy of the record the engine had when it was stopped.
    struct Watching : eng::RecordingAudio {
        explicit Watching(std::vector<std::string>* out) : out(out) {}
        // A derived destructor runs before the base members are destroyed, so calls is still
        // intact here. Stops appear in the copy only if they were made before destruction began.
        ~Watching() override { *out = calls; }
        std::vector<std::string>* out;
    };
    eng::endAudio();
    EXPECT_FALSE(eng::audioRunning());
    EXPECT_EQ(eng::RecordingAudio::current(), nullptr);

    // The factory and the engine it makes both point at the local seen, so both must be gone
    // before the test returns.
    eng::setAudioFactory([&seen] { return std::make_unique<Watching>(&seen); });
    eng::AudioEngine& second = eng::audio();
    EXPECT_TRUE(eng::audioRunning());
    EXPECT_EQ(second.effectsVolume(), 1.0f) << "a new engine starts with its own volumes";
    EXPECT_FALSE(second.isBackgroundMusicPlaying());
    second.playBackgroundMusic("sfx/bggame.mp3", true);
    second.playEffect("sfx/hold.wav", true, 1, 0, 1);
    eng::endAudio();
    // The test never calls the last two itself: endAudio() makes them, music first and then
    // effects.
    const std::vector<std::string> want = {
        "playBackgroundMusic sfx/bggame.mp3 loop=1",
        "playEffect sfx/hold.wav loop=1 pitch=1 pan=0 gain=1",
        "stopBackgroundMusic",
        "stopAllEffects",
    };
    EXPECT_EQ(seen, want);
    eng::setAudioFactory(nullptr);
}

TEST_F(GameSoundTest, RecordingAudioKeepsPauseAndVolumeState) {
    eng::RecordingAudio& a = recorder();
    a.playBackgroundMusic("sfx/bggame.mp3", true);
    a.pauseBackgroundMusic();
    a.pauseAllEffects();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    EXPECT_TRUE(a.musicPaused);
    EXPECT_TRUE(a.effectsPaused);
    a.resumeBackgroundMusic();
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    EXPECT_TRUE(a.effectsPaused) << "resuming the music leaves effects paused";
    a.resumeAllEffects();
    EXPECT_FALSE(a.effectsPaused);
    // Volumes are clamped to the range 0 to 1: 1.5 becomes 1 and -1 becomes 0.
    a.setBackgroundMusicVolume(1.5f);
    a.setEffectsVolume(-1.0f);
    EXPECT_EQ(a.backgroundMusicVolume(), 1.0f);
    EXPECT_EQ(a.effectsVolume(), 0.0f);
    a.stopBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    EXPECT_EQ(a.musicFile, "");
}

}  // namespace
