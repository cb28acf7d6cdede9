// The coach at real hands: HandPlay on a real settings file, the deal fed through the random
// source; advice on a worse hold, and statistics stored with the hand and read back.
#include "game/play/Coach.h"

#include "core/CoreFixture.h"
#include "table/tableTestSupport.h"

namespace {

class coachTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        eng::queuedRandom()->clear();
        data().gametype = 1;  // jacks or better
        data().bet = 10;
        data().sidegame = false;
        play = std::make_unique<HandPlay>(data());
        play->open();
        coach = std::make_unique<analysis::Coach>(*play);
    }
    void TearDown() override {
        coach.reset();
        play.reset();
        eng::queuedRandom()->clear();
        CoreTest::TearDown();
    }
    static gameData& data() { return *gameData::getData(); }

    void feed(const std::string& cards) {
        std::istringstream in(cards);
        for (std::string c; in >> c;)
            eng::queuedRandom()->push(static_cast<uint32_t>(deckIndexOf(c)));
    }
    // Deals the five cards, holds the slots given, draws the five replacements fed (the
    // first ones are used) and ends the hand. The coach's word at the draw.
    std::string playHand(const std::string& dealt, const std::array<bool, 5>& holds,
                         const std::string& drawn) {
        feed(dealt);
        coach->dealing();
        EXPECT_TRUE(play->dealAndReveal());
        coach->dealt();
        play->setHolds(holds);
        feed(drawn);
        const std::string advice = coach->drawing();
        play->drawAndEnd();
        return advice;
    }

    std::unique_ptr<HandPlay> play;
    std::unique_ptr<analysis::Coach> coach;
};

TEST_F(coachTest, AWorseHoldIsNamedWithBothValues) {
    const std::string advice =
        playHand("Ts Js Qs Ks 2d", {true, false, false, false, false}, "3c 4c 5c 6c 7h");
    // Four to a royal: 416 multiples of the bet over 47 draws, 88.51 credits at bet 10.
    EXPECT_EQ(
        advice.rfind("Hold the ten, jack, queen and king of spades: 88.51 - yours, the ten: ", 0),
        0u)
        << advice;

    const analysis::CoachStats& s = coach->stats();
    EXPECT_EQ(s.hands, 1);
    EXPECT_EQ(s.staked, 10);
    EXPECT_EQ(s.won, 0);
    EXPECT_EQ(s.count[handStatus::HighCard], 1);  // Ts 3c 4c 5c 6c
    EXPECT_LT(s.accuracy(), 0.5);
    EXPECT_NEAR(s.expected[handStatus::RoyalFlush], 1.0 / 47, 1e-12);
}

TEST_F(coachTest, TheBestHoldDrawsWithoutAWord) {
    EXPECT_EQ(playHand("Ts Js Qs Ks 2d", {true, true, true, true, false}, "As"), "");
    const analysis::CoachStats& s = coach->stats();
    EXPECT_EQ(s.count[handStatus::RoyalFlush], 1);
    EXPECT_EQ(s.won, 2500);
    EXPECT_DOUBLE_EQ(s.accuracy(), 1.0);
    EXPECT_DOUBLE_EQ(s.returnSoFar(), 250.0);
}

// Several hands share the deal and the hold: the chosen and the best values both count once per
// hand, so the best hold keeps the accuracy whole and a worse one gives up three hands' worth.
TEST_F(coachTest, ThreeHandsCountTheChosenHoldAsOftenAsTheBest) {
    ASSERT_TRUE(play->setHands(3));
    const auto deal = deckIndexesOf("Ts Js Qs Ks 2d");
    const analysis::HoldValues one = analysis::holdValues(deal, coach->scale());
    playHand("Ts Js Qs Ks 2d", {true, true, true, true, false}, "3h 4h 5h");
    const analysis::CoachStats& s = coach->stats();
    EXPECT_EQ(s.hands, 3);
    EXPECT_DOUBLE_EQ(s.bestValue, 3 * one[0b01111].value());
    EXPECT_DOUBLE_EQ(s.chosenValue, s.bestValue);
    EXPECT_DOUBLE_EQ(s.accuracy(), 1.0);

    const double bestBefore = s.bestValue, chosenBefore = s.chosenValue;
    // A deal of other cards (never the last hand's), the same values with the suits renamed.
    playHand("Th Jh Qh Kh 2c", {true, false, false, false, false}, "3c 4c 5c 6c 7d 8d 9d");
    const double givenUp = (s.bestValue - bestBefore) - (s.chosenValue - chosenBefore);
    EXPECT_NEAR(givenUp, 3 * (one[0b01111].value() - one[0b00001].value()), 1e-12);
    EXPECT_LT(s.accuracy(), 1.0);
}

