// Hand play without a screen, over a real settings file: each hand's result, the stake and its
// side games, the after-hand schedule, and what a game killed at each point would find stored.
#include <sqlite3.h>

#include <memory>

#include "core/CoreFixture.h"
#include "game/achievements/AchievementLayer.h"
#include "game/play/HandPlay.h"
#include "table/tableTestSupport.h"

namespace {

// Neither losing hand holds a pair, a straight or a flush, so kept whole it pays nothing. The two
// share no card.
const char* const kLosingA = "2c 7d 9h Js 4c";
const char* const kLosingB = "3c 8d Th Qs 5h";
const char* const kRoyal = "Ts Js Qs Ks As";

// Each test starts with 500 credits, a bet of 20 and no side game. The settings object is shared
// by the whole process, so the values are set here and not assumed from a fresh start.
class PlayTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        data().score = 500;
        data().bet = 20;
        data().sidegame = false;
        // The play is built and opened after the settings are in place. Tests that change settings
        // between cases call open() again before dealing.
        play = std::make_unique<HandPlay>(data());
        play->open();
    }
    void TearDown() override {
        // The play is destroyed first, while everything the base fixture set up still stands.
        play.reset();
        CoreTest::TearDown();
    }

    static gameData& data() { return *gameData::getData(); }

    // Queues one deck index for each card, so the play takes the cards in the order written. The
    // same queue serves replacements: a draw needs as many cards fed as there are positions not
    // held.
    static void feed(const std::string& cards) {
        std::istringstream in(cards);
        for (std::string c; in >> c;)
            eng::queuedRandom()->push(static_cast<uint32_t>(deckIndexOf(c)));
    }
    // Deals the cards and reveals them, ready to hold.
    void deal(const std::string& cards) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // later expectations may fail as well.
        feed(cards);
        ASSERT_TRUE(play->dealAndReveal());
        ASSERT_EQ(play->state(), HandPlay::State::Holding);
    }
    // The whole hand kept as dealt.
    const HandResult& keptHand(const std::string& cards) {
        deal(cards);
        // With all five held no replacement is drawn, so the five cards fed for the deal are
        // enough for the whole hand.
        play->setHolds({true, true, true, true, true});
        return play->drawAndEnd();
    }

    // What a game started now would read: only what has been committed, read through a
    // connection of its own that never waits for the writer.
    std::string committedText(const std::string& key) const {
        sqlite3* db = nullptr;
        // This text stands for a missing key, and also for a file that could not be opened or
        // queried. A stored NULL gives an empty string instead, so the two can be told apart.
        std::string out = "<none>";
        // The mode in the name takes effect only because SQLITE_OPEN_URI is passed; without that
        // flag the whole string could be taken as a plain file name.
        const std::string uri = "file:" + store().path() + "?mode=ro";
        if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?", -1, &st,
                                   nullptr) == SQLITE_OK) {
                // SQLite treats a blob and a text as different even when their bytes match, so a
                // key bound as text would not find a row whose key is stored as a blob.
                sqlite3_bind_blob(st, 1, key.data(), static_cast<int>(key.size()),
                                  SQLITE_TRANSIENT);
                if (sqlite3_step(st) == SQLITE_ROW) {
                    const auto* text = sqlite3_column_text(st, 0);
                    out = text ? reinterpret_cast<const char*>(text) : "";
                }
            }
            // Finalizing comes before closing, because sqlite3_close refuses a connection that
            // still has a statement. A null statement, left by a failed prepare, is accepted here.
            sqlite3_finalize(st);
        }
        // Closing is outside the success branch since a failed open can still hand back a
        // connection that must be released.
        sqlite3_close(db);
        return out;
    }
    // Gives -1 for a key that is not stored, which no expected score, bet or count here equals.
    // The stored text must be a number, as std::stod throws otherwise.
    double committed(const std::string& key) const {
        const std::string text = committedText(key);
        return text == "<none>" ? -1 : std::stod(text);
    }
    int committedInt(const std::string& key) const { return static_cast<int>(committed(key)); }
    // Null when the target has no stored row. The tests dereference the result directly, so they
    // ask only for targets they expect to be in the file.
    eng::RefPtr<target> committedTarget(int id) const {
        const std::string text = committedText(eng::format("target%d", id));
        return text == "<none>" ? nullptr : AchievementLayer::decodeTarget(text);
    }

    std::unique_ptr<HandPlay> play;
};

