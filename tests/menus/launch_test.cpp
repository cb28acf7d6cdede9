// The launch: its set-up, the rules of the first screen, and going to the background and back.
#include <filesystem>

#include "MenuFixture.h"
#include "engine/Audio.h"
#include "game/core/gameSound.h"
#include "game/menus/SplashScene.h"
#include "game/promo/CrossAds.h"

namespace {

// Matches a whole recorded call, arguments included, and not a part of one.
bool contains(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// One launch: the conditions it starts under, the type name of the first screen, and whether the
// host is asked for consent on the way.
struct FirstScreenCase {
    const char* name;
    bool adSupported;
    bool allAdPictures;  // false: "crossad3.png" is missing
    int appOpenEnabled;
    const char* consent;
    const char* expected;
    bool asksConsent;
};

// The edition and the pictures are decided before consent is asked, so the first two rows make no
// query. Consent is compared as text: "0" leads to the splash screen, while "00", "1" and the
// empty text lead to CrossAds. In the last row the empty consent would give CrossAds too, but
// enabled app-open adverts keep the splash screen, although the question is still asked.
const FirstScreenCase kFirstScreenCases[] = {
    {"edition without adverts", false, true, 0, "", "SplashScene", false},
    {"an advert picture missing", true, false, 0, "", "SplashScene", false},
    {"consent 0", true, true, 0, "0", "SplashScene", true},
    {"consent empty", true, true, 0, "", "CrossAds", true},
    {"consent 00", true, true, 0, "00", "CrossAds", true},
    {"consent 1", true, true, 0, "1", "CrossAds", true},
    {"consent empty, app-open adverts on", true, true, 1, "", "SplashScene", true},
};

// A content root like the pack's, but with "crossad3.png" left out of "ads1".
class PackWithoutAd {
  public:
    // Remembers the current root and switches to the given folder, which has to exist and outlive
    // this object.
    explicit PackWithoutAd(const std::string& dir) : old_(eng::FileUtils::shared().resourceRoot()) {
        namespace fs = std::filesystem;
        for (const char* folder : {"gfx", "fonts", "sfx"})
            if (fs::exists(fs::path(old_) / folder))
                fs::create_directory_symlink(fs::path(old_) / folder, fs::path(dir) / folder);
        // The other folders are linked whole, but this one is a real directory with a link for
        // each file, because only then can a single picture be left out.
        fs::create_directory(fs::path(dir) / "ads1");
        for (const auto& e : fs::directory_iterator(fs::path(old_) / "ads1"))
            if (e.path().filename() != "crossad3.png")
                fs::create_symlink(e.path(), fs::path(dir) / "ads1" / e.path().filename());
        eng::FileUtils::shared().setResourceRoot(dir);
    }
    // Puts the former root back, so a later case finds the complete pack again.
    ~PackWithoutAd() { eng::FileUtils::shared().setResourceRoot(old_); }
    // A copy would restore the root a second time, perhaps after someone else had changed it.
    PackWithoutAd(const PackWithoutAd&) = delete;
    PackWithoutAd& operator=(const PackWithoutAd&) = delete;

  private:
    std::string old_;
};

}  // namespace

TEST_F(MenuHostTest, FirstScreenFollowsTheEditionThePicturesTheConsentAndAppOpenAdverts) {
    for (const FirstScreenCase& c : kFirstScreenCases) {
        SCOPED_TRACE(c.name);
        // Each case is a launch from nothing, so the scenes of the previous case must go first;
        // the stack size of 1 below depends on it.
        director().reset();
        gameData::bAdSupported = c.adSupported;
        // Declared before the pack so that it is destroyed after it: the resource root is restored
        // before the temporary folder goes away.
        testing_support::TempDir root;
        std::unique_ptr<PackWithoutAd> pack;
        if (!c.allAdPictures) pack = std::make_unique<PackWithoutAd>(root.path());
        menuhost::setAnswers(c.appOpenEnabled, "2", c.consent);

        AppDelegate app;
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        frames(1);
        EXPECT_EQ(runningType(), c.expected);
        EXPECT_EQ(director().sceneStackSize(), 1u);
        // Setting the answers cleared the record, so only the calls of this launch are searched.
        EXPECT_EQ(contains(menuhost::takeCalls(), "QueryConsent()"), c.asksConsent);
        EXPECT_EQ(data().bAppOpenAd, c.appOpenEnabled != 0);
    }
}

// Only configure is run, so no screen is opened. The folder given by the host is searched ahead of
// the packaged ones, which is shown by looking up a picture.
TEST_F(MenuHostTest, LaunchSetsTheScreenTheSearchPathsAndTheFrameInterval) {
    testing_support::TempDir files;
    menuhost::setAnswers(1, "2", "0", files.path());
    // The interval and the design size start from values the launch does not use, so the expected
    // ones can only come from configure.
    director().setAnimationInterval(0.5);
    director().setDesignResolutionSize(100, 100, eng::ResolutionPolicy::ExactFit);

    AppDelegate app;
    app.configure();
    EXPECT_EQ(director().getDesignResolutionSize().width, 800);
    EXPECT_EQ(director().getDesignResolutionSize().height, 1280);
    EXPECT_EQ(director().getResolutionPolicy(), eng::ResolutionPolicy::ExactFit);
    EXPECT_DOUBLE_EQ(director().getAnimationInterval(), 1.0 / 60);
    const std::vector<std::string> paths = eng::FileUtils::shared().searchPaths();
    // The count must be right before the entries are read by index.
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[1], "ads1");
    EXPECT_EQ(paths[2], "gfx");
    EXPECT_EQ(paths[3], "fonts");
    EXPECT_TRUE(data().bAppOpenAd);

