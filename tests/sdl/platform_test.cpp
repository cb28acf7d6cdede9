// Starting and stopping the platform: a window (on SDL's dummy display, so no X server is
// needed), the headless surface, the audio factory, one platform at a time, signals.
#include <signal.h>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlText.h"
#include "sdl/SdlTestSupport.h"

using namespace eng;
using namespace sdltest;

namespace {

// Starts windowed and headless platforms and checks what each sets up and leaves behind: window
// size, screenshots, audio engine and signal handlers. The fixture selects SDL's dummy drivers
// through the environment before a platform is created, and each test then opens its own.
// Director, texture cache and search paths are shared by the whole program, so they are cleared or
// replaced before a test and again after it. Only one platform can be alive, so a test must
// release its own before it can start another.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Director::shared().reset();
        TextureCache::shared().removeAll();
        saved_ = FileUtils::shared().searchPaths();
        // The temporary folder becomes the only search path, so a bare name such as red.png can
        // only mean a file the test wrote.
        FileUtils::shared().setSearchPaths({dir.path()});
    }
    void TearDown() override {
        Director::shared().reset();
        TextureCache::shared().removeAll();
        FileUtils::shared().setSearchPaths(saved_);
    }
    // A zoom of 0 leaves the window size to the platform; 0.5 gives 400 x 640.
    std::unique_ptr<eng::sdl::Platform> open(float zoom = 0) {
        eng::sdl::PlatformOptions options;
        options.zoom = zoom;
        return eng::sdl::Platform::create(options);
    }
    // Members are built before SetUp and destroyed after TearDown, so the dummy drivers are in
    // force for the whole test.
    ScopedEnv video{"SDL_VIDEODRIVER", "dummy"};
    ScopedEnv sound{"SDL_AUDIODRIVER", "dummy"};
    TempDir dir;

  private:
    std::vector<std::string> saved_;
};

TEST_F(WindowTest, TheWindowFitsTheScreenWithTheFramesShape) {
    auto p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->headless());
    // SDL can answer this only while its video part is running, so the query comes after open().
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    EXPECT_LE(p->outputHeight(), usable.h);
    EXPECT_LE(p->outputWidth(), usable.w);
    // The ratio is 0.625; the tolerance allows for rounding to whole pixels.
    EXPECT_NEAR(double(p->outputWidth()) / p->outputHeight(), 800.0 / 1280.0, 0.01);
    EXPECT_EQ(Director::shared().getFrameSize(), Size(800, 1280));
    // SDL numbers windows from 1 when its video part starts, which lets the test reach the window
    // without asking the platform for it.
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "My Game");
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);
}

TEST_F(WindowTest, ScreenshotsReadWhatTheWindowShows) {
    auto p = open(0.5f);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->outputWidth(), 400);
    ASSERT_EQ(p->outputHeight(), 640);
    writePng(dir.file("red.png"), 100, 100, kRed);
    auto scene = Scene::create();
    auto sprite = Sprite::create("red.png");
    sprite->setPosition(400, 640);
    scene->addChild(sprite);
    Director::shared().runWithScene(scene);
    p->renderFrame();
    ASSERT_TRUE(p->screenshot(dir.file("window.png")));
    Shot shot(dir.file("window.png"));
    ASSERT_EQ(shot.width(), 400);
    ASSERT_EQ(shot.height(), 640);
    // At half zoom the 100 unit square is 50 pixels wide around 200, 320, hence 175 to 225 and 295
    // to 345.
    expectBoxNear(shot.bounds(is(kRed)), Box{175, 295, 225, 345}, 2);

    // Mouse positions are window units, mapped onto the design area.
    struct Catch : Layer {
        Catch() { setTouchEnabled(true); }
        bool onTouchBegan(const Touch& t) override {
            at = t.location;
            return true;
        }
        // Starts outside the design area, so a touch that never arrives cannot pass for a right
        // one.
        Vec2 at{-1, -1};
    };
    auto pad = make<Catch>();
    scene->addChild(pad);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100, e.button.y = 480;
    SDL_PushEvent(&e);
    p->pollEvents();
    // Undoing the half zoom gives 200 and 960, and y turns over to 1280 - 960 = 320.
    EXPECT_EQ(pad->at, Vec2(200, 320));
}