// Holds of exactly equal value: the coach takes the lowest mask. Four nines pay the same with
// any fifth card, so the four alone (the kicker drawn) tie with all five held, and the four win.
TEST_F(coachTest, OfHoldsWorthTheSameTheCoachTakesTheLowestMask) {
    feed("3c 9c 9h 9s 9d");
    coach->dealing();
    ASSERT_TRUE(play->dealAndReveal());
    coach->dealt();
    const analysis::HoldValues& v = coach->values();
    ASSERT_EQ(v[0b11110].payTotal * v[0b11111].draws, v[0b11111].payTotal * v[0b11110].draws);
    EXPECT_EQ(coach->best().holdMask, 0b11110);
    // All five held is no worse: no word at the draw, and the accuracy stays whole.
    play->setHolds({true, true, true, true, true});
    EXPECT_EQ(coach->drawing(), "");
    play->drawAndEnd();
    EXPECT_DOUBLE_EQ(coach->stats().accuracy(), 1.0);
}

// On Deuces Wild the advice names the natural cards' suit with the deuce set aside.
TEST_F(coachTest, TheAdviceTellsTheKingsApartOnDeucesWild) {
    coach.reset();
    play.reset();
    data().gametype = 4;
    play = std::make_unique<HandPlay>(data());
    play->open();
    coach = std::make_unique<analysis::Coach>(*play);
    const std::string advice =
        playHand("Ks Kh Qs Js 2d", {true, true, false, false, false}, "3c 4c 5h 6h 7d");
    EXPECT_EQ(advice.rfind("Hold the jack, queen and king of spades and the deuce: ", 0), 0u)
        << advice;
    EXPECT_NE(advice.find(" - yours, the two kings: "), std::string::npos) << advice;
}

TEST_F(coachTest, StatisticsSurviveARestartAndAddUp) {
    playHand("Ts Js Qs Ks 2d", {true, true, true, true, false}, "3h");
    playHand("Jc Jh 2s 5d 8c", {true, true, false, false, false}, "3c 4c 6d");
    // Stored in the same transaction as the hand's game state.
    EXPECT_EQ(store().getDouble("coachhands", -1), 2);
    EXPECT_EQ(store().getDouble("games", -1), 2);

    const analysis::CoachStats before = coach->stats();
    coach.reset();
    play.reset();
    restart();
    analysis::CoachStats after;
    after.load(store());
    EXPECT_EQ(after.hands, 2);
    EXPECT_EQ(after.staked, 20);
    EXPECT_EQ(after.won, before.won);
    EXPECT_EQ(after.count, before.count);
    EXPECT_EQ(after.expected, before.expected);
    EXPECT_DOUBLE_EQ(after.accuracy(), before.accuracy());
}

TEST_F(coachTest, SwitchesDefaultAndPersist) {
    EXPECT_FALSE(analysis::adviceOn(store()));
    EXPECT_TRUE(analysis::paytableShown(store()));
    analysis::setAdviceOn(store(), true);
    analysis::setPaytableShown(store(), false);
    reopenStores();
    EXPECT_TRUE(analysis::adviceOn(store()));
    EXPECT_FALSE(analysis::paytableShown(store()));
}

TEST_F(coachTest, SuperSixCountsItsSideWinInTheValues) {
    data().sidegame = true;
    data().selectedsidegames = 0;
    data().nosidegames = 5;
    feed("6c 6h 9s Kd 2c");
    coach->dealing();
    play->dealAndReveal();
    coach->dealt();
    ASSERT_TRUE(coach->hasValues());
    // Each Six held pays one bet more whatever is drawn.
    const auto& v = coach->values();
    EXPECT_EQ(v[0b00011].sixTotal, 47 * 2 + 3 * 2);
    EXPECT_EQ(v[0].sixTotal, 5 * 2);
    // The stake: bet and a quarter of it for the side game.
    feed("3c 4c 5d");
    play->setHolds({true, true, false, false, false});
    coach->drawing();
    play->drawAndEnd();
    EXPECT_EQ(coach->stats().staked, 12);
}

}  // namespace
