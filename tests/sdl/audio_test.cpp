// Sound through SDL_mixer on SDL's dummy sound device (a real mixer with no speaker), and
// with no device at all.
#include <SDL2/SDL_mixer.h>

#include "engine/Audio.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "sdl/SdlTestSupport.h"

using namespace eng;
using namespace sdltest;

namespace {

// Members are built before SetUp, so the driver variable is in place before a test creates its
// MixerAudio. That mixer is a local of the test body and is gone before the paths and the variable
// are restored.
class MixerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = FileUtils::shared().searchPaths();
        // With the scratch folder as the sole search path, the tests play the generated tones.
        FileUtils::shared().setSearchPaths({dir.path()});
        writeWav(dir.file("sfx/hold.wav"), 0.3f);
        writeWav(dir.file("sfx/tune.wav"), 1.0f);
    }
    void TearDown() override { FileUtils::shared().setSearchPaths(saved_); }
    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    TempDir dir;

  private:
    std::vector<std::string> saved_;
};

TEST_F(MixerTest, EffectsPlayWithTheirGainTimesTheEffectsVolume) {
    eng::sdl::MixerAudio a;
    ASSERT_TRUE(a.hasDevice());
    a.setEffectsVolume(0.5f);
    unsigned loud = a.playEffect("sfx/hold.wav", true, 1, 0, 1);
    // The last argument is the gain. The third and fourth differ from the first call as well, and
    // the volumes expected below do not depend on them.
    unsigned soft = a.playEffect("sfx/hold.wav", true, 1.5f, -1, 0.5f);
    ASSERT_NE(loud, 0u);
    ASSERT_NE(soft, 0u);
    EXPECT_NE(loud, soft);
    int ch1 = a.channelOf(loud), ch2 = a.channelOf(soft);
    ASSERT_GE(ch1, 0);
    ASSERT_GE(ch2, 0);
    EXPECT_NE(ch1, ch2);
    // Passing -1 reads the volume without changing it. The expected value is gain times effects
    // volume times MIX_MAX_VOLUME (128): 1 * 0.5 gives 64, and 0.5 * 0.5 gives 32.
    EXPECT_EQ(Mix_Volume(ch1, -1), MIX_MAX_VOLUME / 2);
    EXPECT_EQ(Mix_Volume(ch2, -1), MIX_MAX_VOLUME / 4);
    // A new effects volume reaches the effects already playing.
    a.setEffectsVolume(1);
    // The gain of each effect has to be remembered for this: at full effects volume the channels
    // go to 128 and 64, not both to 128.
    EXPECT_EQ(Mix_Volume(ch1, -1), MIX_MAX_VOLUME);
    EXPECT_EQ(Mix_Volume(ch2, -1), MIX_MAX_VOLUME / 2);
    // Volumes above 1 are clamped to 1.
    a.setEffectsVolume(7);
    EXPECT_EQ(a.effectsVolume(), 1.0f);
}

