// The table's speed setting through its buttons: how long the reveals and the win's count-up
// take at each speed, Deal during a reveal, and holds toggled while the cards still turn.
#include "TableFixture.h"
#include "engine/Input.h"

using HS = gameScene::HandState;

namespace {

// A cap for the frame counts below: far beyond the slowest reveal.
constexpr int kFrameCap = 600;

// Frames stepped until the table reaches the state; 0 when it is already there.
int framesUntil(const gameScene& t, HS want) {
    int n = 0;
    while (t.state() != want && n < kFrameCap) {
        testing_support::stepFrames(1);
        ++n;
    }
    return n;
}

int facesShown(const gameScene& t) {
    int n = 0;
    for (const auto& b : t.cardButtons) n += b->normalImage().rfind("cardback", 0) != 0;
    return n;
}

struct SpeedCase {
    int speed;
    const char* name;
    int dealFrames;   // from the deal until the cards can be held: six ticks of the flip
    int drawFrames;   // a three-card draw: four ticks
    int countFrames;  // from the end of the hand until the credits show the win
};
const SpeedCase kSpeeds[] = {
    {gameData::kSpeedNormal, "normal", 90, 60, 9},
    {gameData::kSpeedFast, "fast", 30, 20, 2},
    {gameData::kSpeedInstant, "instant", 0, 0, 0},
};

}  // namespace

TEST_F(TableTest, RevealsAndTheCountUpTakeAThirdOfTheTimeWhenFastAndNoneWhenInstant) {
    for (const SpeedCase& c : kSpeeds) {
        SCOPED_TRACE(c.name);
        data().score = 500;
        data().bet = 20;
        data().sidegame = false;
        data().speed = c.speed;
        gameScene& t = open(true);

        feed("Ah Ad 7c 9s 2h");
        tap(t.dealButton.get());
        EXPECT_EQ(facesShown(t), c.dealFrames == 0 ? 5 : 0);
        EXPECT_EQ(framesUntil(t, HS::Holding), c.dealFrames);
        EXPECT_EQ(facesShown(t), 5);
        EXPECT_TRUE(t.dealButton->isEnabled());

        hold({1, 2});
        feed("Ac Kd 4s");
        tap(t.dealButton.get());
        // Three aces pay 6 x 20 on 480 credits.
        EXPECT_EQ(framesUntil(t, HS::Ready), c.drawFrames);
        EXPECT_EQ(t.cardButtons[4]->normalImage(),
                  card::fromDeckIndex(deckIndexOf("4s"))->image->str());
        EXPECT_EQ(t.statusLabel->getString(), "You Win");
        int counted = 0;
        while (t.creditsLabel->getString() != "600" && counted < kFrameCap) {
            frames(1);
            ++counted;
        }
        EXPECT_EQ(counted, c.countFrames);
        EXPECT_EQ(data().score, 600);
        eng::Director::shared().reset();
    }
    // The steps behind the figures: a third of the normal reveal and count.
    EXPECT_EQ(kSpeeds[1].dealFrames * 3, kSpeeds[0].dealFrames);
    EXPECT_EQ(kSpeeds[1].drawFrames * 3, kSpeeds[0].drawFrames);
}

// Deal during a reveal: at normal speed it is disabled, as the machine has it; fast, it shows
// the remaining cards at once. Taps on the turning cards toggle holds at every speed.
TEST_F(TableTest, DealDuringARevealShowsTheRestOnlyWhenNotNormal) {
    struct Case {
        int speed;
        const char* name;
        bool dealLive;
    } const cases[] = {
        {gameData::kSpeedNormal, "normal", false},
        {gameData::kSpeedFast, "fast", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data().score = 500;
        data().bet = 20;
        data().sidegame = false;
        data().speed = c.speed;
        gameScene& t = open(true);
        const double restY = cardY(t, 1);

        feed("Ah Ad 7c 9s 2h");
        tap(t.dealButton.get());
        while (facesShown(t) == 0) frames(1);
        EXPECT_EQ(t.state(), HS::Dealing);
        // The second card is still face down; a tap holds it and it rises to rest.
        tap(t.cardButtons[1].get());
        EXPECT_TRUE(t.hand[1]->held);
        frames(12);
        EXPECT_EQ(cardY(t, 1), restY);
        EXPECT_EQ(t.dealButton->isEnabled(), c.dealLive);

        tap(t.dealButton.get());
        if (!c.dealLive) {
            EXPECT_EQ(t.state(), HS::Dealing);
            EXPECT_LT(facesShown(t), 5);
            eng::Director::shared().reset();
            continue;
        }
        EXPECT_EQ(t.state(), HS::Holding);
        EXPECT_EQ(facesShown(t), 5);
        EXPECT_EQ(t.cardButtons[4]->normalImage(),
                  card::fromDeckIndex(deckIndexOf("2h"))->image->str());
        EXPECT_TRUE(t.hand[1]->held) << "the end of the reveal keeps the holds";
        for (const auto& b : t.holdButtons) EXPECT_TRUE(b->isVisible() && b->isEnabled());

        // The draw's reveal ends the same way, by the key: two aces held, three new cards, a
        // pair paid.
        tap(t.cardButtons[0].get());
        feed("Kc 8d 4s");
        tap(t.dealButton.get());
        EXPECT_EQ(t.state(), HS::Drawing);
        frames(1);
        eng::Director::shared().getTouchDispatcher().keyPressed(' ');  // Space, as a window has it
        EXPECT_EQ(t.state(), HS::Ready);
        EXPECT_EQ(facesShown(t), 5);
        EXPECT_EQ(t.cardButtons[2]->normalImage(),
                  card::fromDeckIndex(deckIndexOf("Kc"))->image->str());
        EXPECT_EQ(t.statusLabel->getString(), "You Win");
        EXPECT_TRUE(t.statusLabel->isVisible());
        eng::Director::shared().reset();
    }
}