TEST_F(PlayTest, EachHandAnswersItsRowWinAndCode) {
    // The pair of tens pays 40 under gametype 0 and nothing under gametype 1, where the pair of
    // jacks pays and answers code 14 instead of 4. With superSix the win includes the side win:
    // three sixes give 20 * 6 + 60 = 180, and a single six gives 20 although the hand itself pays
    // nothing.
    struct Case {
        const char* cards;
        int gametype;
        bool superSix;
        const char* name;
        int win;
        int sideWin;
        int code;
        const char* status;
    };
    const Case cases[] = {
        {kRoyal, 0, false, "Royal Flush", 20 * 250, 0, 10, "You Win"},
        {"2c 5c 9c Jc Kc", 0, false, "Flush", 20 * 8, 0, 7, "You Win"},
        {"Tc Th 2s 5d 8c", 0, false, "PAIR", 40, 0, 4, "You Win"},
        {"Tc Th 2s 5d 8c", 1, false, "High Card", 0, 0, 0, "Try Again"},
        {"Jc Jh 2s 5d 8c", 1, false, "PAIR", 40, 0, 14, "You Win"},
        {"6c 6h 6s 2d Kc", 0, true, "3 of A Kind", 20 * 6 + 60, 60, 6, "You Win"},
        {"6c 2h 9s Jd Kc", 0, true, "High Card", 20, 20, 0, "Side Game Win"},
        {kLosingA, 0, false, "High Card", 0, 0, 0, "Try Again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards);
        data().gametype = c.gametype;
        data().sidegame = c.superSix;
        data().selectedsidegames = 0;
        data().nosidegames = 5;
        play->open();
        int bonuses = 0;
        // Unlock bonuses go into the score together with the win, so they are summed here to be
        // allowed for in the score check.
        play->onUnlocked = [&](const target& t) { bonuses += t.bonus; };
        const double before = data().score;
        const double games = data().games;
        // Super Six costs a quarter of the bet on top of it: 20 / 4 = 5.
        const int fee = c.superSix ? 20 / 4 : 0;

        const HandResult& r = keptHand(c.cards);
        ASSERT_NE(r.row, nullptr);
        EXPECT_EQ(r.handName, c.name);
        EXPECT_EQ(r.row->name, std::string(c.name));
        EXPECT_EQ(r.win, c.win);
        EXPECT_EQ(r.sideGameWin, c.sideWin);
        EXPECT_EQ(r.achievement, c.code);
        EXPECT_EQ(r.statusText, c.status);
        EXPECT_EQ(r.sideGameText, c.sideWin ? eng::format("Side game Win +%d", c.sideWin) : "");
        EXPECT_EQ(play->state(), HandPlay::State::Ready);
        // The score carries over from case to case, so it is measured from the value before the
        // deal. The first case gives 500 - 20 - 0 + 5000 + 50000 = 55480.
        EXPECT_DOUBLE_EQ(data().score, before - 20 - fee + c.win + bonuses);
        EXPECT_EQ(bonuses, std::string(c.cards) == kRoyal ? 50000 : 0) << "the first Royal Flush";
        EXPECT_DOUBLE_EQ(data().games, games + 1);
        EXPECT_DOUBLE_EQ(committed("score"), data().score);
    }
}

TEST_F(PlayTest, TheStakeWithTheDoubleBetAndSuperSix) {
    // In the first row the deal takes 40 of 500, leaving 460; doubling makes the bet 80, the flush
    // pays 80 * 8 = 640, and the bet returns to 40 with one side game used. Super Six at 100 takes
    // 100 + 25, leaving 375, but with an empty inventory only the bet is taken and the inventory
    // stays at 0.
    struct Case {
        const char* what;
        int bet;
        bool sidegame;
        int selected;
        int inventory;
        bool doubles;  // takes the double bet when offered
        const char* cards;
        double creditsAfterDeal;
        bool offered;
        int win;
        int betAfter;
        int inventoryAfter;
    };
    const Case cases[] = {
        {"double at 40 then a flush", 40, true, 1, 3, true, "2c 5c 9c Jc Kc", 460, true, 640, 40,
         2},
        {"double from 101 plays at 200", 101, true, 1, 3, true, kLosingA, 399, true, 0, 100, 2},
        {"double offered, not taken", 40, true, 1, 3, false, kLosingA, 460, true, 0, 40, 3},
        {"no double without side games", 40, true, 1, 0, true, kLosingA, 460, false, 0, 40, 0},
        {"Super Six at 100 costs 125", 100, true, 0, 3, false, kLosingA, 375, false, 0, 100, 2},
        {"Super Six with no inventory is free", 100, true, 0, 0, false, kLosingA, 400, false, 0,
         100, 0},
        {"side games off", 60, false, 0, 3, true, kLosingA, 440, false, 0, 60, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data().score = 500;
        data().sidegame = c.sidegame;
        data().selectedsidegames = c.selected;
        data().nosidegames = c.inventory;
        play->open();
        data().bet = c.bet;  // a bet above 100 only comes from the first-run value
        deal(c.cards);
        EXPECT_DOUBLE_EQ(data().score, c.creditsAfterDeal);
        // Among these rows the offer appears just where side games are on, the selection is 1 and
        // the inventory is not empty.
        EXPECT_EQ(play->betMaxMode() == HandPlay::BetMaxMode::DoubleBetOffered, c.offered);
        // Two rows press the button without an offer; there the action must be something other
        // than DoubleBet and the inventory must not change.
        if (c.doubles) {
            const auto action = play->betMax();
            EXPECT_EQ(action == HandPlay::BetMaxAction::DoubleBet, c.offered);
        }
        play->setHolds({true, true, true, true, true});
        const HandResult& r = play->drawAndEnd();
        EXPECT_EQ(r.win, c.win);
        EXPECT_EQ(data().bet, c.betAfter);
        EXPECT_EQ(data().nosidegames, c.inventoryAfter);
        // The offer ends with the hand, whether it was taken or not.
        EXPECT_EQ(play->betMaxMode(), HandPlay::BetMaxMode::BetMax);
        EXPECT_EQ(committedInt("bet"), c.betAfter);
    }
}

TEST_F(PlayTest, ActionsOutsideTheirStateDoNothing) {
    EXPECT_FALSE(play->toggleHold(0));
    EXPECT_FALSE(play->draw());
    // Between hands the same button raises the bet to 100, and the next raise wraps from 100 to
    // 20, which is the stake of the deal below.
    EXPECT_EQ(play->betMax(), HandPlay::BetMaxAction::BetMax);
    EXPECT_EQ(data().bet, 100);
    EXPECT_TRUE(play->raiseBet());
    EXPECT_EQ(data().bet, 20);

    deal(kLosingA);
    EXPECT_FALSE(play->deal());
    EXPECT_FALSE(play->raiseBet());
    // In the middle of a hand, with no double bet on offer, the button has nothing to do.
    EXPECT_EQ(play->betMax(), HandPlay::BetMaxAction::None);
    // Positions run from 0 to 4, so 5 is refused even while holding is allowed.
    EXPECT_FALSE(play->toggleHold(5));
    EXPECT_TRUE(play->toggleHold(4));
    EXPECT_EQ(play->holds(), (std::array<bool, 5>{false, false, false, false, true}));
    EXPECT_EQ(play->dealtCards(), deckIndexesOf(kLosingA));

    // Four cards are enough because position 4 is held: the 4c stays in place and the others are
    // replaced from left to right.
    feed("3c 8d Th Qs");
    const HandResult& r = play->drawAndEnd();
    EXPECT_EQ(r.handName, "High Card");
    EXPECT_EQ(play->dealtCards(), deckIndexesOf("3c 8d Th Qs 4c"));
}

TEST_F(PlayTest, AllHeldEndsTheDrawAtOnce) {
    std::vector<std::string> events;
    play->onHolding = [&] { events.push_back("holding"); };
    play->onHandEnded = [&](const HandResult& r) { events.push_back(r.handName); };
    deal(kLosingA);
    play->setHolds({true, true, true, true, true});
    EXPECT_TRUE(play->draw());
    // Nothing was replaced, so there is no card to reveal and -1 comes at once. The game is
    // already counted before endHand() is called.
    EXPECT_EQ(play->revealNext(), -1);
    EXPECT_DOUBLE_EQ(data().games, 1);
    play->endHand();
    EXPECT_EQ(play->state(), HandPlay::State::Ready);
    // The hand's name appears once, so the explicit endHand() does not report the same hand a
    // second time.
    EXPECT_EQ(events, (std::vector<std::string>{"holding", "High Card"}));
}

TEST_F(PlayTest, TheAfterHandScheduleFollowsTheCounters) {
    for (bool bonus : {false, true}) {
        SCOPED_TRACE(bonus ? "bonus on" : "bonus off");
        data().bonus = bonus;
        // Opening the play restarts its counters, so both rounds count their hands from 1.
        play->open();
        std::vector<int> offers, gifts, ratings;
        for (int hand = 1; hand <= 32; ++hand) {
            keptHand(hand % 2 ? kLosingA : kLosingB);
            const AfterHand& a = play->afterHand();
            if (a.offerBonus) offers.push_back(hand);
            if (a.checkGift) gifts.push_back(hand);
            if (a.askRating) ratings.push_back(hand);
        }
        EXPECT_EQ(offers, bonus ? (std::vector<int>{10, 22, 32}) : (std::vector<int>{10, 21, 31}));
        EXPECT_EQ(gifts, (std::vector<int>{5, 10, 15, 20, 25, 30}));
        EXPECT_EQ(ratings, std::vector<int>{13});
        // The countdown starts at 20, loses one for each hand and goes on below zero: after 32
        // hands it is -12.
        EXPECT_EQ(play->countdown, 20 - 32);
    }
}

// A deal of several hands is one game for the schedule: at 3, 5 or 10 hands the deals offer
// what one-hand play offers after the same number of hands, deal for hand.
TEST_F(PlayTest, TheAfterHandScheduleStepsOnceADeal) {
    constexpr int kDeals = 32;
    for (bool bonus : {false, true}) {
        SCOPED_TRACE(bonus ? "bonus on" : "bonus off");
        data().bonus = bonus;
        play->open();
        std::vector<AfterHand> oneHand;
        for (int hand = 1; hand <= kDeals; ++hand) {
            keptHand(hand % 2 ? kLosingA : kLosingB);
            oneHand.push_back(play->afterHand());
        }
        for (int hands : {3, 5, 10}) {
            SCOPED_TRACE(eng::format("%d hands", hands));
            play->open();
            ASSERT_TRUE(play->setHands(hands));
            const double games = data().games;
            for (int deal = 1; deal <= kDeals; ++deal) {
                SCOPED_TRACE(eng::format("deal %d", deal));
                keptHand(deal % 2 ? kLosingA : kLosingB);
                const AfterHand& want = oneHand[static_cast<std::size_t>(deal - 1)];
                EXPECT_EQ(play->afterHand().offerBonus, want.offerBonus);
                EXPECT_EQ(play->afterHand().checkGift, want.checkGift);
                EXPECT_EQ(play->afterHand().askRating, want.askRating);
            }
            EXPECT_EQ(play->countdown, 20 - kDeals);
            // Every hand still counts as a hand played.
            EXPECT_DOUBLE_EQ(data().games, games + kDeals * hands);
        }
        ASSERT_TRUE(play->setHands(1));
    }
}

// Hand counts outside the choices play one hand; the count changes only between hands.
TEST_F(PlayTest, OnlyTheOfferedHandCountsAreDealtAndOnlyBetweenHands) {
    const std::pair<int, int> counts[] = {{1, 1}, {3, 3},  {5, 5},  {10, 10}, {0, 1},
                                          {2, 1}, {11, 1}, {-5, 1}, {100, 1}};
    for (const auto& [asked, dealt] : counts) {
        SCOPED_TRACE(asked);
        // The answer tells whether the count may change now, not whether the asked number is
        // offered: asking for 2 still returns true and leaves one hand.
        ASSERT_TRUE(play->setHands(asked));
        EXPECT_EQ(play->hands(), dealt);
        const double before = data().score;
        deal(kLosingA);
        // Every hand takes the full bet, so three hands cost 60 and ten cost 200.
        EXPECT_DOUBLE_EQ(data().score, before - 20.0 * dealt);
        EXPECT_FALSE(play->setHands(3)) << "not in the middle of a hand";
        play->setHolds({true, true, true, true, true});
        EXPECT_EQ(play->drawAndEnd().hands, dealt);
        // The others are the hands beside the main one: none for one hand, nine for ten.
        EXPECT_EQ(play->lastResult().others.size(), static_cast<std::size_t>(dealt - 1));
        deal(kLosingB);
        play->setHolds({true, true, true, true, true});
        play->drawAndEnd();
    }
}

TEST_F(PlayTest, TheRankCountsItsTargetOnceAndAnUnlockPaysOnce) {
    // A single Royal Flush completes this target, since it starts at 0 and needs 1.
    data().setTargetString(R"({"id":10,"target":1,"scr":0,"bonus":50000,"isachieved":false})", 10);
    std::vector<int> unlocked;
    play->onUnlocked = [&](const target& t) { unlocked.push_back(t.id); };
    keptHand(kRoyal);
    EXPECT_EQ(unlocked, std::vector<int>{10});
    EXPECT_DOUBLE_EQ(data().score, 500 - 20 + 20 * 250 + 50000);
    EXPECT_EQ(committedTarget(1)->scr, 1);
    keptHand("Th Jh Qh Kh Ah");
    EXPECT_EQ(unlocked, std::vector<int>{10});
    // The second hand adds its stake and win but no bonus: 500 - 40 + 10000 + 50000 = 60460. The
    // unlocked target stays at 1 while target 1 goes on counting to 2.
    EXPECT_DOUBLE_EQ(data().score, 500 - 40 + 2 * 20 * 250 + 50000);
    EXPECT_EQ(committedTarget(10)->scr, 1);
    EXPECT_EQ(committedTarget(1)->scr, 2);
}

// A kill at the moment a step is taken leaves what another connection reads then.
TEST_F(PlayTest, TheStakeIsStoredWhenItIsTaken) {
    struct Case {
        const char* what;
        bool sidegame;
        int selected;
        bool doubles;
        double afterDeal, afterDouble;
        int inventoryAfterDeal, inventoryAfterDouble;
    };
    // Super Six takes its fee and side game at the deal: 500 - 20 - 5 = 475, inventory 2. The
    // double bet takes only the 20 at the deal and the second 20, with its side game, when it is
    // chosen: 480 and 3 become 460 and 2.
    const Case cases[] = {
        {"no side game", false, 0, false, 480, 480, 3, 3},
        {"Super Six", true, 0, false, 475, 475, 2, 2},
        {"double bet", true, 1, true, 480, 460, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data().score = 500;
        data().bet = 20;
        data().sidegame = c.sidegame;
        data().selectedsidegames = c.selected;
        data().nosidegames = 3;
        // Puts the case's starting values in the file, so what is read after the deal is measured
        // from them and not from the case before.
        data().save();
        play->open();
        deal(kLosingA);
        EXPECT_DOUBLE_EQ(committed("score"), c.afterDeal);
        EXPECT_EQ(committedInt("nosidegames"), c.inventoryAfterDeal);
        if (c.doubles) play->betMax();
        EXPECT_DOUBLE_EQ(committed("score"), c.afterDouble);
        EXPECT_EQ(committedInt("nosidegames"), c.inventoryAfterDouble);
        EXPECT_EQ(committedInt("bet"), 20) << "the stored bet stays the player's own";
        // The hand is finished so that the next case can open and deal from between hands.
        play->setHolds({true, true, true, true, true});
        play->drawAndEnd();
    }
}

TEST_F(PlayTest, TheEndOfAHandIsOneTransaction) {
    data().setTargetString(R"({"id":10,"target":1,"scr":0,"bonus":50000,"isachieved":false})", 10);
    data().setTargetString(R"({"id":1,"target":1,"scr":0,"bonus":2000,"isachieved":false})", 1);
    // The file must hold the targets as they were before the hand, because the callback below
    // compares against them from the other connection.
    data().save();
    int seen = 0;
    // Each unlock happens inside the hand: nothing of the hand may be stored yet.
    play->onUnlocked = [&](const target&) {
        // The count proves that the callback ran; without it the expectations inside could pass by
        // never being reached.
        ++seen;
        // 480 is the stake already stored at the deal, 500 - 20, with neither the win nor a bonus
        // in it.
        EXPECT_DOUBLE_EQ(committed("score"), 480);
        EXPECT_DOUBLE_EQ(committed("games"), 0);
        EXPECT_FALSE(committedTarget(10)->isachieved);
        EXPECT_FALSE(committedTarget(1)->isachieved);
    };
    keptHand(kRoyal);
    EXPECT_EQ(seen, 2);
    // Stake, win and both bonuses arrive together: 480 + 5000 + 50000 + 2000 = 57480.
    EXPECT_DOUBLE_EQ(committed("score"), 480 + 5000 + 50000 + 2000);
    EXPECT_DOUBLE_EQ(committed("games"), 1);
    EXPECT_TRUE(committedTarget(10)->isachieved);
    EXPECT_TRUE(committedTarget(1)->isachieved);
}

TEST_F(PlayTest, AnAchievementPostedOutsideAHandIsStoredWithItsBonus) {
    // One step short of its goal, so a single post takes it from 1 to 2 and pays 2000 on top of
    // the 500 credits.
    data().setTargetString(R"({"id":4,"target":2,"scr":1,"bonus":2000,"isachieved":false})", 4);
    eng::NotificationCenter::shared().post("achievement", eng::makeString("4"));
    EXPECT_DOUBLE_EQ(data().score, 2500);
    EXPECT_DOUBLE_EQ(committed("score"), 2500);
    EXPECT_TRUE(committedTarget(4)->isachieved);
    // A play that leaves the posts to its view counts nothing itself.
    play.reset();
    HandPlay quiet(data(), false);
    data().setTargetString(R"({"id":8,"target":5,"scr":0,"bonus":2000,"isachieved":false})", 8);
    eng::NotificationCenter::shared().post("achievement", eng::makeString("8"));
    EXPECT_EQ(committedTarget(8)->scr, 0);
}

TEST_F(rulesTest, RankingReadsOnlyTheHandItIsGiven) {
    // Whatever an earlier test left behind must not decide the Royal Flush.
    const char* const hands[] = {"Ah 2h 3h 4h 5h", "Ts Js Qs Ks As", "9h Th Jh Qh Kh"};
    const char* const names[] = {"Straight Flush", "Royal Flush", "Straight Flush"};
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(hands[i]);
            // The static card is set to one outside the hand, a five in the first round and an ace
            // in the second. The names must come out the same in both.
            cardOperations::tempcard = rules.deck[deckIndexOf(round ? "Ac" : "5c")];
            rules.deal(hands[i]);
            // Stands before the ranking call so that a post made during it would be recorded.
            achievementLog posted;
            const HandRanking r = rules.rankCurrentHand({});
            ASSERT_NE(r.row, nullptr);
            EXPECT_STREQ(r.row->name, names[i]);
            EXPECT_TRUE(posted.codes.empty()) << "ranking posts nothing";
        }
    }
}

}  // namespace
