// The loading screen: its animation, its advert check every 2 s with the five-check limit,
// and "gotoMenuScreen".
#include "MenuFixture.h"
#include "engine/Audio.h"
#include "game/core/gameSound.h"
#include "game/menus/SplashScene.h"
#include "game/online/LeaderboardScene.h"
#include "game/online/leaderboardWorker.h"

namespace {

// Counts exact matches. The tests count single calls because the screen may make others they do
// not care about.
int count(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

}  // namespace

class SplashTest : public MenuHostTest {
  protected:
    // The loading screen with app-open adverts as given and the host's advert answers.
    SplashScene& open(bool appOpenAds, const std::string& adStates) {
        // adStates is a comma-separated list with one answer per check, and the last answer
        // repeats: "2,2,1" is ready at the third check, while "2" is still loading at every one.
        menuhost::setAnswers(appOpenAds ? 1 : 0, adStates, "0");
        data().bAppOpenAd = appOpenAds;
        // Built directly and put into a scene by hand, so the fixture holds its own reference to
        // the layer.
        splash = SplashScene::create();
        auto s = eng::Scene::create();
        s->addChild(splash);
        run(s);
        return *splash;
    }
    int checkLines() const { return logs.count("checkAdAvailable count"); }
    // Keeps the layer alive after another scene has taken over, so tests can still read its
    // counters and timers.
    eng::RefPtr<SplashScene> splash;
};

TEST_F(SplashTest, LoadingAnimationVolumesAndEffectDictionary) {
    // Both are cleared first, so finding them set up afterwards shows that this screen did it.
    gameSound::dict = nullptr;
    leaderboardWorker::end();
    SplashScene& s = open(false, "");
    EXPECT_EQ(s.loadingSprite->picture(), "loading1.png");
    seconds(0.35);
    EXPECT_EQ(s.loadingSprite->picture(), "loading2.png");
    seconds(1.0);  // the four frames run again from the first
    EXPECT_EQ(s.loadingSprite->picture(), "loading1.png");
    EXPECT_FLOAT_EQ(recorder().effectsVolume(), 0.5f);
    EXPECT_FLOAT_EQ(recorder().backgroundMusicVolume(), 0.5f);
    EXPECT_TRUE(gameSound::dict);
    // The device-id step ran: the worker waits for the service's answer.
    EXPECT_TRUE(eng::NotificationCenter::shared().isObserving(
        static_cast<GraphicsBase*>(&leaderboardWorker::worker()), "httpresponse"));
    // Stops the worker that is still waiting, so it does not carry over into later tests.
    leaderboardWorker::end();
}

TEST_F(SplashTest, AppOpenAdvertsOffGoToTheMenuAfterOneTickWithoutAskingTheHost) {
    // The host would answer that an advert is ready, but with the setting off it must not even be
    // asked.
    open(false, "1");
    // Still here at 1.9 s and gone at 2.0 s: the switch comes with the first tick of the timer.
    seconds(1.9);
    EXPECT_EQ(runningType(), "SplashScene");
    seconds(0.1);
    EXPECT_EQ(runningType(), "MenuScene");
    const auto calls = menuhost::takeCalls();
    EXPECT_EQ(count(calls, "isAppOpenAd()"), 0);
    EXPECT_EQ(count(calls, "showFSAds(2)"), 0);
    EXPECT_EQ(checkLines(), 0);
}

TEST_F(SplashTest, NoAdvertLeadsToTheCrossPromotionScreenAtTheFirstCheck) {
    open(true, "0");
    // Answer 0 means no advert is coming, so a single check is enough and the five are not used
    // up.
    seconds(2);
    EXPECT_EQ(runningType(), "CrossAds");
    EXPECT_EQ(count(menuhost::takeCalls(), "isAppOpenAd()"), 1);
    EXPECT_EQ(logs.count("checkAdAvailable count 1 ret 0"), 1);
}

TEST_F(SplashTest, AnAdvertStillLoadingAfterFiveChecksGivesUp) {
    SplashScene& s = open(true, "2");
    // Checks come at 2, 4, 6 and 8 s, so four are done. The fifth, at 10 s, gives up.
    seconds(8);
    EXPECT_EQ(runningType(), "SplashScene");
    EXPECT_EQ(s.checkCount, 4);
    EXPECT_EQ(s.adState, 2);
    seconds(2);
    EXPECT_EQ(runningType(), "CrossAds");
    EXPECT_EQ(s.checkCount, 5);
    EXPECT_FALSE(eng::NotificationCenter::shared().isObserving(&s, "gotoMenuScreen"));
    // The timer must stop with the screen: the layer is still alive here and could otherwise check
    // again.
    EXPECT_FALSE(s.isScheduled(SplashScene::kCheckTimer));
    EXPECT_EQ(logs.count("checkAdAvailable count 5 ret 2"), 1);

    // A late end of advert changes nothing any more.
    eng::NotificationCenter::shared().post("gotoMenuScreen", eng::makeString(""));
    frames(1);
    EXPECT_EQ(runningType(), "CrossAds");
    const auto calls = menuhost::takeCalls();
    EXPECT_EQ(count(calls, "isAppOpenAd()"), 5);
    EXPECT_EQ(count(calls, "showFSAds(2)"), 0);
}

TEST_F(SplashTest, AnAdvertReadyAtTheThirdCheckIsShownOnceAndTheMenuWaitsForItsEnd) {
    SplashScene& s = open(true, "2,2,1");
    // The third check falls at 6 s and gets the answer 1.
    seconds(6);
    auto calls = menuhost::takeCalls();
    EXPECT_EQ(count(calls, "isAppOpenAd()"), 3);
    EXPECT_EQ(count(calls, "showFSAds(2)"), 1);
    EXPECT_EQ(s.adState, 1);

    // Long enough for ten more checks if the timer were still running. The calls were emptied
    // above, so the zeros below cover only this wait.
    seconds(20);  // no further checks, and no menu without the host's word
    EXPECT_EQ(runningType(), "SplashScene");
    calls = menuhost::takeCalls();
    EXPECT_EQ(count(calls, "isAppOpenAd()"), 0);
    EXPECT_EQ(count(calls, "showFSAds(2)"), 0);

    // Stands in for the host reporting that the advert has ended, the only thing that leads on
    // from here.
    eng::NotificationCenter::shared().post("gotoMenuScreen", eng::makeString(""));
    frames(1);
    EXPECT_EQ(runningType(), "MenuScene");
}
