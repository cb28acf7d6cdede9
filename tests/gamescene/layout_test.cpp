// The two layouts: what is drawn in which order, the sizes and colours of the texts, the
// spacing of cards and hold buttons, the card moves and the hold pictures.
#include <cmath>

#include "TableFixture.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace {

// The table's own items in drawing order: pictures by name, buttons by their normal picture,
// texts as "'text'". The coach's additions (named "coach...") are not the table's.
std::vector<std::string> drawingOrder(const gameScene& t) {
    std::vector<std::string> out;
    for (const auto& child : t.getChildren()) {
        // Searching from position 0 alone makes this a prefix test: an item is skipped when its
        // name begins with "coach", not when the word stands later in the name.
        if (child->getName().rfind("coach", 0) == 0) continue;
        // A menu is replaced by its items at the menu's own place in the order. Other children are
        // listed as one entry each, without looking at their own children, and hidden items are
        // listed like visible ones.
        if (auto* menu = dynamic_cast<eng::Menu*>(child.get())) {
            for (const auto& item : menu->getChildren()) out.push_back(item->picture());
        } else if (dynamic_cast<eng::BMFontLabel*>(child.get())) {
            // The quotes keep a text apart from a picture name and leave an empty label in the
            // list as '' so that its place in the order is still checked.
            out.push_back(eng::format("'%s'", child->text().c_str()));
        } else {
            out.push_back(child->picture());
        }
    }
    return out;
}

std::vector<std::string> repeat(const std::string& s, int n) {
    return std::vector<std::string>(n, s);
}

// Flattens the groups into one list, so an expectation can be written panel by panel and still be
// compared item by item with drawingOrder().
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

TEST_F(TableTest, PortraitDrawsEveryItemInItsOrder) {
    data().score = 500;
    data().bet = 20;
    data().games = 7;
    gameScene& t = open(true);
    const auto expected = join({
        {"gamebg.png", "banner.png", "zendreltext.png", "screen.png"},
        repeat("cardback1.png", 5),
        {"screenshine.png"},
        repeat("unlock.png", 5),
        {"''", "''", "''"},
        {"bottompanel.png", "'MY RANK'", "'[SUBMIT SCORE]'", "'GAMES'", "gamedisplay.png"},
        {"star.png", "setting4.png", "help4.png", "chat4.png"},
        {"'7'"},
        {"cashout.png", "bet.png", "betmax.png", "deal.png"},
        {"paiddisplay.png", "'0'", "betdisplay.png", "'20'", "creditdisplay.png", "'500'"},
        {"'WIN PAID'", "'BET'", "'CREDITS'"},
        {"history4.png"},
    });
    EXPECT_EQ(drawingOrder(t), expected);
}

TEST_F(TableTest, LandscapeDrawsEveryItemInItsOrder) {
    data().score = 1234;
    data().bet = 40;
    data().games = 3;
    gameScene& t = open(false);
    const auto expected = join({
        {"landscape/bg.png", "landscape/machine.png", "landscape/moniterbase.png"},
        repeat("cardback1.png", 5),
        {"landscape/monitershine.png"},
        repeat("landscape/bhold3.png", 5),
        {"''", "''", "''"},
        {"bottompanel.png", "'MY RANK'", "'[SUBMIT SCORE]'"},
        {"landscape/setting5.png", "landscape/star5.png", "landscape/feedback5.png",
         "landscape/fbimage.png"},
        {"landscape/bcash1.png", "landscape/bbet3.png", "landscape/bbetmax3.png",
         "landscape/bdeal3.png"},
        {"'CREDITS'", "landscape/display.png", "'1234'", "'BET'", "landscape/display.png", "'40'",
         "'WIN PAID'", "landscape/display.png", "'0'", "'GAMES'", "landscape/display.png", "'3'"},
        {"history4.png"},
    });
    EXPECT_EQ(drawingOrder(t), expected);
}

// One label and what it must look like in both layouts. The label is a pointer to member, so the
// same row can be applied to each newly opened table.
struct LabelCase {
    const char* what;
    eng::RefPtr<eng::BMFontLabel> gameScene::*label;
    // Font sizes, not scales: the test divides them by 35 to get the scale the label must have.
    float portraitSize, landscapeSize;
    const char* font;
};

