// The gift box over the table: when it may show, the prize draw, the slide-in and the hand,
// opening and paying, the send-away and the layer removing itself.
#include <SDL2/SDL_image.h>

#include "BonusFixture.h"
#include "engine/FileUtils.h"
#include "game/achievements/AchievementLayer.h"

// Each test drives a real table with a gift box over it. openGift queues one random value, makes
// the gift and hands it to the table, and arrive then runs the clock until the box stands still
// and waits. As the draw and the time are both set by the test, prizes and positions can be
// checked as exact numbers. A test that opens gifts on separate tables has to reset the director
// and clear table in between, because openGift keeps a table it already has.
class GiftTest : public BonusTest {
  protected:
    // Opens a gift over the table as the table's opener does, drawing r.
    GiftScene& openGift(uint32_t r, bool portrait = true) {
        // With a table already open the argument shapes just the gift, so pass the value the table
        // was opened with.
        if (!table) openTable(portrait);
        // Queued before the gift is made: its prize is already set when openGift returns.
        feed({r});
        auto gift = GiftScene::create(!portrait);
        table->openDialog(gift.get());
        // The local pointer ends here, so the table keeps the gift alive. A test that reads the
        // gift after it has left must hold a RefPtr of its own.
        return *gift;
    }
    // Waits for the slide-in and the zoom-in.
    static void arrive() { seconds(0.6); }
};

TEST_F(GiftTest, AGiftMayShowFirstAtOnceThenEveryThreeHours) {
    struct Step {
        double after;  // seconds after the previous check
        bool shows;
        double stored;  // "giftshown" afterwards, from the epoch
    };
    // The checks fall 0, 1, 10799, 10800, 15800.7 and 21600.6 seconds after the start. The last
    // stores 21600, the fraction dropped, which is again 10800 after the gift before it.
    const Step steps[] = {
        {0, true, 0},            // a fresh install
        {1, false, 0},           // within three hours
        {10798, false, 0},       // one second short
        {1, true, 10800},        // exactly three hours later
        {5000.7, false, 10800},  //
        {5799.9, true, 21600},   // whole seconds, truncated
    };
    EXPECT_EQ(store().getDouble("giftshown", -1), -1) << "nothing stored before the first check";
    for (const Step& s : steps) {
        SCOPED_TRACE(s.after);
        advanceClock(s.after);
        // Asking has a side effect: a check that answers yes also stores the time. A refused one
        // leaves the stored time alone, so the three hours run from the last gift shown and not
        // from the last question.
        EXPECT_EQ(GiftScene::isTimeToShow(), s.shows);
        EXPECT_DOUBLE_EQ(store().getDouble("giftshown", 0), kEpoch + s.stored);
    }
}

