// The wheel of fortune over the table: spins, the result of each segment, stars and their
// jackpot, the turn of the wheel, and closing back to the table.
#include "BonusFixture.h"

namespace {

// One spin and what the wheel must show once it has stopped. A case runs its spins on the same
// wheel, so pending stars and free spins pass from one entry to the next.
struct Spin {
    uint32_t random;         // the raw value; its lowest four bits are the segment
    std::string winText;     // winLabel after the result
    double paid;             // credits added by this result
    bool buttonEnabled;      // the spin button after the result
    bool spinAgainPictures;  // the spin button shows its spin-again pictures
};

}  // namespace

class WheelTest : public BonusTest {
  protected:
    // Opens a new table and pushes the wheel as a scene of its own, so the table runs again once
    // the wheel closes. Opening adds one to nospins, so a test that needs a certain number sets it
    // before the call.
    FortuneWheelScene& openWheel() {
        openTable(true);
        return push<FortuneWheelScene>(FortuneWheelScene::scene());
    }
    // Queues the segment before the tap that draws it, then waits out the two seconds of the turn,
    // so the result is already in when this returns.
    void spin(FortuneWheelScene& w, uint32_t random) {
        feed({random});
        tap(w.spinButton.get());
        seconds(2.0);
    }
    static bool showsSpinAgain(const FortuneWheelScene& w) {
        return w.spinButton->normalImage() == "bonus/wheel/spinagain-nor.png" &&
               w.spinButton->pressedImage() == "bonus/wheel/spinagain-focus.png" &&
               w.spinButton->disabledImage() == "bonus/wheel/spinagain-disable.png";
    }
};

TEST_F(WheelTest, EachOpeningGrantsOneSpinAndASpinUsesItAndSaves) {
    data().score = 1000;
    FortuneWheelScene& w = openWheel();
    EXPECT_EQ(data().nospins, 1);
    EXPECT_EQ(w.spinsLabel->getString(), "1");
    EXPECT_EQ(w.winLabel->getString(), "0");
    data().score = 1234;  // only a save stores this
    feed({2});
    tap(w.spinButton.get());
    // The spin is gone at the tap, not at the result, so it stays spent whatever happens during
    // the turn.
    EXPECT_EQ(data().nospins, 0);
    EXPECT_EQ(w.spinsLabel->getString(), "0");
    EXPECT_FALSE(w.spinButton->isEnabled()) << "disabled while the wheel turns";
    EXPECT_DOUBLE_EQ(store().getDouble("score", 0), 1234);
}