TEST_F(TableTest, LabelsHaveTheirSizesFontsAndColours) {
    const LabelCase cases[] = {
        {"status", &gameScene::statusLabel, 35, 17, "fonts/font.fnt"},
        {"side game", &gameScene::sideGameLabel, 37, 14, "fonts/font.fnt"},
        {"hand name", &gameScene::handNameLabel, 35, 17, "fonts/font.fnt"},
        {"rank", &gameScene::rankLabel, 35, 17, "fonts/font.fnt"},
        {"games", &gameScene::gamesLabel, 49, 26, "fonts/font1.fnt"},
        {"win paid", &gameScene::winPaidLabel, 49, 26, "fonts/font1.fnt"},
        {"bet", &gameScene::betLabel, 49, 26, "fonts/font1.fnt"},
        {"credits", &gameScene::creditsLabel, 49, 26, "fonts/font1.fnt"},
    };
    for (bool portrait : {true, false}) {
        gameScene& t = open(portrait);
        for (const LabelCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (portrait ? " portrait" : " landscape"));
            const eng::BMFontLabel& l = *(t.*c.label);
            // The scale is the size over 35, so 35 gives 1.0, 49 gives 1.4 and 14 gives 0.4.
            EXPECT_FLOAT_EQ(l.getScale(), (portrait ? c.portraitSize : c.landscapeSize) / 35);
            EXPECT_EQ(l.getFntFile(), c.font);
        }
        const eng::Color3B rankGreen{0, 170, 0}, orange{255, 170, 0}, white{};
        EXPECT_EQ(t.handNameLabel->getColor(), portrait ? orange : white);
        EXPECT_EQ(t.rankLabel->getColor(), portrait ? rankGreen : white);
        for (auto* l : {t.statusLabel.get(), t.sideGameLabel.get(), t.handNameLabel.get()})
            EXPECT_FALSE(l->isVisible());
        // The table of this pass is finished with before the next pass opens the other layout.
        eng::Director::shared().reset();
    }
}

TEST_F(TableTest, CardsAndHoldButtonsAreTaggedAndSpacedPerLayout) {
    struct Case {
        bool portrait;
        float cardGap, holdGap, cardScale;
    };
    // In portrait cards and hold buttons share a step of 140, so they stay in line. In landscape
    // the cards step by 85 and the buttons by 83.
    for (const Case c : {Case{true, 140, 140, 1.0f}, Case{false, 85, 83, 0.6f}}) {
        SCOPED_TRACE(c.portrait ? "portrait" : "landscape");
        gameScene& t = open(c.portrait);
        for (int i = 0; i < 5; ++i) {
            // Tags count from 1 while the arrays count from 0, so slot 0 carries tag 1 and slot 4
            // carries tag 5.
            EXPECT_EQ(t.cardButtons[i]->getTag(), i + 1);
            EXPECT_EQ(t.holdButtons[i]->getTag(), i + 1);
            EXPECT_FLOAT_EQ(t.cardButtons[i]->getScale(), c.cardScale);
            // Comparing the raw pointers proves that the hand's slot and the table's array refer
            // to the same button object, not to two alike. Before a deal the slot's deck index is
            // -1.
            EXPECT_EQ(t.hand[i]->button.get(), t.cardButtons[i].get());
            EXPECT_EQ(t.hand[i]->deckIndex, -1);
            // The first slot has no left neighbour. Measuring the steps as differences leaves the
            // test independent of where a row begins.
            if (i == 0) continue;
            EXPECT_FLOAT_EQ(t.cardButtons[i]->getPositionX() - t.cardButtons[i - 1]->getPositionX(),
                            c.cardGap);
            EXPECT_FLOAT_EQ(t.holdButtons[i]->getPositionX() - t.holdButtons[i - 1]->getPositionX(),
                            c.holdGap);
        }
        // Portrait hides the hold buttons outside holding; landscape always shows them.
        for (auto& b : t.holdButtons) {
            EXPECT_EQ(b->isVisible(), !c.portrait);
            EXPECT_FALSE(b->isEnabled());
        }
        eng::Director::shared().reset();
    }
}

TEST_F(TableTest, HeldCardsRiseByTheLayoutsShiftAndComeBackToTheSameHeight) {
    for (bool portrait : {true, false}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        const float shift = portrait ? 50 : 25;
        gameScene& t = open(portrait);
        // Taken before the deal, from the first slot, and used below as the resting height of all
        // five cards.
        const double rest = cardY(t, 0);
        deal("As Kd 7c 4h 9s");
        // Dealt cards sit below their rest.
        for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(cardY(t, i), rest - shift);
        // hold() takes slot numbers from 1, so this holds the card at index 1. After three frames
        // the card must still be on its way, and after seven in all it must be exactly at rest.
        hold({2});
        frames(3);  // a move lasts 0.1 s; a new one waits for nothing
        EXPECT_LT(cardY(t, 1), rest);
        frames(4);
        EXPECT_FLOAT_EQ(cardY(t, 1), rest);
        hold({2, 2, 2});  // released, held, released again in quick turns
        frames(7);
        // The first card was never held, so it shows where a released card belongs. A move that
        // started from a half-finished one and added its full shift would leave the two at
        // different heights.
        EXPECT_FLOAT_EQ(cardY(t, 1), cardY(t, 0));
        draw("2c 3c 5c 6c 8c");
        frames(7);
        for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(cardY(t, i), rest);
        eng::Director::shared().reset();
    }
}