    // A picture the host downloaded into its files folder wins over the packaged one.
    testing_support::writeFile(files.file("crossad2.png"), "downloaded");
    // The name crossad2.png is looked up without a folder, so the first search path that holds it
    // decides the result.
    EXPECT_EQ(eng::FileUtils::shared().fullPathForFilename("crossad2.png"),
              files.file("crossad2.png"));
}

// The host is reachable and would report app-open adverts as enabled. The flag staying false and
// the empty record show that the switch alone keeps the launch from asking.
TEST_F(MenuHostTest, WithoutTheHostLayerTheLaunchAsksNothingAndShowsTheLoadingScreen) {
    AppDelegate::hostLayer = false;
    menuhost::setAnswers(1, "1", "");
    AppDelegate app;
    app.applicationDidFinishLaunching();
    frames(1);
    EXPECT_EQ(runningType(), "SplashScene");
    EXPECT_FALSE(data().bAppOpenAd);
    EXPECT_TRUE(menuhost::takeCalls().empty());
    // No app-open adverts: the menu follows on the first check.
    seconds(2);
    EXPECT_EQ(runningType(), "MenuScene");
    EXPECT_TRUE(menuhost::takeCalls().empty());
}

// Tells two situations apart that both lack a host: with the layer on, the consent question falls
// back to an empty text and leads to CrossAds; with it off, the question is not asked and the
// splash screen appears.
TEST_F(MenuTest, AnUnreachableHostMeansEmptyConsentWhileNoHostLayerStartsPlain) {
    AppDelegate::hostLayer = true;  // the host class cannot be reached: defaults everywhere
    AppDelegate app;
    app.applicationDidFinishLaunching();
    frames(1);
    EXPECT_EQ(runningType(), "CrossAds");  // a host that answers "" to consent
    AppDelegate::hostLayer = false;
    // The same application object is launched twice, so the first launch's scene has to be cleared
    // in between.
    director().reset();
    app.applicationDidFinishLaunching();
    frames(1);
    EXPECT_EQ(runningType(), "SplashScene");
    seconds(2);
    EXPECT_EQ(runningType(), "MenuScene");
}

// Goes through the registered application, as the platform layer would. Music and effects are both
// paused on the way out, but only the music is resumed.
TEST_F(MenuTest, BackgroundPausesFramesAndSoundAndForegroundBringsBackOnlyTheMusic) {
    AppDelegate app;
    eng::Application::set(&app);
    run(MenuScene::scene());
    gameSound::playMusic(1);
    gameSound::playEffect("menu");
    const double before = director().time();

    eng::Application::shared().applicationDidEnterBackground();
    EXPECT_FALSE(data().bForeground);
    EXPECT_TRUE(director().isPaused());
    EXPECT_TRUE(recorder().musicPaused);
    EXPECT_TRUE(recorder().effectsPaused);
    seconds(1);
    // A second of stepping while paused must leave the clock exactly where it was; after the
    // return it has to move again.
    EXPECT_DOUBLE_EQ(director().time(), before);

    eng::Application::shared().applicationWillEnterForeground();
    EXPECT_TRUE(data().bForeground);
    EXPECT_FALSE(director().isPaused());
    EXPECT_FALSE(recorder().musicPaused);
    EXPECT_TRUE(recorder().musicPlaying);
    EXPECT_TRUE(recorder().effectsPaused);  // paused effects stay silent
    seconds(1);
    EXPECT_GT(director().time(), before);
    // The application is a local object, so it is unregistered before it goes out of scope and
    // leaves a dangling pointer behind.
    eng::Application::set(nullptr);
}

// The inner block ends the application's life in the middle of the test, so its destructor has run
// by the last check.
TEST_F(MenuTest, DestroyingTheApplicationShutsTheAudioDown) {
    {
        AppDelegate app;
        gameSound::playEffect("menu");
        // Confirms that playing the effect started the audio; otherwise the check after the block
        // would pass without a shutdown.
        EXPECT_TRUE(eng::audioRunning());
    }
    EXPECT_FALSE(eng::audioRunning());
}