TEST_F(MixerTest, EffectsPauseResumeAndStopTogether) {
    eng::sdl::MixerAudio a;
    ASSERT_TRUE(a.hasDevice());
    unsigned id = a.playEffect("sfx/hold.wav", true, 1, 0, 1);
    int ch = a.channelOf(id);
    ASSERT_GE(ch, 0);
    // SDL_mixer marks a paused channel with the tick count, which is 0 in the first
    // millisecond after SDL starts: that pause would read as "not paused".
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    a.pauseAllEffects();
    EXPECT_EQ(Mix_Paused(ch), 1);
    a.resumeAllEffects();
    EXPECT_EQ(Mix_Paused(ch), 0);
    a.stopAllEffects();
    // A stopped effect's id no longer maps to a channel. Mix_Playing(-1) then counts the playing
    // channels across the whole mixer, so it also catches a sound left on another one.
    EXPECT_EQ(a.channelOf(id), -1);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(MixerTest, MusicLoopsPausesResumesAndStops) {
    eng::sdl::MixerAudio a;
    ASSERT_TRUE(a.hasDevice());
    a.setBackgroundMusicVolume(0.5f);
    a.playBackgroundMusic("sfx/tune.wav", true);
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    a.pauseBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    // SDL_mixer still reports paused music as playing through Mix_PlayingMusic, so the pause is
    // checked with its own call.
    EXPECT_EQ(Mix_PausedMusic(), 1);
    a.pauseAllEffects();  // effects do not touch the music
    a.resumeBackgroundMusic();
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    a.playBackgroundMusic("sfx/tune.wav", true);  // already playing: keeps going
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    a.stopBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    // Zero here means the music was really halted; a mere pause would leave it at 1.
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    a.resumeBackgroundMusic();  // nothing to resume once stopped
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
}

TEST_F(MixerTest, MissingOrBrokenFilesPlayNothingAndAreLoggedOnce) {
    // This file is found but cannot be decoded, while none.wav cannot be found at all: two
    // separate ways to fail, both answered with id 0.
    writeText(dir.file("sfx/broken.wav"), "RIFF not really");
    eng::sdl::MixerAudio a;
    ASSERT_TRUE(a.hasDevice());
    LogCapture logs;
    // The second pass repeats each failure, so the counts of 1 below show that a retry adds no new
    // log line.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(a.playEffect("sfx/none.wav", false, 1, 0, 1), 0u);
        EXPECT_EQ(a.playEffect("sfx/broken.wav", false, 1, 0, 1), 0u);
        a.playBackgroundMusic("sfx/none.mp3", true);
        EXPECT_FALSE(a.isBackgroundMusicPlaying());
    }
    EXPECT_EQ(logs.count("sfx/none.wav"), 1);
    EXPECT_EQ(logs.count("broken.wav"), 1);
    EXPECT_EQ(logs.count("sfx/none.mp3"), 1);
    // A good effect still plays afterwards.
    EXPECT_NE(a.playEffect("sfx/hold.wav", false, 1, 0, 1), 0u);
}

TEST_F(MixerTest, ThePacksSoundsDecode) {
    // The scratch folder must be dropped first, or its generated hold.wav would be found in place
    // of the pack's. TearDown restores the saved paths.
    FileUtils::shared().setSearchPaths({});
    if (!FileUtils::shared().isFileExist("sfx/bggame.mp3") ||
        !FileUtils::shared().isFileExist("sfx/hold.wav"))
        GTEST_SKIP() << "content pack without sounds at " << FileUtils::shared().resourceRoot();
    eng::sdl::MixerAudio a;
    ASSERT_TRUE(a.hasDevice());
    LogCapture logs;
    a.playBackgroundMusic("sfx/bggame.mp3", true);
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    for (const char* effect : {"sfx/hold.wav", "sfx/menu_option.wav", "sfx/coinso2.wav",
                               "sfx/bonus_hole.wav", "sfx/cashreg.wav"})
        EXPECT_NE(a.playEffect(effect, false, 1, 0, 1), 0u) << effect;
    // Even a warning about a sound that does play fails the test.
    EXPECT_TRUE(logs.lines.empty());
}

TEST(NoSoundDevice, EverythingIsSilentAndSaidInOneLogLine) {
    // SDL knows no driver by this name, so opening the device fails. The capture starts before the
    // first mixer so that it sees the message logged on creation.
    ScopedEnv driver{"SDL_AUDIODRIVER", "no-such-driver"};
    LogCapture logs;
    for (int i = 0; i < 2; ++i) {  // re-created after each shutdown, as the game does
        eng::sdl::MixerAudio a;
        EXPECT_FALSE(a.hasDevice());
        a.playBackgroundMusic("sfx/bggame.mp3", true);
        EXPECT_FALSE(a.isBackgroundMusicPlaying());
        a.pauseBackgroundMusic();
        a.resumeBackgroundMusic();
        EXPECT_EQ(a.playEffect("sfx/hold.wav", false, 1, 0, 1), 0u);
        a.pauseAllEffects();
        a.resumeAllEffects();
        a.stopAllEffects();
        a.setEffectsVolume(0.3f);
        a.setBackgroundMusicVolume(0.2f);
        EXPECT_FLOAT_EQ(a.effectsVolume(), 0.3f);  // the volumes are still kept
        EXPECT_FLOAT_EQ(a.backgroundMusicVolume(), 0.2f);
        a.stopBackgroundMusic();
    }
    EXPECT_EQ(logs.count("no sound device"), 1);
    // One line in total over both mixers: the second one does not repeat the message, and neither
    // the play calls nor the volume changes log anything of their own.
    EXPECT_EQ(logs.lines.size(), 1u);
}

}  // namespace
