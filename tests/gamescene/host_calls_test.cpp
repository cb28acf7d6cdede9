// What the table asks of the host, seen by a recording host over a real JVM: the banner,
// the full-screen advert every tenth counted hand, the rating prompt once, the share sheet.
#include "TableHost.h"
#include "game/table/tableOpeners.h"

using Calls = std::vector<std::string>;

TEST_F(TableHostTest, TheBannerShowsAtTheTableAndHidesOnTheWayOut) {
    gameScene& t = open(true);
    EXPECT_EQ(tablehost::takeCalls(), Calls{"showAds(1)"});
    tap(t.leaderButton.get());
    tap(t.supportButton.get());
    tap(t.settingsButton.get());
    tap(t.helpButton.get());
    // Buttons and keys whose screens are not built yet ask the host for nothing.
    Calls hidden;
    if (tableOpeners::hasLeaderboardScreen()) hidden.push_back("showAds(0)");
    if (tableOpeners::hasSupportScreen()) hidden.push_back("showAds(0)");
    EXPECT_EQ(tablehost::takeCalls(), hidden);
    eng::Director::shared().getTouchDispatcher().keyBack();
    EXPECT_EQ(tablehost::takeCalls(),
              tableOpeners::hasOptionsScreen() ? Calls{"showAds(0)"} : Calls{});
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
            for (const std::string& call : tablehost::takeCalls()) {
                if (call == "showFSAds(1)") {
                    advertAfter.push_back(hand);
                } else if (call == "showAppRating(Zendrel,com.qv.zendrelapp,1)") {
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
    EXPECT_EQ(tablehost::takeCalls(), Calls{"showAppSharing(Zendrel,com.qv.zendrelapp,1)"});
}
