// What the table asks of the host, seen by a recording host over a real JVM: the banner,
// the full-screen advert every tenth counted hand, the rating prompt once, the share sheet.
#include "TableHost.h"

using Calls = std::vector<std::string>;

// The requests the table's screens send through the host's web transport.
const std::string kFirstRank =
    R"(ExecuteRequest("/Score.svc/Rest/myrank",)"
    R"("{\"game\":\"zndrl\",\"devID\":\"\",\"asc\":0,\"ahead\":2,\"report\":\"all\"}","myrank"))";
const std::string kDeviceKey =
    R"(ExecuteRequest("/Score.svc/Rest/devid","{\"game\":\"zndrl\"}","devkey"))";

TEST_F(TableHostTest, TheBannerShowsAtTheTableAndHidesOnTheWayOut) {
    gameScene& t = open(true);
    // The first table of the run also asks for the player's rank.
    EXPECT_EQ(tablehost::takeCalls(), (Calls{"showAds(1)", kFirstRank}));
    tap(t.leaderButton.get());
    tap(t.supportButton.get());
    tap(t.settingsButton.get());
    tap(t.helpButton.get());
    // The leaderboard screen asks for a device key while the game has none.
    EXPECT_EQ(tablehost::takeCalls(), (Calls{"showAds(0)", kDeviceKey, "showAds(0)"}));
    eng::Director::shared().getTouchDispatcher().keyBack();
    // The options screen built on the way out asks about videos and sets the bonus reminder.
    EXPECT_EQ(tablehost::takeCalls(), (Calls{"showAds(0)", "isVideoAd()", "isVideoAd()",
                                             "scheduledNotification1(24,0)", "isVideoAd()"}));
}

TEST_F(TableHostTest, AdvertsAndTheRatingPromptFollowTheHandCounter) {
    struct Case {
        bool portrait, bonus;
        std::vector<int> advertAfter;
    };
    for (const Case& c : {Case{true, true, {10, 22}}, Case{false, false, {10, 21}}}) {
        SCOPED_TRACE(c.portrait ? "portrait, bonus on" : "landscape, bonus off");
        data().bonus = c.bonus;
        // An empty inventory would stop play with the purchase offer.
        data().sidegame = false;
        open(c.portrait);
        tablehost::takeCalls();
        std::vector<int> advertAfter, ratingAfter;
        for (int hand = 1; hand <= 25; ++hand) {
            keptHand(hand % 2 ? kLosingA : kLosingB);
            closeDialogs();
            for (const std::string& call : tablehost::takeCalls()) {
                if (call == "showFSAds(1)") {
                    advertAfter.push_back(hand);
                } else if (call == R"(showAppRating("Zendrel","com.qv.zendrelapp",1))") {
                    ratingAfter.push_back(hand);
                } else {
                    ADD_FAILURE() << "unexpected host call " << call << " after hand " << hand;
                }
            }
        }
        EXPECT_EQ(advertAfter, c.advertAfter);
        EXPECT_EQ(ratingAfter, std::vector<int>{13});
        eng::Director::shared().reset();
    }
}

TEST_F(TableHostTest, TheLandscapeShareButtonSharesTheStorePage) {
    gameScene& t = open(false);
    tablehost::takeCalls();
    tap(t.shareButton.get());
    EXPECT_EQ(tablehost::takeCalls(), Calls{R"(showAppSharing("Zendrel","com.qv.zendrelapp",1))"});
}