TEST_F(GiftTest, ThePrizeIsDrawnFromTheRandomValueModuloTwenty) {
    struct Case {
        uint32_t r;
        const char* image;
        int amount;
    };
    // 39 % 20 is 19, the same prize as 19 itself. The largest value gives 4294967295 % 20 = 15;
    // read as a signed number it would be -1 and leave a negative remainder.
    const Case cases[] = {
        {19, "doller.png", 2500}, {12, "coin11.png", 500},  {13, "gems.png", 3500},
        {14, "gems.png", 3500},   {10, "gold.png", 2000},   {11, "gold.png", 2000},
        {0, "coin11.png", 500},   {9, "coin11.png", 500},   {15, "coin11.png", 500},
        {18, "coin11.png", 500},  {39, "doller.png", 2500}, {0xFFFFFFFFu, "coin11.png", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        GiftScene& g = openGift(c.r);
        EXPECT_EQ(g.prize->image->str(), c.image);
        EXPECT_EQ(g.prize->amount, c.amount);
        EXPECT_EQ(g.prizes->count(), 4u);
        // The gift is still on its table here, so the whole scene goes. Clearing table as well
        // makes the next openGift build a new one instead of using the old pointer.
        eng::Director::shared().reset();
        table = nullptr;
    }
    // Over all twenty draws: 75 % pay 500, 10 % 2000, 10 % 3500, 5 % 2500.
    std::map<int, int> counts;
    // Two lookups: kPrizeOfDraw turns a draw into an index of kPrizes, whose entry holds the
    // amount. Counting one of each draw checks the odds exactly, with no sampling.
    for (uint32_t r = 0; r < 20; ++r)
        ++counts[GiftScene::kPrizes[static_cast<std::size_t>(GiftScene::kPrizeOfDraw[r])].amount];
    EXPECT_EQ(counts, (std::map<int, int>{{500, 15}, {2000, 2}, {3500, 2}, {2500, 1}}));
}

TEST_F(GiftTest, TheBoxSlidesInAndTheHandPointsAtIt) {
    GiftScene& g = openGift(0);
    EXPECT_EQ(g.boxState, GiftScene::kSlidingIn);
    EXPECT_TRUE(table->isDialogOpen());
    EXPECT_EQ(g.getDialogParent(), table);
    EXPECT_LE(g.boxButton->getBoundingBox().maxX(), 0) << "it starts outside the left edge";
    EXPECT_FALSE(g.openBox->isVisible());
    // The hand does not exist until the box has arrived, so code that touches it earlier must test
    // for null.
    EXPECT_FALSE(g.hand);
    arrive();
    EXPECT_EQ(g.boxState, GiftScene::kWaiting);
    EXPECT_NEAR(g.boxButton->worldBoundingBox().midX(), 400, 0.5);
    EXPECT_NEAR(g.boxButton->worldBoundingBox().midY(), 640, 0.5);
    ASSERT_TRUE(g.hand);
    EXPECT_EQ(g.hand->picture(), "hand.png");
    // The hand's top on arrival is the zero for the checks below. It rises 70 in the first 1.5
    // seconds, falls 120 to -50 in the next, then climbs 120 back to 70.
    const float handTop = g.hand->worldBoundingBox().maxY();
    const float boxTop = g.boxButton->worldBoundingBox().maxY();
    EXPECT_NEAR(handTop - boxTop, 231, 0.5);
    seconds(1.5);
    EXPECT_NEAR(g.hand->worldBoundingBox().maxY() - handTop, 70, 0.5);
    seconds(1.5);
    EXPECT_NEAR(g.hand->worldBoundingBox().maxY() - handTop, -50, 0.5);
    seconds(1.5);
    EXPECT_NEAR(g.hand->worldBoundingBox().maxY() - handTop, 70, 0.5) << "for ever, no drift";
}

TEST_F(GiftTest, TouchesBeforeTheBoxIsOpenedDoNothingAndATapOnTheBoxOpensIt) {
    data().score = 1000;
    GiftScene& g = openGift(19);
    touchAt(100, 100);  // while it slides in
    tap(g.boxButton.get());
    EXPECT_EQ(g.boxState, GiftScene::kSlidingIn);
    arrive();
    touchAt(100, 100);  // while it waits
    EXPECT_EQ(g.boxState, GiftScene::kWaiting);
    EXPECT_DOUBLE_EQ(data().score, 1000);
    EXPECT_TRUE(table->isDialogOpen());

    // Counted just before the tap, so that one more entry proves that opening plays a single
    // sound.
    const std::size_t sounds = recorder().effects.size();
    tap(g.boxButton.get());
    EXPECT_EQ(g.boxState, GiftScene::kOpened);
    ASSERT_EQ(recorder().effects.size(), sounds + 1);
    EXPECT_EQ(recorder().effects.back().file, "sfx/menu_option.wav");
    EXPECT_FALSE(g.hand->isVisible());
    // The swing never ends by itself, so hiding the hand is not enough: its action has to be
    // stopped too.
    EXPECT_EQ(g.hand->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(g.openBox->isVisible());
    EXPECT_EQ(g.openBox->getPosition(), g.boxButton->getPosition());
    // The button that was the box now carries the prize picture, while openBox appears at the same
    // position.
    EXPECT_EQ(g.boxButton->currentPicture(), "doller.png");
    ASSERT_TRUE(g.prizeBubble);
    EXPECT_EQ(g.prizeBubble->getString(), "+2500");

    // Paid at once, shown on the table and stored.
    EXPECT_DOUBLE_EQ(data().score, 3500);
    EXPECT_EQ(table->creditsLabel->getString(), "3500");
    EXPECT_DOUBLE_EQ(store().getDouble("score", 0), 3500);
    EXPECT_TRUE(table->isDialogOpen()) << "the table waits until the gift is sent away";

    seconds(0.4);
    EXPECT_NEAR(g.boxButton->getScale(), 1.0f, 1e-4);
    EXPECT_NEAR(g.prizeBubble->getScale(), 1.0f, 1e-4);
}

TEST_F(GiftTest, ATouchAnywhereSendsTheOpenedBoxAwayAndTheLayerRemovesItself) {
    data().score = 1000;
    GiftScene& g = openGift(12);
    // The layer takes itself out of the tree at the end. This reference keeps it alive, so its
    // parent and position can still be read afterwards.
    eng::RefPtr<GiftScene> keep(&g);
    arrive();
    eng::NotificationCenter::shared().post("giftopen");  // opens it as the box does
    EXPECT_EQ(g.boxState, GiftScene::kOpened);
    EXPECT_DOUBLE_EQ(data().score, 1500);

    // The touch lands on the table's bet button: it sends the gift away and presses nothing.
    const int bet = data().bet;
    tap(table->betButton.get());
    EXPECT_EQ(g.boxState, GiftScene::kLeaving);
    EXPECT_EQ(data().bet, bet);
    EXPECT_FALSE(g.openBox->isVisible());
    EXPECT_FALSE(table->isDialogOpen()) << "the table's buttons work while the box leaves";
    EXPECT_TRUE(tableAnswers());
    eng::NotificationCenter::shared().post("giftopen");
    EXPECT_EQ(g.boxState, GiftScene::kLeaving) << "no longer observed";

    seconds(0.6);
    EXPECT_EQ(g.getParent(), nullptr);
    // The design is 800 units wide, so the box has left past the right edge, opposite the side it
    // came in from.
    EXPECT_GT(g.boxButton->worldBoundingBox().minX(), 800);
    EXPECT_DOUBLE_EQ(data().score, 1500) << "nothing more when it leaves";
}

TEST_F(GiftTest, ATapOnTheOpenedBoxSendsItAwayToo) {
    GiftScene& g = openGift(0);
    arrive();
    tap(g.boxButton.get());
    seconds(0.4);
    // The same button that opened the box is hit again. Its second tap has to count as the touch
    // that sends the box away.
    tap(g.boxButton.get());
    EXPECT_EQ(g.boxState, GiftScene::kLeaving);
    EXPECT_FALSE(table->isDialogOpen());
}

TEST_F(GiftTest, TheLandscapeTableGetsItsOwnPicturesAndSizes) {
    data().score = 0;
    GiftScene& g = openGift(10, false);
    EXPECT_EQ(g.boxButton->currentPicture(), "giftland.png");
    EXPECT_EQ(g.openBox->picture(), "giftopenland.png");
    arrive();
    EXPECT_EQ(g.hand->picture(), "handland.png");
    EXPECT_NEAR(g.hand->worldBoundingBox().maxY() - g.boxButton->worldBoundingBox().maxY(), 93,
                0.5);
    tap(g.boxButton.get());
    seconds(0.2);
    // The prize ends at half size here, where the portrait table shows it at full size.
    EXPECT_NEAR(g.boxButton->getScale(), 0.5f, 1e-4);
    EXPECT_DOUBLE_EQ(data().score, 2000);
    EXPECT_EQ(table->creditsLabel->getString(), "2000");
}

// The lowest row of the picture's ink, counted from its bottom edge (0: the edge itself).
static int inkAboveBottom(const std::string& picture) {
    const std::string path = eng::FileUtils::shared().fullPathForFilename(picture);
    SDL_Surface* raw = IMG_Load(path.c_str());
    // -1 stands for a picture that does not load as well as for one without ink, so the caller
    // checks the result before using it.
    if (!raw) return -1;
    // A fixed byte order, so that the fourth byte of a pixel is its alpha on any platform.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    int lowest = -1;
    // Rows run from the top down and each inked one overwrites lowest, which ends as the bottom
    // one. Alpha of 64 or less counts as empty, so a faint soft edge is no ink.
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (static_cast<const Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3] > 64) lowest = y;
    // In a picture 100 rows high whose last inked row is 89, this gives 100 - 1 - 89 = 10 empty
    // rows below the ink.
    const int above = lowest < 0 ? -1 : s->h - 1 - lowest;
    SDL_FreeSurface(s);
    return above;
}

// The hand hangs its top edge the set height above the box; its fingertip then reaches the
// box's top edge instead of pointing from 100 units above it.
TEST_F(GiftTest, ThePointingHandsFingertipReachesTheBox) {
    for (bool portrait : {true, false}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        GiftScene& g = openGift(0, portrait);
        arrive();
        ASSERT_TRUE(g.hand);
        const int gap = inkAboveBottom(g.hand->picture());
        ASSERT_GE(gap, 0) << "the hand picture has ink";
        const eng::Rect hand = g.hand->worldBoundingBox();
        const eng::Rect box = g.boxButton->worldBoundingBox();
        // World y grows upwards, so minY is the hand's bottom edge. The gap is counted in picture
        // pixels and needs the hand's scale to become world units.
        const float fingertip = hand.minY() + static_cast<float>(gap) * g.hand->getScale();
        EXPECT_NEAR(fingertip, box.maxY(), 6) << "the fingertip touches the box's top edge";
        EXPECT_GT(hand.midX(), box.minX());
        EXPECT_LT(hand.midX(), box.maxX());
        eng::Director::shared().reset();
        table = nullptr;
    }
}

TEST_F(GiftTest, EachOpenedGiftCountsForItsTargetAndTheThreeHundredthPaysItsBonus) {
    data().score = 0;
    GiftScene& first = openGift(0);
    arrive();
    tap(first.boxButton.get());
    auto stored = AchievementLayer::decodeTarget(data().getTargetString(3, "")->str());
    EXPECT_EQ(stored->scr, 1) << "stored with the gift's credits";
    EXPECT_DOUBLE_EQ(data().score, 500);
    touchAt(50, 50);
    // The first gift must have left before the next opens on the same table.
    seconds(0.7);

    // Puts the count one short of its target, so that the next gift opened completes it.
    data().setTargetString(
        R"({"id":3,"target":300,"scr":299,"bonus":1500,"isachieved":false,"msg":"300 Gift Opened"})",
        3);
    GiftScene& last = openGift(0);
    arrive();
    tap(last.boxButton.get());
    stored = AchievementLayer::decodeTarget(data().getTargetString(3, "")->str());
    EXPECT_TRUE(stored->isachieved);
    EXPECT_DOUBLE_EQ(data().score, 500 + 500 + 1500) << "the prize and the bonus";
    EXPECT_EQ(table->creditsLabel->getString(), "2500");
    auto popup = [this] {
        for (const auto& child : table->getChildren())
            if (auto* a = dynamic_cast<AchievementLayer*>(child.get());
                a && a->getDialogParent() == table)
                return a;
        return static_cast<AchievementLayer*>(nullptr);
    };
    // One frame gives a popup that opens late the chance to show itself.
    frames(1);
    EXPECT_EQ(popup(), nullptr) << "not over the opened box";
    eng::RefPtr<GiftScene> keep(&last);
    touchAt(50, 50);
    EXPECT_TRUE(table->isDialogOpen()) << "the table waits for the unlock";
    // Long enough for the box to slide out and for the waiting popup to open after it.
    seconds(0.7);
    EXPECT_EQ(last.getParent(), nullptr);
    ASSERT_NE(popup(), nullptr) << "the unlock is announced over the table once the gift has gone";
    EXPECT_TRUE(table->isDialogOpen());
    EXPECT_DOUBLE_EQ(data().score, 2500) << "nothing more when it opens";
}