TEST_F(TableTest, HoldPicturesFollowTheHeldStateInPortraitOnly) {
    gameScene& t = open(true);
    deal("As Kd 7c 4h 9s");
    ASSERT_TRUE(t.holdButtons[2]->isVisible());
    tap(t.holdButtons[2].get());
    EXPECT_TRUE(t.hand[2]->held);
    EXPECT_EQ(t.holdButtons[2]->normalImage(), "lock.png");
    EXPECT_EQ(t.holdButtons[2]->pressedImage(), "lock.png");
    EXPECT_EQ(t.holdButtons[2]->disabledImage(), "lockdisable.png");
    // The card itself works as a second switch for the same slot: the hold button held it, and
    // tapping the card releases it.
    tap(t.cardButtons[2].get());
    EXPECT_FALSE(t.hand[2]->held);
    EXPECT_EQ(t.holdButtons[2]->normalImage(), "unlock.png");
    EXPECT_EQ(t.holdButtons[2]->pressedImage(), "unlock.png");
    EXPECT_EQ(t.holdButtons[2]->disabledImage(), "unlockdisable.png");
    eng::Director::shared().reset();

    gameScene& l = open(false);
    deal("As Kd 7c 4h 9s");
    tap(l.holdButtons[2].get());
    EXPECT_TRUE(l.hand[2]->held);
    // The slot is held, yet its normal picture is the one landscape draws before any deal.
    EXPECT_EQ(l.holdButtons[2]->normalImage(), "landscape/bhold3.png");
    EXPECT_EQ(l.holdButtons[2]->disabledImage(), "landscape/bhold2.png");
}

TEST_F(TableTest, TheChosenCardBackShowsOnEverySlotNotHeld) {
    // The setting counts from 0 and the picture names from 1, so 4 selects cardback5.png.
    data().card = 4;
    gameScene& t = open(true);
    for (auto& b : t.cardButtons) {
        EXPECT_EQ(b->normalImage(), "cardback5.png");
        EXPECT_EQ(b->pressedImage(), "cardback5.png");
        EXPECT_EQ(b->disabledImage(), "cardback5.png");
    }
    deal("As Kd 7c 4h 9s");
    hold({1, 3});
    // Called directly in the middle of a hand: the held first slot must keep its face and stay
    // marked as shown, while the second, not held, turns to the back.
    t.setBackCard();
    EXPECT_EQ(t.cardButtons[0]->normalImage(), "c314.png");
    EXPECT_TRUE(t.hand[0]->shown);
    EXPECT_EQ(t.cardButtons[1]->normalImage(), "cardback5.png");
    EXPECT_FALSE(t.hand[1]->shown);
}

TEST_F(TableTest, LandscapeKeepsSubmitScoreAsTheRankToShowNextTime) {
    gameScene::isFirst = false;
    open(false);
    EXPECT_EQ(table->rankLabel->getString(), "[SUBMIT SCORE]");
    // The text is a static member, so it outlives the landscape table and can be picked up by the
    // portrait table opened next.
    EXPECT_EQ(gameScene::strRank, "[SUBMIT SCORE]");
    eng::Director::shared().reset();
    open(true);
    EXPECT_EQ(table->rankLabel->getString(), "[SUBMIT SCORE]");
}

TEST_F(TableTest, SceneFactoryPicksTheLayoutFromTheTheme) {
    open(true);
    EXPECT_TRUE(gameScene::portrait);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_STREQ(table->typeName(), "gameScene");
    EXPECT_FALSE(table->shareButton);
    eng::Director::shared().reset();
    data().theme = 3;
    scene = gameScene::scene();
    EXPECT_FALSE(gameScene::portrait);
    // The scene comes straight from the factory this time, so the table is taken from the scene's
    // first child instead of from the fixture.
    auto* t = dynamic_cast<gameScene*>(scene->getChildren().at(0).get());
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->shareButton);
    EXPECT_FLOAT_EQ(t->shareButton->getScale(), 0.5f);
    // Landscape still creates these three buttons, scaled to 0.7, but leaves them hidden; the
    // share button exists in this layout only.
    for (auto* b : {t->settingsButton.get(), t->leaderButton.get(), t->supportButton.get()}) {
        EXPECT_FALSE(b->isVisible());
        EXPECT_FLOAT_EQ(b->getScale(), 0.7f);
    }
}