TEST_F(WheelTest, ResultsOfASequenceOfSpins) {
    struct Case {
        const char* what;
        int spinsBefore;  // nospins before the opening adds one
        std::vector<Spin> spins;
    };
    // A star shows 1500 and pays nothing yet. The next paying segment brings it in, 1500 + 100 =
    // 1600, while a third star pays 6000 at once instead of 3 x 1500. The masked draw is
    // 0xFFFFFFF5 & 15 = 5. The last case starts with 3 + 1 spins so that the button is still on
    // after the jackpot.
    const Case cases[] = {
        {"segment 5 pays 20", 0, {{5, "20", 20, false, false}}},
        // Only the lowest four bits count.
        {"the draw is masked", 0, {{0xFFFFFFF5u, "20", 20, false, false}}},
        {"segment 15 pays 500", 0, {{15, "500", 500, false, false}}},
        {"a paying segment with spins left", 1, {{1, "300", 300, true, false}}},
        {"segment 0 with no spins left is a free spin",
         0,
         {{0, "0", 0, true, true}, {3, "100", 100, false, true}}},
        {"three stars pay 6000",
         0,
         {{8, "1500", 0, true, true}, {8, "3000", 0, true, true}, {8, "6000", 6000, false, true}}},
        {"a star waits for the next paying segment",
         0,
         {{8, "1500", 0, true, true}, {3, "1600", 1600, false, true}}},
        {"a fourth star pays nothing",
         3,
         {{8, "1500", 0, true, true},
          {8, "3000", 0, true, true},
          {8, "6000", 6000, true, true},
          {8, "0", 0, false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data().score = 1000;
        data().nospins = c.spinsBefore;
        FortuneWheelScene& w = openWheel();
        for (std::size_t i = 0; i < c.spins.size(); ++i) {
            const Spin& s = c.spins[i];
            SCOPED_TRACE(i);
            // Credits and update count are taken anew before each spin, so the checks see what
            // this one result added and not the sum of the case.
            const double before = data().score;
            const int updates = scoreUpdates;
            spin(w, s.random);
            EXPECT_EQ(w.winLabel->getString(), s.winText);
            EXPECT_DOUBLE_EQ(data().score - before, s.paid);
            // A paying result announces the score once; a star or a free spin that pays nothing
            // stays silent.
            EXPECT_EQ(scoreUpdates - updates, s.paid > 0 ? 1 : 0);
            EXPECT_EQ(w.spinButton->isEnabled(), s.buttonEnabled);
            EXPECT_EQ(showsSpinAgain(w), s.spinAgainPictures);
            EXPECT_DOUBLE_EQ(store().getDouble("score", 0), data().score) << "stored when paid";
        }
        // Drops the wheel with any stars still pending, so the next case starts from none.
        eng::Director::shared().reset();
    }
}

TEST_F(WheelTest, AFreeSpinLeavesTheSpinsAlone) {
    data().nospins = 0;
    FortuneWheelScene& w = openWheel();
    spin(w, 0);
    // The first tap used the one spin of the opening. Segment 0 then lets the second tap through
    // without taking the count to -1, and its own segment 0 grants another.
    EXPECT_EQ(data().nospins, 0);
    spin(w, 0);
    EXPECT_EQ(data().nospins, 0);
    EXPECT_EQ(w.spinsLabel->getString(), "0");
    EXPECT_TRUE(w.spinButton->isEnabled());
}

TEST_F(WheelTest, TheWheelTurnsOneFullTurnPlusTheSegmentInTwoSeconds) {
    struct Case {
        int segment;
        float degrees;
    };
    // A segment spans 22.5 degrees and the sum is cut to a whole number: segment 1 gives 360 +
    // 22.5, so 382, and segment 15 gives 360 + 337.5, so 697.
    for (const Case& c : {Case{1, 382}, Case{0, 360}, Case{5, 472}, Case{15, 697}}) {
        SCOPED_TRACE(c.segment);
        EXPECT_EQ(FortuneWheelScene::turnDegrees(c.segment), static_cast<int>(c.degrees));
        data().nospins = 0;
        FortuneWheelScene& w = openWheel();
        feed({static_cast<uint32_t>(c.segment)});
        tap(w.spinButton.get());
        seconds(1.0);
        EXPECT_NEAR(w.wheel->getRotation(), c.degrees / 2, 0.5) << "at constant speed";
        // Halfway through the turn the label must not give the result away.
        EXPECT_EQ(w.winLabel->getString(), "0");
        seconds(1.0);
        EXPECT_NEAR(w.wheel->getRotation(), c.degrees, 1e-3);
        eng::Director::shared().reset();
    }
}

TEST_F(WheelTest, TheWinLabelStartsPulsingAtTheFirstResultAndOnlyOnce) {
    // With the one the opening adds this makes two spins, enough for both results below.
    data().nospins = 1;
    FortuneWheelScene& w = openWheel();
    EXPECT_EQ(w.winLabel->getNumberOfRunningActions(), 0u);
    spin(w, 3);
    EXPECT_EQ(w.winLabel->getNumberOfRunningActions(), 1u);
    spin(w, 4);  // two seconds into the pulse
    EXPECT_EQ(w.winLabel->getNumberOfRunningActions(), 1u);
    // The label is down to 0.95 two seconds after the first result and back at full size after
    // four. The second result lands in the middle and must not add another pulse on top.
    EXPECT_NEAR(w.winLabel->getScale(), 0.95f, 1e-3);
    seconds(2.0);
    EXPECT_NEAR(w.winLabel->getScale(), 1.0f, 1e-3);
}

TEST_F(WheelTest, UnspentSpinsCarryOverToTheNextOpening) {
    FortuneWheelScene& first = openWheel();
    tap(first.closeButton.get());
    frames(1);
    FortuneWheelScene& second = push<FortuneWheelScene>(FortuneWheelScene::scene());
    // Neither opening spent its spin: the first left 1, and the second adds its own.
    EXPECT_EQ(second.spinsLabel->getString(), "2");
}

TEST_F(WheelTest, ClosingDropsPendingStarsAndShowsTheTableWithItsCredits) {
    data().score = 1000;
    // Two spins in all: segment 3 pays 100, then the star stays pending when the wheel closes.
    data().nospins = 1;
    FortuneWheelScene& w = openWheel();
    spin(w, 3);
    EXPECT_DOUBLE_EQ(data().score, 1100);
    spin(w, 8);
    EXPECT_EQ(w.winLabel->getString(), "1500");
    const int updates = scoreUpdates;
    tap(w.closeButton.get());
    frames(1);
    // Closing announces the score once although it pays nothing, and the table's label is right
    // afterwards.
    EXPECT_EQ(scoreUpdates, updates + 1);
    EXPECT_EQ(running(), scene.get());
    EXPECT_DOUBLE_EQ(data().score, 1100) << "the pending star is dropped";
    EXPECT_EQ(table->creditsLabel->getString(), "1100");
    EXPECT_TRUE(tableAnswers());
}

// Closing while the wheel turns would spend the spin and lose its prize.
TEST_F(WheelTest, TheCloseButtonIsOffWhileTheWheelTurns) {
    data().score = 0;
    FortuneWheelScene& w = openWheel();
    feed({6});  // 1200
    tap(w.spinButton.get());
    seconds(1.0);
    EXPECT_FALSE(w.closeButton->isEnabled());
    EXPECT_LT(w.closeButton->getOpacity(), 255) << "and looks off";
    tap(w.closeButton.get());
    // A disabled button only stops taps. The handler has to refuse by itself as well, since it can
    // be called directly.
    w.closeCallback(w.closeButton.get());  // nor by its handler
    frames(1);
    EXPECT_NE(running(), scene.get()) << "the wheel stays";
    // Together with the second above this passes the end of the two-second turn, when the prize is
    // paid and the button comes back.
    seconds(1.1);
    EXPECT_DOUBLE_EQ(data().score, 1200) << "the prize is paid";
    EXPECT_TRUE(w.closeButton->isEnabled());
    EXPECT_EQ(w.closeButton->getOpacity(), 255);
    tap(w.closeButton.get());
    frames(1);
    EXPECT_EQ(running(), scene.get());
}

// The title strip carries three stars at each end: the close button stands below it, clear of
// the wheel's rim too.
TEST_F(WheelTest, TheCloseButtonCoversNeitherTheStripNorTheWheel) {
    FortuneWheelScene& w = openWheel();
    const eng::Rect close = w.closeButton->worldBoundingBox();
    const eng::Node* strip = nullptr;
    for (const auto& child : w.getChildren())
        if (child->picture() == "bonus/wheel/bgwofstrip.png") strip = child.get();
    ASSERT_NE(strip, nullptr);
    // World y grows upwards: the top of the button may touch the bottom of the strip but not cross
    // it.
    EXPECT_LE(close.maxY(), strip->worldBoundingBox().minY()) << "below the strip";
    EXPECT_GE(close.minX(), 0);
    EXPECT_LE(close.maxX(), 800);
    const eng::Rect wheel = w.wheel->worldBoundingBox();
    // Wheel and button are compared as circles, since the corners of the wheel's square box are
    // empty. The distance between the centres must exceed the two radii together.
    const float radius = wheel.size.width / 2;
    const float dx = close.midX() - wheel.midX(), dy = close.midY() - wheel.midY();
    EXPECT_GT(std::sqrt(dx * dx + dy * dy), radius + close.size.width / 2) << "off the rim";
}