TEST_F(WindowTest, SoundGoesThroughTheMixerAndIsMadeAgainAfterEndAudio) {
    // An engine left from an earlier test would be handed out again, so it is ended before the
    // platform starts.
    endAudio();
    auto p = open();
    ASSERT_NE(p, nullptr);
    auto* first = dynamic_cast<eng::sdl::MixerAudio*>(&audio());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->hasDevice());
    first->setEffectsVolume(0.2f);
    endAudio();
    EXPECT_FALSE(audioRunning());
    auto* second = dynamic_cast<eng::sdl::MixerAudio*>(&audio());
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->hasDevice());
    // The first engine was set to 0.2, so a volume of 1 shows that this is a new engine and not
    // the old one reopened.
    EXPECT_FLOAT_EQ(second->effectsVolume(), 1.0f);
    p.reset();
    EXPECT_FALSE(audioRunning());  // the device closes with the platform
    // With the platform gone, the next request for audio yields the recording engine again.
    EXPECT_NE(dynamic_cast<RecordingAudio*>(&audio()), nullptr);
    endAudio();
}

TEST_F(WindowTest, SdlLeavesTheSignalsToTheShell) {
    // The value 0 asks SDL to install its own signal handlers, so the test shows that the platform
    // prevents it even then.
    ScopedEnv ask{"SDL_NO_SIGNAL_HANDLERS", "0"};
    struct sigaction before {
    }, after{};
    // With no new action given, sigaction only reads the current one. SIGTERM below is compared
    // with the default action directly.
    sigaction(SIGINT, nullptr, &before);
    auto p = open();
    ASSERT_NE(p, nullptr);
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_DFL);
}

TEST_F(WindowTest, NoDisplayMeansNoPlatformAndOneLogLine) {
    // Overrides the fixture's dummy driver until the end of this test, when the earlier value
    // returns.
    ScopedEnv none{"SDL_VIDEODRIVER", "no-such-display"};
    LogCapture logs;
    EXPECT_EQ(open(), nullptr);
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_NE(logs.lines[0].find("headless"), std::string::npos);
    // Nothing is left behind: the next platform starts.
    eng::sdl::PlatformOptions headless;
    headless.headless = true;
    EXPECT_NE(eng::sdl::Platform::create(headless), nullptr);
}

// With no display SDL would fall back to a driver that shows nothing: no window opens there
// unless SDL_VIDEODRIVER asks for it by name.
TEST_F(WindowTest, AnUnseenVideoDriverOpensNoWindowUnlessAskedFor) {
    ScopedEnv noX{"DISPLAY", nullptr};
    ScopedEnv noWayland{"WAYLAND_DISPLAY", nullptr};
    {
        ScopedEnv unset{"SDL_VIDEODRIVER", nullptr};
        LogCapture logs;
        EXPECT_EQ(open(), nullptr);
        ASSERT_EQ(logs.lines.size(), 1u);
        EXPECT_NE(logs.lines[0].find("no display"), std::string::npos) << logs.lines[0];
        EXPECT_NE(logs.lines[0].find("headless"), std::string::npos) << logs.lines[0];
    }
    // Named, the driver is taken (offscreen is the same check, but its window loads a GL
    // library that the leak checker faults).
    ScopedEnv asked{"SDL_VIDEODRIVER", "dummy"};
    EXPECT_NE(open(), nullptr);
}

TEST(HeadlessPlatform, KeepsTheRecordingAudioAndOpensNoDeviceOrDisplay) {
    endAudio();
    eng::sdl::PlatformOptions options;
    options.headless = true;
    auto p = eng::sdl::Platform::create(options);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->headless());
    EXPECT_EQ(p->outputWidth(), 800);
    EXPECT_EQ(p->outputHeight(), 1280);
    EXPECT_NE(dynamic_cast<RecordingAudio*>(&audio()), nullptr);
    // SDL_WasInit returns a mask of the parts that are running, so 0 means neither audio nor video
    // was started.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO | SDL_INIT_VIDEO), 0u);
    EXPECT_NE(dynamic_cast<eng::sdl::FontLibrary*>(&textMeasurer()), nullptr);
    endAudio();
}

TEST(HeadlessPlatform, OnlyOneAtATime) {
    eng::sdl::PlatformOptions options;
    options.headless = true;
    auto p = eng::sdl::Platform::create(options);
    ASSERT_NE(p, nullptr);
    LogCapture logs;
    // The refusal is a null result with one log line, and it must not shut down what the first
    // platform uses.
    EXPECT_EQ(eng::sdl::Platform::create(options), nullptr);
    EXPECT_EQ(logs.lines.size(), 1u);
    p->renderFrame();  // the first one is untouched
    EXPECT_TRUE(p->pollEvents());
    p.reset();
    EXPECT_NE(eng::sdl::Platform::create(options), nullptr);
}

}  // namespace
